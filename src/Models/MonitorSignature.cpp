#include "Models/MonitorSignature.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "Platform/Screens.h"

namespace varonel::MonitorSignature {

namespace {

// A frame value truncated toward zero. Beyond the 64-bit range it saturates at the range's end and a
// value that is no number counts as 0, so that every display without a UUID still has an id and
// still counts in the signature.
std::int64_t truncatedFrameValue(double value) {
    // 2^63, exactly: every double below it and above its negative converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

// A display's frame written as "x,y:wxh", each number truncated toward zero.
std::string frameForm(const platform::Rect& frame) {
    return fmt::format("{},{}:{}x{}", truncatedFrameValue(frame.origin.x), truncatedFrameValue(frame.origin.y),
                       truncatedFrameValue(frame.size.width), truncatedFrameValue(frame.size.height));
}

std::optional<Display> display(const platform::Screen& screen, platform::Screens& screens) {
    const platform::Value* number = screen.deviceDescription.member(platform::screenNumberKey);
    const std::optional<double> value = number ? number->asNumber() : std::nullopt;
    if (!value) {
        return std::nullopt;
    }
    // The number's unsigned 32-bit value; a real is truncated first.
    const double truncated = std::trunc(*value);
    const bool representable = std::isfinite(truncated) && std::abs(truncated) < 9.2e18;
    const auto displayNumber =
        representable ? static_cast<std::uint32_t>(static_cast<std::int64_t>(truncated)) : std::uint32_t{0};
    if (auto uuid = screens.displayUUID(displayNumber)) {
        return Display{*uuid, screen.frame};
    }
    return Display{frameForm(screen.frame), screen.frame};
}

}  // namespace

std::string current(platform::Screens& screens) {
    std::vector<Display> displays;
    for (const platform::Screen& screen : screens.screens()) {
        if (auto counted = display(screen, screens)) {
            displays.push_back(std::move(*counted));
        }
    }
    return signature(displays);
}

std::string signature(const std::vector<Display>& displays) {
    if (displays.empty()) {
        return "none";
    }
    std::vector<Display> sorted = displays;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Display& a, const Display& b) {
        if (a.frame.minX() != b.frame.minX()) {
            return a.frame.minX() < b.frame.minX();
        }
        return a.frame.minY() < b.frame.minY();
    });
    std::string result;
    for (const Display& each : sorted) {
        if (!result.empty()) {
            result += '|';
        }
        result += each.id;
    }
    return result;
}

}  // namespace varonel::MonitorSignature
