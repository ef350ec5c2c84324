#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Application/ZOrderMatcher.h"
#include "Platform/Value.h"

namespace varonel {

namespace platform {
class WindowServer;
}

namespace OnScreenWindows {

// The window server's answer for the options, when it is a list of dictionaries.
std::optional<platform::Value> list(platform::WindowServer& windowServer, std::uint32_t options);

// The window server's on-screen ordinary windows (layer 0) of every process, front to back, desktop
// elements excluded. Entries whose owner is no 32-bit process identifier or whose bounds are no
// rectangle are passed over; nothing when the window server gives no list of dictionaries.
std::optional<std::vector<ZOrderMatcher::Key>> keys(platform::WindowServer& windowServer);

}  // namespace OnScreenWindows

}  // namespace varonel
