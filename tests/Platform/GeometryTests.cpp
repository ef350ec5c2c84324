#include <gtest/gtest.h>

#include "Platform/Geometry.h"

namespace varonel::platform {
namespace {

TEST(Rect, AccessorsMeasureTheStandardisedRectangle) {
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
    EXPECT_NE(null, Rect(0, 0, 0, 0));
}

TEST(Rect, UnionSpansBothRectangles) {
    EXPECT_EQ(Rect(0, 0, 1440, 900).unionWith(Rect(1440, -540, 2560, 1440)), Rect(0, -540, 4000, 1440));
}

TEST(Rect, IntersectionNeedsACommonArea) {
    struct Case {
        Rect a;
        Rect b;
        bool intersects;
    };
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true},
        {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), false},  // edges touch only
        {Rect(0, 0, 10, 10), Rect(20, 20, 5, 5), false},
        {Rect(0, 0, 10, 10), Rect(2, 2, 2, 2), true},
        {Rect(0, 0, 10, 10), Rect::null(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersects(c.b), c.intersects) << c.b.origin.x << "," << c.b.origin.y;
    }
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
}

}  // namespace
}  // namespace varonel::platform
