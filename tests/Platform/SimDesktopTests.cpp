/*
 * Tests drive a simulated desktop directly and check what the program-facing `port` reports back.
 * Setup calls such as `addWindow`, `moveWindowAsUser` or `removeDisplay` change the desktop, and
 * the tests read the result through the accessibility, window-server, workspace and screen ports
 * or through desktop accessors such as `frameOf`, `stackingOrder` and `transcript`. Notifications
 * and observer callbacks are queued on `desktop.loop()`, so tests run the loop before checking
 * what arrived. The transcript records the program's own writes, activations and opened URLs,
 * whether or not they took effect. User-side actions leave the transcript empty and stamp input
 * times instead.
 */
#include <gtest/gtest.h>

#include "Platform/Sim/SimDesktop.h"

namespace varonel::sim {
namespace {

using namespace std::chrono_literals;
using platform::ActivationOptions;
using platform::AXError;
using platform::InputEventType;
using platform::Point;
using platform::Size;
namespace ax = platform::ax;

// Each test gets a fresh desktop. `port` is declared after `desktop` so that it is initialised
// from an already constructed desktop; reordering the two fields would bind it too early.
class SimDesktopTest : public ::testing::Test {
protected:
    SimDesktop desktop;
    platform::Platform& port = desktop.platform();

