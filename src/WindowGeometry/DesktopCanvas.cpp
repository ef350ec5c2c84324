/*
 * Converts window frames to and from four fractions of a canvas, the union of every screen's
 * frame, so that stored positions can be laid back onto screens of the same shape. The per-frame
 * normalize is the base step: normalizeEach applies it to one application's frame list, and both
 * snapshot overloads build their maps from normalizeEach. denormalize undoes the per-frame
 * formula, so a capture and a restore agree only when both use the same canvas.
 */
#include "WindowGeometry/DesktopCanvas.h"

#include "Platform/Screens.h"

namespace varonel::DesktopCanvas {

using platform::Rect;

Rect current(platform::Screens& screens) {
    // Starting from the null rectangle lets the first union give the first screen's frame; with no
    // screen the loop never runs and the null rectangle comes back.
    Rect canvas = Rect::null();
    for (const platform::Screen& screen : screens.screens()) {
        canvas = canvas.unionWith(screen.frame);
    }
    return canvas;
}

NormalizedFrame normalize(const Rect& frame, const Rect& canvas) {
    Rect fractions(0, 0, 0, 0);
    // Guards the divisions: a canvas with zero width or height leaves all four fractions zero.
    // Example: frame (200, 100, 400, 300) on canvas (0, 0, 1600, 900) gives (0.125, 0.111, 0.25,
    // 0.333).
    if (canvas.width() > 0 && canvas.height() > 0) {
        fractions =
            Rect((frame.minX() - canvas.minX()) / canvas.width(), (frame.minY() - canvas.minY()) / canvas.height(),
                 frame.width() / canvas.width(), frame.height() / canvas.height());
    }
    // Narrowing to float means a round trip through denormalize can differ slightly from the frame
    // that was captured.
    return {static_cast<float>(fractions.minX()), static_cast<float>(fractions.minY()),
            static_cast<float>(fractions.width()), static_cast<float>(fractions.height())};
}

namespace {

std::vector<NormalizedFrame> normalizeEach(const std::vector<Rect>& frames, const Rect& canvas) {
    std::vector<NormalizedFrame> normalized;
    normalized.reserve(frames.size());
    for (const Rect& frame : frames) {
        normalized.push_back(normalize(frame, canvas));
    }
    return normalized;
}

}  // namespace

PositionsMap normalize(const WindowSnapshot& snapshot, const Rect& canvas) {
    PositionsMap positions;
    for (const auto& [bundleID, frames] : snapshot) {
        positions.emplace(bundleID, normalizeEach(frames, canvas));
    }
    return positions;
}

PositionsMap normalize(const WindowSnapshot& snapshot, const Rect& canvas, const std::set<std::string>& bundleIDs) {
    PositionsMap positions;
    for (const std::string& bundleID : bundleIDs) {
        // One lookup decides both cases: an application absent from the snapshot, or present with
        // no frames, gets no entry at all.
        if (const auto frames = snapshot.find(bundleID); frames != snapshot.end() && !frames->second.empty()) {
            positions.emplace(bundleID, normalizeEach(frames->second, canvas));
        }
    }
    return positions;
}

std::optional<Rect> denormalize(const NormalizedFrame& stored, const Rect& canvas) {
    if (stored.size() != 4) {
        return std::nullopt;
    }
    const Rect f(stored[0], stored[1], stored[2], stored[3]);
    // Reverses normalize. Example: (0.125, 0.25, 0.25, 0.5) on canvas (0, 0, 1600, 900) gives
    // (200, 225, 400, 450).
    return Rect(f.minX() * canvas.width() + canvas.minX(), f.minY() * canvas.height() + canvas.minY(),
                f.width() * canvas.width(), f.height() * canvas.height());
}

}  // namespace varonel::DesktopCanvas
