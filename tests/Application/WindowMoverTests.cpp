/*
 * Exercises WindowMover against a simulated desktop and judges it only by what the desktop
 * records: the transcript of attribute writes and activations, and the frames the windows end up
 * with. The fixture builds one SimDesktop, takes its platform, and builds the mover on that
 * platform, so every read, write and scheduled activation goes through the same simulator and its
 * loop. The tests fix the order in which position and size are written, which windows of which
 * processes receive the listed moves, how read and value-creation faults are tolerated, and when
 * activations queued on the loop fire. The last test feeds LayoutSolver output through the mover
 * to show how frames pair with windows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "Application/LayoutSolver.h"
#include "Application/WindowMover.h"
#include "Fixtures.h"
#include "Support/Desktop.h"
#include "WindowGeometry/DesktopCanvas.h"

namespace varonel {
namespace {

using namespace std::chrono_literals;
using platform::Element;
using platform::Pid;
using platform::Rect;
using sim::ReadFault;
using sim::TranscriptEntry;

const std::string editor = "com.example.Editor";
const std::string mail = "com.example.Mail";
const std::string notes = "com.example.Notes";

// Every added window starts at this frame unless a test says otherwise, so a window still at start
// after apply received no move.
const Rect start(100, 100, 800, 600);
// The two targets differ in both origin and size, so a test can tell which listed move landed on
// which window.
const Rect target0(10, 20, 640, 480);
const Rect target1(900, 40, 700, 500);

// One recorded activation: which process, and when in loop time, in whole milliseconds. The
// defaulted equality lets whole sequences be compared with EXPECT_EQ.
struct Activation {
    Pid pid;
    std::chrono::milliseconds at;
    friend bool operator==(const Activation&, const Activation&) = default;
};

// Members are initialised in declaration order. The desktop is built first, port then refers into
// it, and mover is built from port, so moving these fields around would bind to an unconstructed
// object.
class WindowMoverTest : public ::testing::Test {
protected:
    sim::SimDesktop desktop;
    platform::Platform& port = desktop.platform();
    WindowMover mover{port};

    // By default a window gets the shared start frame and is not minimized, so tests only spell
    // out the frames that matter.
    Element addWindow(Pid pid, Rect frame = start, bool minimized = false) {
        return desktop.addWindow(pid, {frame, minimized});
    }

    // The attributes written to one window, in the order they were written.
    std::vector<std::string> writesTo(Element window) const {
        std::vector<std::string> names;
        for (const TranscriptEntry& entry : desktop.transcript()) {
            if (entry.kind == TranscriptEntry::Kind::setAttribute && entry.element == window) {
                names.push_back(entry.name);
            }
        }
        return names;
    }

    // Each activate entry is also checked to carry ignoringOtherApps as an int64 value. A mismatch
    // fails the test at that point but still keeps the entry, and times are cut to milliseconds so
    // expectations can read 0ms or 50ms.
    std::vector<Activation> activations() const {
        std::vector<Activation> result;
        for (const TranscriptEntry& entry : desktop.transcript()) {
            if (entry.kind == TranscriptEntry::Kind::activate) {
                const auto options = static_cast<std::int64_t>(platform::ActivationOptions::ignoringOtherApps);
                EXPECT_EQ(entry.value, platform::Value(options));
                result.push_back({entry.pid, std::chrono::duration_cast<std::chrono::milliseconds>(entry.at)});
            }
        }
        return result;
    }

    // Counts writes across all windows. The activation tests expect four per move: two attributes,
    // each written in two passes.
    std::size_t attributeWrites() const {
        return static_cast<std::size_t>(std::count_if(
            desktop.transcript().begin(), desktop.transcript().end(),
            [](const TranscriptEntry& entry) { return entry.kind == TranscriptEntry::Kind::setAttribute; }));
    }
};

// These are the only two orders setFrame is expected to choose between.
const std::vector<std::string> sizeFirst{platform::ax::size, platform::ax::position};
const std::vector<std::string> positionFirst{platform::ax::position, platform::ax::size};

TEST_F(WindowMoverTest, SetFrameWritesTheSizeFirstOnlyWhenTheWindowShrinks) {
    struct Case {
        const char* description;
        Rect target;
        std::vector<std::string> order;
    };
    // The start window is 800x600. "narrower only" goes to 700x900, so the width shrinks and size
    // comes first even though the height grows. "same size" shrinks nothing and so writes the
    // position first.
    const Case cases[] = {
        {"narrower only", Rect(0, 0, 700, 900), sizeFirst},
        {"shorter only", Rect(0, 0, 900, 500), sizeFirst},
        {"same size", Rect(10, 10, 800, 600), positionFirst},
        {"larger both ways", Rect(10, 10, 1000, 700), positionFirst},
    };
    // One process serves every case. Each case adds a fresh window, so writesTo sees only that
    // case's writes.
    const Pid pid = testing::launchRegular(desktop, editor);
    for (const Case& test : cases) {
        const Element window = addWindow(pid);
        mover.setFrame(window, test.target);
        EXPECT_EQ(writesTo(window), test.order) << test.description;
        EXPECT_EQ(desktop.frameOf(window), test.target) << test.description;
    }
}

TEST_F(WindowMoverTest, SetFrameOfAWindowWhoseFrameCannotBeReadWritesThePositionFirst) {
    struct Case {
        const char* attribute;
        ReadFault fault;
    };
    const Case cases[] = {{platform::ax::position, ReadFault::error},
                          {platform::ax::position, ReadFault::noValue},
                          {platform::ax::position, ReadFault::wrongType},
                          {platform::ax::size, ReadFault::error},
                          {platform::ax::size, ReadFault::wrongType}};
    const Pid pid = testing::launchRegular(desktop, editor);
    for (const Case& test : cases) {
        const Element window = addWindow(pid);
        desktop.setReadFault(window, test.attribute, test.fault);
        // An empty currentFrame confirms that the fault is in place before setFrame runs. With no
        // frame to compare against, the expected order is position first.
        EXPECT_FALSE(mover.currentFrame(window)) << test.attribute;
        mover.setFrame(window, Rect(0, 0, 200, 200));
        EXPECT_EQ(writesTo(window), positionFirst) << test.attribute;
        EXPECT_EQ(desktop.frameOf(window), Rect(0, 0, 200, 200)) << test.attribute;
    }
}

// A 20x30 window is reported as it is: currentFrame applies no minimum size.
TEST_F(WindowMoverTest, CurrentFrameHasNoSizeThreshold) {
    const Element window = addWindow(testing::launchRegular(desktop, editor), Rect(5, 6, 20, 30));
    EXPECT_EQ(mover.currentFrame(window), Rect(5, 6, 20, 30));
}

TEST_F(WindowMoverTest, EachFrameIsSetTwiceAndTheSecondTimeMeasuresAnew) {
    const Pid pid = testing::launchRegular(desktop, editor);
    const Element window = addWindow(pid);
    // Wider but shorter: the first pass shrinks, the second finds the size already right.
    const Rect target(50, 50, 1000, 500);
    // An empty window order and no focused application keep activations out of this test.
    mover.apply({{editor, target}}, {}, std::nullopt);
    EXPECT_EQ(writesTo(window), (std::vector<std::string>{platform::ax::size, platform::ax::position,
                                                          platform::ax::position, platform::ax::size}));
    EXPECT_EQ(desktop.frameOf(window), target);
}

// The editor's list here is minimized, small, unreadable, last. The minimized window is dropped
// and the small and unreadable ones stay, so the two moves reach small and unreadable. Last has no
// move left, and the mail window belongs to another bundle.
TEST_F(WindowMoverTest, MovesGoToTheListedWindowsInOrderLeavingOutOnlyMinimizedOnes) {
    const Pid pid = testing::launchRegular(desktop, editor);
    const Element minimized = addWindow(pid, start, true);
    const Element small = addWindow(pid, Rect(0, 0, 30, 30));
    const Element unreadable = addWindow(pid);
    // A size that cannot be read does not remove the window from the list: it still takes the
    // second move.
    desktop.setReadFault(unreadable, platform::ax::size, ReadFault::error);
    const Element last = addWindow(pid);
    const Element otherApp = addWindow(testing::launchRegular(desktop, mail));

    mover.apply({{editor, target0}, {editor, target1}}, {}, std::nullopt);
    EXPECT_EQ(desktop.frameOf(small), target0);
    EXPECT_EQ(desktop.frameOf(unreadable), target1);
    for (const Element untouched : {minimized, last, otherApp}) {
        EXPECT_EQ(desktop.frameOf(untouched), start);
        // Untouched means no write at all, not just the same frame afterwards.
        EXPECT_TRUE(writesTo(untouched).empty());
    }
}

TEST_F(WindowMoverTest, AMinimizedStateThatCannotBeReadAsABooleanKeepsTheWindowInTheList) {
    for (const ReadFault fault : {ReadFault::error, ReadFault::noValue, ReadFault::wrongType}) {
        const Pid pid = testing::launchRegular(desktop, editor);
        const Element first = addWindow(pid, start, true);
        // The window really is minimized, but when its state cannot be read it is kept as movable.
        // It therefore takes target0, and the second window gets nothing.
        desktop.setReadFault(first, platform::ax::minimized, fault);
        const Element second = addWindow(pid);

        mover.apply({{editor, target0}}, {}, std::nullopt);
        EXPECT_EQ(desktop.frameOf(first), target0) << static_cast<int>(fault);
        EXPECT_EQ(desktop.frameOf(second), start) << static_cast<int>(fault);
        // Every running instance of the bundle receives the moves, so the process is quit to stop
        // the next iteration's apply from also reaching these windows.
        desktop.quitApplication(pid);
    }
}

TEST_F(WindowMoverTest, EveryRunningInstanceReceivesTheSameMoves) {
    const Pid firstInstance = testing::launchRegular(desktop, editor);
    const Element a0 = addWindow(firstInstance);
    const Element a1 = addWindow(firstInstance);
    // The agent shares the editor's bundle ID but is an accessory application, and its window is
    // expected to stay at start.
    const Pid agent = desktop.launchApplication({editor, "Editor Agent", platform::ActivationPolicy::accessory});
    const Element agentWindow = addWindow(agent);
    const Pid secondInstance = testing::launchRegular(desktop, editor);
    const Element b0 = addWindow(secondInstance);
    const Element b1 = addWindow(secondInstance);

    // Each regular instance pairs the same move list with its own windows independently, so a0 and
    // b0 both take target0.
    mover.apply({{editor, target0}, {editor, target1}}, {}, std::nullopt);
    EXPECT_EQ(desktop.frameOf(a0), target0);
    EXPECT_EQ(desktop.frameOf(a1), target1);
    EXPECT_EQ(desktop.frameOf(b0), target0);
    EXPECT_EQ(desktop.frameOf(b1), target1);
    EXPECT_EQ(desktop.frameOf(agentWindow), start);
}

TEST_F(WindowMoverTest, AnApplicationWhoseWindowListCannotBeReadIsSkipped) {
    for (const ReadFault fault : {ReadFault::error, ReadFault::noValue, ReadFault::wrongType}) {
        const Pid unreadable = testing::launchRegular(desktop, editor);
        const Element hidden = addWindow(unreadable);
        // Editor's window list fails to read in all three ways, and the mail move must still be
        // applied.
        desktop.setWindowListFault(unreadable, fault);
        const Pid readable = testing::launchRegular(desktop, mail);
        const Element shown = addWindow(readable);

        mover.apply({{editor, target0}, {mail, target1}}, {}, std::nullopt);
        EXPECT_EQ(desktop.frameOf(hidden), start) << static_cast<int>(fault);
        EXPECT_EQ(desktop.frameOf(shown), target1) << static_cast<int>(fault);
        desktop.quitApplication(unreadable);
        desktop.quitApplication(readable);
    }
}

TEST_F(WindowMoverTest, AValueThatCannotBeMadeSkipsOnlyThatAttribute) {
    struct Case {
        bool pointFails;
        bool sizeFails;
        Rect expected;
    };
    // If the point value cannot be made, only size is written: the window keeps start's origin and
    // takes target0's size. If the size value fails, the reverse happens.
    const Case cases[] = {
        {true, false, Rect(start.origin.x, start.origin.y, target0.size.width, target0.size.height)},
        {false, true, Rect(target0.origin.x, target0.origin.y, start.size.width, start.size.height)},
    };
    const Pid pid = testing::launchRegular(desktop, editor);
    for (const Case& test : cases) {
        const Element window = addWindow(pid);
        // Both flags are set again in each case, so the first case's failure does not carry into
        // the second.
        desktop.setValueCreationFails(test.pointFails, test.sizeFails);
        mover.setFrame(window, target0);
        EXPECT_EQ(desktop.frameOf(window), test.expected) << test.pointFails;
        const std::string written = test.pointFails ? platform::ax::size : platform::ax::position;
        EXPECT_EQ(writesTo(window), std::vector<std::string>{written});
    }
}

TEST_F(WindowMoverTest, AWindowIgnoringWritesStaysAndTheNextOneStillGetsItsOwnMove) {
    const Pid pid = testing::launchRegular(desktop, editor);
    const Element stubborn = addWindow(pid);
    desktop.setIgnoresWrites(stubborn, true);
    const Element next = addWindow(pid);

    // The first move is spent on the window that ignores writes rather than passed on, so next
    // takes target1, not target0.
    mover.apply({{editor, target0}, {editor, target1}}, {}, std::nullopt);
    EXPECT_EQ(desktop.frameOf(stubborn), start);
    EXPECT_EQ(desktop.frameOf(next), target1);
}

// Each application is launched with one window when the fixture is built, in the order editor,
// mail, notes.
class WindowMoverActivationTest : public WindowMoverTest {
protected:
    Pid editorPid = launchWithWindow(editor);
    Pid mailPid = launchWithWindow(mail);
    Pid notesPid = launchWithWindow(notes);

    Pid launchWithWindow(const std::string& bundleID) {
        const Pid pid = testing::launchRegular(desktop, bundleID);
        addWindow(pid);
        return pid;
    }
};

TEST_F(WindowMoverActivationTest, TheWindowOrderIsActivatedFiftyMillisecondsApartAfterTheMoves) {
    // Notes is both focused and first in the window order, yet it is expected to be activated only
    // once.
    mover.apply({{editor, target0}, {mail, target0}, {notes, target0}}, {notes, editor, mail}, std::string(notes));
    // Three moves at four writes each is twelve, all done before apply returns.
    EXPECT_EQ(attributeWrites(), 3u * 4u);
    EXPECT_TRUE(activations().empty()) << "apply does not wait for the activations";

    desktop.loop().advance(1s);
    // Activations start at loop time zero and are spaced 50ms apart. The last transcript entry is
    // an activation, so every write came first, and mail ends up frontmost because it was
    // activated last.
    EXPECT_EQ(activations(), (std::vector<Activation>{{notesPid, 0ms}, {editorPid, 50ms}, {mailPid, 100ms}}));
    EXPECT_EQ(desktop.transcript().back().kind, TranscriptEntry::Kind::activate);
    EXPECT_EQ(desktop.frontmostPid(), mailPid);
}

TEST_F(WindowMoverActivationTest, WithoutAWindowOrderOnlyTheFocusedApplicationIsActivated) {
    struct Case {
        const char* description;
        std::vector<WindowMove> moves;
        std::vector<std::string> windowOrder;
        std::optional<std::string> focused;
        std::vector<Activation> expected;
    };
    const Case cases[] = {
        {"neither", {{editor, target0}}, {}, std::nullopt, {}},
        {"focused only, at once", {{editor, target0}}, {}, mail, {{mailPid, 0ms}}},
        {"no moves: nothing written, activations still scheduled",
         {},
         {mail, editor},
         std::nullopt,
         {{mailPid, 0ms}, {editorPid, 50ms}}},
    };
    for (const Case& test : cases) {
        // Transcript times are absolute loop time. The transcript is cleared and each expectation
        // is shifted by the loop time at the start of the case, so the cases cannot see one
        // another.
        desktop.clearTranscript();
        const auto began = std::chrono::duration_cast<std::chrono::milliseconds>(desktop.loop().elapsed());
        mover.apply(test.moves, test.windowOrder, test.focused);
        EXPECT_EQ(attributeWrites(), test.moves.size() * 4u) << test.description;
        desktop.loop().advance(1s);
        std::vector<Activation> expected = test.expected;
        for (Activation& activation : expected) {
            activation.at += began;
        }
        EXPECT_EQ(activations(), expected) << test.description;
    }
}

TEST_F(WindowMoverActivationTest, OfSeveralRunningInstancesTheFirstIsActivated) {
    // A second editor instance with its own window is started after the fixture's one. Both the
    // window order and the focus choose the earlier editorPid.
    const Pid laterEditor = launchWithWindow(editor);
    mover.apply({}, {editor, mail}, std::nullopt);
    desktop.loop().advance(1s);
    mover.apply({}, {}, std::string(editor));
    desktop.loop().advance(1s);
    // The third activation comes at 1000ms because the loop advanced one second between the two
    // applies.
    EXPECT_EQ(activations(), (std::vector<Activation>{{editorPid, 0ms}, {mailPid, 50ms}, {editorPid, 1000ms}}));
    EXPECT_NE(desktop.frontmostPid(), laterEditor);
}

TEST_F(WindowMoverActivationTest, AnApplicationThatQuitBeforeItsTurnIsSkipped) {
    mover.apply({}, {editor, mail, notes}, std::nullopt);
    desktop.loop().advance(10ms);
    // Mail quits at 10ms, before its 50ms turn. Notes keeps its own 100ms slot rather than moving
    // up, and ends frontmost.
    desktop.quitApplication(mailPid);
    desktop.loop().advance(1s);
    EXPECT_EQ(activations(), (std::vector<Activation>{{editorPid, 0ms}, {notesPid, 100ms}}));
    EXPECT_EQ(desktop.frontmostPid(), notesPid);
}

// The solver counts the windows of the snapshot (minimized ones in, small ones out) while the
// mover pairs with its own list (minimized ones out, small ones in): stored frames then land on
// other windows, by position alone.
TEST_F(WindowMoverTest, StoredFramesLandByPositionInTheMoversOwnList) {
    // On this 2000x1000 display, s0's fractions 0.25 and 0.5 give f0's 500x500 at the origin, and
    // s1 and s2 step 500 points to the right each.
    desktop.setDisplays({testing::display(1, "A", Rect(0, 0, 2000, 1000))});
    const NormalizedFrame s0{0, 0, 0.25f, 0.5f};
    const NormalizedFrame s1{0.25f, 0, 0.25f, 0.5f};
    const NormalizedFrame s2{0.5f, 0, 0.25f, 0.5f};
    // Only two components are given here.
    const NormalizedFrame malformed{0.5f, 0.5f};
    const Rect f0(0, 0, 500, 500);
    const Rect f1(500, 0, 500, 500);
    const Rect f2(1000, 0, 500, 500);
    const Rect small(0, 0, 40, 40);
    struct Case {
        const char* description;
        std::vector<sim::WindowSpec> windows;
        std::vector<NormalizedFrame> stored;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"a small window listed first takes the first frame, the last window none",
         {{small}, {start}, {start}},
         {s0, s1},
         {f0, f1, start}},
        {"a malformed stored frame shifts the later ones forward",
         {{start}, {start}, {start}},
         {s0, malformed, s2},
         {f0, f2, start}},
        {"a minimized window is counted but not moved; the others take its frame",
         {{start, true}, {start}, {start}},
         {s0, s1, s2},
         {start, f0, f1}},
    };
    for (const Case& test : cases) {
        const Pid pid = testing::launchRegular(desktop, editor);
        std::vector<Element> windows;
        for (const sim::WindowSpec& spec : test.windows) {
            windows.push_back(desktop.addWindow(pid, spec));
        }
        const Rect canvas = DesktopCanvas::current(port.screens);
        const auto moves =
            LayoutSolver::solve(layoutWith({{editor, test.stored}}), canvas, WindowReader::snapshot(port), {});
        mover.apply(moves, {}, std::nullopt);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            EXPECT_EQ(desktop.frameOf(windows[i]), test.expected[i]) << test.description << ", window " << i;
        }
        // Quitting leaves the next case's fresh process as the only editor instance, both in the
        // snapshot and for the mover.
        desktop.quitApplication(pid);
    }
}

}  // namespace
}  // namespace varonel
