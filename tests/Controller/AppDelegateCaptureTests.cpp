/*
 * Tests the controller's automatic capture of the window arrangement on a simulated desktop,
 * driven by a timer tick, a settled move, a focus change or a direct captureAutoRemember call.
 * Each case checks three outputs: the "capture" log lines, the layout that SetupStore keeps for
 * the current display signature, and the live arrangement of windows held per signature. A capture
 * first passes its gates and then takes a snapshot as background work. It then completes on the
 * main loop, where it merges with the stored layout and writes. Tests hold or release the
 * background queue, or queue main-loop work, to put events between those steps. The fixture class
 * holds one ControllerFixture, and table-driven tests build a fresh one for each case so that no
 * controller state carries over.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Support/ControllerFixture.h"
#include "Support/DatabaseFaults.h"
#include "WindowGeometry/DesktopCanvas.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using platform::Element;
using platform::LogLevel;
using platform::Pid;
using platform::Rect;
using platform::Value;
using testing::ControllerFixture;

// Bundle identifiers used as application identities and as keys of PositionsMap, the live map and
// the z-order slots.
constexpr const char* editorID = "com.example.Editor";
constexpr const char* mailID = "com.example.Mail";
constexpr const char* termID = "com.example.Term";
constexpr const char* notesID = "com.example.Notes";

// The fixture's display is 1440 x 900, so these frames normalise to round fractions.
const Rect editorFrame(144, 90, 720, 450);  // 0.1, 0.1, 0.5, 0.5
// The exact floats a capture must store for a window at editorFrame; tests compare them with ==,
// so any rounding in the normalisation would show up here.
const NormalizedFrame editorNormalized{0.1f, 0.1f, 0.5f, 0.5f};
// A frame that is only ever seeded into the store, so a merged-in stored entry can be told apart
// from a freshly captured one.
const NormalizedFrame storedFrame{0.25f, 0.25f, 0.5f, 0.5f};

class AppDelegateCaptureTest : public ::testing::Test {
protected:
    sim::SimDesktop& desktop() { return fixture.desktop; }
    AppDelegateTestAccess access() { return fixture.access(); }
    std::string signature() { return fixture.signature(); }

    // A regular application, as opposed to the accessory one in the nothing-to-capture test, whose
    // windows are not captured.
    Pid launch(const std::string& bundleID) { return testing::launchRegular(desktop(), bundleID); }
    Element window(Pid pid, Rect frame, bool minimized = false, bool onScreen = true) {
        // onScreen false makes a window one the window server does not report: it still counts for
        // positions and the live map, but it gets no z-order entry.
        return desktop().addWindow(pid, sim::WindowSpec{frame, minimized, 0, onScreen});
    }

    // Starts the controller and lets the start-up sweep run, so that captures may run.
    void startPastSweep() {
        fixture.start();
        fixture.advance(AppDelegate::startupQuietThreshold);
        // A fatal assertion here only returns from this helper, so the calling test goes on even
        // if the sweep did not run.
        ASSERT_TRUE(access().didStartupSweep());
        // Clearing after the sweep means that captureLines() afterwards holds only what the test
        // itself caused.
        desktop().clearLog();
    }

    // Runs one capture to its end without moving the clock.
    void capture(const std::string& trigger) {
        // This only starts the capture; the snapshot and the completion are queued jobs (the gate
        // test counts pending background jobs), so without the next line nothing would be read or
        // written.
        access().captureAutoRemember(trigger);
        desktop().loop().runUntilIdle();
    }

    std::vector<std::string> captureLines() { return desktop().logLines("capture"); }
    // Unlike captureLines, this keeps each entry's level, for the tests that tell error, normal
    // and debug lines apart.
    std::vector<sim::SimLogEntry> captureEntries() {
        std::vector<sim::SimLogEntry> entries;
        for (auto& entry : desktop().logEntries()) {
            if (entry.category == "capture") {
                entries.push_back(entry);
            }
        }
        return entries;
    }

    // Returns nullopt both when no row exists and when the stored positions document is empty: the
    // everything-launching test writes "{}" and this still reads back as nothing.
    std::optional<Layout> stored() { return access().setupStore()->autoRememberLayout(signature()); }
    PositionsMap storedPositions() {
        const auto layout = stored();
        // An empty map when nothing is stored, so tests can compare positions without first
        // checking for a layout.
        return layout ? layout->positions : PositionsMap{};
    }
    void store(const PositionsMap& positions) {
        // Seeds positions only: empty order, no focused application and no z-order slots.
        access().setupStore()->setAutoRemember(positions, {}, std::nullopt, {}, signature());
    }

    // nullptr when the live arrangement has no entry for that signature; an aborted or empty
    // capture must leave it so.
    const LiveArrangement::ApplicationWindows* liveWindows(const std::string& signature) {
        const auto& all = access().liveArrangement().windowsBySignature();
        const auto found = all.find(signature);
        return found == all.end() ? nullptr : &found->second;
    }
    // The front-to-back list of tracked windows for a signature, or nullptr; the capture fills it
    // alongside the live map.
    const std::vector<LiveArrangement::TrackedWindow>* liveOrder(const std::string& signature) {
        const auto& all = access().liveArrangement().ordersBySignature();
        const auto found = all.find(signature);
        return found == all.end() ? nullptr : &found->second;
    }

    ControllerFixture fixture;
};

// The gates, in their order: automatic switching, the start-up sweep, the settling window.
TEST_F(AppDelegateCaptureTest, GatesSkipWithTheirLineOrLetTheCaptureThrough) {
    // One row per gate combination; the skip line tells which gate stopped the capture.
    struct Case {
        const char* name;
        bool autoSwitch;
        bool sweepDone;
        std::optional<double> secondsSinceChange;  // none: no screen change yet
        const char* trigger;
        const char* skipLine;  // none: the capture runs
    };
    // The rows pin both the order and the boundary. "off before the sweep" reports auto-switch
    // off, not the sweep, so that gate is checked first. At 12.0 s the capture still skips and at
    // 12.1 s it runs, so it needs strictly more than 12 s since the last screen change.
    const Case cases[] = {
        {"off", false, true, std::nullopt, "timer", "skip (timer) — auto-switch off"},
        {"off, move", false, true, std::nullopt, "move", "skip (move) — auto-switch off"},
        {"off before the sweep", false, false, 3.0, "timer", "skip (timer) — auto-switch off"},
        {"before the sweep", true, false, std::nullopt, "move", "skip (move) — waiting for startup sweep"},
        {"before the sweep, settling", true, false, 3.0, "select", "skip (select) — waiting for startup sweep"},
        {"11.9 s after a change", true, true, 11.9, "move", "skip (move) — settling after screen change"},
        {"exactly 12 s after a change", true, true, 12.0, "timer", "skip (timer) — settling after screen change"},
        {"12.1 s after a change", true, true, 12.1, "select", nullptr},
        {"no change yet", true, true, std::nullopt, "timer", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per row: flags set through access below would otherwise leak into the
        // next row.
        ControllerFixture run;
        const Pid editor = testing::launchRegular(run.desktop, editorID);
        run.desktop.addWindow(editor, {editorFrame});
        run.start();
        AppDelegateTestAccess access = run.access();
        // didStartupSweep() returns a reference, so the gate can be forced either way without
        // waiting for the real sweep.
        access.didStartupSweep() = c.sweepDone;
        if (!c.autoSwitch) {
            run.desktop.setDefault("autoSwitch", Value(false));
        }
        if (c.secondsSinceChange) {
            // A double number of seconds, such as 11.9, is converted to platform::Duration and
            // subtracted from the loop's monotonic clock, so the change looks that long ago.
            access.lastScreenChangeAt() =
                run.desktop.loop().monotonicNow() -
                std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(*c.secondsSinceChange));
        }
        run.desktop.clearLog();

        access.captureAutoRemember(c.trigger);
        if (c.skipLine) {
            // Checked before running the loop: a skip has to be decided synchronously, before any
            // background snapshot is queued.
            EXPECT_EQ(run.desktop.loop().pendingBackgroundJobs(), 0u) << "nothing is read";
        }
        run.desktop.loop().runUntilIdle();

        const auto lines = run.desktop.logLines("capture");
        if (c.skipLine) {
            ASSERT_EQ(lines, std::vector<std::string>{c.skipLine});
            // Skip lines are logged at debug level; compare the abort line, which is logged at
            // normal level.
            EXPECT_EQ(run.desktop.logEntries().back().level, LogLevel::debug);
            EXPECT_FALSE(access.setupStore()->autoRememberLayout(run.signature()));
            EXPECT_TRUE(access.liveArrangement().windowsBySignature().empty());
        } else {
            // A capture that runs logs two lines, the z-order line and then the captured line, so
            // the captured line is at index 1.
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[1], std::string("captured (") + c.trigger + ") — 1 windows for " + run.signature());
            const auto layout = access.setupStore()->autoRememberLayout(run.signature());
            ASSERT_TRUE(layout);
            EXPECT_EQ(layout->positions, (PositionsMap{{editorID, {editorNormalized}}}));
        }
    }
}

TEST_F(AppDelegateCaptureTest, TimerCapturesEvery30SecondsFromStartUpOrSkipsEachTickWhenSwitchedOff) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ControllerFixture run;
        const Pid editor = testing::launchRegular(run.desktop, editorID);
        run.desktop.addWindow(editor, {editorFrame});
        if (!on) {
            run.desktop.setDefault("autoSwitch", Value(false));
        }
        run.start();
        // The first tick comes 30 s after start (29.9 s + 0.1 s). Clearing just before it leaves
        // only the tick's own lines, and the start-up sweep lines are gone.
        run.desktop.loop().advance(29900ms);
        run.desktop.clearLog();
        run.desktop.loop().advance(100ms);
        const std::string tick =
            on ? "captured (timer) — 1 windows for " + run.signature() : "skip (timer) — auto-switch off";
        auto lines = run.desktop.logLines("capture");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), tick);
        run.desktop.clearLog();
        run.desktop.loop().advance(29900ms);
        // No capture line between ticks, and the 0.1 s that follows brings the second one at 60 s.
        EXPECT_TRUE(run.desktop.logLines("capture").empty());
        run.desktop.loop().advance(100ms);
        lines = run.desktop.logLines("capture");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), tick);
        // A tick while switched off still fires and logs a skip, but it never writes a layout.
        EXPECT_EQ(run.access().setupStore()->autoRememberLayout(run.signature()).has_value(), on);
    }
}

TEST_F(AppDelegateCaptureTest, SettledMoveCapturesTheNewFrame) {
    const Pid editor = launch(editorID);
    const Element w = window(editor, Rect(0, 0, 400, 300));
    startPastSweep();

    desktop().moveWindowAsUser(w, editorFrame);
    // The move capture is debounced by 0.5 s: nothing at 490 ms, and the capture comes once the
    // last 10 ms pass.
    desktop().loop().advance(490ms);
    EXPECT_TRUE(captureLines().empty());
    desktop().loop().advance(10ms);
    EXPECT_EQ(captureLines().back(), "captured (move) — 1 windows for " + signature());
    EXPECT_EQ(storedPositions(), (PositionsMap{{editorID, {editorNormalized}}}));
}

// The selection debounce fires 0.5 s after the focus change; input counts when it came less than
// 1.5 s before that.
TEST_F(AppDelegateCaptureTest, SelectionChangeCapturesOnlyAfterRecentInput) {
    using platform::InputEventType;
    struct Case {
        const char* name;
        std::optional<InputEventType> input;
        std::chrono::milliseconds inputBeforeChange;
        bool captures;
    };
    // Add the 0.5 s debounce to each gap: the key press 0.9 s before is 1.4 s old when the
    // debounce fires and counts. The click 1.0 s before is 1.5 s old and does not.
    const Case cases[] = {
        {"click 0.5 s before", InputEventType::leftMouseDown, 500ms, true},
        {"key 0.9 s before", InputEventType::keyDown, 900ms, true},
        {"right click 0.2 s before", InputEventType::rightMouseDown, 200ms, true},
        {"scroll 0.2 s before", InputEventType::scrollWheel, 200ms, true},
        {"click 1.0 s before (1.5 s when the debounce fires)", InputEventType::leftMouseDown, 1000ms, false},
        {"click 3 s before", InputEventType::leftMouseDown, 3000ms, false},
        {"no input", std::nullopt, 0ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture run;
        const Pid editor = testing::launchRegular(run.desktop, editorID);
        const Pid mail = testing::launchRegular(run.desktop, mailID);
        run.desktop.addWindow(editor, {editorFrame});
        run.start();
        // 10 s is past the sweep, which runs after 5 quiet seconds. Even the longest row (10 + 3 +
        // 0.5 s) stays short of the 30 s timer tick, so no timer line can get mixed in.
        run.advance(10s);
        if (c.input) {
            run.desktop.recordInput(*c.input);
        }
        run.desktop.loop().advance(c.inputBeforeChange);
        run.desktop.clearLog();
        // Activating mail, which has no windows, is the focus change that arms the selection
        // debounce; so only the editor is counted.
        run.desktop.postWorkspaceNotification(platform::WorkspaceNotification::didActivateApplication,
                                              run.desktop.platform().workspace.runningApplication(mail));
        run.advance(0.5s);
        const auto lines = run.desktop.logLines("capture");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.captures ? "captured (select) — 1 windows for " + run.signature()
                                           : std::string("skip (select) — no intentional input"));
    }
}

TEST_F(AppDelegateCaptureTest, AnApplicationLaunchedAfterTheSnapshotIsNeitherStoredNorTracked) {
    const Pid editor = launch(editorID);
    window(editor, editorFrame);
    startPastSweep();
    // Runs on the main thread after the background snapshot and before the capture completes.
    std::optional<Element> mailWindow;
    desktop().platform().mainLoop.async([&] { mailWindow = window(launch(mailID), Rect(300, 200, 600, 400)); });
    capture("timer");
    // Makes sure the queued launch really ran in the middle of the capture; without it the checks
    // below would pass trivially.
    ASSERT_TRUE(mailWindow);

    EXPECT_EQ(storedPositions(), (PositionsMap{{editorID, {editorNormalized}}}));
    ASSERT_NE(liveWindows(signature()), nullptr);
    // The live entries and the tracked order come from the snapshot too, so a window that appears
    // after it is absent from both.
    EXPECT_FALSE(liveWindows(signature())->contains(mailID));
    ASSERT_NE(liveOrder(signature()), nullptr);
    for (const LiveArrangement::TrackedWindow& tracked : *liveOrder(signature())) {
        EXPECT_NE(tracked.bundleID, mailID);
    }
}

TEST_F(AppDelegateCaptureTest, SignatureChangedDuringTheSnapshotAbortsAndChangesNothing) {
    const Pid editor = launch(editorID);
    const Element w = window(editor, editorFrame);
    startPastSweep();
    const std::string before = signature();
    capture("timer");
    const PositionsMap storedBefore = storedPositions();
    const auto liveBefore = *liveWindows(before);
    const auto orderBefore = *liveOrder(before);
    // The frame is changed directly, so a capture that did complete would store something other
    // than storedBefore.
    desktop().window(w).frame = Rect(0, 0, 400, 300);
    desktop().clearLog();

    // The background snapshot is held, so the display change below lands between the capture's
    // start and its completion.
    desktop().loop().holdBackground();
    access().captureAutoRemember("timer");
    // A single 2560 x 1440 display gives a different signature from the fixture's 1440 x 900 one.
    desktop().setDisplays({testing::display(2, "22222222-2222-2222-2222-222222222222", {0, 0, 2560, 1440})});
    const std::string after = signature();
    ASSERT_NE(after, before);
    desktop().loop().releaseBackground();
    desktop().loop().runUntilIdle();

    // Only one entry: the abort comes before even the z-order line is logged.
    ASSERT_EQ(captureEntries().size(), 1u);
    EXPECT_EQ(captureEntries()[0].message, "abort (timer) — signature changed mid-snapshot");
    EXPECT_EQ(captureEntries()[0].level, LogLevel::normal);
    // Neither signature's stored layout nor its live entries change: the old one keeps its values
    // and the new one gets none.
    EXPECT_EQ(access().setupStore()->autoRememberLayout(before)->positions, storedBefore);
    EXPECT_FALSE(access().setupStore()->autoRememberLayout(after));
    EXPECT_EQ(*liveWindows(before), liveBefore);
    EXPECT_EQ(*liveOrder(before), orderBefore);
    EXPECT_EQ(liveWindows(after), nullptr);
    EXPECT_EQ(liveOrder(after), nullptr);
}

TEST_F(AppDelegateCaptureTest, NothingToCaptureLeavesLogStoreAndLiveEntriesAlone) {
    const Pid small = launch(editorID);
    window(small, Rect(0, 0, 50, 400));  // not wider than 50 points
    // An accessory application: its full-size window is still not captured.
    const Pid agent = desktop().launchApplication({notesID, "Notes", platform::ActivationPolicy::accessory});
    window(agent, editorFrame);
    startPastSweep();
    const Element kept{4242};
    // A live entry made beforehand under an invented element, to show that an empty capture does
    // not replace or clear the live map.
    access().liveArrangement().remember({{mailID, {{kept, Rect(1, 2, 300, 300)}}}}, signature());
    const auto liveBefore = access().liveArrangement().windowsBySignature();

    capture("move");

    // Nothing to capture is silent, not even a z-order line; compare the everything-launching
    // case, which does log "0 windows".
    EXPECT_TRUE(captureLines().empty());
    EXPECT_FALSE(stored());
    EXPECT_EQ(access().liveArrangement().windowsBySignature(), liveBefore);
}

// Five slot-counted windows, two of them unknown to the window server; a minimized window of
// another application.
TEST_F(AppDelegateCaptureTest, CaptureStoresPositionsOrderFocusAndStackingAndKeepsTheWindowsLive) {
    const Pid mail = launch(mailID);
    const Pid editor = launch(editorID);
    std::vector<Element> m;
    for (int k = 0; k < 5; ++k) {
        m.push_back(window(mail, Rect(100 + 10 * k, 100, 400, 300), false, /*onScreen*/ k < 3));
    }
    const Element e0 = window(editor, editorFrame);
    const Element eMin = window(editor, Rect(0, 0, 720, 450), /*minimized*/ true);
    const Element e1 = window(editor, Rect(720, 450, 720, 450));
    // Front to back: m[2], e1, m[0], e0, m[1], m[3], m[4], eMin.
    desktop().setStackingOrder({m[2], e1, m[0], e0, m[1], m[3], m[4], eMin});
    desktop().activateAsUser(mail);
    // Applied again after the activation so that the capture sees exactly this order.
    desktop().setStackingOrder({m[2], e1, m[0], e0, m[1], m[3], m[4], eMin});
    startPastSweep();
    const std::string sig = signature();

    capture("timer");

    // 7 tracked windows are the five mail windows plus e0 and e1 (eMin is minimized). 5 of them
    // are ordered: m[3] and m[4] are off-screen. The number in the captured line counts
    // applications in the written positions, so it is 2 here for eight windows.
    EXPECT_EQ(captureLines(), (std::vector<std::string>{"captured z-order — 5/7 windows for " + sig,
                                                        "captured (timer) — 2 windows for " + sig}));
    const auto layout = stored();
    ASSERT_TRUE(layout);
    // The minimized window's frame is stored: positions come from the snapshot.
    EXPECT_EQ(layout->positions.at(editorID),
              (std::vector<NormalizedFrame>{editorNormalized, {0, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}));
    EXPECT_EQ(layout->positions.at(mailID).size(), 5u);
    EXPECT_EQ(layout->windowOrder, (std::vector<std::string>{editorID, mailID}));
    EXPECT_EQ(layout->focusedBundleID, std::optional<std::string>(mailID));
    // Slots number an application's non-minimized windows: eMin takes none, so e1 is editor slot
    // 1. m[2] is mail slot 2 and sits in front.
    EXPECT_EQ(access().setupStore()->autoRememberZOrder(sig),
              (std::vector<ZSlot>{{mailID, 2}, {editorID, 1}, {mailID, 0}, {editorID, 0}, {mailID, 1}}));

    // Every slot-counted window is live, the minimized one is not.
    const auto* live = liveWindows(sig);
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(live->at(mailID).size(), 5u);
    // m[4] is off-screen, yet it is live with its frame, 100 + 10 * 4 = 140.
    EXPECT_EQ(live->at(mailID)[4], std::make_pair(m[4], Rect(140, 100, 400, 300)));
    EXPECT_EQ(live->at(editorID), (LiveArrangement::WindowFrames{{e0, editorFrame}, {e1, Rect(720, 450, 720, 450)}}));
    const auto* order = liveOrder(sig);
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->size(), 5u);
    // A TrackedWindow holds bundle ID, pid, element, frame and slot; m[2] sits at 100 + 20 = 120.
    EXPECT_EQ((*order)[0], (LiveArrangement::TrackedWindow{mailID, mail, m[2], Rect(120, 100, 400, 300), 2}));
    EXPECT_EQ((*order)[1], (LiveArrangement::TrackedWindow{editorID, editor, e1, Rect(720, 450, 720, 450), 1}));
}

