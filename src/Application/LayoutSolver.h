#pragma once

#include <set>
#include <string>
#include <vector>

#include "Application/WindowMove.h"
#include "Models/Layout.h"
#include "Platform/Geometry.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {

// Fits a stored layout to the windows that exist now.
namespace LayoutSolver {

// For each application of the layout with windows now and not excluded, one move per stored frame
// up to the number of its current windows, in stored order; malformed stored frames give no move.
// Only the number of current windows counts, never their frames. With no screen connected (a null
// canvas) no stored frame can be placed, so nothing is planned.
std::vector<WindowMove> solve(const Layout& layout, const platform::Rect& canvas, const WindowSnapshot& currentWindows,
                              const std::set<std::string>& excluding);

}  // namespace LayoutSolver

}  // namespace varonel
