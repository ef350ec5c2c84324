/*
 * Tests platform::Rect. A rectangle may have negative width or height, and its accessors measure
 * the standardised form. Rect::null() is distinct from a zero-size rectangle and acts as the
 * identity for union. Intersection counts shared edges and corners.
 */
#include <gtest/gtest.h>

#include "Platform/Geometry.h"

namespace varonel::platform {
namespace {

TEST(Rect, AccessorsMeasureTheStandardisedRectangle) {
    // Origin (100, 50) with size (-40, -20) spans x 60 to 100 and y 30 to 50, so midX is 80.
    const Rect flipped(100, 50, -40, -20);
    EXPECT_EQ(flipped.minX(), 60);
    EXPECT_EQ(flipped.minY(), 30);
    EXPECT_EQ(flipped.maxX(), 100);
    EXPECT_EQ(flipped.maxY(), 50);
    EXPECT_EQ(flipped.width(), 40);
    EXPECT_EQ(flipped.height(), 20);
    EXPECT_EQ(flipped.midX(), 80);
    EXPECT_EQ(flipped, Rect(60, 30, 40, 20));
}

TEST(Rect, NullRectangleHasNoSizeAndIsTheIdentityOfUnion) {
    const Rect null = Rect::null();
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.width(), 0);
    EXPECT_EQ(null.height(), 0);
    EXPECT_EQ(null.unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect(1, 2, 3, 4).unionWith(null), Rect(1, 2, 3, 4));
    EXPECT_TRUE(null.unionWith(null).isNull());
    EXPECT_EQ(null, Rect::null());
    // The null rectangle differs from a zero-size rectangle at the origin.
    EXPECT_NE(null, Rect(0, 0, 0, 0));
}

TEST(Rect, UnionSpansBothRectangles) {
    // The union spans x from 0 to 1440 + 2560 = 4000, and y from -540 to max(900, -540 + 1440) =
    // 900, giving height 1440.
    EXPECT_EQ(Rect(0, 0, 1440, 900).unionWith(Rect(1440, -540, 2560, 1440)), Rect(0, -540, 4000, 1440));
}

TEST(Rect, IntersectionIsAnyCommonPointTouchingIncluded) {
    struct Case {
        const char* description;
        Rect a;
        Rect b;
        bool intersects;
        Rect intersection;  // null when none
    };
    // Edges are inclusive, so touching rectangles give a zero-width or zero-size intersection,
    // while a 0.5 gap gives none. In the negative case, (10,10,-10,-10) spans 0..10 and
    // (12,8,-4,4) spans 8..12 on both axes, so they meet in (8,8,2,2).
    const Case cases[] = {
        {"overlap with area", Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true, Rect(5, 5, 5, 5)},
        {"shared edge", Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), true, Rect(10, 0, 0, 10)},
        {"shared corner", Rect(0, 0, 10, 10), Rect(10, 10, 5, 5), true, Rect(10, 10, 0, 0)},
        {"zero size inside", Rect(0, 0, 10, 10), Rect(4, 6, 0, 0), true, Rect(4, 6, 0, 0)},
        {"zero size on an edge", Rect(0, 0, 10, 10), Rect(0, 3, 0, 0), true, Rect(0, 3, 0, 0)},
        {"zero width on the far edge", Rect(0, 0, 10, 10), Rect(10, 2, 0, 4), true, Rect(10, 2, 0, 4)},
        {"apart by 0.5", Rect(0, 0, 10, 10), Rect(10.5, 0, 10, 10), false, Rect::null()},
        {"apart by 0.5 vertically", Rect(0, 0, 10, 10), Rect(0, -10.5, 10, 10), false, Rect::null()},
        {"zero size just outside", Rect(0, 0, 10, 10), Rect(10.5, 5, 0, 0), false, Rect::null()},
        {"far apart", Rect(0, 0, 10, 10), Rect(20, 20, 5, 5), false, Rect::null()},
        {"contained", Rect(0, 0, 10, 10), Rect(2, 2, 2, 2), true, Rect(2, 2, 2, 2)},
        {"null rectangle", Rect(0, 0, 10, 10), Rect::null(), false, Rect::null()},
        {"null with null", Rect::null(), Rect::null(), false, Rect::null()},
        {"negative sizes standardised", Rect(10, 10, -10, -10), Rect(15, 15, -5, -5), true, Rect(10, 10, 0, 0)},
        {"negative sizes, overlap", Rect(10, 10, -10, -10), Rect(12, 8, -4, 4), true, Rect(8, 8, 2, 2)},
        {"negative sizes, apart", Rect(10, 10, -10, -10), Rect(20, 20, -9.5, -9.5), false, Rect::null()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersects(c.b), c.intersects) << c.description;
        // Intersection must be symmetric, so each case is also checked with its operands swapped.
        EXPECT_EQ(c.b.intersects(c.a), c.intersects) << c.description << " (swapped)";
        EXPECT_EQ(c.a.intersection(c.b), c.intersection) << c.description;
        // intersects and a non-null intersection must always agree.
        EXPECT_EQ(c.a.intersection(c.b).isNull(), !c.intersects) << c.description;
    }
}

}  // namespace
}  // namespace varonel::platform
