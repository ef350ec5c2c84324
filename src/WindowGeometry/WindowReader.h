#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Value.h"
#include "Platform/Workspace.h"

namespace varonel {

namespace platform {
struct Platform;
class Accessibility;
}  // namespace platform

// Windows count only when both their width and their height exceed this many points.
inline constexpr double minimumWindowSize = 50;

// Bundle identifier to the frames of that application's counted windows, in "AXWindows" order.
using WindowSnapshot = std::map<std::string, std::vector<platform::Rect>>;

// Reads other applications' window frames through the accessibility interface. Frames are in
// global coordinates with the origin at the top-left corner of the primary display.
namespace WindowReader {

// Whether an application's windows take part at all: it runs with the regular activation policy
// and has a bundle identifier.
bool takesPart(const platform::RunningApplication& application);

// Every regular application's counted windows, minimized ones included. With several running
// instances of one bundle identifier, the last instance with a counted window wins.
WindowSnapshot snapshot(platform::Platform& platform);

// The window's frame when it counts: position and size readable, wider and taller than 50 points.
std::optional<platform::Rect> windowFrame(platform::Accessibility& accessibility, platform::Element window);

// The window's frame as "AXPosition" and "AXSize" report it, whatever its size; nothing when either
// cannot be read as a point or a size.
std::optional<platform::Rect> reportedFrame(platform::Accessibility& accessibility, platform::Element window);

// Whether the window's "AXMinimized" reads as the Boolean true; a state that cannot be read, or
// is not a Boolean, counts as not minimized.
bool isMinimized(platform::Accessibility& accessibility, platform::Element window);

// Whether the window's size reads as wider and taller than 50 points; position and minimized
// state are not examined. Used to judge a newly launched application's window.
bool isPlaceable(platform::Accessibility& accessibility, platform::Element window);

// The elements of an application's "AXWindows" list, or nothing when it cannot be read as a list
// of elements.
std::optional<std::vector<platform::Element>> windowsOf(platform::Accessibility& accessibility, platform::Pid pid);
// The same, through an application element the caller has prepared (with a messaging time-out).
std::optional<std::vector<platform::Element>> windowsOf(platform::Accessibility& accessibility,
                                                        platform::Element application);

}  // namespace WindowReader

}  // namespace varonel