TEST_F(AppDelegateCaptureTest, ZOrderLineCountsOrderedAgainstTrackedWindows) {
    const Pid mail = launch(mailID);
    for (int k = 0; k < 5; ++k) {
        // Windows 1 and 3 are off-screen, so 3 of the 5 are ordered, while all 5 stay live.
        window(mail, Rect(100 + 10 * k, 100, 400, 300), false, /*onScreen*/ k != 1 && k != 3);
    }
    startPastSweep();

    capture("move");

    EXPECT_EQ(captureLines().front(), "captured z-order — 3/5 windows for " + signature());
    EXPECT_EQ(access().setupStore()->autoRememberZOrder(signature())->size(), 3u);
    EXPECT_EQ(liveWindows(signature())->at(mailID).size(), 5u);
}

TEST_F(AppDelegateCaptureTest, TwoInstancesLiveMapHoldsTheLaterOneTrackedListBoth) {
    const Pid first = launch(termID);
    const Pid second = launch(termID);
    const Element a0 = window(first, Rect(0, 0, 400, 300));
    const Element a1 = window(first, Rect(400, 0, 400, 300));
    const Element b0 = window(second, Rect(0, 400, 400, 300));
    desktop().setStackingOrder({a1, b0, a0});
    startPastSweep();

    capture("timer");

    // The live map is keyed by bundle ID, so the later instance's single window replaces the first
    // instance's two.
    EXPECT_EQ(liveWindows(signature())->at(termID), (LiveArrangement::WindowFrames{{b0, Rect(0, 400, 400, 300)}}));
    // The tracked order keeps every instance apart by pid. Slots count per instance: first's a1 is
    // slot 1, and second's b0 and first's a0 are each slot 0.
    EXPECT_EQ(*liveOrder(signature()), (std::vector<LiveArrangement::TrackedWindow>{
                                           {termID, first, a1, Rect(400, 0, 400, 300), 1},
                                           {termID, second, b0, Rect(0, 400, 400, 300), 0},
                                           {termID, first, a0, Rect(0, 0, 400, 300), 0},
                                       }));
}

