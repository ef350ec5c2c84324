#include <gtest/gtest.h>

#include <optional>

#include "Platform/Sim/SimServices.h"

namespace varonel::sim {
namespace {

using platform::Value;

TEST(SimUserDefaults, BooleanReadingTakesOnlyTheDocumentedTextsAsTruthValues) {
    struct Case {
        std::optional<Value> stored;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, false},
        {Value(true), true},
        {Value(false), false},
        {Value(1), true},
        {Value(0), false},
        {Value(0.0), false},
        // The texts the platform names, exactly as it writes them.
        {Value("true"), true},
        {Value("YES"), true},
        {Value("1"), true},
        {Value("false"), false},
        {Value("NO"), false},
        {Value("0"), false},
        // Any other text reads as false: other letter cases, spaces, other words and numbers.
        {Value("yes"), false},
        {Value("Yes"), false},
        {Value("TRUE"), false},
        {Value("True"), false},
        {Value(" YES"), false},
        {Value("1 "), false},
        {Value("2"), false},
        {Value("on"), false},
        {Value(""), false},
        // Values of no Boolean reading.
        {Value(Value::List{Value(true)}), false},
        {Value(platform::Point{1, 1}), false},
    };
    SimUserDefaults defaults;
    for (const Case& c : cases) {
        if (c.stored) {
            defaults.set("key", *c.stored);
        } else {
            defaults.remove("key");
        }
        const std::string text = c.stored && c.stored->asText() ? "\"" + *c.stored->asText() + "\"" : "a non-text";
        EXPECT_EQ(defaults.boolForKey("key"), c.expected) << text;
    }
}

}  // namespace
}  // namespace varonel::sim
