/*
 * Records and replays the stacking order of application windows. captureWindowOrder reduces the
 * window server's on-screen list to one entry per wanted application. captureZSlots names each
 * counted window by its bundle identifier and its index among that process's non-minimized, framed
 * windows, then has ZOrderMatcher order those slots against the on-screen keys. coldZOrderWindows
 * turns stored slots back into live windows with the same counting from slotCountedWindows, so a
 * slot number picks the same position on both sides.
 */
#include "AppDelegate.h"

#include <cstdint>
#include <limits>
#include <map>
#include <unordered_set>

#include "Application/OnScreenWindows.h"
#include "Platform/Platform.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {

using platform::Value;

namespace {

// Nothing when the key is absent or its value does not read as an integer.
std::optional<std::int64_t> integerMember(const Value& entry, const char* key) {
    const Value* member = entry.member(key);
    return member ? member->asInteger() : std::nullopt;
}

// Only layer 0 counts; an entry without a readable layer compares unequal to 0 and is left out.
bool isOrdinaryWindow(const Value& entry) { return integerMember(entry, platform::windowlist::layerKey) == 0; }

}  // namespace

std::vector<std::string> AppDelegate::captureWindowOrder(platform::Platform& platform,
                                                         const std::set<std::string>& bundleIDs) {
    platform::assertMainThread(platform.mainLoop);
    const auto windows = OnScreenWindows::list(platform.windowServer, platform::windowlist::optionOnScreenOnly);
    if (!windows) {
        return {};
    }
    // Keyed by the full integer, so that an owner that does not fit a process identifier names no
    // application rather than a truncated one. Each process names the given set's own copy of its
    // bundle identifier, or nothing when the set does not hold it: a window then costs no text
    // comparison, however many applications there are.
    std::map<std::int64_t, const std::string*> bundleByPid;
    for (const auto& app : platform.workspace.runningApplications()) {
        if (app.bundleIdentifier) {
            const auto wanted = bundleIDs.find(*app.bundleIdentifier);
            bundleByPid[app.pid] = wanted == bundleIDs.end() ? nullptr : &*wanted;
        }
    }
    // Each application is placed at its first appearance in the list, and the reversal then puts
    // it last: for owners A, B, A the list becomes A, B and the result B, A.
    std::vector<std::string> frontToBack;
    // The applications already placed.
    std::unordered_set<const std::string*> placed;
    placed.reserve(bundleIDs.size());
    for (const Value& entry : *windows->asList()) {
        const auto owner = integerMember(entry, platform::windowlist::ownerPIDKey);
        if (!isOrdinaryWindow(entry) || !owner) {
            continue;
        }
        const auto bundle = bundleByPid.find(*owner);
        // Skips owners with no running application, applications outside the set, and any
        // application already placed.
        if (bundle == bundleByPid.end() || bundle->second == nullptr || !placed.insert(bundle->second).second) {
            continue;
        }
        frontToBack.push_back(*bundle->second);
    }
    return {frontToBack.rbegin(), frontToBack.rend()};
}

std::vector<ZOrderMatcher::Key> AppDelegate::onScreenWindowKeys(platform::WindowServer& windowServer) {
    // An unreadable on-screen list counts as empty.
    return OnScreenWindows::keys(windowServer).value_or(std::vector<ZOrderMatcher::Key>{});
}

std::optional<std::vector<ZOrderWindow>> AppDelegate::slotCountedWindows(platform::Accessibility& accessibility,
                                                                         platform::Pid pid) {
    const auto windows = WindowReader::windowsOf(accessibility, pid);
    // An unreadable list gives nothing, unlike an empty one: coldZOrderWindows then keeps an
    // earlier instance's windows instead of replacing them.
    if (!windows) {
        return std::nullopt;
    }
    std::vector<ZOrderWindow> counted;
    for (const platform::Element window : *windows) {
        // Minimized windows and windows whose frame cannot be read take no slot, so the k-th
        // counted window need not be the k-th window the application reports.
        if (WindowReader::isMinimized(accessibility, window)) {
            continue;
        }
        if (const auto frame = WindowReader::windowFrame(accessibility, window)) {
            counted.push_back(ZOrderWindow{window, pid, *frame});
        }
    }
    return counted;
}

std::vector<ZSlot> AppDelegate::captureZSlots(platform::Platform& platform, const std::set<std::string>& bundleIDs) {
    platform::assertMainThread(platform.mainLoop);
    // slots and candidates grow in step, so index i names the same window in both.
    std::vector<ZSlot> slots;
    std::vector<ZOrderMatcher::Key> candidates;
    for (const auto& app : platform.workspace.runningApplications()) {
        if (!WindowReader::takesPart(app) || !bundleIDs.contains(*app.bundleIdentifier)) {
            continue;
        }
        const auto windows = slotCountedWindows(platform.accessibility, app.pid);
        if (!windows) {
            continue;
        }
        // Each running instance numbers its own windows from 0.
        for (std::size_t k = 0; k < windows->size(); ++k) {
            slots.push_back(ZSlot{*app.bundleIdentifier, static_cast<std::int64_t>(k)});
            candidates.push_back(ZOrderMatcher::Key{app.pid, (*windows)[k].frame});
        }
    }
    // With no candidate windows the window server is not asked at all.
    if (candidates.empty()) {
        return {};
    }
    // The matcher returns indices into candidates; each one is mapped back to its slot.
    const auto indices =
        ZOrderMatcher::order(onScreenWindowKeys(platform.windowServer), candidates, zOrderMatchTolerance);
    std::vector<ZSlot> result;
    result.reserve(indices.size());
    for (const std::size_t index : indices) {
        result.push_back(slots[index]);
    }
    return result;
}

std::vector<ZOrderWindow> AppDelegate::coldZOrderWindows(platform::Platform& platform,
                                                         const std::vector<ZSlot>& entries) {
    platform::assertMainThread(platform.mainLoop);
    // Every regular application is read, not only those the entries name; the last running
    // instance with a readable window list wins, even with no slot-counted window.
    std::map<std::string, std::vector<ZOrderWindow>> windowsByBundle;
    for (const auto& app : platform.workspace.runningApplications()) {
        if (!WindowReader::takesPart(app)) {
            continue;
        }
        if (auto windows = slotCountedWindows(platform.accessibility, app.pid)) {
            windowsByBundle[*app.bundleIdentifier] = std::move(*windows);
        }
    }
    std::vector<ZOrderWindow> result;
    for (const ZSlot& entry : entries) {
        const auto found = windowsByBundle.find(entry.bundleID);
        // Entries naming no readable application, or a slot beyond its counted windows, are
        // dropped: for a bundle with two counted windows, slots 0 and 1 resolve and slot 2 is
        // skipped.
        if (found == windowsByBundle.end() || entry.slot < 0 ||
            static_cast<std::uint64_t>(entry.slot) >= found->second.size()) {
            continue;
        }
        result.push_back(found->second[static_cast<std::size_t>(entry.slot)]);
    }
    // The result follows the order of the entries, minus those dropped.
    return result;
}

bool AppDelegate::windowIsPlaceable(platform::Accessibility& accessibility, platform::Element window) {
    return WindowReader::isPlaceable(accessibility, window);
}

}  // namespace varonel