TEST_F(AppDelegateCaptureTest, MergeKeepsStoredApplicationsThatAreNotRunning) {
    const Pid mail = launch(mailID);
    const Pid editor = launch(editorID);
    window(mail, Rect(0, 0, 720, 450));
    window(editor, editorFrame);
    startPastSweep();
    store({{termID, {storedFrame}}, {mailID, {storedFrame, storedFrame}}});

    capture("timer");

    // termID is not running and keeps its stored frame. Mail's two stored frames are replaced by
    // its one fresh frame, (0, 0, 720, 450) on 1440 x 900, which is 0.5 by 0.5. The editor is
    // added, so the line counts 3 applications.
    EXPECT_EQ(storedPositions(),
              (PositionsMap{{termID, {storedFrame}}, {mailID, {{0, 0, 0.5f, 0.5f}}}, {editorID, {editorNormalized}}}));
    EXPECT_EQ(captureLines().back(), "captured (timer) — 3 windows for " + signature());
}

TEST_F(AppDelegateCaptureTest, UndecodableStoredDocumentIsReplacedByTheFreshPositionsSilently) {
    const Pid editor = launch(editorID);
    window(editor, editorFrame);
    startPastSweep();
    // Valid JSON, but not a positions document: it must be read as absent, not as an error.
    testing::storeRawCapturedPositions(fixture.databasePath(), signature(), "[\"not\", \"positions\"]");

    capture("timer");

    EXPECT_EQ(storedPositions(), (PositionsMap{{editorID, {editorNormalized}}}));
    // No entry at error level: the replacement happens without a log complaint.
    for (const auto& entry : captureEntries()) {
        EXPECT_NE(entry.level, LogLevel::error) << entry.message;
    }
    EXPECT_EQ(captureLines().back(), "captured (timer) — 1 windows for " + signature());
}

