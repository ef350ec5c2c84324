/*
 * Checks the desktop canvas: the union of all display frames, the conversion of a window frame
 * into four fractions of that canvas and back again, and the conversion of a whole window snapshot
 * into stored positions. The round trip goes through normalize and then denormalize, and it is
 * compared within the rounding a 32-bit float fraction allows. Further cases cover rescaling onto
 * another canvas, a canvas with no area, fraction lists of the wrong length, and picking
 * applications by bundle identifier.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Support/Desktop.h"
#include "WindowGeometry/DesktopCanvas.h"

namespace varonel {
namespace {

using platform::Rect;

TEST(DesktopCanvas, UnionOfTheScreenFramesOrNull) {
    sim::SimDesktop desktop;
    // With no displays at all, the canvas is null rather than some default area.
    EXPECT_TRUE(DesktopCanvas::current(desktop.platform().screens).isNull());

    desktop.setDisplays(
        {testing::display(1, "A", Rect(0, 0, 1920, 1080)), testing::display(2, "B", Rect(0, -1080, 1920, 1080))});
    // The y ranges 0..1080 and -1080..0 join into one span starting at -1080, 2160 high.
    EXPECT_EQ(DesktopCanvas::current(desktop.platform().screens), Rect(0, -1080, 1920, 2160));
}

struct RoundTrip {
    const char* description;
    Rect canvas;
    Rect frame;
    NormalizedFrame normalized;
};

TEST(DesktopCanvas, NormalisesAgainstTheCanvasAndBack) {
    // Each expected fraction is the offset from the canvas edge divided by the canvas size. In the
    // second case, y is (100 - (-1080)) / 2160 = 0.5462963 and the height is 500 / 2160 =
    // 0.2314815. In the third case, -100 / 1000 = -0.1 is kept negative.
    const RoundTrip cases[] = {
        {"one display",
         Rect(0, 0, 1440, 900),
         Rect(100, 50, 800, 600),
         {0.0694444f, 0.0555556f, 0.5555556f, 0.6666667f}},
        {"second display below the primary, mixed spaces taken as they are",
         Rect(0, -1080, 1920, 2160),
         Rect(200, 100, 960, 500),
         {0.1041667f, 0.5462963f, 0.5f, 0.2314815f}},
        {"partly outside the canvas stays unclamped",
         Rect(0, 0, 1000, 1000),
         Rect(-100, -50, 200, 100),
         {-0.1f, -0.05f, 0.2f, 0.1f}},
    };
    for (const RoundTrip& c : cases) {
        const NormalizedFrame normalized = DesktopCanvas::normalize(c.frame, c.canvas);
        ASSERT_EQ(normalized.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            // The expected values carry seven decimals, so 1e-6 leaves room for their own
            // rounding.
            EXPECT_NEAR(normalized[i], c.normalized[i], 1e-6) << c.description << " #" << i;
        }
        const auto back = DesktopCanvas::denormalize(normalized, c.canvas);
        ASSERT_TRUE(back) << c.description;
        // Only the rounding of each fraction to a 32-bit float may show: half a unit in its last
        // place, scaled back by the canvas (a few millionths of a point for x = 100 on 1440).
        const auto roundingOf = [](double measured) { return std::abs(measured) * 0x1p-24 + 1e-9; };
        // Origins are measured from the canvas edge, because that offset is what was divided. In
        // the second case y uses 1180, not 100.
        EXPECT_NEAR(back->origin.x, c.frame.origin.x, roundingOf(c.frame.origin.x - c.canvas.minX())) << c.description;
        EXPECT_NEAR(back->origin.y, c.frame.origin.y, roundingOf(c.frame.origin.y - c.canvas.minY())) << c.description;
        // Sizes were divided by the canvas size directly, so their own value sets the tolerance.
        EXPECT_NEAR(back->size.width, c.frame.size.width, roundingOf(c.frame.size.width)) << c.description;
        EXPECT_NEAR(back->size.height, c.frame.size.height, roundingOf(c.frame.size.height)) << c.description;
    }
    // The worked example comes back as about (100.000005, 50.0000004, 800.00004, 600.00002).
    const Rect canvas(0, 0, 1440, 900);
    const auto example = DesktopCanvas::denormalize(DesktopCanvas::normalize(Rect(100, 50, 800, 600), canvas), canvas);
    ASSERT_TRUE(example);
    // Each bound is tighter than the deviation it checks, so this pins the float rounding itself,
    // not just closeness.
    EXPECT_NEAR(example->origin.x, 100.000005, 5e-7);
    EXPECT_NEAR(example->origin.y, 50.0000004, 5e-8);
    EXPECT_NEAR(example->size.width, 800.00004, 5e-6);
    EXPECT_NEAR(example->size.height, 600.00002, 5e-6);
}

TEST(DesktopCanvas, SameFractionsOnAnotherCanvasScaleLinearly) {
    // The fractions (0.1041667, 0.5462963, 0.5, 0.2314815) times 2560 x 1440 give 266.67, 786.67,
    // 1280 and 333.33.
    const auto normalized = DesktopCanvas::normalize(Rect(200, 100, 960, 500), Rect(0, -1080, 1920, 2160));
    const auto other = DesktopCanvas::denormalize(normalized, Rect(0, 0, 2560, 1440));
    ASSERT_TRUE(other);
    EXPECT_NEAR(other->origin.x, 266.67, 0.01);
    EXPECT_NEAR(other->origin.y, 786.67, 0.01);
    EXPECT_NEAR(other->size.width, 1280, 0.01);
    EXPECT_NEAR(other->size.height, 333.33, 0.01);
}

TEST(DesktopCanvas, CanvasWithoutAreaGivesZeros) {
    // A null canvas and a zero-height canvas both give four zeros instead of dividing by zero.
    EXPECT_EQ(DesktopCanvas::normalize(Rect(10, 10, 100, 100), Rect::null()), (NormalizedFrame{0, 0, 0, 0}));
    EXPECT_EQ(DesktopCanvas::normalize(Rect(10, 10, 100, 100), Rect(0, 0, 1440, 0)), (NormalizedFrame{0, 0, 0, 0}));
}

TEST(DesktopCanvas, OnlyFourNumbersTurnBackIntoAFrame) {
    const Rect canvas(0, 0, 1000, 500);
    // An empty list, three numbers and five numbers all give no frame.
    EXPECT_FALSE(DesktopCanvas::denormalize({}, canvas));
    EXPECT_FALSE(DesktopCanvas::denormalize({0.1f, 0.2f, 0.3f}, canvas));
    EXPECT_FALSE(DesktopCanvas::denormalize({0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, canvas));
    // Fractions outside 0..1 are not clamped: 2.0 x 1000 = 2000 and -1.0 x 500 = -500.
    EXPECT_EQ(DesktopCanvas::denormalize({2.0f, -1.0f, 0.5f, 0.5f}, canvas), Rect(2000, -500, 500, 250));
}

// Fractions of a 1000 x 500 canvas chosen to be exact in 32-bit floats, so whole lists compare equal.
TEST(DesktopCanvas, SnapshotBecomesStoredPositionsInSnapshotOrder) {
    const Rect canvas(0, 0, 1000, 500);
    const WindowSnapshot snapshot{
        {"com.example.Editor", {Rect(500, 0, 250, 125), Rect(0, 250, 500, 250)}},
        {"com.example.Empty", {}},
        {"com.example.Mail", {Rect(250, 125, 750, 375)}},
    };
    // For example, editor0 is 500/1000, 0/500, 250/1000 and 125/500.
    const NormalizedFrame editor0{0.5f, 0, 0.25f, 0.25f};
    const NormalizedFrame editor1{0, 0.5f, 0.5f, 0.5f};
    const NormalizedFrame mail0{0.25f, 0.25f, 0.75f, 0.75f};

    // Without a set of identifiers, every application is kept, and one without frames keeps an
    // empty list.
    EXPECT_EQ(DesktopCanvas::normalize(snapshot, canvas), (PositionsMap{{"com.example.Editor", {editor0, editor1}},
                                                                        {"com.example.Empty", {}},
                                                                        {"com.example.Mail", {mail0}}}))
        << "every application, an empty list kept";

    struct Case {
        const char* description;
        std::set<std::string> bundleIDs;
        PositionsMap expected;
    };
    // With a set, only named applications that are in the snapshot and have at least one frame
    // appear. An empty set gives an empty map, not every application.
    const Case cases[] = {
        {"named only", {"com.example.Editor"}, {{"com.example.Editor", {editor0, editor1}}}},
        {"without frames or not in the snapshot: left out",
         {"com.example.Empty", "com.example.Gone", "com.example.Mail"},
         {{"com.example.Mail", {mail0}}}},
        {"none named", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopCanvas::normalize(snapshot, canvas, c.bundleIDs), c.expected) << c.description;
    }
}

}  // namespace
}  // namespace varonel
