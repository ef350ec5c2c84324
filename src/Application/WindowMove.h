#pragma once

#include <string>

#include "Platform/Geometry.h"

namespace varonel {

// One planned move. It names no window: the k-th move of a bundle identifier goes to the k-th
// window the mover lists for that application.
struct WindowMove {
    std::string bundleID;
    platform::Rect targetFrame;  // top-left global coordinates, as window frames are

    friend bool operator==(const WindowMove&, const WindowMove&) = default;
};

}  // namespace varonel