// The merge needs the stored positions only: a side column of the wrong kind counts as absent by
// itself instead of costing the positions of the applications that are not running.
TEST_F(AppDelegateCaptureTest, SideColumnOfTheWrongKindDoesNotCostTheStoredPositions) {
    // Each statement puts a value of the wrong SQL type into one side column: an integer, a blob
    // and a real.
    const char* const plantings[] = {
        "UPDATE setups SET autoRememberOrder = 42",
        "UPDATE setups SET autoRememberFocus = X'00FF'",
        "UPDATE setups SET autoRememberZOrder = 4.5",
    };
    for (const char* planting : plantings) {
        SCOPED_TRACE(planting);
        ControllerFixture run;
        const Pid editor = testing::launchRegular(run.desktop, editorID);
        run.desktop.addWindow(editor, {editorFrame});
        run.start();
        run.advance(AppDelegate::startupQuietThreshold);
        AppDelegateTestAccess access = run.access();
        // All four columns are seeded for termID first, so a planting spoils exactly one of them.
        access.setupStore()->setAutoRemember({{termID, {storedFrame}}}, {termID}, termID, {{termID, 0}},
                                             run.signature());
        testing::DirectConnection(run.databasePath()).exec(planting);
        run.desktop.clearLog();

        access.captureAutoRemember("timer");
        run.desktop.loop().runUntilIdle();

        const auto layout = access.setupStore()->autoRememberLayout(run.signature());
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->positions, (PositionsMap{{termID, {storedFrame}}, {editorID, {editorNormalized}}}));
        // The order holds only the running editor, not the stored termID.
        EXPECT_EQ(layout->windowOrder, std::vector<std::string>{editorID});
        EXPECT_EQ(run.desktop.logLines("capture").back(), "captured (timer) — 2 windows for " + run.signature());
    }
}

