/*
 * Checks ZOrderMatcher's three behaviours against tables of cases. Keys compare equal by process
 * and standardised frame. order() pairs on-screen windows, taken front to back, with the nearest
 * free candidate of the same process within a summed tolerance. overlappingIndices() returns the
 * frames that touch or overlap any other frame. Each table row carries a description that is
 * streamed with a failed expectation.
 */
#include <gtest/gtest.h>

#include "Application/ZOrderMatcher.h"

namespace varonel {
namespace {

using platform::Rect;
using Key = ZOrderMatcher::Key;

TEST(ZOrderMatcher, KeysAreEqualByProcessAndStandardisedFrame) {
    // A negative width and height standardise to the same rectangle: origin (110, 60) minus size
    // (100, 50) gives origin (10, 10) and size (100, 50).
    EXPECT_EQ((Key{7, Rect(10, 10, 100, 50)}), (Key{7, Rect(110, 60, -100, -50)}));
    // The process id alone makes two keys unequal, and so does a one-point difference in height.
    EXPECT_NE((Key{7, Rect(10, 10, 100, 50)}), (Key{8, Rect(10, 10, 100, 50)}));
    EXPECT_NE((Key{7, Rect(10, 10, 100, 50)}), (Key{7, Rect(10, 10, 100, 51)}));
}

struct OrderCase {
    const char* description;
    std::vector<Key> onScreen;
    std::vector<Key> candidates;
    std::vector<std::size_t> expected;
};

TEST(ZOrderMatcher, MatchesGreedilyFromTheFront) {
    const Rect r(100, 100, 800, 600);
    const OrderCase cases[] = {
        {"no on-screen windows", {}, {{1, r}}, {}},
        {"no candidates", {{1, r}}, {}, {}},
        {"front to back, unmatched on-screen windows passed over",
         {{2, r}, {9, r}, {1, r}, {3, r}},
         {{1, r}, {3, r}, {2, r}},
         {2, 0, 1}},
        {"the nearest candidate, not the first", {{1, r}}, {{1, r.offsetBy(3, 0)}, {1, r.offsetBy(1, 0)}}, {1}},
        {"a tie goes to the lower index, the other stays free for a later window",
         {{1, r}, {1, r.offsetBy(0, 2)}},
         {{1, r.offsetBy(2, 0)}, {1, r.offsetBy(0, 2)}},
         {0, 1}},
        {"4 points in total match (2 in x, 2 in width)", {{1, r}}, {{1, Rect(102, 100, 802, 600)}}, {0}},
        {"4.5 points in total do not", {{1, r}}, {{1, Rect(102, 100, 802.5, 600)}}, {}},
        {"y and height count as well: 5 points in total do not match", {{1, r}}, {{1, Rect(100, 102, 800, 603)}}, {}},
        {"the origin as given, the size standardised", {{1, r}}, {{1, Rect(100, 100, -800, -600)}}, {0}},
        {"a candidate taken by an earlier window is not reused for a better fit later",
         {{1, r}, {1, r.offsetBy(3, 0)}},
         {{1, r.offsetBy(3, 0)}},
         {0}},
        {"another process is never taken, however near", {{1, r}}, {{2, r}}, {}},
        {"several windows of one process keep their own stacking",
         {{1, r.offsetBy(40, 40)}, {1, r}, {1, r.offsetBy(20, 20)}},
         {{1, r}, {1, r.offsetBy(20, 20)}, {1, r.offsetBy(40, 40)}},
         {2, 0, 1}},
    };
    for (const OrderCase& c : cases) {
        // On a mismatch the case description names the failing row.
        EXPECT_EQ(ZOrderMatcher::order(c.onScreen, c.candidates, zOrderMatchTolerance), c.expected) << c.description;
    }
}

// Frames that only share an edge or a corner count as overlapping, and a half-point gap does not.
// In the chain, frame 1 overlaps both 0 and 2, so all three are reported, while the far frame 3 is
// not.
TEST(ZOrderMatcher, FindsEveryFrameThatOverlapsAnother) {
    struct Case {
        const char* description;
        std::vector<Rect> frames;
        std::set<std::size_t> expected;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one frame", {Rect(0, 0, 100, 100)}, {}},
        {"only the first and third overlap",
         {Rect(0, 0, 100, 100), Rect(500, 500, 100, 100), Rect(50, 50, 100, 100)},
         {0, 2}},
        {"tiled side by side, sharing an edge", {Rect(0, 0, 100, 100), Rect(100, 0, 100, 100)}, {0, 1}},
        {"diagonal neighbours sharing a corner", {Rect(0, 0, 100, 100), Rect(100, 100, 100, 100)}, {0, 1}},
        {"half a point apart", {Rect(0, 0, 100, 100), Rect(100.5, 0, 100, 100)}, {}},
        {"a chain",
         {Rect(0, 0, 100, 100), Rect(90, 0, 100, 100), Rect(180, 0, 100, 100), Rect(0, 500, 10, 10)},
         {0, 1, 2}},
        {"two equal frames", {Rect(0, 0, 100, 100), Rect(0, 0, 100, 100)}, {0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZOrderMatcher::overlappingIndices(c.frames), c.expected) << c.description;
    }
}

}  // namespace
}  // namespace varonel
