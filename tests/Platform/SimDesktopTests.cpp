#include <gtest/gtest.h>

#include "Platform/Sim/SimDesktop.h"

namespace varonel::sim {
namespace {

using namespace std::chrono_literals;
using platform::AXError;
using platform::Point;
using platform::Size;
namespace ax = platform::ax;

class SimDesktopTest : public ::testing::Test {
protected:
    SimDesktop desktop;
    platform::Platform& port = desktop.platform();

    Pid launch(const std::string& bundleID) {
        return desktop.launchApplication({bundleID, bundleID + " App", platform::ActivationPolicy::regular});
    }
};

TEST_F(SimDesktopTest, WindowAttributesReadThroughAccessibility) {
    const Pid pid = launch("com.example.Editor");
    const Element first = desktop.addWindow(pid, {Rect(10, 20, 800, 600)});
    const Element second = desktop.addWindow(pid, {Rect(30, 40, 300, 200), true});

    const auto windows = port.accessibility.copyAttributeValue(port.accessibility.createApplicationElement(pid), ax::windows);
    ASSERT_TRUE(windows.succeeded());
    ASSERT_EQ(windows.value->asList()->size(), 2u);
    EXPECT_EQ(windows.value->asList()->at(0).asElement(), first);
    EXPECT_EQ(windows.value->asList()->at(1).asElement(), second);

    EXPECT_EQ(port.accessibility.copyAttributeValue(first, ax::position).value->asPoint(), (Point{10, 20}));
    EXPECT_EQ(port.accessibility.copyAttributeValue(first, ax::size).value->asSize(), (Size{800, 600}));
    EXPECT_EQ(port.accessibility.copyAttributeValue(second, ax::minimized).value->asBool(), true);
    EXPECT_EQ(port.accessibility.pidOfElement(second), pid);
}

TEST_F(SimDesktopTest, ReadFaultsTakeEachForm) {
    const Pid pid = launch("com.example.Editor");
    const Element window = desktop.addWindow(pid, {Rect(0, 0, 100, 100)});
    auto& accessibility = port.accessibility;

    desktop.setReadFault(window, ax::position, ReadFault::error);
    EXPECT_EQ(accessibility.copyAttributeValue(window, ax::position).error, AXError::cannotComplete);
    desktop.setReadFault(window, ax::position, ReadFault::noValue);
    EXPECT_FALSE(accessibility.copyAttributeValue(window, ax::position).value);
    desktop.setReadFault(window, ax::position, ReadFault::wrongType);
    EXPECT_FALSE(accessibility.copyAttributeValue(window, ax::position).value->asPoint());
    desktop.setReadFault(window, ax::minimized, ReadFault::wrongType);
    EXPECT_FALSE(accessibility.copyAttributeValue(window, ax::minimized).value->asBool());

    const Element app = accessibility.createApplicationElement(pid);
    desktop.setWindowListFault(pid, ReadFault::error);
    EXPECT_FALSE(accessibility.copyAttributeValue(app, ax::windows).succeeded());
    desktop.setWindowListFault(pid, ReadFault::wrongType);
    const auto notElements = accessibility.copyAttributeValue(app, ax::windows);
    ASSERT_TRUE(notElements.succeeded());
    EXPECT_FALSE(notElements.value->asList()->at(0).asElement());

    desktop.closeWindow(window);
    EXPECT_EQ(accessibility.copyAttributeValue(window, ax::size).error, AXError::invalidUIElement);
}

TEST_F(SimDesktopTest, WritesMoveWindowsRespectMinimumSizeAndAreTranscribed) {
    const Pid pid = launch("com.example.Editor");
    const Element window = desktop.addWindow(pid, {Rect(0, 0, 400, 300)});
    const Element stubborn = desktop.addWindow(pid, {Rect(0, 0, 400, 300)});
    desktop.setMinimumSize(window, Size{300, 250});
    desktop.setIgnoresWrites(stubborn, true);
    desktop.clearTranscript();

    auto& accessibility = port.accessibility;
    EXPECT_EQ(accessibility.setAttributeValue(window, ax::size, *accessibility.createSizeValue(Size{200, 400})),
              AXError::success);
    EXPECT_EQ(accessibility.setAttributeValue(window, ax::position, *accessibility.createPointValue(Point{5, 6})),
              AXError::success);
    EXPECT_EQ(accessibility.setAttributeValue(window, ax::position, Value(Size{1, 1})), AXError::illegalArgument);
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

    desktop.setValueCreationFails(true, false);
    EXPECT_FALSE(accessibility.createPointValue(Point{}));
    EXPECT_TRUE(accessibility.createSizeValue(Size{}));
}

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
    EXPECT_EQ(platform::WindowServer::rectFromDictionary(*first.member(platform::windowlist::boundsKey)),
              desktop.frameOf(front));

