/*
 * Checks AutoRememberMerge::merge case by case. A fresh list replaces an application's remembered
 * list whole, even when the fresh list is empty, and an application missing from the capture keeps
 * its frames. A launching application keeps what it had, or stays absent when it had nothing, and
 * names in the launching set with no entry anywhere change nothing.
 */
#include <gtest/gtest.h>

#include "Application/AutoRememberMerge.h"

namespace varonel {
namespace {

TEST(AutoRememberMerge, FreshListsReplaceRememberedOnesExceptWhileLaunching) {
    // Three distinct frames are enough, since the cases only check which list each application
    // ends with.
    const NormalizedFrame a{0.1f, 0.1f, 0.5f, 0.5f};
    const NormalizedFrame b{0.2f, 0.2f, 0.3f, 0.3f};
    const NormalizedFrame c{0.0f, 0.0f, 1.0f, 1.0f};
    struct Case {
        const char* description;
        PositionsMap existing;
        PositionsMap snapshot;
        std::set<std::string> launching;
        PositionsMap expected;
    };
    const Case cases[] = {
        {"fresh entries for every remembered application give the fresh positions",
         {{"A", {a}}, {"B", {b}}},
         {{"A", {c}}, {"B", {a, b}}},
         {},
         {{"A", {c}}, {"B", {a, b}}}},
        {"an application missing from the capture keeps its frames, a new one is added",
         {{"A", {a}}, {"Gone", {b, c}}},
         {{"A", {b}}, {"New", {c}}},
         {},
         {{"A", {b}}, {"Gone", {b, c}}, {"New", {c}}}},
        {"three remembered frames replaced whole by one", {{"A", {a, b, c}}}, {{"A", {c}}}, {}, {{"A", {c}}}},
        {"a launching application keeps its remembered frames",
         {{"A", {a}}, {"B", {b}}},
         {{"A", {c}}, {"B", {c}}},
         {"A"},
         {{"A", {a}}, {"B", {c}}}},
        {"a launching application without remembered frames stays absent",
         {{"B", {b}}},
         {{"L", {c}}},
         {"L", "Other"},
         {{"B", {b}}}},
        {"an empty fresh list replaces too", {{"A", {a}}}, {{"A", {}}}, {}, {{"A", {}}}},
        {"nothing remembered", {}, {{"A", {a}}}, {}, {{"A", {a}}}},
    };
    for (const Case& c : cases) {
        // The description goes into the failure message because every case shares one assertion,
        // so a failure names its case.
        EXPECT_EQ(AutoRememberMerge::merge(c.existing, c.snapshot, c.launching), c.expected) << c.description;
    }
}

}  // namespace
}  // namespace varonel
