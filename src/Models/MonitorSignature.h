#pragma once

#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace varonel {

namespace platform {
class Screens;
}

// The text key of a monitor setup, computed afresh from the connected displays on every call.
namespace MonitorSignature {

struct Display {
    std::string id;        // the UUID text, or the frame form "x,y:wxh" for a display without one
    platform::Rect frame;  // bottom-left origin, y upwards
};

// The signature of the displays connected now.
std::string current(platform::Screens& screens);

// The displays' ids ordered by the left edge, then the bottom edge, joined with "|"; "none" for no
// display. Displays equal in both keep their order.
std::string signature(const std::vector<Display>& displays);

}  // namespace MonitorSignature

}  // namespace varonel