    EXPECT_EQ(port.accessibility.performAction(back, ax::raise), AXError::success);
    list = port.windowServer.copyWindowInfo(platform::windowlist::optionOnScreenOnly, 0);
    EXPECT_EQ(list->asList()->at(0).member(platform::windowlist::ownerPIDKey)->asInteger(), a);

    desktop.setWindowListAbsent(true);
    EXPECT_FALSE(port.windowServer.copyWindowInfo(1, 0));
}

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
    port.accessibility.setAttributeValue(window, ax::size, Value(Size{500, 300}));
    desktop.moveWindowAsUser(window, Rect(20, 0, 500, 300));
    desktop.loop().runUntilIdle();
    EXPECT_EQ(received.names, (std::vector<std::string>{ax::windowResized, ax::windowMoved}));

    desktop.moveWindowAsUser(window, Rect(30, 0, 500, 300));
    observer.reset();
    desktop.loop().runUntilIdle();
    EXPECT_EQ(received.names.size(), 2u) << "a released observer gets nothing more";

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
    auto activated = port.workspace.subscribe(platform::WorkspaceNotification::didActivateApplication,
                                              [&](const platform::WorkspaceEvent& event) {
                                                  seen.push_back(event.application ? "activate" : "activate ?");
                                              });
    const Pid a = launch("com.example.A");
    const Pid b = launch("com.example.B");
    const Element aWindow = desktop.addWindow(a, {Rect(0, 0, 100, 100)});
    desktop.addWindow(b, {Rect(0, 0, 100, 100)});

    EXPECT_TRUE(port.workspace.activate(a, platform::ActivationOptions::ignoringOtherApps));
    EXPECT_EQ(port.workspace.frontmostApplication()->pid, a);
    EXPECT_EQ(desktop.stackingOrder().front(), aWindow);
    desktop.postWorkspaceNotification(platform::WorkspaceNotification::didActivateApplication, std::nullopt);
    desktop.loop().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"launch com.example.A", "launch com.example.B", "activate", "activate ?"}));

    desktop.quitApplication(a);
    EXPECT_FALSE(port.workspace.activate(a, platform::ActivationOptions::ignoringOtherApps));
    EXPECT_TRUE(port.workspace.runningApplications("com.example.A").empty());
    EXPECT_EQ(desktop.transcript().back().kind, TranscriptEntry::Kind::activate);
    EXPECT_FALSE(desktop.transcript().back().applied);
}

TEST_F(SimDesktopTest, ScreensAndInputAndLock) {
    desktop.setDisplays({{Value(std::int64_t{1}), "AAAAAAAA-0000-0000-0000-000000000001", Rect(0, 0, 1440, 900)},
                         {std::nullopt, std::nullopt, Rect(1440, 0, 1920, 1080)}});
    const auto screens = port.screens.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(port.screens.displayUUID(1), "AAAAAAAA-0000-0000-0000-000000000001");
    EXPECT_FALSE(port.screens.displayUUID(2));
    EXPECT_EQ(screens[1].deviceDescription.member(platform::screenNumberKey), nullptr);

    desktop.loop().advance(10s);
    desktop.recordInput(platform::InputEventType::keyDown);
    desktop.loop().advance(2s);
    EXPECT_DOUBLE_EQ(port.eventSource.secondsSinceLastEvent(platform::InputEventType::keyDown), 2.0);
    EXPECT_GT(port.eventSource.secondsSinceLastEvent(platform::InputEventType::scrollWheel), 3600.0);

    int locks = 0;
    auto subscription = port.notifications.subscribeDistributed(platform::distributed::screenIsLocked, [&] { ++locks; });
    desktop.lockScreen();
    desktop.loop().runUntilIdle();
    subscription.reset();
    desktop.lockScreen();
    desktop.loop().runUntilIdle();
    EXPECT_EQ(locks, 1);
}

}  // namespace
}  // namespace varonel::sim
