#pragma once

#include <cstdint>
#include <optional>

#include "Platform/Value.h"

namespace varonel::platform {

namespace windowlist {
inline constexpr std::uint32_t optionOnScreenOnly = 1;
inline constexpr std::uint32_t excludeDesktopElements = 16;
inline constexpr std::uint32_t nullWindowID = 0;

inline constexpr const char* layerKey = "kCGWindowLayer";
inline constexpr const char* ownerPIDKey = "kCGWindowOwnerPID";
inline constexpr const char* boundsKey = "kCGWindowBounds";
}  // namespace windowlist

class WindowServer {
public:
    virtual ~WindowServer() = default;

    // The window list for the options, front to back: a list of dictionaries, or nothing when
    // the window server gives no answer.
    virtual std::optional<Value> copyWindowInfo(std::uint32_t options, std::uint32_t relativeToWindow) = 0;

    // A rectangle from a bounds dictionary with the numbers "X", "Y", "Width" and "Height".
    static std::optional<Rect> rectFromDictionary(const Value& bounds);
    static Value dictionaryFromRect(const Rect& rect);
};

}  // namespace varonel::platform
