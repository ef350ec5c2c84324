/*
 * Drives the controller's layout application through SwitchingFixture's simulated desktop and
 * clock. applyNamedLayout and applyLayout record the last-used layout, log an "applying" line, fit
 * windows in a background job and activate applications 50 ms apart. Layouts carrying a stacking
 * order skip activation and instead restore z-order half a second later. That step runs only if
 * the display setup then matches the layout, and only while the controller still exists. The tests
 * also cover excluded applications, a canvas fixed before the fit runs, and how
 * resolveCurrentLayout treats stale ids or a failed read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Controller/SwitchingFixture.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using testing::appA;
using testing::appB;
using testing::appC;

// Appended to the "applying" log line whenever the layout carries a non-empty stacking order.
constexpr const char* skipSuffix = " (skip app-level activate — per-window z-order will order)";

class AppDelegateApplyTest : public testing::SwitchingFixture {
protected:
    // Reads the last-used layout id recorded for the current display signature; empty when none is
    // recorded.
    std::optional<Uuid> lastUsed() { return access().setupStore()->lastUsedLayout(signature()); }
    // The frame saved for window index of bundleID in a layout built from apps, mapped onto the
    // canvas. A test can compare it directly with a window's frame after the fit.
    platform::Rect stored(const std::string& bundleID, std::size_t index, const std::vector<std::string>& apps) {
        return onCanvas(positionsFor(apps).at(bundleID)[index]);
    }
};

// A layout whose monitorBucket names another setup produces no log line, no last-used record and
// no desktop action at all.
TEST_F(AppDelegateApplyTest, LayoutOfAnotherSetupIsASilentNoOp) {
    Layout layout = saveLayout("Elsewhere", positionsFor({appA}), {appA}, {{appA, 0}});
    layout.monitorBucket = "OTHER-SETUP";
    std::vector<Layout> layouts = access().currentLayouts();
    // Replaces the last of the current layouts with the altered copy, so the controller holds the
    // layout under its foreign bucket.
    layouts.back() = layout;
    access().setCurrentLayouts(std::move(layouts));

    access().applyNamedLayout(layout);
    advance(1s);
    EXPECT_TRUE(desktop.logEntries().empty());
    EXPECT_FALSE(lastUsed().has_value());
    EXPECT_TRUE(desktop.transcript().empty());
}

// How a saved layout is applied from the menu or a hot key.
struct NamedCase {
    const char* name;
    std::vector<std::string> positioned;
    std::vector<std::string> windowOrder;
    // The focused application; it is activated on its own when windowOrder is empty.
    std::optional<std::string> focused;
    // A non-empty stacking order suppresses every activation and schedules a cold z-order restore.
    std::vector<ZSlot> zOrder;
    std::vector<std::string> activated;  // in order, 50 ms apart

    friend void PrintTo(const NamedCase& c, std::ostream* out) { *out << c.name; }
};

class AppDelegateNamedApplyTest : public AppDelegateApplyTest, public ::testing::WithParamInterface<NamedCase> {};

// Splits time at 0.49 s: activations and moves are done by then, and only the z-order step
// remains, which fires at 0.5 s.
TEST_P(AppDelegateNamedApplyTest, LogsMovesActivatesAndRestoresTheStackingOrder) {
    const NamedCase& c = GetParam();
    Layout layout = saveLayout("Work", positionsFor(c.positioned), c.windowOrder, c.zOrder);
    layout.focusedBundleID = c.focused;

    access().applyNamedLayout(layout);
    // A stacking order in the layout means app-level activation is skipped and the log line
    // carries skipSuffix.
    const bool skip = !c.zOrder.empty();
    EXPECT_EQ(desktop.logLines("auto-switch"),
              std::vector<std::string>{"applying " + std::to_string(c.positioned.size()) + " windows to " +
                                       signature() + (skip ? skipSuffix : "")});
    EXPECT_EQ(lastUsed(), layout.id);

    advance(0.49s);
    EXPECT_TRUE(zOrderRestores().empty());
    std::vector<std::pair<platform::Pid, platform::Duration>> expected;
    // Activation i is expected at i × 50 ms, so {appB, appA} gives appB at 0 ms and appA at 50 ms.
    for (std::size_t i = 0; i < c.activated.size(); ++i) {
        expected.emplace_back(pids[c.activated[i]], platform::Duration(50ms * static_cast<int>(i)));
    }
    EXPECT_EQ(activations(), expected);
    for (const std::string& bundleID : c.positioned) {
        // Window index 1 of each positioned application is checked against its stored frame.
        EXPECT_EQ(desktop.frameOf(windows[bundleID][1]), stored(bundleID, 1, c.positioned)) << bundleID;
    }
    // A window is written exactly when at least one application is positioned.
    EXPECT_EQ(anyWindowWritten(), !c.positioned.empty());

    // Brings the total to 0.5 s, the moment the stacking-order step runs.
    advance(0.01s);
    if (skip) {
        EXPECT_EQ(zOrderRestores(),
                  std::vector<std::string>{"restoring z-order (cold) — " + std::to_string(c.zOrder.size()) +
                                           " windows for " + signature()});
    } else {
        EXPECT_TRUE(zOrderRestores().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AppDelegateNamedApplyTest,
    ::testing::Values(
        NamedCase{"WindowOrderActivatedBackToFront", {appA, appB}, {appB, appA}, appB, {}, {appB, appA}},
        NamedCase{"FocusedAloneWithoutWindowOrder", {appA}, {}, appC, {}, {appC}},
        NamedCase{"NoPositionsStillActivates", {}, {appC}, std::nullopt, {}, {appC}},
        NamedCase{"StackingOrderSkipsActivation", {appA, appB}, {appB, appA}, appB, {{appA, 1}, {appB, 0}}, {}}),
    [](const ::testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.name); });

// The z-order step checks the setup when it runs, not when the layout is applied. A display added
// at 0.2 s cancels the restore, and displays that come to match at 0.2 s let it run at 0.5 s.
TEST_F(AppDelegateApplyTest, StackingOrderStepActsOnlyWhenTheSetupMatchesAfterTheHalfSecond) {
    // A layout of the setup in force, whose displays go within the half second.
    const Layout here = saveLayout("Here", positionsFor({appA}), {}, {{appA, 0}});
    access().applyNamedLayout(here);
    advance(0.2s);
    desktop.addDisplay(testing::display(2, "22222222-2222-2222-2222-222222222222", {1440, 0, 1280, 800}));
    const std::string twoDisplays = signature();
    advance(0.5s);
    EXPECT_TRUE(zOrderRestores().empty());

    // A layout of another setup, whose displays arrive within the half second.
    Layout there = here;
    there.id = Uuid::random();
    there.monitorBucket = "11111111-1111-1111-1111-111111111111|33333333-3333-3333-3333-333333333333";
    desktop.clearLog();
    // The apply is the silent no-op of another setup, yet its z-order step still fires once the
    // setup matches.
    access().applyNamedLayout(there);
    EXPECT_TRUE(desktop.logEntries().empty());
    advance(0.2s);
    desktop.setDisplays({testing::display(1, "11111111-1111-1111-1111-111111111111", {0, 0, 1440, 900}),
                         testing::display(3, "33333333-3333-3333-3333-333333333333", {1440, 0, 1280, 800})});
    // The two new displays must yield exactly the layout's bucket, or the step would have nothing
    // to match.
    ASSERT_EQ(signature(), there.monitorBucket);
    advance(0.3s);
    EXPECT_EQ(zOrderRestores(),
              std::vector<std::string>{"restoring z-order (cold) — 1 windows for " + there.monitorBucket});
}

// Only a named layout from the store becomes last-used. An unnamed copy under a fresh id leaves
// the record alone, though both applies log an "applying" line.
TEST_F(AppDelegateApplyTest, OnlyALoadedSavedLayoutBecomesTheLastUsedOne) {
    const Layout saved = saveLayout("Saved", positionsFor({appA}));
    access().applyLayout(saved, {}, SkipActivation::no);
    EXPECT_EQ(lastUsed(), saved.id);

    // The captured arrangement, or any layout not loaded, leaves the last-used layout as it was.
    Layout unloaded = saved;
    unloaded.id = Uuid::random();
    unloaded.name.reset();
    access().applyLayout(unloaded, {}, SkipActivation::yes);
    EXPECT_EQ(lastUsed(), saved.id);
    EXPECT_EQ(desktop.logLines("auto-switch").size(), 2u);
}

TEST_F(AppDelegateApplyTest, FailedLastUsedWriteIsDroppedAndTheWindowsStillMove) {
    const Layout saved = saveLayout("Saved", positionsFor({appA}));
    // Dropping the setups table makes the last-used write fail; the failure is swallowed and the
    // fit still runs.
    testing::DirectConnection(databasePath()).exec("DROP TABLE setups");
    access().applyLayout(saved, {}, SkipActivation::no);
    advance(1s);
    EXPECT_EQ(desktop.logLines("auto-switch"), std::vector<std::string>{"applying 1 windows to " + signature()});
    EXPECT_EQ(desktop.frameOf(windows[appA][0]), stored(appA, 0, {appA}));
}

TEST_F(AppDelegateApplyTest, ExcludedApplicationsAreNotFitted) {
    const Layout layout = saveLayout("Both", positionsFor({appA, appB}));
    const platform::Rect untouched = desktop.frameOf(windows[appA][0]);
    // The second argument lists applications to leave out of the fit: appA keeps its frame while
    // appB moves.
    access().applyLayout(layout, {appA}, SkipActivation::yes);
    advance(1s);
    EXPECT_EQ(desktop.frameOf(windows[appA][0]), untouched);
    EXPECT_EQ(desktop.frameOf(windows[appB][0]), stored(appB, 0, {appA, appB}));
}

// The fit is queued as one background job. A display added while it waits leaves the target frames
// unchanged, so the canvas is fixed when applyLayout is called.
TEST_F(AppDelegateApplyTest, FitRunsInTheBackgroundWithTheCanvasTakenBeforeIt) {
    const Layout layout = saveLayout("Both", positionsFor({appA}));
    desktop.loop().holdBackground();
    access().applyLayout(layout, {}, SkipActivation::yes);
    ASSERT_EQ(desktop.loop().pendingBackgroundJobs(), 1u);
    // A display arriving before the job runs does not change where the windows go.
    desktop.addDisplay(testing::display(2, "22222222-2222-2222-2222-222222222222", {1440, 0, 1280, 800}));
    desktop.loop().releaseBackground();
    advance(1s);
    EXPECT_EQ(desktop.frameOf(windows[appA][0]), stored(appA, 0, {appA}));
}

// Destroying the controller while the fit is pending still lets the queued fit move the window.
// The later z-order step finds no controller and does nothing.
TEST_F(AppDelegateApplyTest, ControllerGoneWhileTheFitIsPendingStillMovesAndSkipsTheStep) {
    const Layout layout = saveLayout("Both", positionsFor({appA}), {}, {{appA, 0}});
    desktop.loop().holdBackground();
    access().applyNamedLayout(layout);
    controller.reset();
    desktop.loop().releaseBackground();
    advance(1s);
    EXPECT_EQ(desktop.frameOf(windows[appA][0]), stored(appA, 0, {appA}));
    EXPECT_TRUE(zOrderRestores().empty());
}

// resolveCurrentLayout yields the last-used layout only if that id names a loaded layout of this
// setup. Random ids, layouts of another bucket and a failed store read all give no current layout.
TEST_F(AppDelegateApplyTest, CurrentLayoutIsTheLoadedLastUsedLayout) {
    const Layout first = saveLayout("First", positionsFor({appA}));
    const Layout second = saveLayout("Second", positionsFor({appB}));
    EXPECT_FALSE(access().resolveCurrentLayout().has_value()) << "no record for the setup";

    SetupStore& setups = *access().setupStore();
    setups.setLastUsedLayout(second.id, signature());
    ASSERT_TRUE(access().resolveCurrentLayout().has_value());
    EXPECT_EQ(access().resolveCurrentLayout()->id, second.id);

    // A deleted layout, or one of another setup, is not loaded: no current layout.
    setups.setLastUsedLayout(Uuid::random(), signature());
    EXPECT_FALSE(access().resolveCurrentLayout().has_value());
    Layout elsewhere = first;
    elsewhere.id = Uuid::random();
    elsewhere.monitorBucket = "OTHER-SETUP";
    access().layoutStore()->upsert(elsewhere);
    setups.setLastUsedLayout(elsewhere.id, signature());
    EXPECT_FALSE(access().resolveCurrentLayout().has_value());

    setups.setLastUsedLayout(first.id, signature());
    EXPECT_EQ(access().resolveCurrentLayout()->id, first.id);
    // With the setups table gone the read fails, and that is reported as no current layout.
    testing::DirectConnection(databasePath()).exec("DROP TABLE setups");
    EXPECT_FALSE(access().resolveCurrentLayout().has_value()) << "a failed read";
}

}  // namespace
}  // namespace varonel