// An application whose first window has not been reported: its poll gave up before the window
// came, and the window came without a creation notice.
TEST_F(AppDelegateCaptureTest, LaunchingApplicationKeepsItsStoredPositionsButIsOrderedAndLive) {
    for (const bool storedBefore : {true, false}) {
        SCOPED_TRACE(storedBefore ? "stored before" : "nothing stored");
        ControllerFixture run;
        const Pid editor = testing::launchRegular(run.desktop, editorID);
        run.desktop.addWindow(editor, {editorFrame});
        run.start();
        run.advance(5s);
        AppDelegateTestAccess access = run.access();
        if (storedBefore) {
            access.setupStore()->setAutoRemember({{notesID, {storedFrame}}}, {}, std::nullopt, {}, run.signature());
        }
        const Pid notes = testing::launchRegular(run.desktop, notesID);
        // 7 s later the launch poll for notes has given up, so the window added quietly next
        // reaches the controller only through the snapshot.
        run.advance(7s);
        const Element n0 = run.desktop.addWindowQuietly(notes, {Rect(0, 0, 720, 450)});
        // Checks that the setup really left notes in the observer's launching set, the state under
        // test.
        ASSERT_EQ(access.windowObserver()->launchingBundleIDs(), std::set<std::string>{notesID});

        access.captureAutoRemember("timer");
        run.desktop.loop().runUntilIdle();

        const auto layout = access.setupStore()->autoRememberLayout(run.signature());
        ASSERT_TRUE(layout);
        PositionsMap expected{{editorID, {editorNormalized}}};
        if (storedBefore) {
            expected[notesID] = {storedFrame};
        }
        // A launching application's fresh frame is not stored: either its earlier stored frame
        // survives or it has no entry.
        EXPECT_EQ(layout->positions, expected);
        EXPECT_EQ(layout->windowOrder, (std::vector<std::string>{editorID, notesID}));
        // In the z-order, notes' window comes before the editor's.
        EXPECT_EQ(access.setupStore()->autoRememberZOrder(run.signature()),
                  (std::vector<ZSlot>{{notesID, 0}, {editorID, 0}}));
        const auto& live = access.liveArrangement().windowsBySignature().at(run.signature());
        EXPECT_EQ(live.at(notesID), (LiveArrangement::WindowFrames{{n0, Rect(0, 0, 720, 450)}}));
    }
}