    // Launches a regular application whose name is the bundle ID plus " App" and returns its pid.
    Pid launch(const std::string& bundleID) {
        return desktop.launchApplication({bundleID, bundleID + " App", platform::ActivationPolicy::regular});
    }
};

TEST_F(SimDesktopTest, WindowAttributesReadThroughAccessibility) {
    const Pid pid = launch("com.example.Editor");
    // The second field of the window spec, `true` on the next line, makes the window start
    // minimized, as the read of `ax::minimized` below shows.
    const Element first = desktop.addWindow(pid, {Rect(10, 20, 800, 600)});
    const Element second = desktop.addWindow(pid, {Rect(30, 40, 300, 200), true});

    // The application element's window list keeps the order in which the windows were added.
    const auto windows =
        port.accessibility.copyAttributeValue(port.accessibility.createApplicationElement(pid), ax::windows);
    ASSERT_TRUE(windows.succeeded());
    ASSERT_EQ(windows.value->asList()->size(), 2u);
    EXPECT_EQ(windows.value->asList()->at(0).asElement(), first);
    EXPECT_EQ(windows.value->asList()->at(1).asElement(), second);

    EXPECT_EQ(port.accessibility.copyAttributeValue(first, ax::position).value->asPoint(), (Point{10, 20}));
    EXPECT_EQ(port.accessibility.copyAttributeValue(first, ax::size).value->asSize(), (Size{800, 600}));
    EXPECT_EQ(port.accessibility.copyAttributeValue(second, ax::minimized).value->asBool(), true);
    EXPECT_EQ(port.accessibility.pidOfElement(second), pid);
}

// Each `setReadFault` replaces the previous fault on the same attribute, so the three position
// reads below see error, then no value, then a value of another type.
TEST_F(SimDesktopTest, ReadFaultsTakeEachForm) {
    const Pid pid = launch("com.example.Editor");
    const Element window = desktop.addWindow(pid, {Rect(0, 0, 100, 100)});
    auto& accessibility = port.accessibility;

    desktop.setReadFault(window, ax::position, ReadFault::error);
    EXPECT_EQ(accessibility.copyAttributeValue(window, ax::position).error, AXError::cannotComplete);
    desktop.setReadFault(window, ax::position, ReadFault::noValue);
    EXPECT_FALSE(accessibility.copyAttributeValue(window, ax::position).value);
    desktop.setReadFault(window, ax::position, ReadFault::wrongType);
    // A `wrongType` read still succeeds, but the value holds another type, so `asPoint` comes back
    // empty.
    EXPECT_FALSE(accessibility.copyAttributeValue(window, ax::position).value->asPoint());
    desktop.setReadFault(window, ax::minimized, ReadFault::wrongType);
    EXPECT_FALSE(accessibility.copyAttributeValue(window, ax::minimized).value->asBool());

    const Element app = accessibility.createApplicationElement(pid);
    desktop.setWindowListFault(pid, ReadFault::error);
    EXPECT_FALSE(accessibility.copyAttributeValue(app, ax::windows).succeeded());
    // With `wrongType` the list read succeeds, but its entries are not elements.
    desktop.setWindowListFault(pid, ReadFault::wrongType);
    const auto notElements = accessibility.copyAttributeValue(app, ax::windows);
    ASSERT_TRUE(notElements.succeeded());
    EXPECT_FALSE(notElements.value->asList()->at(0).asElement());

    // Once the window is closed, any read on its element fails with `invalidUIElement` rather than
    // a read fault.
    desktop.closeWindow(window);
    EXPECT_EQ(accessibility.copyAttributeValue(window, ax::size).error, AXError::invalidUIElement);
}

// Clearing the transcript after setup leaves only the four writes below in it. Refused writes are
// recorded too, with `applied` false.
TEST_F(SimDesktopTest, WritesMoveWindowsRespectMinimumSizeAndAreTranscribed) {
    const Pid pid = launch("com.example.Editor");
    const Element window = desktop.addWindow(pid, {Rect(0, 0, 400, 300)});
    const Element stubborn = desktop.addWindow(pid, {Rect(0, 0, 400, 300)});
    desktop.setMinimumSize(window, Size{300, 250});
    desktop.setIgnoresWrites(stubborn, true);
    desktop.clearTranscript();

    auto& accessibility = port.accessibility;
    // The minimum size of 300×250 raises the requested width from 200 to 300 and keeps the height
    // of 400. With the later position write, the frame becomes (5, 6, 300, 400).
    EXPECT_EQ(accessibility.setAttributeValue(window, ax::size, *accessibility.createSizeValue(Size{200, 400})),
              AXError::success);
    EXPECT_EQ(accessibility.setAttributeValue(window, ax::position, *accessibility.createPointValue(Point{5, 6})),
              AXError::success);
    // A Size given for `ax::position` is refused with `illegalArgument` and leaves the frame
    // alone. It is transcript entry 2.
    EXPECT_EQ(accessibility.setAttributeValue(window, ax::position, Value(Size{1, 1})), AXError::illegalArgument);
    // The window set to ignore writes reports nothing here, stays at its old frame and is
    // transcribed as not applied.
    accessibility.setAttributeValue(stubborn, ax::position, Value(Point{9, 9}));

    EXPECT_EQ(desktop.frameOf(window), Rect(5, 6, 300, 400));
    EXPECT_EQ(desktop.frameOf(stubborn), Rect(0, 0, 400, 300));
    const auto& transcript = desktop.transcript();
    ASSERT_EQ(transcript.size(), 4u);
    EXPECT_EQ(transcript[0].name, ax::size);
    EXPECT_EQ(transcript[1].name, ax::position);
    EXPECT_TRUE(transcript[1].applied);
    EXPECT_FALSE(transcript[2].applied);
    EXPECT_FALSE(transcript[3].applied);

    // The first flag makes point creation fail and the second leaves size creation working, as the
    // two checks show.
    desktop.setValueCreationFails(true, false);
    EXPECT_FALSE(accessibility.createPointValue(Point{}));
    EXPECT_TRUE(accessibility.createSizeValue(Size{}));
}

// The window list runs front to back: the most recently added window is frontmost. Minimized
// windows are left out of the on-screen list.
TEST_F(SimDesktopTest, WindowServerListsOnScreenWindowsFrontToBack) {
    const Pid a = launch("com.example.A");
    const Pid b = launch("com.example.B");
    const Element back = desktop.addWindow(a, {Rect(0, 0, 100, 100)});
    const Element front = desktop.addWindow(b, {Rect(50, 50, 100, 100)});
    desktop.addWindow(a, {Rect(0, 0, 100, 100), true});  // minimized: off screen

    auto list = port.windowServer.copyWindowInfo(platform::windowlist::optionOnScreenOnly, 0);
    ASSERT_TRUE(list && list->asList());
    ASSERT_EQ(list->asList()->size(), 2u);
    const Value& first = list->asList()->at(0);
    EXPECT_EQ(first.member(platform::windowlist::ownerPIDKey)->asInteger(), b);
    EXPECT_EQ(first.member(platform::windowlist::layerKey)->asInteger(), 0);
    // `rectFromDictionary` turns the bounds dictionary back into the same frame the desktop holds.
    EXPECT_EQ(platform::WindowServer::rectFromDictionary(*first.member(platform::windowlist::boundsKey)),
              desktop.frameOf(front));

    // Raising the back window puts its owner's entry first in the next listing.
    EXPECT_EQ(port.accessibility.performAction(back, ax::raise), AXError::success);
    list = port.windowServer.copyWindowInfo(platform::windowlist::optionOnScreenOnly, 0);
    EXPECT_EQ(list->asList()->at(0).member(platform::windowlist::ownerPIDKey)->asInteger(), a);

    // With the list marked absent, `copyWindowInfo` returns nothing whatever options are passed.
    desktop.setWindowListAbsent(true);
    EXPECT_FALSE(port.windowServer.copyWindowInfo(1, 0));
}

// Changes made while the observer's source is off the run loop are dropped, not held back. The
// move on the first `moveWindowAsUser` call never shows up later.
TEST_F(SimDesktopTest, ObserversReceiveRegisteredNotificationsWhileTheirSourceIsOnTheLoop) {
    const Pid pid = launch("com.example.Editor");
    const Element window = desktop.addWindow(pid, {Rect(0, 0, 400, 300)});
    struct Received {
        std::vector<std::string> names;
    } received;
    auto [error, observer] = port.accessibility.createObserver(
        pid, [](platform::AccessibilityObserver&, Element, const std::string& name, void* refcon) {
            static_cast<Received*>(refcon)->names.push_back(name);
        });
    ASSERT_EQ(error, AXError::success);
    const Element app = port.accessibility.createApplicationElement(pid);
    EXPECT_EQ(observer->addNotification(app, ax::windowMoved, &received), AXError::success);
    EXPECT_EQ(observer->addNotification(app, ax::windowResized, &received), AXError::success);

    desktop.moveWindowAsUser(window, Rect(10, 0, 400, 300));
    desktop.loop().runUntilIdle();
    EXPECT_TRUE(received.names.empty()) << "no delivery before the source is on the run loop";

    observer->addRunLoopSourceToMainLoop();
    // The program's own size write also raises `windowResized`, and it comes before the user's
    // move because it happened first.
    port.accessibility.setAttributeValue(window, ax::size, Value(Size{500, 300}));
    desktop.moveWindowAsUser(window, Rect(20, 0, 500, 300));
    desktop.loop().runUntilIdle();
    EXPECT_EQ(received.names, (std::vector<std::string>{ax::windowResized, ax::windowMoved}));

    desktop.moveWindowAsUser(window, Rect(30, 0, 500, 300));
    // Resetting the observer before the loop runs discards the move already queued for it.
    observer.reset();
    desktop.loop().runUntilIdle();
    EXPECT_EQ(received.names.size(), 2u) << "a released observer gets nothing more";

    // A process marked as refusing observers makes `createObserver` return an error code.
    desktop.setRefusesObserver(pid, true);
    EXPECT_NE(port.accessibility.createObserver(pid, [](auto&, Element, const std::string&, void*) {}).first,
              AXError::success);
}

TEST_F(SimDesktopTest, WorkspaceNotificationsAndActivation) {
    std::vector<std::string> seen;
    auto launched = port.workspace.subscribe(platform::WorkspaceNotification::didLaunchApplication,
                                             [&](const platform::WorkspaceEvent& event) {
        seen.push_back("launch " + event.application->bundleIdentifier.value());
    });
    auto activated = port.workspace.subscribe(
        platform::WorkspaceNotification::didActivateApplication,
        [&](const platform::WorkspaceEvent& event) { seen.push_back(event.application ? "activate" : "activate ?"); });
    // The launch notifications are already in `seen` by the time the loop runs below, ahead of the
    // activation notices.
    const Pid a = launch("com.example.A");
    const Pid b = launch("com.example.B");
    const Element aWindow = desktop.addWindow(a, {Rect(0, 0, 100, 100)});
    desktop.addWindow(b, {Rect(0, 0, 100, 100)});

    // Activating `a` makes it frontmost and brings its window to the front of the stacking order.
    EXPECT_TRUE(port.workspace.activate(a, platform::ActivationOptions::ignoringOtherApps));
    EXPECT_EQ(port.workspace.frontmostApplication()->pid, a);
    EXPECT_EQ(desktop.stackingOrder().front(), aWindow);
    // A notification posted with no application reaches subscribers with an empty `application`,
    // which the subscriber records as "activate ?".
    desktop.postWorkspaceNotification(platform::WorkspaceNotification::didActivateApplication, std::nullopt);
    desktop.loop().runUntilIdle();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"launch com.example.A", "launch com.example.B", "activate", "activate ?"}));

    // After `a` quits, activating it fails. The attempt is still transcribed, with `applied`
    // false.
    desktop.quitApplication(a);
    EXPECT_FALSE(port.workspace.activate(a, platform::ActivationOptions::ignoringOtherApps));
    EXPECT_TRUE(port.workspace.runningApplications("com.example.A").empty());
    EXPECT_EQ(desktop.transcript().back().kind, TranscriptEntry::Kind::activate);
    EXPECT_FALSE(desktop.transcript().back().applied);
}

