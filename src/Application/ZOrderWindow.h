#pragma once

#include "Platform/Geometry.h"
#include "Platform/Value.h"

namespace varonel {

// One live window in stacking-order work. Lists of it run frontmost first. The frame is the one
// the list's maker chose: the window's current frame, or the frame recorded when it was captured.
struct ZOrderWindow {
    platform::Element element;
    platform::Pid pid = 0;
    platform::Rect frame;

    friend bool operator==(const ZOrderWindow&, const ZOrderWindow&) = default;
};

}  // namespace varonel