TEST_F(AppDelegateCaptureTest, EverythingLaunchingWritesTheEmptyDocumentAndLeavesNoArrangement) {
    startPastSweep();
    const Pid notes = launch(notesID);
    // Lets the launch poll give up, as in the previous test, so notes is only launching when the
    // capture runs.
    fixture.advance(7s);
    desktop().addWindowQuietly(notes, {Rect(0, 0, 720, 450)});
    desktop().clearLog();

    capture("timer");

    EXPECT_EQ(captureLines().back(), "captured (timer) — 0 windows for " + signature());
    EXPECT_FALSE(stored());
    testing::DirectConnection db(fixture.databasePath());
    // The row is read straight from the database. It shows an empty positions document with order
    // and z-order still written and no focus; that empty document is why stored() above is
    // nullopt.
    EXPECT_EQ(db.row("SELECT CAST(autoRememberData AS TEXT), CAST(autoRememberOrder AS TEXT), autoRememberFocus, "
                     "CAST(autoRememberZOrder AS TEXT) FROM setups WHERE signature = '" +
                     signature() + "'"),
              (std::vector<std::string>{"text:{}", "text:[\"com.example.Notes\"]", "NULL",
                                        "text:[{\"bundleID\":\"com.example.Notes\",\"slot\":0}]"}));
}

