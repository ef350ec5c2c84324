/*
 * Reads the window server's window list and turns it into stacking-order keys. `list` accepts an
 * answer only when it is a list in which every entry is a dictionary. `keys` asks for on-screen
 * windows without desktop elements and keeps layer-0 entries that have an owner and bounds. It
 * pairs each owner's process identifier with its frame, in the list's order.
 */
#include "Application/OnScreenWindows.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Platform/WindowServer.h"

namespace varonel::OnScreenWindows {

using platform::Value;

std::optional<Value> list(platform::WindowServer& windowServer, std::uint32_t options) {
    auto answer = windowServer.copyWindowInfo(options, platform::windowlist::nullWindowID);
    // A null answer or any non-dictionary entry rejects the whole answer, so `keys` reads members
    // without checking each entry's kind.
    const Value::List* entries = answer ? answer->asList() : nullptr;
    if (entries == nullptr || !std::all_of(entries->begin(), entries->end(),
                                           [](const Value& entry) { return entry.asDictionary() != nullptr; })) {
        return std::nullopt;
    }
    return answer;
}

std::optional<std::vector<ZOrderMatcher::Key>> keys(platform::WindowServer& windowServer) {
    const auto answer =
        list(windowServer, platform::windowlist::optionOnScreenOnly | platform::windowlist::excludeDesktopElements);
    if (!answer) {
        return std::nullopt;
    }
    std::vector<ZOrderMatcher::Key> keys;
    for (const Value& entry : *answer->asList()) {
        const Value* layer = entry.member(platform::windowlist::layerKey);
        const Value* owner = entry.member(platform::windowlist::ownerPIDKey);
        const Value* bounds = entry.member(platform::windowlist::boundsKey);
        // A layer that is no integer also compares unequal to 0 and is skipped.
        if (layer == nullptr || owner == nullptr || bounds == nullptr || layer->asInteger() != 0) {
            continue;
        }
        // A missing or non-integer owner becomes the int64 minimum, which the range check below
        // always rejects.
        const std::int64_t ownerPid = owner->asInteger().value_or(std::numeric_limits<std::int64_t>::min());
        if (ownerPid < std::numeric_limits<platform::Pid>::min() ||
            ownerPid > std::numeric_limits<platform::Pid>::max()) {
            continue;  // not an integer, or no process identifier
        }
        if (const auto frame = platform::WindowServer::rectFromDictionary(*bounds)) {
            keys.push_back(ZOrderMatcher::Key{static_cast<platform::Pid>(ownerPid), *frame});
        }
    }
    return keys;
}

}  // namespace varonel::OnScreenWindows
