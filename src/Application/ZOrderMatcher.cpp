/*
 * Matches on-screen windows, known only by owner and bounds in front-to-back order, to
 * accessibility candidates by a summed distance over origin and size, and finds which frames
 * overlap another. order measures every candidate once. Then, for each on-screen entry, it scans
 * the unused candidates of the same process. A taken candidate is marked used, so no two entries
 * share one.
 */
#include "Application/ZOrderMatcher.h"

#include <cmath>
#include <limits>
#include <optional>

namespace varonel::ZOrderMatcher {

namespace {

// A key as the distance reads it: origin as given, width and height of the standardised frame.
struct Measured {
    platform::Pid pid;
    double x;
    double y;
    double width;
    double height;

    explicit Measured(const Key& key)
        : pid(key.pid),
          x(key.frame.origin.x),
          y(key.frame.origin.y),
          width(key.frame.width()),
          height(key.frame.height()) {}
};

// For frames (0,0,100,50) and (2,1,100,53) this gives 2 + 1 + 0 + 3 = 6, which is outside a
// tolerance of 4.
double distance(const Measured& a, const Measured& b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.width - b.width) + std::abs(a.height - b.height);
}

}  // namespace

double distance(const Key& a, const Key& b) { return distance(Measured(a), Measured(b)); }

std::vector<std::size_t> order(const std::vector<Key>& cgFrontToBack, const std::vector<Key>& candidates,
                               double tolerance) {
    std::vector<std::size_t> result;
    // No on-screen entries means no order, whatever the candidates.
    if (cgFrontToBack.empty()) {
        return result;
    }
    // Measured once rather than for every pair: the lists are the windows on screen.
    const std::vector<Measured> measured(candidates.begin(), candidates.end());
    std::vector<char> used(candidates.size(), 0);
    for (const Key& key : cgFrontToBack) {
        const Measured onScreen(key);
        double bestDistance = std::numeric_limits<double>::max();
        std::optional<std::size_t> best;
        for (std::size_t j = 0; j < measured.size(); ++j) {
            if (used[j] != 0 || measured[j].pid != onScreen.pid) {
                continue;
            }
            // Strictly less, so that ties go to the lowest index.
            if (const double d = distance(onScreen, measured[j]); d < bestDistance) {
                bestDistance = d;
                best = j;
            }
        }
        // With no candidate of its process, or the nearest beyond the tolerance, the entry adds
        // nothing and that candidate stays free for later entries.
        if (best && bestDistance <= tolerance) {
            used[*best] = 1;
            result.push_back(*best);
        }
    }
    return result;
}

std::set<std::size_t> overlappingIndices(const std::vector<platform::Rect>& frames) {
    std::set<std::size_t> result;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Skips a frame already added as an earlier frame's partner; one overlap is enough to add
        // both, so the inner scan stops there.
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