// Opened URLs go into the transcript in call order, between other program actions. `openedURLs`
// keeps just the URLs.
TEST_F(SimDesktopTest, EachOpenedURLIsOneTranscriptEntryInItsPlace) {
    const Pid a = launch("com.example.A");
    EXPECT_TRUE(port.workspace.openURL("x-example:first"));
    port.workspace.activate(a, platform::ActivationOptions::ignoringOtherApps);
    EXPECT_TRUE(port.workspace.openURL("x-example:second"));

    std::vector<TranscriptEntry::Kind> kinds;
    for (const TranscriptEntry& entry : desktop.transcript()) {
        kinds.push_back(entry.kind);
    }
    EXPECT_EQ(kinds,
              (std::vector<TranscriptEntry::Kind>{TranscriptEntry::Kind::openURL, TranscriptEntry::Kind::activate,
                                                  TranscriptEntry::Kind::openURL}));
    EXPECT_EQ(desktop.openedURLs(), (std::vector<std::string>{"x-example:first", "x-example:second"}));
}

TEST_F(SimDesktopTest, AClickActivatesTheWindowsApplicationAndAnApplicationMovesItsOwnWindowQuietly) {
    std::vector<Pid> activated;
    auto subscription = port.workspace.subscribe(
        platform::WorkspaceNotification::didActivateApplication,
        [&](const platform::WorkspaceEvent& event) { activated.push_back(event.application->pid); });
    const Pid a = launch("com.example.A");
    const Pid b = launch("com.example.B");
    // Added back to front, so the stacking starts as aBack, aFront, bWindow, and activating `b`
    // leaves bWindow frontmost.
    const Element aBack = desktop.addWindow(a, {Rect(0, 0, 100, 100)});
    const Element aFront = desktop.addWindow(a, {Rect(0, 0, 100, 100)});
    const Element bWindow = desktop.addWindow(b, {Rect(0, 0, 100, 100)});
    ASSERT_TRUE(port.workspace.activate(b, ActivationOptions::none));
    desktop.loop().runUntilIdle();
    desktop.clearTranscript();
    activated.clear();

    // Clicking a window of another application activates that application and raises only the
    // clicked window. aFront stays behind bWindow, giving aBack, bWindow, aFront.
    desktop.focusWindowAsUser(aBack);
    desktop.focusWindowAsUser(aBack);  // already active: no second notice
    desktop.loop().runUntilIdle();
    EXPECT_EQ(desktop.frontmostPid(), a);
    EXPECT_EQ(activated, std::vector<Pid>{a});
    EXPECT_EQ(desktop.stackingOrder(), (std::vector<Element>{aBack, bWindow, aFront})) << "only the clicked window";
    EXPECT_TRUE(desktop.transcript().empty()) << "the user's doing, not the program's";

    // An application moving its own window records no mouse input. The time since the last
    // mouse-down grows by exactly the one second advanced.
    const double before = port.eventSource.secondsSinceLastEvent(InputEventType::leftMouseDown);
    desktop.loop().advance(1s);
    desktop.moveWindowAsApplication(aFront, Rect(50, 60, 100, 100));
    EXPECT_EQ(desktop.frameOf(aFront), Rect(50, 60, 100, 100));
    EXPECT_DOUBLE_EQ(port.eventSource.secondsSinceLastEvent(InputEventType::leftMouseDown), before + 1);
    EXPECT_TRUE(desktop.transcript().empty());
}

