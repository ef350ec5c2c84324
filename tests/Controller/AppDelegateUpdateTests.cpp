/*
 * Tests updating a stored layout from the windows on screen, both through the menu's Update dialog
 * and through the hot key that updates the current layout with no dialog. The dialog lists the
 * running applications with windows and checks the ones the layout already holds. Only confirmed,
 * checked applications get new normalized frames, and they alone make up the new window order and
 * z-order; other applications keep their stored positions. Both paths keep the id, name, creation
 * time and setup and refresh the menu. The dialog path sets the last-used time, and the hot-key
 * path also records the frontmost application and writes a save-flow log line. Tests with no
 * windows, an unreadable or deleted layout, a held write lock or no current layout check that the
 * update ends silently or is logged as failed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Controller/DialogTestSupport.h"
#include "Support/DatabaseFaults.h"
#include "WindowGeometry/DesktopCanvas.h"

namespace varonel {
namespace {

using platform::Rect;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SimAlertAnswer;

// Bundle identifiers for the four applications; the dialog's checkboxes show them by their last
// letter.
const std::string appA = "com.example.A";
const std::string appB = "com.example.B";
const std::string appC = "com.example.C";
const std::string appD = "com.example.D";

// Maps each frame through DesktopCanvas::normalize against the canvas; the default 1440 x 900
// canvas is the fixture's single display.
std::vector<NormalizedFrame> normalized(const std::vector<Rect>& frames, Rect canvas = Rect(0, 0, 1440, 900)) {
    std::vector<NormalizedFrame> result;
    for (const Rect& frame : frames) {
        result.push_back(DesktopCanvas::normalize(frame, canvas));
    }
    return result;
}

// Stored: A with two frames, B with three, C with one. On screen: A with three windows, B with
// one, D with one, activated A, B, D (D frontmost); C is not running.
class UpdateTest : public testing::DialogTest {
protected:
    // Three 400 x 300 windows side by side along the top, starting 25 points down.
    const std::vector<Rect> aNow{Rect(0, 25, 400, 300), Rect(400, 25, 400, 300), Rect(800, 25, 400, 300)};
    const std::vector<Rect> bNow{Rect(100, 400, 500, 400)};
    const std::vector<Rect> dNow{Rect(700, 400, 600, 400)};
    // Fractions of the canvas as x, y, width, height: A has two frames, B three, C one.
    const PositionsMap stored{
        {appA, {{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f, 0.5f}}},
        {appB, {{0.0f, 0.5f, 0.25f, 0.25f}, {0.25f, 0.5f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.25f, 0.25f}}},
        {appC, {{0.75f, 0.75f, 0.25f, 0.25f}}},
    };
    Layout desk;

    // Desk starts with a window order of C then A and a z-order naming only C, so an update must
    // replace both with the checked applications alone; the refresh puts Desk in the menu.
    void SetUp() override {
        DialogTest::SetUp();
        desk = store("Desk", stored);
        desk.windowOrder = {appC, appA};
        desk.zOrder = {{appC, 0}};
        layouts().upsert(desk);
        access().refreshMenu();
    }

    // Activating them in the order A, B, D leaves D frontmost.
    void putWindowsOnScreen() {
        f.desktop.activateAsUser(launchWith(appA, aNow));
        f.desktop.activateAsUser(launchWith(appB, bNow));
        f.desktop.activateAsUser(launchWith(appD, dNow));
    }

    // Reads Desk back by id; a missing Desk fails the test and returns an empty layout.
    Layout storedDesk() {
        for (const Layout& layout : layouts().fetchAll()) {
            if (layout.id == desk.id) {
                return layout;
            }
        }
        ADD_FAILURE() << "Desk is gone";
        return {};
    }

    // Stored behind the menu's back: shown only once the menu is refreshed.
    void storeUnseenLayout() { store("Unseen", {{appD, {{0.0f, 0.0f, 1.0f, 1.0f}}}}, 50); }

    // The expected z-order is captured live from the platform for just the given applications.
    std::vector<ZSlot> zSlotsNow(const std::set<std::string>& bundleIDs) {
        return AppDelegate::captureZSlots(f.desktop.platform(), bundleIDs);
    }
};

// The accessory is 22 points per checkbox row plus 30 for the label and its gap: three rows give
// 66 + 30 = 96. A and B are on because Desk holds them, D is off because it does not, and C is
// missing because it has no window.
TEST_F(UpdateTest, DialogShowsTheSnapshotsApplicationsWithTheLayoutsOwnSwitchedOn) {
    putWindowsOnScreen();
    alerts().script(SimAlertAnswer::escape());
    choose({"Desk", "Update"});

    const sim::SimAlertRecord& record = onlyAlert();
    EXPECT_EQ(record.shown.messageText, "Update \"Desk\"");
    EXPECT_THAT(record.shown.buttonTitles, ElementsAre("Update", "Cancel"));
    EXPECT_FALSE(record.shown.initialFirstResponderTag);
    // The program activates itself before it shows the dialog.
    EXPECT_TRUE(record.activatedFirst);
    EXPECT_THAT(
        testing::describe(*record.shown.accessoryView),
        ElementsAre("container 0,0,260x96", "label 0,74,260x22 \"Update positions for:\" secondary",
                    "checkbox 0,44,260x22 \"A\" on", "checkbox 0,22,260x22 \"B\" on", "checkbox 0,0,260x22 \"D\" off"));
    EXPECT_EQ(storedDesk(), desk) << "escape changes nothing";
}

// A single row gives a container 22 + 30 = 52 points high.
TEST_F(UpdateTest, DialogForOneApplication) {
    launchWith(appD, dNow);
    alerts().script(SimAlertAnswer::click("Cancel"));
    choose({"Desk", "Update"});
    EXPECT_THAT(testing::describe(*onlyAlert().shown.accessoryView),
                ElementsAre("container 0,0,260x52", "label 0,30,260x22 \"Update positions for:\" secondary",
                            "checkbox 0,0,260x22 \"D\" off"));
    EXPECT_EQ(storedDesk(), desk);
}

TEST_F(UpdateTest, CheckedApplicationsGetNewPositionsAndAloneMakeTheOrders) {
    struct Case {
        const char* why;
        SimAlertAnswer answer;
        PositionsMap positions;
        std::vector<std::string> windowOrder;
        std::set<std::string> replaced;
    };
    putWindowsOnScreen();
    const Case cases[] = {
        {"confirmed as shown",
         SimAlertAnswer::click("Update"),
         {{appA, normalized(aNow)}, {appB, normalized(bNow)}, {appC, stored.at(appC)}},
         {appA, appB},
         {appA, appB}},
        {"D switched on, A off",
         SimAlertAnswer::click("Update").setting(appD, true).setting(appA, false),
         {{appA, stored.at(appA)}, {appB, normalized(bNow)}, {appC, stored.at(appC)}, {appD, normalized(dNow)}},
         {appB, appD},
         {appB, appD}},
    };
    // Stored after the windows but before any update, so finding it in the menu proves the update
    // refreshed the menu.
    storeUnseenLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The user is back in D after the previous dialog.
        f.desktop.activateAsUser(f.desktop.platform().workspace.runningApplications(appD).front().pid);
        // Each case starts again from the original Desk, and a further 60 s makes the new
        // last-used time differ from the previous case's.
        layouts().upsert(desk);
        f.advance(std::chrono::seconds(60));
        alerts().script(c.answer);
        choose({"Desk", "Update"});

        const Layout updated = storedDesk();
        EXPECT_EQ(updated.positions, c.positions);
        EXPECT_EQ(updated.windowOrder, c.windowOrder);
        // The z-order holds slots only for the applications that were replaced.
        EXPECT_EQ(updated.zOrder, zSlotsNow(c.replaced));
        EXPECT_EQ(updated.focusedBundleID, appD) << "the application frontmost before the dialog";
        EXPECT_EQ(updated.lastUsedAt, f.desktop.platform().mainLoop.now());
        EXPECT_EQ(updated.createdAt, desk.createdAt);
        EXPECT_EQ(updated.name, desk.name);
        EXPECT_EQ(updated.monitorBucket, desk.monitorBucket);
    }
    EXPECT_TRUE(menuShows("Unseen")) << "the menu was refreshed";
    // An update leaves the setup's last-used layout unset.
    EXPECT_EQ(setups().lastUsedLayout(sig), std::nullopt) << "an update marks nothing as last used";
    EXPECT_THAT(saveFlowLines(), IsEmpty()) << "the dialog logs nothing";
    EXPECT_EQ(alerts().unscriptedCount(), 0u);
}

// Cancel, Escape even with D switched on, and Update with every checkbox off all leave Desk
// unchanged; three dialogs are shown in all.
TEST_F(UpdateTest, NothingIsStoredWithoutAConfirmedCheckedApplication) {
    putWindowsOnScreen();
    const SimAlertAnswer answers[] = {
        SimAlertAnswer::click("Cancel"),
        SimAlertAnswer::escape().setting(appD, true),
        SimAlertAnswer::click("Update").setting(appA, false).setting(appB, false),
    };
    for (const SimAlertAnswer& answer : answers) {
        alerts().script(answer);
        choose({"Desk", "Update"});
        EXPECT_EQ(storedDesk(), desk);
    }
    EXPECT_EQ(alerts().shown().size(), 3u);
}

// The second display at x 1440 widens the canvas to 2880 x 900, so A's new frames are normalized
// against that width, while the layout keeps its own setup name, "elsewhere".
TEST_F(UpdateTest, UnnamedLayoutOfAnotherSetupKeepsItsSetupAndTakesTodaysCanvas) {
    launchWith(appA, aNow);
    Layout other = desk;
    other.id = Uuid::random();
    other.name = std::nullopt;
    other.monitorBucket = "elsewhere";
    other.positions = {{appA, stored.at(appA)}, {appC, stored.at(appC)}};
    layouts().upsert(other);
    f.desktop.addDisplay(testing::display(2, "22222222-2222-2222-2222-222222222222", {1440, 0, 1440, 900}));

    alerts().script(SimAlertAnswer::click("Update"));
    // Started by id rather than from the menu.
    access().beginUpdateLayout(other.id);
    run();

    // An unnamed layout is titled by its applications joined with " + ".
    EXPECT_EQ(onlyAlert().shown.messageText, "Update \"A + C\"");
    Layout updated;
    for (const Layout& layout : layouts().fetchAll()) {
        if (layout.id == other.id) {
            updated = layout;
        }
    }
    EXPECT_EQ(updated.monitorBucket, "elsewhere");
    EXPECT_EQ(updated.positions.at(appA), normalized(aNow, Rect(0, 0, 2880, 900)));
    // Nothing was frontmost before the dialog, and this program, frontmost for it, does not count.
    EXPECT_EQ(updated.focusedBundleID, std::nullopt);
}

TEST_F(UpdateTest, LayoutGoneOrUnreadableOrNoWindowsEndsSilently) {
    launch(appA);  // running, without a window: the snapshot is empty
    choose({"Desk", "Update"});
    EXPECT_THAT(alerts().shown(), IsEmpty()) << "no windows";

    launchWith(appB, bNow);
    {
        // The layouts table is hidden only within this scope, so the read fails and the update
        // ends before any dialog.
        testing::HiddenTable hidden(f.databasePath(), "layouts");
        choose({"Desk", "Update"});
    }
    EXPECT_THAT(alerts().shown(), IsEmpty()) << "unreadable layouts";

    layouts().remove(desk.id);  // deleted since the menu was built
    choose({"Desk", "Update"});
    EXPECT_THAT(alerts().shown(), IsEmpty()) << "no such layout";
    EXPECT_THAT(layouts().fetchAll(), IsEmpty());
}

// The update of the current layout, without a dialog.
class UpdateCurrentTest : public UpdateTest {
protected:
    // Marks Desk as the setup's last-used layout, which makes it the current layout the hot key
    // updates.
    void SetUp() override {
        UpdateTest::SetUp();
        setups().setLastUsedLayout(desk.id, sig);
        access().refreshMenu();
        // Otherwise the applications these tests launch would have their first windows placed at
        // the current layout's frames, and the update would read those back.
        f.desktop.setDefault("autoSwitch", platform::Value(false));
    }
};

// C has no window, so it keeps its stored frames; D is not in Desk, so it is not added, even
// though it is frontmost and becomes the focus.
TEST_F(UpdateCurrentTest, OwnApplicationsWithWindowsAreReplacedAndLogged) {
    putWindowsOnScreen();
    f.advance(std::chrono::seconds(60));
    storeUnseenLayout();

    // The U hot key with control, option and command updates the current layout at once, with no
    // dialog.
    press(platform::kVK_ANSI_U);

    const Layout updated = storedDesk();
    EXPECT_EQ(updated.positions,
              (PositionsMap{{appA, normalized(aNow)}, {appB, normalized(bNow)}, {appC, stored.at(appC)}}))
        << "C has no window and keeps its positions; D is not the layout's and is not added";
    EXPECT_EQ(updated.windowOrder, (std::vector<std::string>{appA, appB}));
    EXPECT_EQ(updated.zOrder, zSlotsNow({appA, appB}));
    EXPECT_EQ(updated.focusedBundleID, appD) << "the application frontmost now";
    EXPECT_EQ(updated.lastUsedAt, f.desktop.platform().mainLoop.now());
    EXPECT_EQ(updated.createdAt, desk.createdAt);
    EXPECT_EQ(setups().lastUsedLayout(sig), desk.id);
    EXPECT_THAT(alerts().shown(), IsEmpty());
    EXPECT_THAT(saveFlowLines(), ElementsAre("save-flow: updated current \"Desk\""));
    EXPECT_TRUE(menuShows("Unseen")) << "the menu was refreshed";
}

// Only D is open and Desk does not hold it, so nothing is written or logged and the menu is not
// refreshed.
TEST_F(UpdateCurrentTest, NoneOfItsApplicationsOpenDoesNothingAtAll) {
    launchWith(appD, dNow);
    storeUnseenLayout();
    press(platform::kVK_ANSI_U);
    EXPECT_EQ(storedDesk(), desk);
    EXPECT_THAT(saveFlowLines(), IsEmpty());
    EXPECT_FALSE(menuShows("Unseen")) << "no refresh";
}

// The write lock is held only while the key is pressed; the write fails, Desk stays as stored, one
// FAILED line naming the lock is logged at error level, and the menu is still refreshed.
TEST_F(UpdateCurrentTest, FailedWriteIsLoggedAsFailedAndTheMenuStillRefreshed) {
    putWindowsOnScreen();
    storeUnseenLayout();
    {
        testing::HeldWriteLock lock(f.databasePath());
        press(platform::kVK_ANSI_U);
    }
    EXPECT_EQ(storedDesk(), desk);
    const auto lines = saveFlowLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines.front(), ::testing::StartsWith("save-flow: update FAILED \"Desk\": "));
    EXPECT_THAT(lines.front(), ::testing::HasSubstr("locked"));
    const auto entries = f.desktop.logEntries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const sim::SimLogEntry& e) {
        return e.level == platform::LogLevel::error && e.message.starts_with("save-flow: update FAILED");
    }));
    EXPECT_TRUE(menuShows("Unseen"));
}

// The cancelled naming dialog leaves this program frontmost; the update still replaces A's frames
// but records no focus.
TEST_F(UpdateCurrentTest, ThisProgramLeftFrontmostByADialogIsNoFocus) {
    putWindowsOnScreen();
    alerts().script(SimAlertAnswer::click("Cancel"));
    choose({"Name this Monitor Setup…"});
    ASSERT_EQ(f.desktop.frontmostPid(), sim::SimDesktop::ownPid);
    press(platform::kVK_ANSI_U);
    EXPECT_EQ(storedDesk().positions.at(appA), normalized(aNow));
    EXPECT_EQ(storedDesk().focusedBundleID, std::nullopt);
}

// The last-used layout is set to an id that no stored layout has.
TEST_F(UpdateCurrentTest, NoCurrentLayoutDoesNothing) {
    putWindowsOnScreen();
    setups().setLastUsedLayout(Uuid::random(), sig);
    press(platform::kVK_ANSI_U);
    EXPECT_EQ(storedDesk(), desk);
    EXPECT_THAT(saveFlowLines(), IsEmpty());
    EXPECT_THAT(alerts().shown(), IsEmpty());
}

}  // namespace
}  // namespace varonel
