#pragma once

#include <ostream>

#include "Application/WindowMove.h"
#include "Models/Layout.h"
#include "Platform/Geometry.h"

// Readable failure messages for the values these tests compare, and a layout builder.
namespace varonel::platform {
inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", " << rect.size.height << ")";
}
}  // namespace varonel::platform

namespace varonel {
inline void PrintTo(const WindowMove& move, std::ostream* out) {
    *out << move.bundleID << " -> ";
    platform::PrintTo(move.targetFrame, out);
}

// A layout holding only stored frames, which is all the fitting reads.
inline Layout layoutWith(PositionsMap positions) {
    Layout layout;
    layout.positions = std::move(positions);
    return layout;
}
}  // namespace varonel
