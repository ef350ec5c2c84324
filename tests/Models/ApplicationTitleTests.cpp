/*
 * Checks that ApplicationTitle::Snapshot, built once from the workspace, gives the same title as
 * ApplicationTitle::of for every identifier. It covers running, duplicate, nameless, background
 * and not-running applications.
 */
#include <gtest/gtest.h>

#include "Models/ApplicationTitle.h"
#include "Platform/Sim/SimDesktop.h"

namespace varonel {
namespace {

// The snapshot, read once, gives every identifier the title the one-at-a-time lookup gives.
TEST(ApplicationTitleSnapshot, GivesTheTitlesOfTheSingleLookup) {
    sim::SimDesktop desktop;
    using platform::ActivationPolicy;
    desktop.launchApplication({"com.example.Running", "Running Thing", ActivationPolicy::regular});
    desktop.launchApplication({"com.example.Twice", "First Instance", ActivationPolicy::regular});
    desktop.launchApplication({"com.example.Twice", "Second Instance", ActivationPolicy::accessory});
    // The first instance has no name: the identifier's last part, not the second instance's name.
    desktop.launchApplication({"com.example.Nameless", std::nullopt, ActivationPolicy::regular});
    desktop.launchApplication({"com.example.Nameless", "Named Later", ActivationPolicy::regular});
    // A prohibited activation policy still yields the localized name, as the "Agent" case shows.
    desktop.launchApplication({"com.example.Background", "Agent", ActivationPolicy::prohibited});
    auto& workspace = desktop.platform().workspace;

    // The snapshot reads the workspace when it is constructed, and later lookups go through it.
    const ApplicationTitle::Snapshot titles(workspace);
    const struct {
        const char* bundleID;
        const char* expected;
    } cases[] = {
        {"com.example.Running", "Running Thing"},
        {"com.example.Twice", "First Instance"},
        {"com.example.Nameless", "Nameless"},
        {"com.example.Background", "Agent"},
        {"org.not.Running", "Running"},
        {"nodot", "nodot"},
        {"trailing.", ""},
    };
    // For identifiers that are not running, the title is the text after the last dot.
    // "org.not.Running" gives "Running", "nodot" gives the whole string, and "trailing." gives an
    // empty string.
    for (const auto& c : cases) {
        EXPECT_EQ(ApplicationTitle::of(c.bundleID, workspace), c.expected) << c.bundleID;
        EXPECT_EQ(titles.of(c.bundleID), c.expected) << c.bundleID;
    }
}

}  // namespace
}  // namespace varonel
