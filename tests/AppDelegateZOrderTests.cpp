/*
 * Tests AppDelegate's z-order helpers on a simulated desktop: captureWindowOrder,
 * onScreenWindowKeys, captureZSlots, coldZOrderWindows and windowIsPlaceable. Each test launches
 * its own applications, adds windows, sets the stacking order or injects raw window-server entries
 * and read faults, and compares the helper's answer with a list derived by hand. The expectations
 * read the list given to setStackingOrder front first; captureWindowOrder answers back to front,
 * while captureZSlots and onScreenWindowKeys answer front first. Tests that loop over faults clear
 * the switches at the top of each pass so that only one fault is active.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "AppDelegate.h"
#include "Support/Desktop.h"

namespace varonel {
namespace {

using platform::Element;
using platform::Pid;
using platform::Rect;
using platform::Value;
using sim::ReadFault;
namespace windowlist = platform::windowlist;

// A window-server entry as the window server writes one, with the members given.
Value entry(Value layer, Value owner, Value bounds) {
    // Builds an entry from raw Values so a test can give any member any type, including types the
    // window server would not write; the mistyped cases below are made this way.
    return Value::Dictionary{{windowlist::layerKey, std::move(layer)},
                             {windowlist::ownerPIDKey, std::move(owner)},
                             {windowlist::boundsKey, std::move(bounds)}};
}

// Goes through the platform's own conversion, so a well-formed entry's bounds decode back to
// exactly `frame`.
Value bounds(const Rect& frame) { return platform::WindowServer::dictionaryFromRect(frame); }

class AppDelegateZOrderTest : public ::testing::Test {
protected:
    Pid launch(const std::string& bundleID) { return testing::launchRegular(desktop, bundleID); }
    // The second member of the window description is the minimized flag; other tests pass further
    // members to addWindow directly.
    Element window(Pid pid, Rect frame, bool minimized = false) { return desktop.addWindow(pid, {frame, minimized}); }

    sim::SimDesktop desktop;
    platform::Platform& port = desktop.platform();
};

TEST_F(AppDelegateZOrderTest, WindowOrderNamesEachApplicationOnceAtItsFrontmostWindowBackToFront) {
    const Pid editor = launch("com.example.Editor");
    const Pid mail = launch("com.example.Mail");
    const Pid hidden = launch("com.example.Hidden");
    const Pid agent =
        desktop.launchApplication({"com.example.Agent", std::nullopt, platform::ActivationPolicy::accessory});
    const Pid other = launch("com.example.Other");
    const Element e1 = window(editor, Rect(0, 0, 400, 300));
    const Element e2 = window(editor, Rect(10, 10, 400, 300));
    const Element e3 = window(editor, Rect(20, 20, 400, 300));
    const Element m1 = window(mail, Rect(30, 30, 400, 300));
    const Element h1 = window(hidden, Rect(0, 0, 400, 300), true);  // minimized: not on screen
    const Element a1 = window(agent, Rect(0, 0, 200, 200));
    const Element o1 = window(other, Rect(0, 0, 200, 200));
    desktop.setStackingOrder({h1, e2, o1, m1, e1, a1, e3});

    const std::set<std::string> all{"com.example.Editor", "com.example.Mail", "com.example.Hidden",
                                    "com.example.Agent"};
    // Reading the stack front first, the editor's frontmost window is e2 at position 1, Mail's m1
    // is at 3 and Agent's a1 at 5, so back to front the answer is Agent, Mail, Editor. Hidden
    // drops out because its only window is minimized, Other because it is not named, and Agent
    // counts even though it runs as an accessory.
    EXPECT_EQ(AppDelegate::captureWindowOrder(port, all),
              (std::vector<std::string>{"com.example.Agent", "com.example.Mail", "com.example.Editor"}));
    // An empty set of names gives an empty order even with windows on screen.
    EXPECT_TRUE(AppDelegate::captureWindowOrder(port, {}).empty());
}

TEST_F(AppDelegateZOrderTest, WindowOrderCountsSeveralInstancesAsOneApplication) {
    const Pid first = launch("com.example.Term");
    const Pid mail = launch("com.example.Mail");
    const Pid second = launch("com.example.Term");
    const Element t1 = window(first, Rect(0, 0, 400, 300));
    const Element m1 = window(mail, Rect(0, 0, 400, 300));
    const Element t2 = window(second, Rect(0, 0, 400, 300));
    // The first Term instance's t1 is frontmost. Both instances merge under one name at that
    // position, so back to front Mail comes before Term.
    desktop.setStackingOrder({t1, m1, t2});
    EXPECT_EQ(AppDelegate::captureWindowOrder(port, {"com.example.Term", "com.example.Mail"}),
              (std::vector<std::string>{"com.example.Mail", "com.example.Term"}));
}

TEST_F(AppDelegateZOrderTest, MistypedWindowServerEntriesArePassedOver) {
    const Pid editor = launch("com.example.Editor");
    const Pid mail = launch("com.example.Mail");
    window(editor, Rect(0, 0, 400, 300));
    window(mail, Rect(50, 50, 600, 400));
    const Element panel = desktop.addWindow(editor, {Rect(5, 5, 300, 200), false, 3});
    desktop.bringToFront(panel);  // not an ordinary window: counts nowhere
    // Entries carry 64-bit integers. The past-32-bits entry adds 2^32, so a narrowing cast would
    // land exactly on the editor's pid; the entry has to be rejected rather than truncated.
    const auto editorPid = static_cast<std::int64_t>(editor);
    const Rect r(1, 2, 300, 200);

    // Each stands for the editor's process in some form, in front of the mail window; none may
    // count, or the editor would move to the front.
    desktop.setExtraWindowListEntries({
        entry(0.0, editorPid, bounds(r)),                          // layer not an integer
        entry("0", editorPid, bounds(r)),                          // layer as text
        entry(1, editorPid, bounds(r)),                            // not an ordinary window
        Value::Dictionary{{windowlist::ownerPIDKey, editorPid}},   // no layer
        entry(0, std::to_string(editorPid), bounds(r)),            // owner as text
        entry(0, static_cast<double>(editorPid), bounds(r)),       // owner not an integer
        entry(0, editorPid + (std::int64_t{1} << 32), bounds(r)),  // owner past 32 bits
        entry(0, std::int64_t{-2147483649}, bounds(r)),            // owner below 32 bits
    });
    // Every injected entry is rejected, so only the real windows decide; the mail window is in
    // front of the editor's, so back to front the editor comes first.
    EXPECT_EQ(AppDelegate::captureWindowOrder(port, {"com.example.Editor", "com.example.Mail"}),
              (std::vector<std::string>{"com.example.Editor", "com.example.Mail"}));
    // Keys come front first, one for each ordinary window with the pid and bounds the window
    // server reports; the panel gets no key.
    const std::vector<ZOrderMatcher::Key> derived{{mail, Rect(50, 50, 600, 400)}, {editor, Rect(0, 0, 400, 300)}};
    EXPECT_EQ(AppDelegate::onScreenWindowKeys(port.windowServer), derived);

    // Bounds must make a rectangle; the keys take every process, and the order of the list.
    desktop.setExtraWindowListEntries({
        entry(0, editorPid, Value("0,0,10,10")),
        entry(0, editorPid, Value::Dictionary{{"X", 0}, {"Y", 0}, {"Width", 10}}),
        entry(0, editorPid, Value::Dictionary{{"X", 0}, {"Y", "0"}, {"Width", 10}, {"Height", 10}}),
        entry(0, std::int64_t{2147483647}, bounds(r)),
        entry(0, std::int64_t{-2147483648}, bounds(r)),
    });
    // The two accepted owners sit at the very ends of the 32-bit range and appear in injected-list
    // order ahead of the real windows. The lower one is written as -2147483647 - 1 because
    // 2147483648 does not fit in an int, so -2147483648 written directly would not be an int.
    std::vector<ZOrderMatcher::Key> expected{{2147483647, r}, {-2147483647 - 1, r}};
    expected.insert(expected.end(), derived.begin(), derived.end());
    EXPECT_EQ(AppDelegate::onScreenWindowKeys(port.windowServer), expected);
}

TEST_F(AppDelegateZOrderTest, WindowServerWithoutAListOfDictionariesGivesNothing) {
    const Pid editor = launch("com.example.Editor");
    window(editor, Rect(0, 0, 400, 300));
    const std::set<std::string> editorOnly{"com.example.Editor"};
    // Proves the editor's window does produce a slot, so the empty results in the loop come from
    // the fault and not from the setup.
    ASSERT_FALSE(AppDelegate::captureZSlots(port, editorOnly).empty());

    const std::function<void()> faults[] = {
        [&] { desktop.setWindowListAbsent(true); },
        [&] { desktop.setWindowListNotAList(true); },
        [&] { desktop.setExtraWindowListEntries({Value(std::int64_t{7})}); },
    };
    // Each pass clears all three faults before applying its own.
    for (const auto& fault : faults) {
        desktop.setWindowListAbsent(false);
        desktop.setWindowListNotAList(false);
        desktop.setExtraWindowListEntries({});
        fault();
        // The third fault shows that a single entry that is not a dictionary empties every result,
        // unlike a mistyped dictionary, which is passed over alone.
        EXPECT_TRUE(AppDelegate::captureWindowOrder(port, editorOnly).empty());
        EXPECT_TRUE(AppDelegate::onScreenWindowKeys(port.windowServer).empty());
        EXPECT_TRUE(AppDelegate::captureZSlots(port, editorOnly).empty());
    }
}

TEST_F(AppDelegateZOrderTest, StackingOrderNumbersSlotCountedWindowsPerInstance) {
    const Pid editor = launch("com.example.Editor");
    const Pid first = launch("com.example.Term");
    const Pid second = launch("com.example.Term");
    const Pid unread = launch("com.example.Unread");
    const Pid agent =
        desktop.launchApplication({"com.example.Agent", std::nullopt, platform::ActivationPolicy::accessory});
    const Element e0 = window(editor, Rect(0, 0, 400, 300));
    window(editor, Rect(10, 10, 400, 300), true);  // minimized: no slot
    window(editor, Rect(20, 20, 50, 300));         // too narrow: no slot
    const Element e1 = window(editor, Rect(30, 30, 400, 300));
    const Element t0 = window(first, Rect(100, 100, 500, 400));
    const Element t1 = window(first, Rect(110, 110, 500, 400));
    const Element u0 = window(second, Rect(120, 120, 500, 400));
    const Element x0 = window(unread, Rect(0, 0, 500, 400));
    const Element a0 = window(agent, Rect(0, 0, 500, 400));
    // An unreadable window list keeps Unread's window out of the slots even though the application
    // is named.
    desktop.setWindowListFault(unread, ReadFault::error);
    desktop.setStackingOrder({t1, e1, a0, u0, x0, e0, t0});

    const std::set<std::string> all{"com.example.Editor", "com.example.Term", "com.example.Unread",
                                    "com.example.Agent"};
    // A slot number is the window's index among its own instance's counted windows (not minimized,
    // wider and taller than 50 points) in window-list order. So e0 is 0 and e1 is 1, the first
    // Term's t0 and t1 are 0 and 1, and the second Term's u0 is 0 again. Slots follow the stack
    // front first and skip a0, because the accessory agent takes no slot here although
    // captureWindowOrder counted one, and x0.
    EXPECT_EQ(AppDelegate::captureZSlots(port, all), (std::vector<ZSlot>{{"com.example.Term", 1},
                                                                         {"com.example.Editor", 1},
                                                                         {"com.example.Term", 0},
                                                                         {"com.example.Editor", 0},
                                                                         {"com.example.Term", 0}}));
    // Naming one application keeps the others out but leaves the editor's slot numbers unchanged.
    EXPECT_EQ(AppDelegate::captureZSlots(port, {"com.example.Editor"}),
              (std::vector<ZSlot>{{"com.example.Editor", 1}, {"com.example.Editor", 0}}));
    EXPECT_TRUE(AppDelegate::captureZSlots(port, {}).empty());
}

TEST_F(AppDelegateZOrderTest, AWindowTheWindowServerSeesElsewhereGetsNoSlot) {
    const Pid editor = launch("com.example.Editor");
    const Rect read(100, 100, 800, 600);
    struct Case {
        const char* description;
        Rect onScreen;
        bool matched;
    };
    // The cases bear out a limit of 4 points on the summed differences of x, y, width and height:
    // 2 + 2 matches, 2.5 + 2 does not, and a single 5 does not.
    const Case cases[] = {
        {"same bounds", read, true},
        {"moved 2 in x and 2 in width, 4 in total", Rect(102, 100, 802, 600), true},
        {"moved 4 points down", Rect(100, 104, 800, 600), true},
        {"moved 4.5 points", Rect(102.5, 100, 802, 600), false},
        {"moved 5 points right", Rect(105, 100, 800, 600), false},
        {"resized by 5 points", Rect(100, 100, 800, 605), false},
    };
    // The window server does not list the window itself; an entry stands for what it reports
    // after the window moved past the accessibility read.
    desktop.addWindow(editor, {read, false, 0, false});
    for (const Case& c : cases) {
        // Each pass replaces the injected entries, so only the current case's bounds are on
        // screen.
        desktop.setExtraWindowListEntries({entry(0, static_cast<std::int64_t>(editor), bounds(c.onScreen))});
        const auto slots = AppDelegate::captureZSlots(port, {"com.example.Editor"});
        const std::vector<ZSlot> expected =
            c.matched ? std::vector<ZSlot>{{"com.example.Editor", 0}} : std::vector<ZSlot>{};
        EXPECT_EQ(slots, expected) << c.description;
    }
}

TEST_F(AppDelegateZOrderTest, ColdEntriesResolveAgainstTheLastReadableInstance) {
    const Pid editor = launch("com.example.Editor");
    window(editor, Rect(0, 0, 400, 300), true);
    const Element e0 = window(editor, Rect(10, 10, 400, 300));
    const Element e1 = window(editor, Rect(20, 20, 400, 300));
    const ZOrderWindow w0{e0, editor, Rect(10, 10, 400, 300)};
    const ZOrderWindow w1{e1, editor, Rect(20, 20, 400, 300)};

    // The minimized first window takes no slot, so e0 is slot 0 and e1 slot 1. Slots 2 and -1 are
    // out of range and Missing has no instance; these are dropped silently. The rest resolve in
    // input order, and a repeated slot resolves to the same window each time.
    const std::vector<ZSlot> entries{{"com.example.Editor", 1},  {"com.example.Editor", 2}, {"com.example.Editor", -1},
                                     {"com.example.Missing", 0}, {"com.example.Editor", 0}, {"com.example.Editor", 1}};
    EXPECT_EQ(AppDelegate::coldZOrderWindows(port, entries), (std::vector<ZOrderWindow>{w1, w0, w1}));

    // A window whose minimized state cannot be read counts, in its place.
    for (const ReadFault fault : {ReadFault::error, ReadFault::noValue, ReadFault::wrongType}) {
        // The previous pass quit its instance, so each launch here is the only Faulty instance.
        const Pid app = launch("com.example.Faulty");
        const Element minimized = window(app, Rect(0, 0, 400, 300), true);
        const Element plain = window(app, Rect(5, 5, 400, 300));
        desktop.setReadFault(minimized, platform::ax::minimized, fault);
        // With the minimized state unreadable, the first window keeps slot 0 and the plain window
        // takes slot 1, so slot 1 resolves to `plain`.
        EXPECT_EQ(
            AppDelegate::coldZOrderWindows(port, {{"com.example.Faulty", 1}, {"com.example.Faulty", 0}}),
            (std::vector<ZOrderWindow>{{plain, app, Rect(5, 5, 400, 300)}, {minimized, app, Rect(0, 0, 400, 300)}}));
        desktop.quitApplication(app);
    }
}

TEST_F(AppDelegateZOrderTest, ColdEntriesOfSeveralInstances) {
    const std::vector<ZSlot> entries{{"com.example.Term", 0}, {"com.example.Term", 1}, {"com.example.Term", 0}};
    const Pid first = launch("com.example.Term");
    const ZOrderWindow earlier0{window(first, Rect(0, 0, 400, 300)), first, Rect(0, 0, 400, 300)};
    const ZOrderWindow earlier1{window(first, Rect(10, 10, 400, 300)), first, Rect(10, 10, 400, 300)};
    const Pid second = launch("com.example.Term");
    const Element later = window(second, Rect(20, 20, 400, 300));
    const ZOrderWindow resolved{later, second, Rect(20, 20, 400, 300)};

    // Cold resolution uses one instance per bundle, the last one: the second Term has a single
    // counted window, so both slot 0 entries resolve to it and slot 1 is dropped.
    EXPECT_EQ(AppDelegate::coldZOrderWindows(port, entries), (std::vector<ZOrderWindow>{resolved, resolved}));

    // A later instance whose list cannot be read leaves the earlier one in place.
    desktop.setWindowListFault(second, ReadFault::noValue);
    // A list read that yields no value counts as unreadable, so resolution falls back to the first
    // instance, whose two windows serve all three entries.
    EXPECT_EQ(AppDelegate::coldZOrderWindows(port, entries), (std::vector<ZOrderWindow>{earlier0, earlier1, earlier0}));

    // A later instance with no slot-counted window drops every entry of the application.
    desktop.setWindowListFault(second, ReadFault::none);
    desktop.setMinimized(later, true);
    // A readable later instance still wins when none of its windows counts, so the first
    // instance's windows are not used.
    EXPECT_TRUE(AppDelegate::coldZOrderWindows(port, entries).empty());
}

TEST_F(AppDelegateZOrderTest, APlaceableWindowIsJudgedBySizeAlone) {
    const Pid editor = launch("com.example.Editor");
    struct Case {
        const char* description;
        Rect frame;
        bool minimized;
        const char* faultyAttribute;
        ReadFault fault;
        bool placeable;
    };
    const Case cases[] = {
        {"51 x 51", Rect(0, 0, 51, 51), false, nullptr, ReadFault::none, true},
        {"50 x 300", Rect(0, 0, 50, 300), false, nullptr, ReadFault::none, false},
        {"300 x 50", Rect(0, 0, 300, 50), false, nullptr, ReadFault::none, false},
        {"minimized 800 x 600", Rect(0, 0, 800, 600), true, nullptr, ReadFault::none, true},
        {"position unreadable", Rect(0, 0, 800, 600), false, platform::ax::position, ReadFault::error, true},
        {"size unreadable", Rect(0, 0, 800, 600), false, platform::ax::size, ReadFault::error, false},
        {"size without value", Rect(0, 0, 800, 600), false, platform::ax::size, ReadFault::noValue, false},
        {"size of another type", Rect(0, 0, 800, 600), false, platform::ax::size, ReadFault::wrongType, false},
    };
    // Each case adds a new window to the same editor, so a fault set in one case stays with that
    // case's window.
    for (const Case& c : cases) {
        const Element w = window(editor, c.frame, c.minimized);
        if (c.faultyAttribute != nullptr) {
            desktop.setReadFault(w, c.faultyAttribute, c.fault);
        }
        // The cases show the judgement rests on size alone: a minimized window and one whose
        // position cannot be read are still placeable, and exactly 50 on either side is not.
        EXPECT_EQ(AppDelegate::windowIsPlaceable(port.accessibility, w), c.placeable) << c.description;
    }
    const Element closed = window(editor, Rect(0, 0, 800, 600));
    // The element stays in hand after its window is gone, so the check has to answer false for a
    // stale element.
    desktop.closeWindow(closed);
    EXPECT_FALSE(AppDelegate::windowIsPlaceable(port.accessibility, closed));
}

}  // namespace
}  // namespace varonel