TEST_F(AppDelegateCaptureTest, FailedWriteLogsAnErrorAfterTheLiveEntriesWereReplaced) {
    const Pid editor = launch(editorID);
    const Element w = window(editor, Rect(0, 0, 400, 300));
    startPastSweep();
    capture("timer");
    const PositionsMap storedBefore = storedPositions();
    desktop().clearLog();

    {
        // The lock covers the move and its 0.5 s debounce, so the write happens while the database
        // is locked; it is released at the closing brace.
        testing::HeldWriteLock lock(fixture.databasePath());
        desktop().moveWindowAsUser(w, editorFrame);
        fixture.advance(0.5s);
    }

    const auto entries = captureEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().message, "capture WRITE FAILED (move): database is locked");
    EXPECT_EQ(entries.back().level, LogLevel::error);
    // The live entry already shows the new frame even though the write failed: live entries are
    // replaced before the write.
    EXPECT_EQ(liveWindows(signature())->at(editorID), (LiveArrangement::WindowFrames{{w, editorFrame}}));
    EXPECT_EQ(storedPositions(), storedBefore);
}

TEST_F(AppDelegateCaptureTest, DocumentThatCannotBeWrittenIsAWriteFailure) {
    // The byte 0xff makes the bundle ID invalid UTF-8, so the positions document cannot be encoded
    // as JSON.
    const Pid odd = launch("com.example.\xff");  // not UTF-8: no JSON form
    window(odd, editorFrame);
    startPastSweep();

    capture("timer");

    const auto entries = captureEntries();
    // Two entries; the second is the write failure at error level.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[1].message.starts_with("capture WRITE FAILED (timer): ")) << entries[1].message;
    EXPECT_EQ(entries[1].level, LogLevel::error);
    EXPECT_FALSE(stored());
}

