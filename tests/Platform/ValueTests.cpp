/*
 * Checks that a Value answers only when read as the kind it was built from. It also checks that
 * lists and dictionaries compare by content, and that member lookup gives null when the key is
 * absent or the value is no dictionary. Finally, WindowServer must turn a bounds dictionary into a
 * rectangle only when all four keys hold numbers.
 */
#include <gtest/gtest.h>

#include "Platform/Value.h"
#include "Platform/WindowServer.h"

namespace varonel::platform {
namespace {

TEST(Value, ReadsOnlyAsItsOwnKind) {
    const Value integer(std::int64_t{7});
    EXPECT_EQ(integer.asInteger(), 7);
    EXPECT_EQ(integer.asNumber(), 7.0);
    // An integer reads as a number, widened to 7.0, but not as a bool.
    EXPECT_FALSE(integer.asBool());

    const Value real(7.5);
    EXPECT_FALSE(real.asInteger());
    EXPECT_EQ(real.asNumber(), 7.5);

    const Value point(Point{1, 2});
    EXPECT_EQ(point.asPoint(), (Point{1, 2}));
    EXPECT_FALSE(point.asSize());

    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value("text").asText() ? *Value("text").asText() : "", "text");
}

TEST(Value, ListsAndDictionariesCompareByContent) {
    const Value a(Value::Dictionary{{"k", Value(Value::List{1, 2.5, "x"})}});
    const Value b(Value::Dictionary{{"k", Value(Value::List{1, 2.5, "x"})}});
    EXPECT_EQ(a, b);
    ASSERT_NE(a.member("k"), nullptr);
    EXPECT_EQ(a.member("k")->asList()->size(), 3u);
    EXPECT_EQ(a.member("missing"), nullptr);
    EXPECT_EQ(Value(1).member("k"), nullptr);
}

TEST(WindowServer, RectangleFromBoundsDictionary) {
    EXPECT_EQ(WindowServer::rectFromDictionary(WindowServer::dictionaryFromRect(Rect(1, 2, 3, 4))), Rect(1, 2, 3, 4));
    EXPECT_EQ(WindowServer::rectFromDictionary(Value::Dictionary{{"X", 1}, {"Y", 2}, {"Width", 3}, {"Height", 4}}),
              Rect(1, 2, 3, 4));
    EXPECT_FALSE(WindowServer::rectFromDictionary(Value::Dictionary{{"X", 1}, {"Y", 2}, {"Width", 3}}));
    EXPECT_FALSE(
        WindowServer::rectFromDictionary(Value::Dictionary{{"X", "1"}, {"Y", 2}, {"Width", 3}, {"Height", 4}}));
    // A Value holding a Rect directly is not a bounds dictionary, so it is refused.
    EXPECT_FALSE(WindowServer::rectFromDictionary(Value(Rect(1, 2, 3, 4))));
}

}  // namespace
}  // namespace varonel::platform
