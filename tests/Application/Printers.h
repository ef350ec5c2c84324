#pragma once

#include <ostream>

#include "Application/WindowMove.h"
#include "Platform/Geometry.h"

// Readable failure messages for the values these tests compare.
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
}  // namespace varonel
