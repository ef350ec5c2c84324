/*
 * Computes the frame that a newly launched application's first window is moved to.
 */
#include "Application/LaunchPlacer.h"

#include "WindowGeometry/DesktopCanvas.h"

namespace varonel::LaunchPlacer {

std::optional<platform::Rect> targetFrame(const std::string& bundleID, const std::optional<Layout>& resolvedLayout,
                                          const platform::Rect& canvas) {
    if (!resolvedLayout || canvas.isNull()) {
        return std::nullopt;
    }
    const auto stored = resolvedLayout->positions.find(bundleID);
    // A present but empty frame list is treated like no entry.
    if (stored == resolvedLayout->positions.end() || stored->second.empty()) {
        return std::nullopt;
    }
    return DesktopCanvas::denormalize(stored->second.front(), canvas);
}

}  // namespace varonel::LaunchPlacer
