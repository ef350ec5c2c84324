/*
 * Checks that LaunchPlacer::targetFrame places a launching application at the first frame its
 * layout stores, scaled onto the screen canvas. It gives nothing when the layout, the
 * application's entry, a well-formed first frame or a screen is missing.
 */
#include <gtest/gtest.h>

#include "Application/LaunchPlacer.h"
#include "Fixtures.h"

namespace varonel {
namespace {

using platform::Rect;

const Rect canvas(0, -1000, 2000, 2000);
const NormalizedFrame first{0.25f, 0.5f, 0.5f, 0.25f};
// Worked from first on canvas: x 0 + 0.25 × 2000 = 500, y −1000 + 0.5 × 2000 = 0, width 0.5 × 2000
// = 1000, height 0.25 × 2000 = 500.
const Rect firstFrame(500, 0, 1000, 500);
const NormalizedFrame second{0, 0, 1, 1};
const std::string editor = "com.example.Editor";

TEST(LaunchPlacer, EveryLaunchGetsTheFirstStoredFrame) {
    EXPECT_EQ(LaunchPlacer::targetFrame(editor, layoutWith({{editor, {first}}}), canvas), firstFrame);
    // Stored frames after the first change nothing, however many there are.
    EXPECT_EQ(LaunchPlacer::targetFrame(editor, layoutWith({{editor, {first, second, second}}}), canvas), firstFrame);
}

TEST(LaunchPlacer, NothingWithoutAWellFormedFirstFrameOrAScreen) {
    struct Case {
        const char* description;
        std::optional<Layout> layout;
        Rect canvas;
    };
    const Case cases[] = {
        {"no layout", std::nullopt, canvas},
        {"application unknown to the layout", layoutWith({{"com.example.Mail", {first}}}), canvas},
        {"empty frame list", layoutWith({{editor, {}}}), canvas},
        {"malformed first frame, even with a good second", layoutWith({{editor, {{0.1f, 0.2f, 0.3f}, second}}}),
         canvas},
        {"no screen connected", layoutWith({{editor, {first}}}), Rect::null()},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(LaunchPlacer::targetFrame(editor, test.layout, test.canvas), std::nullopt) << test.description;
    }
}

}  // namespace
}  // namespace varonel
