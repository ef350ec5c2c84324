#pragma once

#include <string>
#include <vector>

#include "Platform/Sim/SimDesktop.h"

namespace varonel::testing {

// Launches a regular application named after the last part of its bundle identifier.
inline platform::Pid launchRegular(sim::SimDesktop& desktop, const std::string& bundleID) {
    return desktop.launchApplication(
        {bundleID, bundleID.substr(bundleID.rfind('.') + 1), platform::ActivationPolicy::regular});
}

// One display with a UUID, for tests that need a canvas of a given size at the origin.
inline sim::DisplaySpec display(std::int64_t number, const std::string& uuid, platform::Rect frame) {
    return sim::DisplaySpec{platform::Value(number), uuid, frame};
}

}  // namespace varonel::testing
