/*
 * Tests SimAlerts, the simulated modal alerts. A SimAlertAnswer scripted in advance clicks a
 * button by title, types into the text field, sets checkboxes by identifier, runs work while the
 * alert is open, and can take virtual time. An alert with no scripted answer takes its last
 * button. Each shown alert is recorded with copies before and after answering, its response,
 * whether it was scripted, and whether the program activated itself first. While an alert is open,
 * the main queue keeps running, but timers and accessibility notifications wait until it closes.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Sim/SimDesktop.h"

namespace varonel::sim {
namespace {

using namespace std::chrono_literals;
using platform::Alert;
using platform::AlertView;
using platform::Rect;
using platform::TextColor;
namespace ax = platform::ax;

class SimAlertsTest : public ::testing::Test {
protected:
    SimDesktop desktop;
    platform::Platform& port = desktop.platform();
    SimAlerts& alerts = desktop.alerts();

    static Alert nameAndApps() {
        Alert alert;
        alert.messageText = "Save current layout";
        alert.buttonTitles = {"Save", "Cancel"};
        // The text field has tag 1, which is also the initial first responder, and the two
        // checkboxes differ only by identifier.
        AlertView container = AlertView::container(Rect(0, 0, 260, 98));
        container.subviews.push_back(AlertView::textField(Rect(0, 74, 260, 24), "", "Layout 1", 1));
        container.subviews.push_back(
            AlertView::label(Rect(0, 44, 260, 22), "Include apps:", TextColor::secondaryLabel));
        // Two checkboxes of one title, told apart by what they stand for.
        container.subviews.push_back(AlertView::checkbox(Rect(0, 22, 260, 22), "Tool", true, 0, "com.a.Tool"));
        container.subviews.push_back(AlertView::checkbox(Rect(0, 0, 260, 22), "Tool", true, 0, "com.b.Tool"));
        alert.accessoryView = container;
        alert.initialFirstResponderTag = 1;
        return alert;
    }

    // Runs the alert from the main loop, as the system does.
    std::int64_t runFromLoop(Alert& alert) {
        std::int64_t response = -1;
        // The response starts at -1, so an alert that never ran shows -1. runUntilIdle drains the
        // block that shows the alert.
        port.mainLoop.async([&] { response = port.alerts.runModal(alert); });
        desktop.loop().runUntilIdle();
        return response;
    }
};

TEST_F(SimAlertsTest, ScriptedAnswerClicksTypesAndSetsCheckboxesAndIsRecordedAsShown) {
    // The typed text keeps its spaces, and only the com.b.Tool checkbox is turned off.
    alerts.script(SimAlertAnswer::click("Save").typing("  Desk ").setting("com.b.Tool", false));
    Alert alert = nameAndApps();
    const Alert asShown = alert;

    EXPECT_EQ(runFromLoop(alert), Alert::firstButtonReturn);
    EXPECT_EQ(alert.accessoryView->find(1)->text, "  Desk ");
    // subviews[2] is com.a.Tool, which keeps its initial on state, and subviews[3] is com.b.Tool.
    EXPECT_TRUE(alert.accessoryView->subviews[2].on);
    EXPECT_FALSE(alert.accessoryView->subviews[3].on);

    ASSERT_EQ(alerts.shown().size(), 1u);
    const SimAlertRecord& record = alerts.shown()[0];
    // shown holds the alert before the answer was applied, and answered holds it after.
    EXPECT_EQ(record.shown, asShown);
    EXPECT_EQ(record.answered, alert);
    // Buttons are numbered from 1000 in order, so "Save" gives 1000.
    EXPECT_EQ(record.response, 1000);
    EXPECT_TRUE(record.scripted);
    EXPECT_EQ(alerts.unscriptedCount(), 0u);
    EXPECT_EQ(alerts.pendingAnswers(), 0u);
}

TEST_F(SimAlertsTest, EscapeAndUnscriptedAlertsAnswerTheLastButton) {
    alerts.script(SimAlertAnswer::escape());
    Alert escaped = nameAndApps();
    // Escape answers "Cancel", the last of two buttons: 1001.
    EXPECT_EQ(runFromLoop(escaped), 1001);

    Alert forgotten = nameAndApps();
    forgotten.buttonTitles = {"Update", "Later", "Cancel"};
    // Unscripted, the last of three buttons gives 1002.
    EXPECT_EQ(runFromLoop(forgotten), 1002);
    EXPECT_EQ(forgotten.accessoryView, nameAndApps().accessoryView) << "nothing typed or set";

    ASSERT_EQ(alerts.shown().size(), 2u);
    EXPECT_TRUE(alerts.shown()[0].scripted);
    EXPECT_FALSE(alerts.shown()[1].scripted);
    EXPECT_EQ(alerts.unscriptedCount(), 1u);
}

TEST_F(SimAlertsTest, AWatcherSeesEachAlertAsItComesUpAndOnceAnswered) {
    std::vector<std::string> seen;
    // The first callback runs when an alert comes up and the second once it is answered.
    alerts.setWatcher({[&](const SimAlertRecord& record) {
        seen.push_back("up, field \"" + record.shown.accessoryView->find(1)->text + "\"" +
                       (record.scripted ? ", answer waiting" : ""));
                       },
                       [&](const SimAlertRecord& record) {
        seen.push_back("answered, field \"" + record.answered.accessoryView->find(1)->text + "\", " +
                       std::to_string(record.response));
    }});
    alerts.script(SimAlertAnswer::click("Save").typing("Desk"));
    Alert first = nameAndApps();
    Alert second = nameAndApps();
    port.mainLoop.async([&] { port.alerts.runModal(first); });
    // Served while the alert is up.
    port.mainLoop.async([&] { seen.push_back("queue served"); });
    desktop.loop().runUntilIdle();
    // The script holds only one answer, so the second alert is unscripted and answers "Cancel"
    // (1001) with its field left empty.
    runFromLoop(second);
    EXPECT_EQ(seen, (std::vector<std::string>{"up, field \"\", answer waiting", "queue served",
                                              "answered, field \"Desk\", 1000", "up, field \"\"",
                                              "answered, field \"\", 1001"}));
}

TEST_F(SimAlertsTest, AlertWithoutButtonsShowsOk) {
    Alert alert;
    alert.messageText = "Note";
    alerts.script(SimAlertAnswer::click("OK"));
    EXPECT_EQ(runFromLoop(alert), 1000);
    // An alert with no buttons gets a single "OK", which counts as the first button.
    EXPECT_EQ(alert.buttonTitles, std::vector<std::string>{"OK"});
}

// Checkboxes are named by identifier, so naming one by its title "Tool" fails like an unknown
// name. After each throw the loop must not be left modal.
TEST_F(SimAlertsTest, AnswerNamingWhatTheAlertLacksThrows) {
    struct Case {
        const char* why;
        SimAlertAnswer answer;
    };
    const Case cases[] = {
        {"unknown button", SimAlertAnswer::click("OK")},
        {"unknown checkbox", SimAlertAnswer::click("Save").setting("com.c.Tool", true)},
        {"checkbox named by its title", SimAlertAnswer::click("Save").setting("Tool", false)},
    };
    for (const Case& c : cases) {
        alerts.script(c.answer);
        Alert alert = nameAndApps();
        EXPECT_THROW(port.alerts.runModal(alert), std::invalid_argument) << c.why;
        EXPECT_FALSE(desktop.loop().isModal()) << c.why;
    }
    alerts.script(SimAlertAnswer::click("OK").typing("text"));
    Alert noField;
    noField.buttonTitles = {"OK"};
    // Typing into an alert that has no text field also throws.
    EXPECT_THROW(port.alerts.runModal(noField), std::invalid_argument);
}

// activatedFirst is true only when activateIgnoringOtherApps was called since the previous alert:
// yes for the first, no for the second, yes for the third.
TEST_F(SimAlertsTest, NotesWhetherTheProgramActivatedItselfSinceTheLastAlert) {
    Alert first = nameAndApps();
    Alert second = nameAndApps();
    Alert third = nameAndApps();
    port.applicationObject.activateIgnoringOtherApps();
    runFromLoop(first);
    runFromLoop(second);
    port.applicationObject.activateIgnoringOtherApps();
    runFromLoop(third);
    ASSERT_EQ(alerts.shown().size(), 3u);
    EXPECT_TRUE(alerts.shown()[0].activatedFirst);
    EXPECT_FALSE(alerts.shown()[1].activatedFirst);
    EXPECT_TRUE(alerts.shown()[2].activatedFirst);
}

TEST_F(SimAlertsTest, WhileOpenMainQueueRunsButTimersAndAccessibilityNotificationsWait) {
    const Pid pid = desktop.launchApplication({"com.example.Editor", "Editor", platform::ActivationPolicy::regular});
    const Element window = desktop.addWindow(pid, {Rect(0, 0, 400, 300)});
    struct Events {
        SimMainLoop* loop;
        std::vector<std::string> list;
        void note(const std::string& what) {
            list.push_back(what + "@" +
                           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(loop->elapsed()).count()));
        }
    } events{&desktop.loop(), {}};
    // The callback gets back the refcon given to addNotification, which is &events.
    auto [error, observer] =
        port.accessibility.createObserver(pid, [](platform::AccessibilityObserver&, Element, const std::string& name,
                                                  void* refcon) { static_cast<Events*>(refcon)->note(name); });
    ASSERT_EQ(error, platform::AXError::success);
    ASSERT_EQ(observer->addNotification(port.accessibility.createApplicationElement(pid), ax::windowMoved, &events),
              platform::AXError::success);
    observer->addRunLoopSourceToMainLoop();
    const auto timer = port.mainLoop.scheduleRepeatingTimer(30s, [&] { events.note("timer"); });

    // The alert stays open for 70 s of virtual time. During that time the user's move raises
    // windowMoved and a block is queued for 10 s later.
    alerts.script(SimAlertAnswer::click("Save")
                      .during([&] {
                          desktop.moveWindowAsUser(window, Rect(10, 0, 400, 300));
                          port.mainLoop.asyncAfter(10s, [&] { events.note("block"); });
                      })
                      .taking(70s));
    Alert alert = nameAndApps();
    port.mainLoop.async([&] {
        EXPECT_EQ(port.alerts.runModal(alert), 1000);
        events.note("closed");
    });
    // Trace: the queued block runs at 10 s while the alert is open. At 70 s runModal returns and
    // "closed" is noted first. Then the held windowMoved is delivered, and the timer, due at 30 s
    // and 60 s, fires once.
    desktop.loop().runUntilIdle();

    // The timer was due at 30 s and 60 s; it fires once, after the alert, and then keeps its rhythm.
    EXPECT_EQ(events.list,
              (std::vector<std::string>{"block@10", "closed@70", std::string(ax::windowMoved) + "@70", "timer@70"}));
    EXPECT_FALSE(alerts.isRunning());
    desktop.loop().advance(29s);
    EXPECT_EQ(events.list.size(), 4u);
    // The timer's next tick is 30 s after 70 s, so nothing fires at 99 s and it fires at 100 s.
    desktop.loop().advance(1s);
    EXPECT_EQ(events.list.back(), "timer@100");
}

}  // namespace
}  // namespace varonel::sim