TEST_F(SimDesktopTest, ScreensAndInputAndLock) {
    // The first display has a screen number and a UUID; the second has neither. `displayUUID(2)`
    // is therefore empty, and the second screen's description has no screen-number entry.
    desktop.setDisplays({{Value(std::int64_t{1}), "AAAAAAAA-0000-0000-0000-000000000001", Rect(0, 0, 1440, 900)},
                         {std::nullopt, std::nullopt, Rect(1440, 0, 1920, 1080)}});
    const auto screens = port.screens.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(port.screens.displayUUID(1), "AAAAAAAA-0000-0000-0000-000000000001");
    EXPECT_FALSE(port.screens.displayUUID(2));
    EXPECT_EQ(screens[1].deviceDescription.member(platform::screenNumberKey), nullptr);

    // The key-down is stamped at 10 s, so 2 s later the port reports 2.0. Scroll-wheel input was
    // never recorded and reads as over an hour.
    desktop.loop().advance(10s);
    desktop.recordInput(platform::InputEventType::keyDown);
    desktop.loop().advance(2s);
    EXPECT_DOUBLE_EQ(port.eventSource.secondsSinceLastEvent(platform::InputEventType::keyDown), 2.0);
    EXPECT_GT(port.eventSource.secondsSinceLastEvent(platform::InputEventType::scrollWheel), 3600.0);

    int locks = 0;
    auto subscription =
        port.notifications.subscribeDistributed(platform::distributed::screenIsLocked, [&] { ++locks; });
    desktop.lockScreen();
    desktop.loop().runUntilIdle();
    // Dropping the subscription stops delivery, so the second lock is not counted.
    subscription.reset();
    desktop.lockScreen();
    desktop.loop().runUntilIdle();
    EXPECT_EQ(locks, 1);
}

