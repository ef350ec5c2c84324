/*
 * Tests Layout::displayName. A set name is returned as it stands, even when empty. An unnamed
 * layout instead joins the titles of the applications in its positions with " + ", ordered by
 * identifier. Each application's title comes from the workspace when it is running and otherwise
 * from the text after the last dot.
 */
#include <gtest/gtest.h>

#include "Models/Layout.h"
#include "Platform/Sim/SimDesktop.h"

namespace varonel {
namespace {

// Only the keys of positions matter to displayName, so every application gets the same single
// frame and the other fields stay empty.
Layout layoutWith(std::optional<std::string> name, std::vector<std::string> bundleIDs) {
    PositionsMap positions;
    for (const auto& bundleID : bundleIDs) {
        positions[bundleID] = {{0.1f, 0.1f, 0.5f, 0.5f}};
    }
    return Layout{Uuid::random(), std::move(name), "none", positions, {}, std::nullopt, {}, {}, {}};
}

TEST(LayoutDisplayName, NameOrApplicationTitles) {
    sim::SimDesktop desktop;
    desktop.launchApplication({"com.example.Running", "Running Thing", platform::ActivationPolicy::regular});
    desktop.launchApplication({"com.example.Nameless", std::nullopt, platform::ActivationPolicy::regular});
    desktop.launchApplication({"com.example.Twice", "First Copy", platform::ActivationPolicy::regular});
    desktop.launchApplication({"com.example.Twice", "Second Copy", platform::ActivationPolicy::regular});
    auto& workspace = desktop.platform().workspace;

    struct Case {
        const char* description;
        Layout layout;
        std::string expected;
    };
    const Case cases[] = {
        {"a name wins, even empty", layoutWith("", {"com.example.Running"}), ""},
        {"a name is shown as it stands", layoutWith("  Desk ", {}), "  Desk "},
        {"unnamed without positions", layoutWith(std::nullopt, {}), ""},
        {"running application by its localized name", layoutWith(std::nullopt, {"com.example.Running"}),
         "Running Thing"},
        {"not running: last dot-separated part, in identifier order",
         layoutWith(std::nullopt, {"org.zeta.Beta", "com.acme.Alpha"}), "Alpha + Beta"},
        {"upper case sorts before lower case", layoutWith(std::nullopt, {"a.lower", "B.Upper"}), "Upper + lower"},
        {"several instances running: the first one's name", layoutWith(std::nullopt, {"com.example.Twice"}),
         "First Copy"},
        {"running without a localized name", layoutWith(std::nullopt, {"com.example.Nameless"}), "Nameless"},
        {"no dot, and a trailing dot", layoutWith(std::nullopt, {"nodot", "trailing."}), "nodot + "},
        {"empty label first keeps its separator", layoutWith(std::nullopt, {"a.", "b.B"}), " + B"},
    };
    // "B.Upper" sorts before "a.lower" because 'B' (66) precedes 'a' (97). For "a." and "b.B", the
    // empty title followed by the separator gives " + B".
    for (const Case& c : cases) {
        EXPECT_EQ(c.layout.displayName(workspace), c.expected) << c.description;
    }
}

}  // namespace
}  // namespace varonel
