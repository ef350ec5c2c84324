/*
 * Checks that LayoutSolver::solve turns a layout's stored normalized frames into window moves. For
 * each application not excluded, stored entry i is scaled onto the canvas and paired with current
 * window i, stopping at whichever list is shorter. Malformed entries are skipped without shifting
 * the rest. Each case runs twice, the second time with every current frame moved far away, to show
 * that only the number of current windows counts.
 */
#include <gtest/gtest.h>

#include "Application/LayoutSolver.h"
#include "Fixtures.h"

namespace varonel {
namespace {

using platform::Rect;

// Fractions that are exact in 32 bits, against a canvas that starts left of the origin, so the
// expected frames are exact too.
const Rect canvas(-1000, 0, 2000, 1000);
const NormalizedFrame a{0.5f, 0.25f, 0.25f, 0.5f};
// From a on the canvas: x −1000 + 0.5 × 2000 = 0, y 0.25 × 1000 = 250, width 0.25 × 2000 = 500,
// height 0.5 × 1000 = 500.
const Rect frameA(0, 250, 500, 500);
const NormalizedFrame b{0.75f, 0, 0.125f, 0.25f};
// From b: x −1000 + 0.75 × 2000 = 500, y 0, width 0.125 × 2000 = 250, height 0.25 × 1000 = 250.
const Rect frameB(500, 0, 250, 250);
const NormalizedFrame c{0, 0.5f, 0.5f, 0.5f};
// From c: x −1000 + 0 = −1000, y 0.5 × 1000 = 500, width 0.5 × 2000 = 1000, height 0.5 × 1000 =
// 500.
const Rect frameC(-1000, 500, 1000, 500);
const NormalizedFrame threeNumbers{0.5f, 0.5f, 0.5f};
// Three or five numbers make a malformed entry that yields no move.
const NormalizedFrame fiveNumbers{0, 0, 0.5f, 0.5f, 1};

const std::string editor = "com.example.Editor";
const std::string mail = "com.example.Mail";

// n windows of arbitrary frames: only their number may matter.
std::vector<Rect> windows(std::size_t n) { return std::vector<Rect>(n, Rect(10, 20, 300, 400)); }

struct SolveCase {
    const char* description;
    PositionsMap positions;
    WindowSnapshot current;
    std::set<std::string> excluding;
    std::vector<WindowMove> expected;
};

TEST(LayoutSolver, PairsStoredFramesWithCurrentWindowsByPosition) {
    // In the malformed cases, each stored entry keeps its own index. {a, three, c, five} with four
    // windows pairs a and c with windows 0 and 2. {a, three, b, c} with two windows stops after
    // index 1, so b is never paired. In the stored-order case the snapshot lists mail first, yet
    // the editor's moves still come first.
    const SolveCase cases[] = {
        {"more stored frames than windows: the first ones",
         {{editor, {a, b, c}}},
         {{editor, windows(2)}},
         {},
         {{editor, frameA}, {editor, frameB}}},
        {"more windows than stored frames: the first windows",
         {{editor, {a}}},
         {{editor, windows(3)}},
         {},
         {{editor, frameA}}},
        {"malformed entries give no move and the rest keep their stored index",
         {{editor, {a, threeNumbers, c, fiveNumbers}}},
         {{editor, windows(4)}},
         {},
         {{editor, frameA}, {editor, frameC}}},
        {"a malformed entry among more stored frames than windows: pairing still stops at the window count",
         {{editor, {a, threeNumbers, b, c}}},
         {{editor, windows(2)}},
         {},
         {{editor, frameA}}},
        {"application without windows now", {{editor, {a}}}, {{mail, windows(1)}}, {}, {}},
        {"application with an empty window list", {{editor, {a}}}, {{editor, {}}}, {}, {}},
        {"excluded application",
         {{editor, {a}}, {mail, {b}}},
         {{editor, windows(1)}, {mail, windows(1)}},
         {editor},
         {{mail, frameB}}},
        {"moves of each application stand together in stored order",
         {{editor, {b, a}}, {mail, {c, a}}},
         {{mail, windows(2)}, {editor, windows(2)}},
         {},
         {{editor, frameB}, {editor, frameA}, {mail, frameC}, {mail, frameA}}},
        {"empty positions", {}, {{editor, windows(2)}}, {}, {}},
    };
    for (const SolveCase& test : cases) {
        EXPECT_EQ(LayoutSolver::solve(layoutWith(test.positions), canvas, test.current, test.excluding), test.expected)
            << test.description;

        // The current frames themselves never matter, only how many there are.
        WindowSnapshot elsewhere = test.current;
        for (auto& [bundleID, frames] : elsewhere) {
            for (Rect& frame : frames) {
                frame = Rect(-5000, 9000, 1, 1);
            }
        }
        EXPECT_EQ(LayoutSolver::solve(layoutWith(test.positions), canvas, elsewhere, test.excluding), test.expected)
            << test.description << " (other current frames)";
    }
}

TEST(LayoutSolver, PlansNothingWithoutAScreen) {
    const Layout layout = layoutWith({{editor, {a, b}}});
    const WindowSnapshot current{{editor, windows(2)}};
    // The same layout and windows give two moves with a real canvas, so the empty result below
    // comes only from the null canvas.
    ASSERT_EQ(LayoutSolver::solve(layout, canvas, current, {}).size(), 2u);
    EXPECT_TRUE(LayoutSolver::solve(layout, Rect::null(), current, {}).empty());
}

}  // namespace
}  // namespace varonel
