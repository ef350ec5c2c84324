#pragma once

#include <optional>
#include <string>

#include "Models/Layout.h"
#include "Platform/Geometry.h"

namespace varonel {

// Where the first window of a newly launched application goes.
namespace LaunchPlacer {

// The application's first stored frame in the layout, turned back against the canvas; nothing
// without a layout, without a stored frame, when the first one is malformed (no later one is
// tried), or with no screen connected (a null canvas).
std::optional<platform::Rect> targetFrame(const std::string& bundleID, const std::optional<Layout>& resolvedLayout,
                                          const platform::Rect& canvas);

}  // namespace LaunchPlacer

}  // namespace varonel
