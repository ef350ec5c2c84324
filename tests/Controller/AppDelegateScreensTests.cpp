/*
 * Tests how the controller handles screen-parameter notifications. Evaluation waits 500 ms after
 * the last notification, then compares the display signature. On a change it first judges whether
 * the previous setup had settled, using its tenure, any intentional input and the lock state. It
 * then updates the last and stable signatures and the tenure start, refreshes the menu, and
 * restores a layout when switching is on. Each test drives the simulated desktop and clock through
 * the fixture, and reads the controller through the test-access object and the "auto-switch" log
 * lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Support/ControllerFixture.h"

namespace varonel {
namespace {

using platform::InputEventType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The main display is at the origin, and the side display sits to its right at x 1440. signatureAB
// joins both display identifiers with '|', main first.
const sim::DisplaySpec mainDisplay = testing::display(1, "11111111-1111-1111-1111-111111111111", {0, 0, 1440, 900});
const sim::DisplaySpec sideDisplay = testing::display(2, "22222222-2222-2222-2222-222222222222", {1440, 0, 1920, 1080});
const std::string signatureA = "11111111-1111-1111-1111-111111111111";
const std::string signatureAB = "11111111-1111-1111-1111-111111111111|22222222-2222-2222-2222-222222222222";

class ScreensTest : public ::testing::Test {
protected:
    testing::ControllerFixture f;

    AppDelegateTestAccess access() { return f.access(); }
    platform::MonotonicTime now() { return f.desktop.loop().monotonicNow(); }

    // The displays change and the platform says so.
    void attachSide() {
        f.desktop.setDisplays({mainDisplay, sideDisplay});
        f.desktop.postScreenParametersChanged();
        f.desktop.loop().runUntilIdle();
    }
    void detachSide() {
        f.desktop.setDisplays({mainDisplay});
        f.desktop.postScreenParametersChanged();
        f.desktop.loop().runUntilIdle();
    }
    void notifyUnchanged() {
        f.desktop.postScreenParametersChanged();
        f.desktop.loop().runUntilIdle();
    }

    // What the screen-change handling itself logs, in order.
    std::vector<std::string> evaluationLines() {
        std::vector<std::string> lines;
        for (const std::string& line : f.desktop.logLines("auto-switch")) {
            if (line.starts_with("screens changed") || line.starts_with("settled setup") ||
                line.starts_with("not settled")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // A "screens settled" line marks that a restore pass ran.
    bool autoSwitchRan() {
        const auto lines = f.desktop.logLines("auto-switch");
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("screens settled"); });
    }

    // A saved layout of the given setup, stored without a menu refresh.
    Layout store(const std::string& name, const std::string& signature, PositionsMap positions = {}) {
        Layout layout{Uuid::random(), name, signature, std::move(positions), {}, std::nullopt, {}, {}, {}};
        access().layoutStore()->upsert(layout);
        return layout;
    }

    std::vector<std::string> menuLines() { return f.desktop.statusBar().item().menuLines(); }
    bool menuShows(const std::string& title) {
        const auto lines = menuLines();
        return std::find(lines.begin(), lines.end(), title) != lines.end();
    }
};

// Five notifications 100 ms apart end 400 ms after the first. The evaluation fires exactly 500 ms
// after the fifth, and fires only once. Evaluating leaves the recorded change time at the fifth
// notification.
TEST_F(ScreensTest, BurstOfNotificationsIsEvaluatedOnceHalfASecondAfterTheLast) {
    f.start();
    f.desktop.clearLog();
    for (int i = 0; i < 5; ++i) {
        notifyUnchanged();
        if (i < 4) {
            f.advance(std::chrono::milliseconds(100));
        }
    }
    const platform::MonotonicTime fifth = now();
    EXPECT_EQ(access().lastScreenChangeAt(), fifth);

    f.advance(std::chrono::milliseconds(499));
    EXPECT_THAT(evaluationLines(), IsEmpty());
    f.advance(std::chrono::milliseconds(1));
    EXPECT_THAT(evaluationLines(), ElementsAre("screens changed, signature unchanged — no restore"));
    f.advance(std::chrono::seconds(10));
    EXPECT_EQ(evaluationLines().size(), 1u);
    EXPECT_EQ(access().lastScreenChangeAt(), fifth);
}

// With the signature unchanged, only the menu is refreshed: "Desk" appears because it was stored
// without a refresh. The tenure, both signatures and the window frame stay as they were, even
// though the default layout would have moved the window.
TEST_F(ScreensTest, UnchangedSignatureRefreshesTheMenuOnly) {
    f.start();
    const auto pid = testing::launchRegular(f.desktop, "com.example.Editor");
    const auto window = f.desktop.addWindow(pid, {.frame = {100, 100, 400, 300}});
    // A default layout that a restore would apply.
    const Layout desk = store("Desk", signatureA, {{"com.example.Editor", {{0.5f, 0.5f, 0.25f, 0.25f}}}});
    access().setupStore()->setDefaultLayoutID(desk.id, signatureA);
    f.advance(std::chrono::seconds(20));
    f.desktop.moveWindowAsUser(window, {100, 100, 400, 300});
    f.advance(std::chrono::seconds(1));
    f.desktop.clearLog();
    const auto tenureStart = access().currentTenureStart();
    const auto stable = access().stableSignature();
    ASSERT_FALSE(menuShows("Desk"));

    notifyUnchanged();
    f.advance(std::chrono::milliseconds(500));

    EXPECT_THAT(evaluationLines(), ElementsAre("screens changed, signature unchanged — no restore"));
    EXPECT_TRUE(menuShows("Desk"));
    EXPECT_EQ(access().currentTenureStart(), tenureStart);
    EXPECT_EQ(access().stableSignature(), stable);
    EXPECT_EQ(access().lastSignature(), signatureA);
    EXPECT_FALSE(autoSwitchRan());
    f.advance(std::chrono::seconds(2));
    EXPECT_EQ(f.desktop.frameOf(window), (platform::Rect{100, 100, 400, 300}));
}

// The previous setup's judgement, by its tenure, the input during it and the lock.
TEST_F(ScreensTest, SettledJudgement) {
    struct Input {
        InputEventType type;
        double at;  // seconds after start-up
    };
    struct Case {
        const char* what;
        double tenure;
        std::vector<Input> inputs;
        bool lockedAtChange;
        bool settled;
        const char* loggedTenure;
    };
    // Tenure is counted to the evaluation and logged truncated: 2.5 s is logged as "2". Exactly
    // 3.0 s with typing is not settled, but 3.9 s is settled while also logged as "3", so the test
    // needs more than 3 s untruncated. A click nine minutes earlier still counts. A screen locked
    // at the change makes the setup unsettled despite the clicks.
    const Case cases[] = {
        {"2.5 s with typing", 2.5, {{InputEventType::keyDown, 1.0}}, false, false, "2"},
        {"exactly 3 s with typing", 3.0, {{InputEventType::keyDown, 2.0}}, false, false, "3"},
        {"3.9 s with typing, truncated", 3.9, {{InputEventType::keyDown, 2.0}}, false, true, "3"},
        {"10 min, no key, click or scroll", 600, {}, false, false, "600"},
        {"10 min, one click 9 min ago", 600, {{InputEventType::leftMouseDown, 60}}, false, true, "600"},
        {"10 min, one right click", 600, {{InputEventType::rightMouseDown, 300}}, false, true, "600"},
        {"10 min, one scroll", 600, {{InputEventType::scrollWheel, 599}}, false, true, "600"},
        {"10 min, clicks, locked", 600, {{InputEventType::leftMouseDown, 590}}, true, false, "600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::ControllerFixture g;
        g.start();
        // The change is posted half a second early, so the evaluation 500 ms later falls exactly
        // at the case's tenure.
        const double changeAt = c.tenure - 0.5;
        double clock = 0;
        for (const Input& input : c.inputs) {
            // Advances by the gap since the previous event, so each input lands at its own time
            // after start-up.
            g.advance(std::chrono::duration<double>(input.at - clock));
            clock = input.at;
            g.desktop.recordInput(input.type);
        }
        if (c.lockedAtChange) {
            g.desktop.lockScreen();
        }
        g.advance(std::chrono::duration<double>(changeAt - clock));
        ASSERT_EQ(std::chrono::duration<double>(g.desktop.loop().elapsed()).count(), changeAt);
        g.desktop.setDisplays({mainDisplay, sideDisplay});
        g.desktop.postScreenParametersChanged();
        g.advance(std::chrono::milliseconds(500));

        const auto lines = g.desktop.logLines("auto-switch");
        const std::string expected =
            c.settled ? "settled setup → " + signatureA + " tenure " + c.loggedTenure + "s"
                      : "not settled (no activity) — " + signatureA + " tenure " + c.loggedTenure + "s";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1);
        // The start-up setup is the stable one until a later setup is judged settled.
        EXPECT_EQ(g.access().stableSignature(), signatureA);
        EXPECT_EQ(g.access().lastSignature(), signatureAB);

        // The side display's setup, judged in its turn from the moment it came into force.
        g.desktop.unlockScreen();
        g.advance(std::chrono::seconds(5));
        g.desktop.recordInput(InputEventType::keyDown);
        g.desktop.setDisplays({mainDisplay});
        g.desktop.postScreenParametersChanged();
        g.advance(std::chrono::milliseconds(500));
        EXPECT_EQ(g.access().stableSignature(), signatureAB);
        const auto after = g.desktop.logLines("auto-switch");
        EXPECT_EQ(std::count(after.begin(), after.end(), "settled setup → " + signatureAB + " tenure 5s"), 1);
    }
}

// Lock and unlock notifications only update the locked flag. They trigger no evaluation and record
// no screen-change time.
TEST_F(ScreensTest, LockFollowsTheNotificationsOnlyAndEvaluatesNothing) {
    f.start();
    f.desktop.clearLog();
    f.desktop.lockScreen();
    f.desktop.loop().runUntilIdle();
    EXPECT_TRUE(access().screenLocked());
    f.desktop.unlockScreen();
    f.desktop.loop().runUntilIdle();
    EXPECT_FALSE(access().screenLocked());
    f.advance(std::chrono::seconds(5));
    EXPECT_THAT(evaluationLines(), IsEmpty());
    EXPECT_FALSE(access().lastScreenChangeAt().has_value());

    // Unlocked again before the change: the lock no longer counts.
    f.desktop.lockScreen();
    f.advance(std::chrono::seconds(1));
    f.desktop.recordInput(InputEventType::keyDown);
    f.desktop.unlockScreen();
    f.advance(std::chrono::seconds(1));
    attachSide();
    f.advance(std::chrono::milliseconds(500));
    EXPECT_THAT(evaluationLines(), ElementsAre("settled setup → " + signatureA + " tenure 7s"));
}

TEST_F(ScreensTest, EachEvaluatedChangeRestartsTheTenure) {
    f.start();
    f.advance(std::chrono::seconds(10));
    attachSide();
    f.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(access().lastSignature(), signatureAB);
    EXPECT_EQ(access().currentTenureStart(), now());

    f.advance(std::chrono::seconds(20));
    detachSide();
    f.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(access().lastSignature(), signatureA);
    EXPECT_EQ(access().currentTenureStart(), now());

    f.advance(std::chrono::seconds(4));
    attachSide();
    f.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(access().lastSignature(), signatureAB);
    EXPECT_THAT(evaluationLines(), ElementsAre("not settled (no activity) — " + signatureA + " tenure 10s",
                                               "not settled (no activity) — " + signatureAB + " tenure 20s",
                                               "not settled (no activity) — " + signatureA + " tenure 4s"));
}

// The side display came and went within the 500 ms wait, so one evaluation sees the starting
// signature. The tenure stays put, and the change time is the detach.
TEST_F(ScreensTest, ChangeUndoneWithinTheDebounceIsOneUnchangedEvaluation) {
    f.start();
    f.advance(std::chrono::seconds(30));
    f.desktop.clearLog();
    const auto tenureStart = access().currentTenureStart();
    attachSide();
    f.advance(std::chrono::milliseconds(300));
    detachSide();
    const auto lastChange = now();
    f.advance(std::chrono::seconds(2));

    EXPECT_THAT(evaluationLines(), ElementsAre("screens changed, signature unchanged — no restore"));
    EXPECT_EQ(access().lastSignature(), signatureA);
    EXPECT_EQ(access().currentTenureStart(), tenureStart);
    EXPECT_EQ(access().lastScreenChangeAt(), lastChange);
    EXPECT_FALSE(autoSwitchRan());
}

// The start-up setup is judged at 0.5 s with tenure "0s". The side setup is left 1 s after its
// evaluation, before it settled, so the stable signature stays the start-up one.
TEST_F(ScreensTest, ASetupLeftBeforeItSettledLeavesTheStableOneAsItWas) {
    f.start();
    attachSide();
    f.advance(std::chrono::seconds(1));
    ASSERT_EQ(access().lastSignature(), signatureAB);
    detachSide();
    f.advance(std::chrono::seconds(1));
    EXPECT_THAT(evaluationLines(), ElementsAre("not settled (no activity) — " + signatureA + " tenure 0s",
                                               "not settled (no activity) — " + signatureAB + " tenure 1s"));
    EXPECT_EQ(access().stableSignature(), signatureA);
}

// With the "autoSwitch" default off, the change is still judged (8 + 1 + 0.5 = 9.5 s, logged as
// "9s"), the signatures update and the menu shows the new setup's layout. No restore runs, so the
// window keeps its frame.
TEST_F(ScreensTest, ChangeWithSwitchingOffIsJudgedAndShownButRestoresNothing) {
    f.desktop.setDefault("autoSwitch", false);
    f.start();
    const auto pid = testing::launchRegular(f.desktop, "com.example.Editor");
    const auto window = f.desktop.addWindow(pid, {.frame = {100, 100, 400, 300}});
    const Layout wide = store("Wide", signatureAB, {{"com.example.Editor", {{0.5f, 0.5f, 0.25f, 0.25f}}}});
    access().setupStore()->setDefaultLayoutID(wide.id, signatureAB);
    f.advance(std::chrono::seconds(8));
    f.desktop.recordInput(InputEventType::keyDown);
    f.advance(std::chrono::seconds(1));

    attachSide();
    f.advance(std::chrono::seconds(3));

    EXPECT_THAT(evaluationLines(), ElementsAre("settled setup → " + signatureA + " tenure 9s"));
    EXPECT_EQ(access().lastSignature(), signatureAB);
    EXPECT_EQ(access().stableSignature(), signatureA);
    EXPECT_TRUE(menuShows("Wide"));
    EXPECT_FALSE(autoSwitchRan());
    EXPECT_EQ(f.desktop.frameOf(window), (platform::Rect{100, 100, 400, 300}));
}

// Resetting the controller while the debounce is pending means neither the pending evaluation nor
// a later notification logs anything.
TEST_F(ScreensTest, ChangeAfterTheControllerIsGoneDoesNothing) {
    f.start();
    f.desktop.setDisplays({mainDisplay, sideDisplay});
    f.desktop.postScreenParametersChanged();
    f.desktop.loop().runUntilIdle();
    f.desktop.clearLog();
    // Pending: the debounce. The controller goes first.
    f.controller.reset();
    f.advance(std::chrono::seconds(2));
    EXPECT_THAT(f.desktop.logLines("auto-switch"), IsEmpty());

    // And a notification after it is gone reaches nothing.
    f.desktop.postScreenParametersChanged();
    f.advance(std::chrono::seconds(2));
    EXPECT_THAT(f.desktop.logLines("auto-switch"), IsEmpty());
}

TEST_F(ScreensTest, IntentionalInputIsAKeyPressClickOrScrollStrictlyWithinTheInterval) {
    for (const InputEventType type : {InputEventType::keyDown, InputEventType::leftMouseDown,
                                      InputEventType::rightMouseDown, InputEventType::scrollWheel}) {
        SCOPED_TRACE(static_cast<int>(type));
        testing::ControllerFixture g;
        g.start();
        g.advance(std::chrono::seconds(100));
        EXPECT_FALSE(g.access().hadIntentionalInput(AppDelegate::Seconds(50)));
        g.desktop.recordInput(type);
        g.advance(std::chrono::milliseconds(1500));
        EXPECT_TRUE(g.access().hadIntentionalInput(AppDelegate::Seconds(1.501)));
        // An event exactly the interval ago is not within it.
        EXPECT_FALSE(g.access().hadIntentionalInput(AppDelegate::Seconds(1.5)));
    }
}

// Two saved layouts and a captured arrangement; a display comes and goes, and each time the setup's
// own choice is applied on the desktop.
TEST_F(ScreensTest, DisplayAttachedAndDetachedRestoresEachSetupsLayout) {
    const std::string editor = "com.example.Editor";
    const std::string browser = "com.example.Browser";
    f.start();
    const auto editorPid = testing::launchRegular(f.desktop, editor);
    const auto browserPid = testing::launchRegular(f.desktop, browser);
    const auto editor0 = f.desktop.addWindow(editorPid, {.frame = {10, 10, 500, 400}});
    const auto editor1 = f.desktop.addWindow(editorPid, {.frame = {20, 20, 500, 400}});
    const auto browserWindow = f.desktop.addWindow(browserPid, {.frame = {30, 30, 500, 400}});
    // Stacking order lists the front window first, so the last window added is in front.
    ASSERT_EQ(f.desktop.stackingOrder(), (std::vector<platform::Element>{browserWindow, editor1, editor0}));

    // The single display: a saved layout that is not chosen, and the captured arrangement.
    store("Desk", signatureA, {{editor, {{0, 0, 1, 1}, {0, 0, 1, 1}}}, {browser, {{0, 0, 1, 1}}}});
    // The captured arrangement of the single-display setup gives the positions, the window order,
    // the focused application, the z-order and the signature.
    access().setupStore()->setAutoRemember(
        {{editor, {{0, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}}, {browser, {{0.25f, 0.25f, 0.5f, 0.5f}}}},
        {browser, editor}, editor, {{editor, 0}, {browser, 0}, {editor, 1}}, signatureA);
    // Both displays: a saved layout pinned as the default.
    Layout wide = store(
        "Wide", signatureAB,
        {{editor, {{0.5f, 0.25f, 0.25f, 0.5f}, {0.125f, 0.125f, 0.25f, 0.25f}}}, {browser, {{0.75f, 0, 0.25f, 1}}}});
    wide.windowOrder = {browser, editor};
    access().layoutStore()->upsert(wide);
    access().setupStore()->setDefaultLayoutID(wide.id, signatureAB);
    f.advance(std::chrono::seconds(1));

    attachSide();
    f.advance(std::chrono::seconds(3));
    // On the 3360 x 1080 canvas; the editor activated last, so its front window is in front.
    EXPECT_EQ(f.desktop.frameOf(editor0), (platform::Rect{1680, 270, 840, 540}));
    EXPECT_EQ(f.desktop.frameOf(editor1), (platform::Rect{420, 135, 840, 270}));
    EXPECT_EQ(f.desktop.frameOf(browserWindow), (platform::Rect{2520, 0, 840, 1080}));
    EXPECT_EQ(f.desktop.stackingOrder().front(), editor1);
    EXPECT_TRUE(menuShows("Wide"));

    detachSide();
    f.advance(std::chrono::seconds(5));
    // On the 1440 x 900 canvas, stacked as captured.
    EXPECT_EQ(f.desktop.frameOf(editor0), (platform::Rect{0, 0, 720, 450}));
    EXPECT_EQ(f.desktop.frameOf(editor1), (platform::Rect{720, 450, 720, 450}));
    EXPECT_EQ(f.desktop.frameOf(browserWindow), (platform::Rect{360, 225, 720, 450}));
    EXPECT_EQ(f.desktop.stackingOrder(), (std::vector<platform::Element>{editor0, browserWindow, editor1}));
    // The menu follows the current setup, listing its own saved layouts.
    EXPECT_TRUE(menuShows("Desk"));

    // Each change chose its setup's own: the default there, the captured arrangement here.
    std::vector<std::string> choices;
    // Keeps the lines that name which arrangement was chosen and drops the z-order lines.
    for (const std::string& line : f.desktop.logLines("auto-switch")) {
        if (line.starts_with("restoring") && !line.starts_with("restoring z-order")) {
            choices.push_back(line);
        }
    }
    ASSERT_GE(choices.size(), 2u);
    EXPECT_EQ(choices[0], "restoring pinned default — 2 windows");
    EXPECT_EQ(choices[1], "restoring last positions — 2 windows");
}

}  // namespace
}  // namespace varonel