// The desktop starts front to back as b1, a1, b2, a2, a3. Each case restores that order and the
// minimized states before activating `a`, because activation rearranges them.
TEST_F(SimDesktopTest, ActivationBringsTheFrontmostWindowOrAllWindowsForward) {
    const Pid a = launch("com.example.A");
    const Pid b = launch("com.example.B");
    const Element a3 = desktop.addWindow(a, {Rect(0, 0, 100, 100)});
    const Element a2 = desktop.addWindow(a, {Rect(0, 0, 100, 100)});
    const Element b2 = desktop.addWindow(b, {Rect(0, 0, 100, 100)});
    const Element a1 = desktop.addWindow(a, {Rect(0, 0, 100, 100)});
    const Element b1 = desktop.addWindow(b, {Rect(0, 0, 100, 100)});
    const std::vector<Element> start{b1, a1, b2, a2, a3};
    const auto both = static_cast<ActivationOptions>(static_cast<unsigned>(ActivationOptions::allWindows) |
                                                     static_cast<unsigned>(ActivationOptions::ignoringOtherApps));
    struct Case {
        const char* description;
        ActivationOptions options;
        std::optional<Element> minimized;
        std::vector<Element> after;
    };
    // Without `allWindows`, only `a`'s frontmost unminimized window moves to the front;
    // `ignoringOtherApps` makes no difference to the order. With `allWindows`, all of `a`'s
    // unminimized windows come forward in their relative order. For example, if a1 is minimized,
    // a2 comes forward and a1 stays in place.
    const Case cases[] = {
        {"no option: the frontmost window alone", ActivationOptions::none, std::nullopt, {a1, b1, b2, a2, a3}},
        {"ignoring other apps: the frontmost window alone",
         ActivationOptions::ignoringOtherApps,
         std::nullopt,
         {a1, b1, b2, a2, a3}},
        {"all windows, in their order", ActivationOptions::allWindows, std::nullopt, {a1, a2, a3, b1, b2}},
        {"all windows, ignoring other apps", both, std::nullopt, {a1, a2, a3, b1, b2}},
        {"the frontmost one minimized: the next comes", ActivationOptions::none, a1, {a2, b1, a1, b2, a3}},
        {"all windows but the minimized one", ActivationOptions::allWindows, a2, {a1, a3, b1, b2, a2}},
    };
    for (const Case& c : cases) {
        desktop.setStackingOrder(start);
        for (const Element window : {a1, a2, a3}) {
            desktop.setMinimized(window, c.minimized == window);
        }
        EXPECT_TRUE(port.workspace.activate(a, c.options)) << c.description;
        EXPECT_EQ(desktop.stackingOrder(), c.after) << c.description;
        EXPECT_EQ(desktop.frontmostPid(), a) << c.description;
    }
}

