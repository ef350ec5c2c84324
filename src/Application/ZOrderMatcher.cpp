#include "Application/ZOrderMatcher.h"

#include <cmath>
#include <limits>
#include <optional>

namespace varonel::ZOrderMatcher {

namespace {

double distance(const Key& a, const Key& b) {
    return std::abs(a.frame.origin.x - b.frame.origin.x) + std::abs(a.frame.origin.y - b.frame.origin.y) +
           std::abs(a.frame.width() - b.frame.width()) + std::abs(a.frame.height() - b.frame.height());
}

}  // namespace

std::vector<std::size_t> order(const std::vector<Key>& cgFrontToBack, const std::vector<Key>& candidates,
                               double tolerance) {
    std::vector<std::size_t> result;
    if (cgFrontToBack.empty()) {
        return result;
    }
    std::vector<bool> used(candidates.size(), false);
    for (const Key& onScreen : cgFrontToBack) {
        double bestDistance = std::numeric_limits<double>::max();
        std::optional<std::size_t> best;
        for (std::size_t j = 0; j < candidates.size(); ++j) {
            if (used[j] || candidates[j].pid != onScreen.pid) {
                continue;
            }
            // Strictly less, so that ties go to the lowest index.
            if (const double d = distance(onScreen, candidates[j]); d < bestDistance) {
                bestDistance = d;
                best = j;
            }
        }
        if (best && bestDistance <= tolerance) {
            used[*best] = true;
            result.push_back(*best);
        }
    }
    return result;
}

std::set<std::size_t> overlappingIndices(const std::vector<platform::Rect>& frames) {
    std::set<std::size_t> result;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (result.contains(i)) {
            continue;
        }
        for (std::size_t j = 0; j < frames.size(); ++j) {
            if (j != i && frames[i].intersects(frames[j])) {
                result.insert(i);
                result.insert(j);
                break;
            }
        }
    }
    return result;
}

}  // namespace varonel::ZOrderMatcher
