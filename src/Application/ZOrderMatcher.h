#pragma once

#include <cstddef>
#include <set>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Value.h"

namespace varonel {

// How far, in points summed over x, y, width and height, a window may lie from its on-screen
// entry and still be taken for it.
inline constexpr double zOrderMatchTolerance = 4;

// Bridges the window server, which lists on-screen windows front to back but knows them only by
// owner and bounds, and the accessibility interface, which knows windows without their stacking.
namespace ZOrderMatcher {

// One window by owner process and bounds (top-left global space). Equal when the processes are
// equal and the frames are equal under the platform's rectangle rule.
struct Key {
    platform::Pid pid = 0;
    platform::Rect frame;

    friend bool operator==(const Key&, const Key&) = default;
};

// The indices of the candidates in the on-screen order, front to back. Greedy from the front:
// each on-screen window takes the nearest free candidate of its own process (ties to the lowest
// index) when it lies within the tolerance, inclusive. Unmatched candidates are left out.
std::vector<std::size_t> order(const std::vector<Key>& cgFrontToBack, const std::vector<Key>& candidates,
                               double tolerance);

// The indices of the frames that intersect at least one other frame of the list.
// |Δx| + |Δy| + |Δwidth| + |Δheight| of two keys' frames, widths and heights standardised.
double distance(const Key& a, const Key& b);

std::set<std::size_t> overlappingIndices(const std::vector<platform::Rect>& frames);

}  // namespace ZOrderMatcher

}  // namespace varonel