// Windows belong to one application whose moves and resizes are collected in `moves` through the
// observer's refcon. Screen-parameter changes are counted in `screenChanges`.
class DisplayRemovalTest : public SimDesktopTest {
protected:
    // The main display and one to its right, 180 points taller, bottoms aligned.
    void SetUp() override {
        desktop.setDisplays({{Value(std::int64_t{1}), "MAIN", Rect(0, 0, 1440, 900)},
                             {Value(std::int64_t{2}), "RIGHT", Rect(1440, 0, 1920, 1080)}});
        pid = launch("com.example.Editor");
        auto [error, created] = port.accessibility.createObserver(
            pid, [](platform::AccessibilityObserver&, Element window, const std::string& name, void* refcon) {
                static_cast<std::vector<std::pair<Element, std::string>>*>(refcon)->emplace_back(window, name);
            });
        // The observer and the subscription are kept in fields, because releasing either one ends
        // delivery.
        observer = std::move(created);
        const Element app = port.accessibility.createApplicationElement(pid);
        observer->addNotification(app, ax::windowMoved, &moves);
        observer->addNotification(app, ax::windowResized, &moves);
        observer->addRunLoopSourceToMainLoop();
        screenChange = port.notifications.subscribeScreenParameters([this] { ++screenChanges; });
    }

    Pid pid = 0;
    std::unique_ptr<platform::AccessibilityObserver> observer;
    std::vector<std::pair<Element, std::string>> moves;
    platform::Subscription screenChange;
    int screenChanges = 0;
};

// Windows that overlap no remaining display are clamped into the main display's 1440×900 frame,
// and windows larger than it are resized to fill it. Examples: onRight's x of 1600 becomes 1440 −
// 800 = 640. touchingOnly, which only touches the main display's edge, goes from (1440, 850) to
// (1340, 800). tooLarge is resized to 0, 0, 1440, 900. Minimized windows move too, and
// notifications come in the order the windows were added.
TEST_F(DisplayRemovalTest, WindowsNoDisplayShowsAreGatheredOntoTheMainDisplay) {
    const Element onMain = desktop.addWindow(pid, {Rect(100, 100, 800, 600)});
    const Element onRight = desktop.addWindow(pid, {Rect(1600, 0, 800, 600)});
    const Element tooLarge = desktop.addWindow(pid, {Rect(1500, -100, 1800, 1000)});
    const Element straddling = desktop.addWindow(pid, {Rect(1400, 100, 200, 200)});
    const Element touchingOnly = desktop.addWindow(pid, {Rect(1440, 850, 100, 100)});
    const Element minimized = desktop.addWindow(pid, {Rect(2000, 500, 300, 300), true});

    desktop.removeDisplay(1);
    desktop.loop().runUntilIdle();

    ASSERT_EQ(desktop.displays().size(), 1u);
    EXPECT_EQ(desktop.displays()[0].uuid, "MAIN");
    EXPECT_EQ(desktop.frameOf(onMain), Rect(100, 100, 800, 600));
    EXPECT_EQ(desktop.frameOf(onRight), Rect(640, 0, 800, 600));
    EXPECT_EQ(desktop.frameOf(tooLarge), Rect(0, 0, 1440, 900));
    EXPECT_EQ(desktop.frameOf(straddling), Rect(1400, 100, 200, 200));
    EXPECT_EQ(desktop.frameOf(touchingOnly), Rect(1340, 800, 100, 100));
    EXPECT_EQ(desktop.frameOf(minimized), Rect(1140, 500, 300, 300));
    EXPECT_EQ(screenChanges, 1);
    const std::vector<std::pair<Element, std::string>> expected{
        {onRight, ax::windowMoved},      {tooLarge, ax::windowMoved},  {tooLarge, ax::windowResized},
        {touchingOnly, ax::windowMoved}, {minimized, ax::windowMoved},
    };
    EXPECT_EQ(moves, expected);
}

