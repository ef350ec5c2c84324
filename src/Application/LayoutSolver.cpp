/*
 * Turns a layout's stored frames into concrete moves for the windows now running.
 */
#include "Application/LayoutSolver.h"

#include <algorithm>

#include "WindowGeometry/DesktopCanvas.h"

namespace varonel::LayoutSolver {

std::vector<WindowMove> solve(const Layout& layout, const platform::Rect& canvas, const WindowSnapshot& currentWindows,
                              const std::set<std::string>& excluding) {
    std::vector<WindowMove> moves;
    if (canvas.isNull()) {
        return moves;
    }
    for (const auto& [bundleID, stored] : layout.positions) {
        if (excluding.contains(bundleID)) {
            continue;
        }
        const auto current = currentWindows.find(bundleID);
        if (current == currentWindows.end()) {
            continue;
        }
        // Frames pair by position up to the shorter list: 3 stored and 2 current windows give at
        // most 2 moves, from stored frames 0 and 1.
        const std::size_t count = std::min(current->second.size(), stored.size());
        for (std::size_t j = 0; j < count; ++j) {
            // A frame that cannot be denormalized is skipped; later ones are still tried.
            if (const auto frame = DesktopCanvas::denormalize(stored[j], canvas)) {
                moves.push_back(WindowMove{bundleID, *frame});
            }
        }
    }
    return moves;
}

}  // namespace varonel::LayoutSolver
