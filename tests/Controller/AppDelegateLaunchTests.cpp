/*
 * Tests how the controller places the first window of a launched application at the first frame
 * stored for it, and when it runs its one-time start-up sweep. Placement is driven either through
 * placeLaunchedWindow via AppDelegateTestAccess or by real launches through the window observer.
 * Placement defers while the screen is settling after a change, retrying a bounded number of
 * times, and it gives up if auto-switch is turned off or the window stops qualifying. The tests
 * check the window's frame, the transcript of attribute writes and the "auto-switch" log lines.
 * startEditorRun marks the sweep as done so that only direct calls place the window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Support/ControllerFixture.h"
#include "WindowGeometry/DesktopCanvas.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using platform::Element;
using platform::Pid;
using platform::Rect;
using platform::Value;
using testing::ControllerFixture;

constexpr const char* editorID = "com.example.Editor";
constexpr const char* mailID = "com.example.Mail";
// Logged when the start-up sweep runs; each run must log it exactly once.
constexpr const char* sweepLine = "startup sweep — restoring current signature after boot settle";

// On the fixture's 1440 x 900 display.
const NormalizedFrame firstFrame{0.1f, 0.1f, 0.5f, 0.5f};
// Where the first frame lands: about (144, 90, 720, 450), as exact as 32-bit fractions allow.
const Rect firstTarget = *DesktopCanvas::denormalize(firstFrame, Rect(0, 0, 1440, 900));
// Stored as the editor's second frame, only to show that later windows of a launch are not placed.
const NormalizedFrame secondFrame{0.5f, 0.5f, 0.25f, 0.25f};
// Where windows open; a window still here was not placed.
const Rect openedAt(0, 0, 400, 300);

std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
    // std::count returns a signed difference; the cast lets results compare with unsigned literals
    // such as 1u.
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The editor's window, opened before start-up so that only direct calls place it, with the
// first frame stored for the editor.
Element startEditorRun(ControllerFixture& run) {
    const Pid editor = testing::launchRegular(run.desktop, editorID);
    const Element window = run.desktop.addWindow(editor, {openedAt});
    run.start();
    AppDelegateTestAccess access = run.access();
    access.didStartupSweep() = true;  // the sweep would restore the stored frame itself
    // Stored after start-up, for the signature in force.
    access.setupStore()->setAutoRemember({{editorID, {firstFrame}}}, {}, std::nullopt, {}, run.signature());
    run.desktop.clearLog();
    return window;
}

class AppDelegateLaunchTest : public ::testing::Test {
protected:
    sim::SimDesktop& desktop() { return fixture.desktop; }
    sim::SimMainLoop& loop() { return fixture.desktop.loop(); }
    AppDelegateTestAccess access() { return fixture.access(); }
    std::string signature() { return fixture.signature(); }
    Pid launch(const std::string& bundleID) { return testing::launchRegular(desktop(), bundleID); }

    void storePositions(const PositionsMap& positions) {
        access().setupStore()->setAutoRemember(positions, {}, std::nullopt, {}, signature());
    }
    // Sets the last screen change to that long before now on the loop's monotonic clock.
    void screenChangedAgo(platform::Duration ago) { access().lastScreenChangeAt() = loop().monotonicNow() - ago; }
    std::vector<std::string> autoSwitchLines() { return desktop().logLines("auto-switch"); }
    std::string placedLine(const std::string& bundleID) {
        return "placed launched " + bundleID + " for " + signature();
    }

    Element startWithEditorWindow() { return startEditorRun(fixture); }

    ControllerFixture fixture;
};

TEST_F(AppDelegateLaunchTest, PlacementWaitsUntilHalfASecondAfterTheSettlingWindow) {
    struct Case {
        const char* name;
        std::optional<platform::Duration> changeAgo;  // none: no screen change since start
        platform::Duration placedAfter;
    };
    // The placement waits until 12 s after the change plus 0.5 s. A change 3 s ago leaves 9 s +
    // 0.5 s = 9.5 s. A change exactly 12 s ago still counts as settling and waits 0.5 s. At 12.1 s
    // the window is placed at once.
    const Case cases[] = {
        {"no change since start", std::nullopt, 0ms},
        {"3 s after a change", 3s, 9500ms},
        {"exactly 12 s after a change", 12s, 500ms},
        {"12.1 s after a change", 12100ms, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture run;
        const Element window = startEditorRun(run);
        AppDelegateTestAccess access = run.access();
        if (c.changeAgo) {
            access.lastScreenChangeAt() = run.desktop.loop().monotonicNow() - *c.changeAgo;
        }

        // The last argument is the attempt number, starting at 0.
        access.placeLaunchedWindow(editorID, window, 0);
        if (c.placedAfter > 0ms) {
            // One millisecond before the due time, the window has not moved and nothing is logged;
            // the final millisecond places it.
            run.desktop.loop().advance(c.placedAfter - 1ms);
            EXPECT_EQ(run.desktop.frameOf(window), openedAt);
            EXPECT_TRUE(run.desktop.logLines("auto-switch").empty());
            run.desktop.loop().advance(1ms);
        }
        EXPECT_EQ(run.desktop.frameOf(window), firstTarget);
        EXPECT_EQ(run.desktop.logLines("auto-switch"),
                  std::vector<std::string>{"placed launched com.example.Editor for " + run.signature()});
    }
}

TEST_F(AppDelegateLaunchTest, PlacementSetsTheFrameTwice) {
    const Element window = startWithEditorWindow();
    desktop().clearTranscript();

    access().placeLaunchedWindow(editorID, window, 0);

    std::vector<std::string> writes;
    for (const auto& entry : desktop().transcript()) {
        // Only attribute writes to this window count; the transcript may hold other entries.
        if (entry.kind == sim::TranscriptEntry::Kind::setAttribute && entry.element == window) {
            writes.push_back(entry.name);
        }
    }
    // Position first as the window grows, then the same again.
    EXPECT_EQ(writes, (std::vector<std::string>{platform::ax::position, platform::ax::size, platform::ax::position,
                                                platform::ax::size}));
}

// A screen change every 10 s: each retry finds a new settling window. Attempts 0, 1 and 2 defer;
// attempt 3 gives up.
TEST_F(AppDelegateLaunchTest, DeferralBudgetIsThreeRetries) {
    // Trace: change at 0 s, placement at 3 s deferred to 12.5 s. Changes at 10, 20 and 30 s (the
    // last only with 4 changes) push the retries to 22.5 and 32.5 s. With 3 changes, the check at
    // 32.5 s finds the last change 12.5 s old and places the window. With 4, attempt 3 at 32.5 s
    // meets the change from 30 s and gives up.
    for (const int changes : {4, 3}) {
        SCOPED_TRACE(changes);
        ControllerFixture run;
        const Element window = startEditorRun(run);
        AppDelegateTestAccess access = run.access();
        sim::SimMainLoop& loop = run.desktop.loop();

        access.lastScreenChangeAt() = loop.monotonicNow();
        loop.advance(3s);
        access.placeLaunchedWindow(editorID, window, 0);  // retries at 12.5, 22.5 and 32.5 s
        for (int change = 1; change < changes; ++change) {
            loop.advance(7s);
            access.lastScreenChangeAt() = loop.monotonicNow();
            loop.advance(3s);
        }
        // Long enough for any further retry, so a window that is not placed here never is.
        loop.advance(60s);

        const bool placed = changes == 3;
        EXPECT_EQ(run.desktop.frameOf(window) == firstTarget, placed);
        const std::string placedText = "placed launched com.example.Editor for " + run.signature();
        EXPECT_EQ(count(run.desktop.logLines("auto-switch"), placedText), placed ? 1u : 0u);
    }
}

TEST_F(AppDelegateLaunchTest, PendingPlacementGivesUpWhenSwitchedOffOrTheWindowNoLongerQualifies) {
    struct Case {
        const char* name;
        std::function<void(sim::SimDesktop&, Element)> meanwhile;
    };
    const Case cases[] = {
        {"switched off", [](sim::SimDesktop& d, Element) { d.setDefault("autoSwitch", Value(false)); }},
        {"window closed", [](sim::SimDesktop& d, Element w) { d.closeWindow(w); }},
        {"shrunk to 40 x 40", [](sim::SimDesktop& d, Element w) { d.window(w).frame = Rect(0, 0, 40, 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture run;
        const Element window = startEditorRun(run);
        AppDelegateTestAccess access = run.access();
        // The retry is due 9.5 s later, well within the 20 s that follow.
        access.lastScreenChangeAt() = run.desktop.loop().monotonicNow() - 3s;
        run.desktop.clearTranscript();

        access.placeLaunchedWindow(editorID, window, 0);
        c.meanwhile(run.desktop, window);
        run.desktop.loop().advance(20s);

        // An empty transcript: the retry gives up without writing any attribute.
        EXPECT_TRUE(run.desktop.transcript().empty());
        const std::string placedText = "placed launched com.example.Editor for " + run.signature();
        EXPECT_EQ(count(run.desktop.logLines("auto-switch"), placedText), 0u);
    }
}

TEST_F(AppDelegateLaunchTest, NothingToPlaceWithoutATargetOrAUsableFrame) {
    struct Case {
        const char* name;
        std::optional<PositionsMap> stored;
    };
    const Case cases[] = {
        {"no target layout", std::nullopt},
        {"no frame for the application", PositionsMap{{mailID, {firstFrame}}}},
        {"first frame malformed", PositionsMap{{editorID, {{0.1f, 0.1f, 0.5f}, firstFrame}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture run;
        const Pid editor = testing::launchRegular(run.desktop, editorID);
        const Element window = run.desktop.addWindow(editor, {openedAt});
        run.start();
        AppDelegateTestAccess access = run.access();
        if (c.stored) {
            access.setupStore()->setAutoRemember(*c.stored, {}, std::nullopt, {}, run.signature());
        }
        run.desktop.clearLog();
        run.desktop.clearTranscript();

        access.placeLaunchedWindow(editorID, window, 0);

        EXPECT_EQ(run.desktop.frameOf(window), openedAt);
        EXPECT_TRUE(run.desktop.transcript().empty());
        EXPECT_TRUE(run.desktop.logLines("auto-switch").empty());
    }
}

// Through the observer: the first placeable window of a launch is placed; later windows are not.
TEST_F(AppDelegateLaunchTest, LaunchedApplicationsFirstWindowGetsTheFirstStoredFrame) {
    fixture.start();
    storePositions({{editorID, {firstFrame, secondFrame}}});
    desktop().clearLog();

    const Pid editor = launch(editorID);
    const Element first = desktop().addWindow(editor, {openedAt});
    // Lets the first window's report and placement run before the second window exists.
    loop().runUntilIdle();
    const Element second = desktop().addWindow(editor, {openedAt});
    loop().advance(1s);

    EXPECT_EQ(desktop().frameOf(first), firstTarget);
    // The second window of the same launch stays where it opened.
    EXPECT_EQ(desktop().frameOf(second), openedAt);
    EXPECT_EQ(count(autoSwitchLines(), placedLine(editorID)), 1u);
}

// When the sweep runs, in seconds after start-up, for first windows reported at the given times.
TEST_F(AppDelegateLaunchTest, StartupSweepRunsOnceAfterFiveQuietSecondsOrAtSixty) {
    struct Case {
        const char* name;
        std::vector<int> firstWindowsAt;
        bool autoSwitch;
        int sweepAt;
    };
    // First windows at 4, 8, ..., 64 s, so 5 quiet seconds never pass and the 60 s limit ends the
    // wait.
    std::vector<int> everyFourSeconds;
    for (int at = 4; at <= 64; at += 4) {
        everyFourSeconds.push_back(at);
    }
    // A first window at 4 s delays the sweep to 4 + 5 = 9 s. One at 2 s with nothing to place
    // still delays it, to 7 s. While switched off, launches do not delay it, so it runs at 5 s.
    const Case cases[] = {
        {"no launch", {}, true, 5},
        {"a first window at 4 s", {4}, true, 9},
        {"a first window with nothing to place at 2 s", {2}, true, 7},
        {"first windows every 4 s", everyFourSeconds, true, 60},
        {"launches while switched off", {2, 4}, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture run;
        if (!c.autoSwitch) {
            run.desktop.setDefault("autoSwitch", Value(false));
        }
        run.start();
        AppDelegateTestAccess access = run.access();
        sim::SimMainLoop& loop = run.desktop.loop();
        int launched = 0;
        std::optional<double> sweptAt;
        // 25 ms steps: a first window existing at launch is reported at once.
        for (int ms = 25; ms <= 70'000; ms += 25) {
            if (!c.firstWindowsAt.empty() && launched < static_cast<int>(c.firstWindowsAt.size()) &&
                (ms - 25) == c.firstWindowsAt[static_cast<std::size_t>(launched)] * 1000) {
                const Pid pid = testing::launchRegular(run.desktop, "com.example.App" + std::to_string(launched));
                run.desktop.addWindow(pid, {openedAt});
                ++launched;
            }
            loop.advance(25ms);
            if (!sweptAt && access.didStartupSweep()) {
                // Recorded at the end of the step, so the reading can be up to 25 ms late; the
                // 0.03 s tolerance covers one step.
                sweptAt = static_cast<double>(ms) / 1000.0;
            }
        }
        ASSERT_TRUE(sweptAt);
        EXPECT_NEAR(*sweptAt, c.sweepAt, 0.03);
        // Much longer than the 60 s limit, so a second sweep would show up in the count below.
        loop.advance(120s);
        const auto lines = run.desktop.logLines("auto-switch");
        EXPECT_EQ(count(lines, sweepLine), 1u);
        // The sweep switches once, for the setup in force; switched off, it restores nothing.
        EXPECT_EQ(count(lines, "screens settled → signature " + run.signature()), c.autoSwitch ? 1u : 0u);
    }
}

TEST_F(AppDelegateLaunchTest, SweepRunsOnlyOnceEvenWhenSwitchedOffAndOnAgain) {
    desktop().setDefault("autoSwitch", Value(false));
    fixture.start();
    loop().advance(5s);
    ASSERT_TRUE(access().didStartupSweep());
    EXPECT_EQ(count(autoSwitchLines(), sweepLine), 1u);

    desktop().removeDefault("autoSwitch");
    // Rearming and firing the sweep directly after turning auto-switch back on must still not run
    // it a second time.
    access().rescheduleStartupSweepDebounce();
    access().fireStartupSweep();
    loop().advance(120s);

    EXPECT_EQ(count(autoSwitchLines(), sweepLine), 1u);
    EXPECT_EQ(count(autoSwitchLines(), "screens settled → signature " + signature()), 0u);
    ASSERT_TRUE(access().startupSweepDebounce());
    EXPECT_TRUE(access().startupSweepDebounce()->isCancelled());
}

TEST_F(AppDelegateLaunchTest, PendingRetryAndSweepDoNothingOnceTheControllerIsGone) {
    const Element window = startWithEditorWindow();
    screenChangedAgo(3s);
    // The retry is due 9.5 s later, and the sweep timer is also still pending when the controller
    // is destroyed.
    access().placeLaunchedWindow(editorID, window, 0);
    fixture.controller.reset();
    desktop().clearTranscript();

    // 70 s covers the retry and the 60 s sweep limit; neither may write an attribute or log a line
    // once the controller is gone.
    loop().advance(70s);

    EXPECT_TRUE(desktop().transcript().empty());
    EXPECT_TRUE(autoSwitchLines().empty());
}

}  // namespace
}  // namespace varonel