// The right display becomes main at the origin, so coordinates shift by −1440 in x and +180 in y.
// For onRight, (1600, 0) becomes (160, 180) with no notification. For onMain, (100, 100) becomes
// (−1340, 280), which is then clamped to (0, 280) and reported as a move.
TEST_F(DisplayRemovalTest, RemovingTheMainDisplayMakesTheNextOneMainAtTheSamePlace) {
    const Element onRight = desktop.addWindow(pid, {Rect(1600, 0, 800, 600)});
    const Element onMain = desktop.addWindow(pid, {Rect(100, 100, 800, 600)});

    desktop.removeDisplay(0);
    desktop.loop().runUntilIdle();

    ASSERT_EQ(desktop.displays().size(), 1u);
    EXPECT_EQ(desktop.displays()[0].uuid, "RIGHT");
    EXPECT_EQ(desktop.displays()[0].frame, Rect(0, 0, 1920, 1080));
    // The right display's top was 180 points above the old main display's.
    EXPECT_EQ(desktop.frameOf(onRight), Rect(160, 180, 800, 600)) << "keeps its place on its display";
    EXPECT_EQ(desktop.frameOf(onMain), Rect(0, 280, 800, 600)) << "gathered from the old main display";
    EXPECT_EQ(moves, (std::vector<std::pair<Element, std::string>>{{onMain, ax::windowMoved}}));
    EXPECT_EQ(screenChanges, 1);
}

// Index 2 is out of range and throws without changing anything, so only the two real removals
// count as screen changes. Removing the last display leaves the window where the first removal put
// it.
TEST_F(DisplayRemovalTest, TheLastDisplayLeavesWindowsWhereTheyAreAndABadIndexThrows) {
    const Element window = desktop.addWindow(pid, {Rect(1600, 0, 800, 600)});
    EXPECT_THROW(desktop.removeDisplay(2), std::out_of_range);
    desktop.removeDisplay(1);
    desktop.removeDisplay(0);
    desktop.loop().runUntilIdle();
    EXPECT_TRUE(desktop.displays().empty());
    EXPECT_EQ(desktop.frameOf(window), Rect(640, 0, 800, 600));
    EXPECT_EQ(screenChanges, 2);
}

