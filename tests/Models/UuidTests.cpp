/*
 * Tests that Uuid::random yields 36-character text with no lower-case hex digits, with 100 draws
 * all distinct. It also checks that Uuid::parse accepts either case, always prints upper case, and
 * rejects anything else.
 */
#include <gtest/gtest.h>

#include <set>

#include "Models/Uuid.h"

namespace varonel {
namespace {

TEST(Uuid, RandomIdsAreDistinctUpperCaseText) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string text = Uuid::random().toString();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, ParsesEitherCaseAndRejectsOtherText) {
    const auto upper = Uuid::parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    const auto lower = Uuid::parse("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(upper->toString(), "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

    // Rejected are: empty text, no hyphens, one digit short, a trailing space, braces, and a
    // non-hex 'G'.
    for (const char* bad : {"", "not-a-uuid", "0A1B2C3D4E5F60718293A4B5C6D7E8F9", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F",
                            "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9 ", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",
                            "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
}

}  // namespace
}  // namespace varonel
