#pragma once

#include <optional>
#include <set>
#include <string>

#include "Models/Layout.h"
#include "Platform/Geometry.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {

namespace platform {
class Screens;
}

// The reference rectangle of every stored window frame, and the rule between the two.
//
// The canvas is in the toolkit's bottom-left space while window frames are in the top-left
// space; the rule takes both exactly as they are, with no conversion, so that a capture and a
// restore agree while the screens' frames stay the same. Stored layouts rely on this.
namespace DesktopCanvas {

// The union of every screen's full frame; the null rectangle with no screen.
platform::Rect current(platform::Screens& screens);

// Four fractions of the canvas (x, y, width, height) as 32-bit floats; all zero for a canvas
// without area. Not clamped.
NormalizedFrame normalize(const platform::Rect& frame, const platform::Rect& canvas);

// A snapshot as stored positions: each application's frames normalised in snapshot order. An
// application whose frame list is empty keeps an empty list.
PositionsMap normalize(const WindowSnapshot& snapshot, const platform::Rect& canvas);

// The same for the named applications alone; one without a frame in the snapshot is left out
// rather than stored empty, so that it keeps whatever positions it had.
PositionsMap normalize(const WindowSnapshot& snapshot, const platform::Rect& canvas,
                       const std::set<std::string>& bundleIDs);

// The frame a stored normalised frame stands for; nothing unless it holds exactly four numbers.
std::optional<platform::Rect> denormalize(const NormalizedFrame& stored, const platform::Rect& canvas);

}  // namespace DesktopCanvas

}  // namespace varonel