TEST_F(SimDesktopTest, UserActionsRecordTheirInputWhenTheyHappen) {
    const Pid pid = launch("com.example.Editor");
    const Element window = desktop.addWindow(pid, {Rect(0, 0, 400, 300)});
    // Registered with ids 1 and 2, matching the later `press(1, 2)`.
    const auto registered = port.hotKeys.registerEventHotKey(1, 2, {platform::fourCharCode("TEST"), 1},
                                                             port.hotKeys.applicationEventTarget(), 0);
    ASSERT_EQ(registered.status, platform::noErr);
    auto item = port.statusBar.statusItem(platform::variableStatusItemLength);
    auto menu = std::make_shared<platform::Menu>();
    menu->addItem("Do", platform::MenuAction{"do:", [](platform::MenuItem&) {}}, "");
    item->setMenu(menu);

    struct Case {
        const char* description;
        std::function<void()> act;
        InputEventType type;
    };
    // The cases run one after another on shared state. Each advances 10 s first, so the previous
    // case's input is at least 10 s old before the action.
    const Case cases[] = {
        {"drag", [&] { desktop.moveWindowAsUser(window, Rect(10, 0, 400, 300)); }, InputEventType::leftMouseDown},
        {"click on a window", [&] { desktop.focusWindowAsUser(window); }, InputEventType::leftMouseDown},
        {"click activating an application", [&] { desktop.activateAsUser(pid); }, InputEventType::leftMouseDown},
        {"hot-key press", [&] { desktop.hotKeys().press(1, 2); }, InputEventType::keyDown},
        {"status-menu choice", [&] { desktop.statusBar().item().choose({"Do"}); }, InputEventType::leftMouseDown},
    };
    for (const Case& c : cases) {
        desktop.loop().advance(10s);
        ASSERT_GE(port.eventSource.secondsSinceLastEvent(c.type), 10.0) << c.description;
        c.act();
        desktop.loop().advance(2s);
        EXPECT_DOUBLE_EQ(port.eventSource.secondsSinceLastEvent(c.type), 2.0) << c.description;
        const InputEventType other =
            c.type == InputEventType::keyDown ? InputEventType::leftMouseDown : InputEventType::keyDown;
        EXPECT_GE(port.eventSource.secondsSinceLastEvent(other), 12.0) << c.description << ": no other input";
    }
}

TEST_F(SimDesktopTest, TheProgramActivatingItselfIsFrontmostUntilAnotherApplicationIs) {
    std::vector<platform::RunningApplication> activated;
    auto subscription = port.workspace.subscribe(
        platform::WorkspaceNotification::didActivateApplication,
        [&](const platform::WorkspaceEvent& event) { activated.push_back(event.application.value()); });
    // This activation is delivered on the loop run below, so it becomes `activated[0]`, ahead of
    // the program's own activation.
    const Pid other = launch("com.example.Editor");
    desktop.addWindow(other, {Rect(0, 0, 400, 300)});
    desktop.activateAsUser(other);
    // The policy set here appears in the program's own `RunningApplication`, which is compared
    // below as accessory.
    port.applicationObject.setActivationPolicy(platform::ActivationPolicy::accessory);

    port.applicationObject.activateIgnoringOtherApps();
    desktop.loop().runUntilIdle();
    const platform::RunningApplication self{SimDesktop::ownPid, "app.varonel.Varonel", "Varonel",
                                            platform::ActivationPolicy::accessory};
    EXPECT_EQ(port.workspace.frontmostApplication(), self);
    EXPECT_EQ(port.workspace.runningApplication(SimDesktop::ownPid), self);
    ASSERT_EQ(activated.size(), 2u);
    EXPECT_EQ(activated[1], self);
    EXPECT_EQ(port.workspace.mainBundleIdentifier(), activated[1].bundleIdentifier);

    // The program stays frontmost until another application is activated; that activation is the
    // third notice.
    desktop.activateAsUser(other);
    desktop.loop().runUntilIdle();
    EXPECT_EQ(port.workspace.frontmostApplication()->pid, other);
    EXPECT_EQ(activated.size(), 3u);
}

// Each log entry is stamped with the loop's virtual elapsed time when it was written: 0 ms and
// 1500 ms here.
TEST_F(SimDesktopTest, LogEntriesCarryTheirVirtualTime) {
    const platform::LogCategory category{"app.varonel.Varonel", "capture"};
    port.systemLog.write(category, platform::LogLevel::normal, "first");
    desktop.loop().advance(1500ms);
    port.systemLog.write(category, platform::LogLevel::error, "second");
    const auto entries = desktop.logEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].at, 0ms);
    EXPECT_EQ(entries[1].at, 1500ms);
    EXPECT_EQ(entries[1].message, "second");
}

}  // namespace
}  // namespace varonel::sim
