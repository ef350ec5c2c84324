/*
 * Tests the rename-layout and name-the-setup dialogs built on DialogTest. Each test scripts the
 * simulated alert's answer, opens the dialog from the menu, by hot key or directly, and checks the
 * shown alert, the stored layout or setup name and the menu. RenameTest launches the editor app,
 * stores Desk and refreshes the menu. storeUnseenLayout then adds a layout behind the menu's back,
 * so whether "Unseen" appears reveals whether the dialog's outcome refreshed the menu.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Controller/DialogTestSupport.h"
#include "Support/DatabaseFaults.h"

namespace varonel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SimAlertAnswer;

// A single half-screen position for the editor app, shared by all stored layouts.
const PositionsMap editorOnly{{"com.example.Editor", {{0.0f, 0.0f, 0.5f, 0.5f}}}};

class RenameTest : public testing::DialogTest {
protected:
    Layout desk;

    void SetUp() override {
        DialogTest::SetUp();
        launch("com.example.Editor");
        desk = store("Desk", editorOnly);
        access().refreshMenu();
    }
    // Scans every stored layout for the id; if none matches, it records a failure and returns a
    // default Layout so the test can go on.
    Layout stored(const Uuid& id) {
        for (const Layout& layout : layouts().fetchAll()) {
            if (layout.id == id) {
                return layout;
            }
        }
        ADD_FAILURE() << "no such layout";
        return {};
    }
    // Stored behind the menu's back: shown only once the menu is refreshed.
    void storeUnseenLayout() { store("Unseen", editorOnly, 50); }
};

TEST_F(RenameTest, DialogShowsTheNameWithTheDisplayNameAsPlaceholder) {
    // A layout with no name is listed under "Editor"; its rename field is empty, with "Editor" as
    // the placeholder.
    const Layout unnamed = store(std::nullopt, editorOnly, 2);
    access().refreshMenu();
    struct Case {
        std::vector<std::string> item;
        std::string field;
    };
    const Case cases[] = {
        {{"Desk", "Rename…"}, "field 0,0,200x24 \"Desk\" placeholder \"Desk\""},
        {{"Editor", "Rename…"}, "field 0,0,200x24 \"\" placeholder \"Editor\""},
    };
    for (const Case& c : cases) {
        alerts().clear();
        alerts().script(SimAlertAnswer::escape());
        choose(c.item);
        const sim::SimAlertRecord& record = onlyAlert();
        EXPECT_EQ(record.shown.messageText, "Rename layout");
        EXPECT_THAT(record.shown.buttonTitles, ElementsAre("Save", "Cancel"));
        EXPECT_THAT(testing::describe(*record.shown.accessoryView), ElementsAre(c.field));
        EXPECT_TRUE(testing::firstResponderIs(record.shown, platform::AlertView::Kind::textField));
        EXPECT_TRUE(record.activatedFirst) << "the dialog comes to the front of other applications";
    }
    // Escaping the dialog leaves the unnamed layout exactly as stored.
    EXPECT_EQ(stored(unnamed.id), unnamed);
}

TEST_F(RenameTest, ConfirmedNameIsTrimmedOrClearedAndOnlyTheNameChanges) {
    struct Case {
        const char* why;
        SimAlertAnswer answer;
        std::optional<std::string> name;
        const char* menuLine;
    };
    // Leading and trailing whitespace, including tabs and the trailing ideographic space, is
    // trimmed, while the inner double space is kept; an all-blank entry stores no name, so the
    // menu falls back to "Editor".
    const Case cases[] = {
        {"outer spaces go, inner stay", SimAlertAnswer::click("Save").typing(" \t Desk  Two\u3000"), "Desk  Two",
         "Desk  Two"},
        {"blank clears the name", SimAlertAnswer::click("Save").typing(" \t "), std::nullopt, "Editor"},
        {"unchanged is stored again", SimAlertAnswer::click("Save"), "Desk", "Desk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Desk is restored and the menu refreshed before Unseen is stored, so each case starts
        // from the same state.
        layouts().upsert(desk);
        access().refreshMenu();
        storeUnseenLayout();
        alerts().script(c.answer);
        choose({"Desk", "Rename…"});

        Layout expected = desk;
        expected.name = c.name;
        EXPECT_EQ(stored(desk.id), expected) << "every other field, last use included, as it was";
        EXPECT_TRUE(menuShows(c.menuLine));
        EXPECT_TRUE(menuShows("Unseen")) << "the menu was refreshed";
        // Unseen is removed so the next case can store it again unseen.
        for (const Layout& layout : layouts().fetchAll()) {
            if (layout.name == "Unseen") {
                layouts().remove(layout.id);
            }
        }
    }
}

TEST_F(RenameTest, CancelOrEscapeChangesNothing) {
    storeUnseenLayout();
    for (SimAlertAnswer answer :
         {SimAlertAnswer::click("Cancel").typing("Home"), SimAlertAnswer::escape().typing("Home")}) {
        alerts().script(answer);
        choose({"Desk", "Rename…"});
        EXPECT_EQ(stored(desk.id), desk);
        // Cancel and escape do not refresh the menu, so Unseen stays hidden.
        EXPECT_FALSE(menuShows("Unseen"));
    }
}

TEST_F(RenameTest, FailedWriteIsDroppedAndTheMenuStillRefreshed) {
    storeUnseenLayout();
    {
        // The write lock is held while the dialog is confirmed, so the rename write fails; it is
        // released at the end of the block.
        testing::HeldWriteLock lock(f.databasePath());
        alerts().script(SimAlertAnswer::click("Save").typing("Home"));
        choose({"Desk", "Rename…"});
    }
    EXPECT_EQ(stored(desk.id), desk);
    EXPECT_TRUE(menuShows("Unseen"));
}

TEST_F(RenameTest, RenameCurrentHotKeyOpensTheDialogOnlyForACurrentLayout) {
    press(platform::kVK_ANSI_R);
    EXPECT_THAT(alerts().shown(), IsEmpty()) << "no last-used layout";

    const Layout unseen = store("Unseen", editorOnly, 50);
    // Unseen was stored after the last refresh, so it is not among the loaded layouts, and R does
    // nothing.
    setups().setLastUsedLayout(unseen.id, sig);
    press(platform::kVK_ANSI_R);
    EXPECT_THAT(alerts().shown(), IsEmpty()) << "the last-used layout is not among the loaded ones";

    setups().setLastUsedLayout(desk.id, sig);
    alerts().script(SimAlertAnswer::click("Save").typing("Home"));
    press(platform::kVK_ANSI_R);
    EXPECT_EQ(testing::nameField(onlyAlert().shown).text, "Desk");
    EXPECT_EQ(stored(desk.id).name, "Home");
}

class NamingTest : public testing::DialogTest {
protected:
    // The first menu line is the setup's name, or the unnamed placeholder.
    std::string header() { return menuLines().front(); }
};

TEST_F(NamingTest, DialogNamesTheSetupAndTheMenuHeaderShowsIt) {
    // Surrounding spaces are trimmed, so the stored name is "Home Office".
    alerts().script(SimAlertAnswer::click("Save").typing("  Home Office "));
    choose({"Name this Monitor Setup…"});

    const sim::SimAlertRecord& record = onlyAlert();
    EXPECT_EQ(record.shown.messageText, "Name this Monitor Setup");
    EXPECT_THAT(record.shown.buttonTitles, ElementsAre("Save", "Cancel"));
    EXPECT_THAT(testing::describe(*record.shown.accessoryView),
                ElementsAre("field 0,0,220x24 \"\" placeholder \"Work, Home, Laptop…\""));
    EXPECT_TRUE(testing::firstResponderIs(record.shown, platform::AlertView::Kind::textField));
    EXPECT_TRUE(record.activatedFirst);
    EXPECT_EQ(setups().name(sig), "Home Office");
    EXPECT_EQ(header(), "Home Office  (disabled)");
}

TEST_F(NamingTest, BlankEntryCancelAndEscapeKeepThePreviousName) {
    setups().setName("Home", sig);
    // A no-break space counts as blank too, so this Save keeps "Home".
    const SimAlertAnswer answers[] = {
        SimAlertAnswer::click("Save").typing(" \t\u00A0"),
        SimAlertAnswer::click("Cancel").typing("Work"),
        SimAlertAnswer::escape().typing("Work"),
    };
    for (const SimAlertAnswer& answer : answers) {
        alerts().script(answer);
        choose({"Name this Monitor Setup…"});
        // The field opens prefilled with the current name.
        EXPECT_EQ(testing::nameField(alerts().shown().back().shown).text, "Home");
        EXPECT_EQ(setups().name(sig), "Home");
    }
}

TEST_F(NamingTest, NameGoesToTheSetupInForceWhenTheDialogOpened) {
    const auto side = testing::display(2, "22222222-2222-2222-2222-222222222222", {1440, 0, 1440, 900});
    // While the dialog is open, a second display is added, which changes the signature; the name
    // still goes to sig, the setup in force when the dialog opened.
    alerts().script(SimAlertAnswer::click("Save").typing("Laptop").during([&] {
        f.desktop.addDisplay(side);
        f.desktop.postScreenParametersChanged();
    }));
    choose({"Name this Monitor Setup…"});
    EXPECT_EQ(setups().name(sig), "Laptop");
    EXPECT_EQ(setups().name(f.signature()), std::nullopt);
}

TEST_F(NamingTest, UnreadableNameShowsAnEmptyFieldWhoseConfirmationWritesNothing) {
    setups().setName("Home", sig);
    // The hidden table makes the name unreadable as the dialog opens, so the field starts empty;
    // reading is restored before Save, and confirming the empty field writes nothing, so "Home"
    // remains.
    auto hidden = std::make_unique<testing::HiddenTable>(f.databasePath(), "setups");
    // The database is readable again before the user confirms.
    alerts().script(SimAlertAnswer::click("Save").during([&] { hidden.reset(); }));
    access().presentNamingDialog();
    EXPECT_EQ(testing::nameField(onlyAlert().shown).text, "");
    EXPECT_EQ(setups().name(sig), "Home");
}

}  // namespace
}  // namespace varonel