// A failing database is not "nothing stored": writing the fresh positions alone would lose the
// stored positions of every application that is not running.
TEST_F(AppDelegateCaptureTest, FailedReadOfTheStoredArrangementEndsTheCaptureWithoutWriting) {
    const Pid editor = launch(editorID);
    window(editor, editorFrame);
    startPastSweep();
    const PositionsMap storedBefore{{termID, {storedFrame}}, {editorID, {storedFrame}}};
    store(storedBefore);

    {
        // The table is hidden only for the capture in this block and restored after it, so
        // storedPositions() below reads the real table again.
        testing::HiddenTable hidden(fixture.databasePath(), "setups");
        capture("timer");
    }

    const auto entries = captureEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The z-order line comes before the read of the stored arrangement, so it is still logged.
    EXPECT_EQ(entries[0].message, "captured z-order — 1/1 windows for " + signature());
    EXPECT_TRUE(entries[1].message.starts_with("capture READ FAILED (timer): no such table: setups"))
        << entries[1].message;
    EXPECT_EQ(entries[1].level, LogLevel::error);
    EXPECT_EQ(storedPositions(), storedBefore);
}

TEST_F(AppDelegateCaptureTest, ControllerGoneDuringTheSnapshotEndsTheCaptureSilently) {
    const Pid editor = launch(editorID);
    window(editor, editorFrame);
    startPastSweep();
    const std::string sig = signature();

    desktop().loop().holdBackground();
    access().captureAutoRemember("timer");
    // Once the fixture releases its pointer, the weak_ptr shows that nothing else keeps the
    // controller alive, including the held capture.
    std::weak_ptr<AppDelegate> weak = fixture.controller;
    fixture.controller.reset();
    ASSERT_TRUE(weak.expired());
    desktop().loop().releaseBackground();
    desktop().loop().runUntilIdle();

    EXPECT_TRUE(captureLines().empty());
    AppDatabase database(fixture.databasePath());
    // A separate store on the same database file, so the check does not depend on the destroyed
    // controller; its clock is fixed because only a read follows.
    SetupStore setups(database, [] { return TimePoint{}; });
    EXPECT_FALSE(setups.autoRememberLayout(sig));
}

// Windows settle while applications open at login; until the sweep has restored the previous
// run's arrangement, nothing may overwrite it.
TEST_F(AppDelegateCaptureTest, NoCaptureBeforeTheStartupSweepSoTheSweepRestoresThePreviousRun) {
    const Pid editor = launch(editorID);
    const Element w = window(editor, editorFrame);
    startPastSweep();
    capture("timer");
    ASSERT_EQ(storedPositions(), (PositionsMap{{editorID, {editorNormalized}}}));

    // The next run starts with the window elsewhere, and it moves before the sweep.
    fixture.controller.reset();
    // Drops the old controller's queued work before the next run starts.
    desktop().loop().discardPending();
    desktop().window(w).frame = Rect(0, 0, 400, 300);
    fixture.start();
    desktop().clearLog();
    // A user move before the sweep; its debounced capture must skip.
    desktop().moveWindowAsUser(w, Rect(10, 10, 400, 300));
    fixture.advance(0.5s);
    EXPECT_EQ(captureLines(), std::vector<std::string>{"skip (move) — waiting for startup sweep"});
    EXPECT_EQ(storedPositions(), (PositionsMap{{editorID, {editorNormalized}}}));

    // The sweep runs now and restores the stored frame over the one the user moved.
    fixture.advance(AppDelegate::startupQuietThreshold);
    ASSERT_TRUE(access().didStartupSweep());
    fixture.advance(1s);
    // Stored frames are 32-bit fractions of the canvas.
    EXPECT_EQ(desktop().frameOf(w), *DesktopCanvas::denormalize(editorNormalized, Rect(0, 0, 1440, 900)));
}

}  // namespace
}  // namespace varonel
