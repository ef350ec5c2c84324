/*
 * Checks how WindowReader builds a snapshot from the simulated desktop: which applications and
 * windows count, which instance wins when one bundle identifier runs twice, and what happens when
 * an accessibility read fails. windowFrame is also tested on its own, once per faulty attribute.
 * Each case launches applications and adds windows, then reads the snapshot through the platform
 * port.
 */
#include <gtest/gtest.h>

#include "Support/Desktop.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {
namespace {

using platform::Rect;
using sim::ReadFault;

// port is a reference into desktop; it is declared after desktop, so desktop is built before port
// binds to it.
class WindowReaderTest : public ::testing::Test {
protected:
    sim::SimDesktop desktop;
    platform::Platform& port = desktop.platform();
};

TEST_F(WindowReaderTest, SnapshotCountsWindowsLargerThanFiftyPointsInListOrder) {
    const auto pid = testing::launchRegular(desktop, "com.example.Editor");
    desktop.addWindow(pid, {Rect(0, 0, 50.5, 51)});
    // Exactly 50 wide is not counted even at 400 high, while 50.5 by 51 is.
    desktop.addWindow(pid, {Rect(0, 0, 50, 400)});
    desktop.addWindow(pid, {Rect(10, 10, 800, 600), true});
    const auto tiny = testing::launchRegular(desktop, "com.example.Tiny");
    desktop.addWindow(tiny, {Rect(0, 0, 40, 40)});

    const WindowSnapshot snapshot = WindowReader::snapshot(port);
    // An application with no counted window, such as Tiny, is absent rather than listed with an
    // empty vector.
    EXPECT_EQ(snapshot, (WindowSnapshot{{"com.example.Editor", {Rect(0, 0, 50.5, 51), Rect(10, 10, 800, 600)}}}));
}

TEST_F(WindowReaderTest, SnapshotTakesOnlyRegularApplicationsWithABundleIdentifier) {
    const auto accessory =
        desktop.launchApplication({"com.example.Agent", std::nullopt, platform::ActivationPolicy::accessory});
    const auto nameless = desktop.launchApplication({std::nullopt, "Nameless", platform::ActivationPolicy::regular});
    const auto prohibited =
        desktop.launchApplication({"com.example.Daemon", std::nullopt, platform::ActivationPolicy::prohibited});
    for (const auto pid : {accessory, nameless, prohibited}) {
        desktop.addWindow(pid, {Rect(0, 0, 400, 400)});
    }
    // Accessory and prohibited policies, and a regular application without a bundle identifier,
    // are all left out.
    EXPECT_TRUE(WindowReader::snapshot(port).empty());
}

TEST_F(WindowReaderTest, LaterInstanceWinsUnlessItHasNoCountedWindow) {
    const auto first = testing::launchRegular(desktop, "com.example.Term");
    desktop.addWindow(first, {Rect(0, 0, 100, 100)});
    const auto second = testing::launchRegular(desktop, "com.example.Term");
    desktop.addWindow(second, {Rect(0, 0, 30, 30)});
    // The later instance has only a 30 x 30 window, so the earlier instance's list stands.
    EXPECT_EQ(WindowReader::snapshot(port).at("com.example.Term"), (std::vector<Rect>{Rect(0, 0, 100, 100)}));

    desktop.addWindow(second, {Rect(5, 5, 200, 200)});
    // Once the later instance has a counted window, its list replaces the earlier one entirely;
    // the two are not merged.
    EXPECT_EQ(WindowReader::snapshot(port).at("com.example.Term"), (std::vector<Rect>{Rect(5, 5, 200, 200)}));
}

TEST_F(WindowReaderTest, UnreadableWindowsAndListsAreLeftOut) {
    const auto pid = testing::launchRegular(desktop, "com.example.Editor");
    const auto good = desktop.addWindow(pid, {Rect(0, 0, 300, 300)});
    struct Case {
        const char* attribute;
        ReadFault fault;
    };
    // A size read is given no noValue case; every other fault on position or size leaves the
    // window without a frame.
    for (const Case c :
         {Case{platform::ax::position, ReadFault::error}, Case{platform::ax::position, ReadFault::noValue},
          Case{platform::ax::position, ReadFault::wrongType}, Case{platform::ax::size, ReadFault::error},
          Case{platform::ax::size, ReadFault::wrongType}}) {
        const auto faulty = desktop.addWindow(pid, {Rect(0, 0, 300, 300)});
        desktop.setReadFault(faulty, c.attribute, c.fault);
        EXPECT_FALSE(WindowReader::windowFrame(port.accessibility, faulty)) << c.attribute;
    }
    // The faulty windows are skipped while the good one stays, so one frame remains.
    EXPECT_EQ(WindowReader::snapshot(port).at("com.example.Editor").size(), 1u);
    EXPECT_EQ(WindowReader::windowFrame(port.accessibility, good), Rect(0, 0, 300, 300));

    // When the window list itself cannot be read, the whole application is dropped, and here that
    // empties the snapshot.
    for (const ReadFault fault : {ReadFault::error, ReadFault::noValue, ReadFault::wrongType}) {
        desktop.setWindowListFault(pid, fault);
        EXPECT_TRUE(WindowReader::snapshot(port).empty());
    }
}

}  // namespace
}  // namespace varonel
