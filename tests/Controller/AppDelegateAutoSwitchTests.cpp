/*
 * Tests the controller's automatic switch after the screens settle. It covers the on/off setting
 * and which remembered layout is chosen: a loaded pinned default, then the captured arrangement,
 * then the last-used layout. It checks how each choice is logged and applied, and that live frames
 * go back before the fit starts. The stacking-order step half a second later prefers carry-over
 * from the stable setup, then the live order of this setup (warm), then the stored order (cold).
 * Each switch's step stays tied to its own signature and is dropped once the controller is gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "Controller/SwitchingFixture.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using platform::Value;
using testing::appA;
using testing::appB;
using testing::appC;

class AppDelegateAutoSwitchTest : public testing::SwitchingFixture {
protected:
    // First auto-switch log line of every switch that gets past the on/off setting.
    std::string settled() { return "screens settled → signature " + signature(); }
    // The captured arrangement is applied with the skip suffix because it brings its own stacking
    // order.
    std::string applying(std::size_t count, bool skip) {
        return "applying " + std::to_string(count) + " windows to " + signature() +
               (skip ? " (skip app-level activate — per-window z-order will order)" : "");
    }
};

// With autoSwitch false nothing is logged or done, even though a capture and a live order are
// available.
TEST_F(AppDelegateAutoSwitchTest, SwitchedOffDoesNothingAtAll) {
    desktop.setDefault("autoSwitch", Value(false));
    capture({appA, appB});
    access().liveArrangement().rememberOrder(tracked(appA), signature());
    access().performAutoSwitch();
    advance(2s);
    EXPECT_TRUE(desktop.logEntries().empty());
    EXPECT_TRUE(desktop.transcript().empty());
}

// With nothing saved, captured or tracked, the switch logs the settled line plus "nothing to
// restore" and touches no window.
TEST_F(AppDelegateAutoSwitchTest, NothingRememberedLogsTheTwoLinesAndStops) {
    access().performAutoSwitch();
    advance(2s);
    EXPECT_EQ(autoSwitchLines(), (std::vector<std::string>{settled(), "nothing to restore for " + signature()}));
    EXPECT_TRUE(desktop.transcript().empty());
}

// Which of the remembered layouts is chosen, its label, and how it is applied.
struct ChoiceCase {
    const char* name;
    bool defaultAmongCurrent;   // a default id naming the saved "Default" layout
    bool defaultElsewhere;      // a default id naming no loaded layout
    bool lastUsedAmongCurrent;  // a last-used id naming the saved "Recent" layout
    bool captured;              // an arrangement captured for three applications
    bool storeUnreadable;       // every read of the setup fails
    const char* label;          // nullptr: nothing to restore
    std::size_t applications;   // counted in the log lines

    friend void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }
};

class AppDelegateChoiceTest : public AppDelegateAutoSwitchTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Sets up the stores from the case flags, checks resolveTargetLayout without side effects, then
// runs performAutoSwitch. The test compares the chosen target's size and name, the three log
// lines, the fit and the follow-up behaviour.
TEST_P(AppDelegateChoiceTest, ChoosesLabelsAndAppliesTheTarget) {
    const ChoiceCase& c = GetParam();
    // "Default" fits one application and "Recent" two; the capture three.
    const Layout pinned = saveLayout("Default", positionsFor({appA}), {appB, appA});
    const Layout recent = saveLayout("Recent", positionsFor({appA, appB}), {appA, appB});
    SetupStore& setups = *access().setupStore();
    if (c.defaultAmongCurrent) {
        setups.setDefaultLayoutID(pinned.id, signature());
    }
    if (c.defaultElsewhere) {
        setups.setDefaultLayoutID(Uuid::random(), signature());
    }
    // When the flag is off, a random id names no layout, so the last-used record is stale.
    setups.setLastUsedLayout(c.lastUsedAmongCurrent ? recent.id : Uuid::random(), signature());
    if (c.captured) {
        // The capture covers three applications and stores a two-slot stacking order.
        capture({appA, appB, appC}, {{appA, 0}, {appB, 0}});
    }
    if (c.storeUnreadable) {
        // The capture is also read from the setups table, so dropping it makes even a captured
        // arrangement count as absent.
        testing::DirectConnection(databasePath()).exec("DROP TABLE setups");
    }

    // The same choice, without acting or logging.
    const std::optional<Layout> resolved = access().resolveTargetLayout(signature());
    EXPECT_TRUE(desktop.logEntries().empty());
    EXPECT_TRUE(desktop.transcript().empty());

    access().performAutoSwitch();
    // Runs queued jobs so the log lines are complete before they are compared.
    desktop.loop().runUntilIdle();

    if (!c.label) {
        EXPECT_FALSE(resolved.has_value());
        EXPECT_EQ(autoSwitchLines(), (std::vector<std::string>{settled(), "nothing to restore for " + signature()}));
        advance(1s);
        EXPECT_TRUE(desktop.transcript().empty());
        return;
    }
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->positions.size(), c.applications);
    // Only the captured arrangement has the label "last positions"; it is also the only unnamed
    // target.
    const bool autoRemembered = std::string(c.label) == "last positions";
    EXPECT_EQ(resolved->name.has_value(), !autoRemembered);
    EXPECT_EQ(autoSwitchLines(),
              (std::vector<std::string>{
                  settled(), "restoring " + std::string(c.label) + " — " + std::to_string(c.applications) + " windows",
                  applying(c.applications, autoRemembered)}));
    advance(1s);
    // The fit moved the first window of the first application to its stored frame.
    EXPECT_EQ(desktop.frameOf(windows[appA][0]), onCanvas(positionsFor({appA}).at(appA)[0]));
    // A saved layout activates its window order and has no stacking-order step, even with a captured
    // order at hand; the captured one activates nothing and restores that order.
    EXPECT_EQ(activations().empty(), autoRemembered);
    EXPECT_EQ(zOrderRestores(),
              autoRemembered ? std::vector<std::string>{"restoring z-order (cold) — 2 windows for " + signature()}
                             : std::vector<std::string>{});
}

// The priority is: loaded pinned default, then capture, then loaded last-used. Ids naming no
// loaded layout are passed over, and an unreadable store leaves nothing to restore.
INSTANTIATE_TEST_SUITE_P(
    Choices, AppDelegateChoiceTest,
    ::testing::Values(ChoiceCase{"PinnedDefaultOverCapture", true, false, true, true, false, "pinned default", 1},
                      ChoiceCase{"DefaultNotLoadedFallsToCapture", false, true, true, true, false, "last positions", 3},
                      ChoiceCase{"CaptureOverLastUsed", false, false, true, true, false, "last positions", 3},
                      ChoiceCase{"LastUsedAlone", false, false, true, false, false, "most-recently-used", 2},
                      ChoiceCase{"LastUsedWithStaleDefault", false, true, true, false, false, "most-recently-used", 2},
                      ChoiceCase{"OnlyIdsNamingNoLoadedLayout", false, true, false, false, false, nullptr, 0},
                      ChoiceCase{"UnreadableSetupCountsAsAbsent", true, false, true, true, true, nullptr, 0}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// A live frame remembered for appA's first window is written back during performAutoSwitch itself.
// appA then stays out of the fit, so its second window keeps (60, 80, 400, 300), while appB is
// fitted to its stored frame.
TEST_F(AppDelegateAutoSwitchTest, LiveWindowsGoBackFirstAndAreNotFittedAgain) {
    capture({appA, appB});
    const platform::Rect liveFrame(700, 500, 300, 200);
    access().liveArrangement().remember({{appA, {{windows[appA][0], liveFrame}}}}, signature());

    access().performAutoSwitch();
    // The live restore is done before the fit has even started.
    EXPECT_EQ(desktop.frameOf(windows[appA][0]), liveFrame);
    advance(1s);
    EXPECT_EQ(desktop.frameOf(windows[appA][0]), liveFrame);
    EXPECT_EQ(desktop.frameOf(windows[appA][1]), platform::Rect(60, 80, 400, 300));
    EXPECT_EQ(desktop.frameOf(windows[appB][0]), onCanvas(positionsFor({appA, appB}).at(appB)[0]));
    // The captured arrangement is the target, so no application is activated.
    EXPECT_TRUE(activations().empty());
}

// The stacking-order step after a switch to the captured arrangement.
struct ZOrderCase {
    const char* name;
    // Absent means the setting is never written; any non-boolean value counts as on.
    std::optional<Value> carryoverSetting;
    enum class Stable { absent, other, same } stable;
    bool otherOrderTracked;  // the stable setup's windows are tracked live
    bool ownOrderTracked;    // this setup's windows are tracked live
    std::vector<ZSlot> stored;
    bool storeFailsAtStep;
    enum class Restore { none, carryOver, warm, cold } expected;

    friend void PrintTo(const ZOrderCase& c, std::ostream* out) { *out << c.name; }
};

class AppDelegateSwitchZOrderTest : public AppDelegateAutoSwitchTest,
                                    public ::testing::WithParamInterface<ZOrderCase> {};

TEST_P(AppDelegateSwitchZOrderTest, CarryOverThenWarmThenColdHalfASecondLater) {
    const ZOrderCase& c = GetParam();
    const std::string other = "OTHER-SETUP";
    if (c.carryoverSetting) {
        desktop.setDefault("carryoverOnDock", *c.carryoverSetting);
    }
    access().stableSignature() = c.stable == ZOrderCase::Stable::absent  ? std::nullopt
                                 : c.stable == ZOrderCase::Stable::other ? std::optional<std::string>(other)
                                                                         : std::optional<std::string>(signature());
    if (c.otherOrderTracked) {
        access().liveArrangement().rememberOrder(tracked(appB), other);
    }
    if (c.ownOrderTracked) {
        access().liveArrangement().rememberOrder(tracked(appA), signature());
    }
    // Writes the capture with the case's stored slots; an empty list leaves the cold restore
    // nothing to do.
    capture({appA, appB, appC}, c.stored);

    access().performAutoSwitch();
    // The table is dropped after the switch but before the step, so the step's read of the stored
    // order fails and no restore happens.
    if (c.storeFailsAtStep) {
        testing::DirectConnection(databasePath()).exec("DROP TABLE setups");
    }
    // Nothing may restore before 0.5 s; the step fires at exactly 0.5 s.
    advance(0.49s);
    EXPECT_TRUE(zOrderRestores().empty());
    advance(0.01s);
    const std::vector<std::string> restores = zOrderRestores();
    using Restore = ZOrderCase::Restore;
    if (c.expected == Restore::none) {
        EXPECT_TRUE(restores.empty()) << restores.front();
        return;
    }
    // Carry-over names the setup it came from, while warm and cold name this setup.
    const std::string expected = c.expected == Restore::carryOver ? "z-order CARRYOVER — 2 windows from " + other
                                 : c.expected == Restore::warm
                                     ? "restoring z-order (warm) — 2 windows for " + signature()
                                     : "restoring z-order (cold) — 2 windows for " + signature();
    EXPECT_EQ(restores, std::vector<std::string>{expected});
    // Each restore runs under the switch's signature as its key.
    EXPECT_TRUE(access().liveArrangement().hasRunningTask(signature()));
}

// Two stored slots of appC, window 1 above window 0, so a cold restore reports 2 windows.
const std::vector<ZSlot> twoStored{{appC, 1}, {appC, 0}};
using Stable = ZOrderCase::Stable;
using Restore = ZOrderCase::Restore;

// Carry-over needs the setting not false, a stable setup other than this one, and that setup's
// order tracked. Otherwise a live order of this setup gives warm, and a stored order gives cold.
// An empty or unreadable stored order gives no restore.
INSTANTIATE_TEST_SUITE_P(
    Steps, AppDelegateSwitchZOrderTest,
    ::testing::Values(
        ZOrderCase{"CarryOverFromTheStableSetup", std::nullopt, Stable::other, true, true, twoStored, false,
                   Restore::carryOver},
        ZOrderCase{"CarryOverSettingOfAnotherKindCountsAsOn", Value("no"), Stable::other, true, true, twoStored, false,
                   Restore::carryOver},
        ZOrderCase{"CarryOverSwitchedOff", Value(false), Stable::other, true, true, twoStored, false, Restore::warm},
        ZOrderCase{"StableIsThisSetup", std::nullopt, Stable::same, true, true, twoStored, false, Restore::warm},
        ZOrderCase{"NoStableSetup", std::nullopt, Stable::absent, true, true, twoStored, false, Restore::warm},
        ZOrderCase{"StableSetupNotTracked", std::nullopt, Stable::other, false, true, twoStored, false, Restore::warm},
        ZOrderCase{"NothingLiveFallsToTheStoredOrder", std::nullopt, Stable::other, false, false, twoStored, false,
                   Restore::cold},
        ZOrderCase{"StoredOrderEmpty", std::nullopt, Stable::other, false, false, {}, false, Restore::none},
        ZOrderCase{"StoredOrderUnreadable", std::nullopt, Stable::other, false, false, twoStored, true, Restore::none}),
    [](const ::testing::TestParamInfo<ZOrderCase>& info) { return std::string(info.param.name); });

// Two switches 0.2 s apart each fire their own step 0.5 s later, at 0.5 s and 0.7 s. The first
// stays on the first signature even though the displays changed in between.
TEST_F(AppDelegateAutoSwitchTest, DisplayChangeWithinTheHalfSecondKeepsEachStepOnItsOwnSetup) {
    // Without carry-over each step names the setup it restores.
    desktop.setDefault("carryoverOnDock", Value(false));
    const std::string first = signature();
    capture({appA});
    access().liveArrangement().rememberOrder(tracked(appA), first);
    access().stableSignature() = first;
    access().performAutoSwitch();

    advance(0.2s);
    desktop.addDisplay(testing::display(2, "22222222-2222-2222-2222-222222222222", {1440, 0, 1280, 800}));
    const std::string second = signature();
    ASSERT_NE(second, first);
    capture({appB});
    access().liveArrangement().rememberOrder(tracked(appB), second);
    access().performAutoSwitch();

    advance(0.3s);
    EXPECT_EQ(zOrderRestores(), std::vector<std::string>{"restoring z-order (warm) — 2 windows for " + first});
    advance(0.2s);
    EXPECT_EQ(zOrderRestores(), (std::vector<std::string>{"restoring z-order (warm) — 2 windows for " + first,
                                                          "restoring z-order (warm) — 2 windows for " + second}));
}

// Resetting the controller right after the switch drops the z-order step. The background fit
// already holds its data, so the window still reaches its stored frame.
TEST_F(AppDelegateAutoSwitchTest, ControllerGoneBeforeTheStepLeavesTheStackingOrderAlone) {
    capture({appA}, {{appA, 0}});
    access().liveArrangement().rememberOrder(tracked(appA), signature());
    access().performAutoSwitch();
    controller.reset();
    advance(1s);
    EXPECT_TRUE(zOrderRestores().empty());
    // The fit still ran: it carries what it needs.
    EXPECT_EQ(desktop.frameOf(windows[appA][0]), onCanvas(positionsFor({appA}).at(appA)[0]));
}

}  // namespace
}  // namespace varonel
