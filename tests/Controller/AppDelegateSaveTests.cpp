/*
 * Tests the save-layout flow that pressing S starts. Each test launches simulated applications
 * with windows, scripts the answer to the alert before pressing the key, and then checks four
 * things: the alert that was shown, the rows in the layout store, the setup store's last-used
 * mark, and the menu or log. The DialogTest fixture supplies the desktop `f`, the current setup
 * signature `sig` and the store accessors. The `alerts().script(...)` call must come before
 * `press`, because the dialog consumes the next scripted answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// The single display's canvas. The frames below lie on it, and normalized() uses it unless another
// canvas is passed.
const Rect desktopCanvas(0, 0, 1440, 900);
const Rect editorFirst(100, 50, 800, 600);
const Rect editorSecond(300, 200, 600, 400);
const Rect mailFrame(700, 100, 600, 500);
const Rect browserFrame(0, 25, 1440, 875);

// Normalises each frame against the canvas in input order, giving the per-application list that a
// layout's positions hold. An empty input gives an empty result.
std::vector<NormalizedFrame> normalized(std::vector<Rect> frames, Rect canvas = desktopCanvas) {
    std::vector<NormalizedFrame> result;
    for (const Rect& frame : frames) {
        result.push_back(DesktopCanvas::normalize(frame, canvas));
    }
    return result;
}

class SaveTest : public testing::DialogTest {};

// The applications are launched in a different order from the expected rows, so the check proves
// the checkboxes are sorted by identifier. Each row is 22 high, stacked from y 0 up, and the label
// and field sit at higher y. The container height is 22n + 22 + 8 + 24: one application gives 76,
// three give 120.
TEST_F(SaveTest, DialogLaysOutOneRowPerApplicationInIdentifierOrder) {
    struct Case {
        std::vector<std::string> bundleIDs;  // launched in this order
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"com.example.Editor"},
         {"container 0,0,260x76", "field 0,52,260x24 \"\" placeholder \"Layout 1\"",
          "label 0,22,260x22 \"Include apps:\" secondary", "checkbox 0,0,260x22 \"Editor\" on"}},
        {{"org.example.Mail", "com.example.Editor", "com.example.Browser"},
         {"container 0,0,260x120", "field 0,96,260x24 \"\" placeholder \"Layout 1\"",
          "label 0,66,260x22 \"Include apps:\" secondary", "checkbox 0,44,260x22 \"Browser\" on",
          "checkbox 0,22,260x22 \"Editor\" on", "checkbox 0,0,260x22 \"Mail\" on"}},
    };
    for (const Case& c : cases) {
        // Clears the previous case's alert so that onlyAlert() sees this case's dialog alone.
        alerts().clear();
        for (const auto& bundleID : c.bundleIDs) {
            const auto pid = launchWith(bundleID, {editorFirst});
            f.desktop.activateAsUser(pid);
        }
        // Escape dismisses the dialog without storing anything, so cases do not leave layouts
        // behind.
        alerts().script(SimAlertAnswer::escape());
        press(platform::kVK_ANSI_S);

        const sim::SimAlertRecord& record = onlyAlert();
        EXPECT_EQ(record.shown.messageText, "Save current layout");
        EXPECT_THAT(record.shown.buttonTitles, ElementsAre("Save", "Cancel"));
        ASSERT_TRUE(record.shown.accessoryView);
        EXPECT_EQ(testing::describe(*record.shown.accessoryView), c.expected);
        EXPECT_TRUE(testing::firstResponderIs(record.shown, platform::AlertView::Kind::textField));
        EXPECT_TRUE(record.activatedFirst) << "the dialog comes to the front of other applications";
        // Quits each application this case launched so the next case's dialog lists only its own.
        for (const auto& bundleID : c.bundleIDs) {
            f.desktop.quitApplication(f.desktop.platform().workspace.runningApplications(bundleID).front().pid);
        }
    }
}

// Three things are checked here. The typed name loses its outer spaces and tab but keeps the inner
// double space. The unchecked Browser is absent from the positions, the window order and the
// z-order. The window order keeps the activation sequence, Mail before Editor.
TEST_F(SaveTest, ConfirmedDialogStoresTheCheckedApplicationsAndMarksTheLayoutLastUsed) {
    const auto browser = launchWith("com.example.Browser", {browserFrame});
    const auto mail = launchWith("org.example.Mail", {mailFrame});
    const auto editor = launchWith("com.example.Editor", {editorFirst, editorSecond});
    f.desktop.activateAsUser(mail);
    f.desktop.activateAsUser(browser);
    f.desktop.activateAsUser(editor);  // front to back: Editor, Browser, Mail

    alerts().script(SimAlertAnswer::click("Save").typing("  Desk  Two \t").setting("com.example.Browser", false));
    press(platform::kVK_ANSI_S);
    // No alert appeared beyond the scripted one.
    ASSERT_EQ(alerts().unscriptedCount(), 0u);

    const auto saved = layouts().fetchAll();
    ASSERT_EQ(saved.size(), 1u);
    const Layout& layout = saved.front();
    EXPECT_EQ(layout.name, "Desk  Two");
    EXPECT_EQ(layout.monitorBucket, sig);
    EXPECT_EQ(layout.positions, (PositionsMap{{"com.example.Editor", normalized({editorFirst, editorSecond})},
                                              {"org.example.Mail", normalized({mailFrame})}}));
    EXPECT_THAT(layout.windowOrder, ElementsAre("org.example.Mail", "com.example.Editor"));
    EXPECT_EQ(layout.focusedBundleID, "com.example.Editor") << "the application frontmost before the dialog";
    // The Editor's second window opened last and is in front of its first.
    EXPECT_EQ(layout.zOrder,
              (std::vector<ZSlot>{{"com.example.Editor", 1}, {"com.example.Editor", 0}, {"org.example.Mail", 0}}));
    // The creation time is the simulated main loop's clock at saving, and a fresh layout's
    // last-used time equals it.
    EXPECT_EQ(layout.createdAt, f.desktop.platform().mainLoop.now());
    EXPECT_EQ(layout.lastUsedAt, layout.createdAt);

    // The setup's last-used mark names the new row's id.
    EXPECT_EQ(setups().lastUsedLayout(sig), layout.id);
    EXPECT_TRUE(menuShows("Desk  Two")) << "the menu was refreshed";
    EXPECT_THAT(access().resolveCurrentLayout(), ::testing::Optional(layout));
    EXPECT_THAT(saveFlowLines(), IsEmpty()) << "a save logs nothing";
}

// The typed name alone never saves: Cancel and Escape discard it. Save with every checkbox cleared
// stores nothing either.
TEST_F(SaveTest, NothingIsStoredWithoutAConfirmedCheckedApplication) {
    struct Case {
        const char* why;
        SimAlertAnswer answer;
    };
    const Case cases[] = {
        {"cancel", SimAlertAnswer::click("Cancel").typing("Desk")},
        {"escape", SimAlertAnswer::escape().typing("Desk")},
        {"every checkbox off",
         SimAlertAnswer::click("Save").setting("com.example.Editor", false).setting("org.example.Mail", false)},
    };
    launchWith("com.example.Editor", {editorFirst});
    launchWith("org.example.Mail", {mailFrame});
    for (const Case& c : cases) {
        alerts().script(c.answer);
        press(platform::kVK_ANSI_S);
        // Each scripted answer was consumed, so the dialog did appear in every case.
        EXPECT_EQ(alerts().pendingAnswers(), 0u) << c.why;
        EXPECT_THAT(layouts().fetchAll(), IsEmpty()) << c.why;
        EXPECT_EQ(setups().lastUsedLayout(sig), std::nullopt) << c.why;
    }
    EXPECT_EQ(alerts().unscriptedCount(), 0u);
}

// With no window to record, the shortcut opens no dialog and stores nothing.
TEST_F(SaveTest, NoWindowsMeansNoDialog) {
    launch("com.example.Editor");  // running, but without a window
    press(platform::kVK_ANSI_S);
    EXPECT_THAT(alerts().shown(), IsEmpty());
    EXPECT_THAT(layouts().fetchAll(), IsEmpty());
}

// The placeholder is "Layout n+1", where n is the number of layouts with this setup's signature.
// Four stored layouts give "Layout 5", and the copy filed under "elsewhere" is not counted.
TEST_F(SaveTest, PlaceholderCountsTheSetupsLayoutsAndNamesABlankEntry) {
    launchWith("com.example.Editor", {editorFirst});
    std::vector<Layout> four;
    for (int i = 0; i < 4; ++i) {
        four.push_back(store("Old " + std::to_string(i), {{"com.example.Editor", normalized({editorFirst})}}, i));
    }
    // Another setup's layouts do not count.
    Layout elsewhere = four.front();
    elsewhere.id = Uuid::random();
    elsewhere.monitorBucket = "elsewhere";
    layouts().upsert(elsewhere);

    alerts().script(SimAlertAnswer::escape());
    press(platform::kVK_ANSI_S);
    EXPECT_EQ(testing::nameField(alerts().shown().back().shown).placeholder, "Layout 5");

    // Removing two and adding one leaves three, so the next placeholder is "Layout 4", the same as
    // an existing name.
    layouts().remove(four.back().id);
    store("Layout 4", {{"com.example.Editor", normalized({editorFirst})}}, 9);
    layouts().remove(four.front().id);
    // Spaces and tabs only: the placeholder becomes the name, even though a layout has it already.
    alerts().script(SimAlertAnswer::click("Save").typing(" \t\u00A0 "));
    press(platform::kVK_ANSI_S);
    EXPECT_EQ(testing::nameField(alerts().shown().back().shown).placeholder, "Layout 4");
    const auto saved = layouts().fetch(sig);
    // The count is four: Old 1, Old 2 and the two layouts named "Layout 4".
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved.back().name, "Layout 4");
    EXPECT_EQ(saved[saved.size() - 2].name, "Layout 4");

    // Line breaks are not trimmed.
    f.advance(std::chrono::seconds(1));
    alerts().script(SimAlertAnswer::click("Save").typing("\nDesk \n"));
    press(platform::kVK_ANSI_S);
    EXPECT_EQ(layouts().fetch(sig).back().name, "\nDesk \n");
}

// For its scope, HiddenTable hides the layouts table, so counting fails while the dialog opens.
// The placeholder then falls back to "Layout 1" even though a layout is stored.
TEST_F(SaveTest, UnreadableLayoutsProposeLayoutOne) {
    launchWith("com.example.Editor", {editorFirst});
    store("Old", {{"com.example.Editor", normalized({editorFirst})}});
    {
        testing::HiddenTable hidden(f.databasePath(), "layouts");
        alerts().script(SimAlertAnswer::escape());
        press(platform::kVK_ANSI_S);
    }
    EXPECT_EQ(testing::nameField(onlyAlert().shown).placeholder, "Layout 1");
}

// Both applications have no display name. A title falls back to the identifier's last
// dot-separated part: "org.example.Tool" becomes "Tool", and "Toolbox", which has no dot, stays
// whole.
TEST_F(SaveTest, ApplicationTitlesFallBackToTheIdentifier) {
    f.desktop.addWindow(
        f.desktop.launchApplication({"org.example.Tool", std::nullopt, platform::ActivationPolicy::regular}),
        {editorFirst});
    f.desktop.addWindow(f.desktop.launchApplication({"Toolbox", std::nullopt, platform::ActivationPolicy::regular}),
                        {mailFrame});
    // The checkbox is still addressed by identifier, not by title.
    alerts().script(SimAlertAnswer::click("Save").setting("org.example.Tool", false));
    press(platform::kVK_ANSI_S);
    // Rows sort by identifier byte order: "Toolbox" sorts before "org.example.Tool", so it sits at
    // the higher y. The superset match ignores the container, label and field rows.
    EXPECT_THAT(testing::describe(*onlyAlert().shown.accessoryView),
                ::testing::IsSupersetOf({"checkbox 0,22,260x22 \"Toolbox\" on", "checkbox 0,0,260x22 \"Tool\" on"}));
    const auto saved = layouts().fetchAll();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().positions, (PositionsMap{{"Toolbox", normalized({mailFrame})}}));
}

// Mail's only window is minimised. It is still stored in positions, but it is left out of both the
// window order and the z-order.
TEST_F(SaveTest, ApplicationWithOnlyMinimizedWindowsGetsPositionsButNoPlaceInTheOrder) {
    launchWith("com.example.Editor", {editorFirst});
    const auto mail = launch("org.example.Mail");
    f.desktop.addWindow(mail, {mailFrame, true});
    alerts().script(SimAlertAnswer::click("Save"));
    press(platform::kVK_ANSI_S);
    const auto saved = layouts().fetchAll();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().positions.at("org.example.Mail"), normalized({mailFrame}));
    EXPECT_THAT(saved.front().windowOrder, ElementsAre("com.example.Editor"));
    EXPECT_EQ(saved.front().zOrder, (std::vector<ZSlot>{{"com.example.Editor", 0}}));
}

// A display attached while the dialog is open moves the save to the new setup. The signature is
// recomputed after the dialog, and the canvas widens to 2880 x 900.
TEST_F(SaveTest, SetupChangedWhileTheDialogIsOpenGetsTheLayout) {
    launchWith("com.example.Editor", {editorFirst});
    const auto side = testing::display(2, "22222222-2222-2222-2222-222222222222", {1440, 0, 1440, 900});
    alerts().script(SimAlertAnswer::click("Save").during([&] {
        f.desktop.addDisplay(side);
        f.desktop.postScreenParametersChanged();
    }));
    press(platform::kVK_ANSI_S);

    // The signature after the side display joined. It must differ from `sig` for the check to mean
    // anything.
    const std::string wide = f.signature();
    ASSERT_NE(wide, sig);
    const auto saved = layouts().fetchAll();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().monitorBucket, wide);
    // Frames read before the dialog, normalised against the canvas in force at confirmation.
    EXPECT_EQ(saved.front().positions.at("com.example.Editor"), normalized({editorFirst}, Rect(0, 0, 2880, 900)));
    EXPECT_EQ(setups().lastUsedLayout(wide), saved.front().id);
    EXPECT_EQ(setups().lastUsedLayout(sig), std::nullopt);
}

// Nothing is frontmost before the dialog: the focus is whatever is frontmost at confirmation.
class SaveFocusTest : public SaveTest {
protected:
    // Launching without activating leaves nothing frontmost. Mail is optionally activated as if by
    // the user while the dialog is open. Returns the stored focus, or nullopt when nothing was
    // saved, which the size check also reports.
    std::optional<std::string> savedFocus(bool userActivatesMail) {
        launchWith("com.example.Editor", {editorFirst});
        const auto mail = launchWith("org.example.Mail", {mailFrame});
        EXPECT_EQ(f.desktop.frontmostPid(), std::nullopt);
        alerts().script(SimAlertAnswer::click("Save").during([&] {
            if (userActivatesMail) {
                f.desktop.activateAsUser(mail);
            }
        }));
        press(platform::kVK_ANSI_S);
        const auto saved = layouts().fetchAll();
        EXPECT_EQ(saved.size(), 1u);
        return saved.empty() ? std::nullopt : saved.front().focusedBundleID;
    }
};

// The dialog makes this program frontmost, and this program is never recorded as the focus.
TEST_F(SaveFocusTest, ThisProgramFrontmostForItsDialogIsNoFocus) { EXPECT_EQ(savedFocus(false), std::nullopt); }

TEST_F(SaveFocusTest, ApplicationTheUserBroughtForwardDuringTheDialogIsTheFocus) {
    EXPECT_EQ(savedFocus(true), "org.example.Mail");
}

// Cancel leaves this program frontmost (ownPid). A later confirmed dialog still records no focus.
TEST_F(SaveFocusTest, ThisProgramLeftFrontmostByAnEarlierDialogIsNoFocus) {
    launchWith("com.example.Editor", {editorFirst});
    alerts().script(SimAlertAnswer::click("Cancel"));
    press(platform::kVK_ANSI_S);
    ASSERT_EQ(f.desktop.frontmostPid(), sim::SimDesktop::ownPid);
    alerts().script(SimAlertAnswer::click("Save"));
    press(platform::kVK_ANSI_S);
    const auto saved = layouts().fetchAll();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().focusedBundleID, std::nullopt);
}

// The trigger aborts every INSERT into layouts, so the save's write fails. The direct rename is
// visible only if the menu is rebuilt after the failure. One error-level line starting with
// "save-flow" carries the database's message.
TEST_F(SaveTest, FailedWriteIsLoggedAndDoesNotMoveTheLastUsedMark) {
    launchWith("com.example.Editor", {editorFirst});
    const Layout old = store("Old", {{"com.example.Editor", normalized({editorFirst})}});
    setups().setLastUsedLayout(old.id, sig);
    testing::DirectConnection direct(f.databasePath());
    direct.exec("CREATE TRIGGER refuse BEFORE INSERT ON layouts BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Seen only if the menu is refreshed.
    direct.exec("UPDATE layouts SET name = 'Renamed'");

    alerts().script(SimAlertAnswer::click("Save").typing("Desk"));
    press(platform::kVK_ANSI_S);

    EXPECT_EQ(layouts().fetchAll().size(), 1u);
    EXPECT_EQ(setups().lastUsedLayout(sig), old.id) << "the mark names no layout without a row";
    EXPECT_TRUE(menuShows("Renamed"));
    // The log entries are read once here. The error-level count below checks that this list holds
    // exactly one save-flow error.
    const auto entries = f.desktop.logEntries();
    ASSERT_EQ(saveFlowLines().size(), 1u);
    EXPECT_THAT(saveFlowLines().front(), ::testing::StartsWith("save-flow: save FAILED: "));
    EXPECT_THAT(saveFlowLines().front(), ::testing::HasSubstr("refused"));
    EXPECT_EQ(std::count_if(
                  entries.begin(), entries.end(),
                  [](const sim::SimLogEntry& e) {
        return e.level == platform::LogLevel::error && e.message.starts_with("save-flow");
                  }),
              1);
}

// Holding background work keeps beginSaveNewLayout from reaching the dialog until the controller
// has been reset. Once the work is released and run, no alert is shown.
TEST_F(SaveTest, ControllerGoneBeforeTheDialogOpensEndsTheSave) {
    launchWith("com.example.Editor", {editorFirst});
    f.desktop.loop().holdBackground();
    access().beginSaveNewLayout();
    f.controller.reset();
    f.desktop.loop().releaseBackground();
    run();
    EXPECT_THAT(alerts().shown(), IsEmpty());
}

}  // namespace
}  // namespace varonel
