/*
 * Tests the status bar menu and the control-option-command hot keys of a started controller, using
 * a simulated desktop. Each test stores layouts straight into the layout store under the signature
 * captured at SetUp, then refreshes the menu. It then drives the menu by choosing title paths or
 * pressing hot keys. It checks the rendered menu lines, the registered keys, the setup store and
 * the "auto-switch" log. Layouts stored after a refresh stay out of the menu and out of
 * currentLayouts until the next refresh, and several tests rely on that to tell whether a command
 * refreshed the menu.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/VirtualKeyCodes.h"
#include "Storage/StorageTestSupport.h"
#include "Support/ControllerFixture.h"

namespace varonel {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

// Every hot key registration must carry this exact mask; registeredKeys checks each one against it
// and press sends with it.
constexpr std::uint32_t controlOptionCommand = platform::controlKey | platform::optionKey | platform::cmdKey;

class MenuTest : public ::testing::Test {
protected:
    testing::ControllerFixture f;
    // Read once after start, this is the monitorBucket of every saved layout and the key for every
    // setup store query, so later display changes do not move it.
    std::string sig;

    void SetUp() override {
        f.start();
        sig = f.signature();
    }

    AppDelegateTestAccess access() { return f.access(); }
    SetupStore& setups() { return *access().setupStore(); }

    // A saved layout of the current setup, stored without a menu refresh.
    Layout save(const std::string& name, double createdAt, const std::string& bundleID = "com.example.Editor") {
        // createdAt and lastUsedAt both come from the argument; tests pass rising values, such as
        // 1001 to 1012, and expect the layouts back in that order.
        Layout layout{
            .id = Uuid::random(),
            .name = name,
            .monitorBucket = sig,
            .positions = {{bundleID, {{0.1f, 0.1f, 0.5f, 0.5f}}}},
            .windowOrder = {bundleID},
            .focusedBundleID = std::nullopt,
            .zOrder = {},
            .createdAt = testing::secondsSinceEpoch(createdAt),
            .lastUsedAt = testing::secondsSinceEpoch(createdAt),
        };
        // Written behind the menu's back: nothing here refreshes, so the menu and currentLayouts
        // see the layout only after refresh().
        access().layoutStore()->upsert(layout);
        return layout;
    }
    void refresh() { access().refreshMenu(); }

    // Disabled items end in "  (disabled)", and shortcuts follow the title after two spaces, as
    // the expectations below show.
    std::vector<std::string> menuLines() { return f.desktop.statusBar().item().menuLines(); }
    bool menuShows(const std::string& line) {
        const auto lines = menuLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool choose(const std::vector<std::string>& titles) {
        // Reports whether the title path was found; the loop then runs until idle so that the
        // chosen action has finished before the caller checks.
        const bool chosen = f.desktop.statusBar().item().choose(titles);
        f.desktop.loop().runUntilIdle();
        return chosen;
    }
    // The submenu lines of one layout's "Set as Default" item, checked or not, in menu order.
    std::vector<std::string> defaultMarks() {
        std::vector<std::string> marks;
        for (const std::string& line : menuLines()) {
            // Matches both the plain "  Set as Default" and the checked "  ✓ Set as Default"
            // lines.
            if (line.ends_with("Set as Default")) {
                marks.push_back(line);
            }
        }
        return marks;
    }

    std::vector<std::uint32_t> registeredKeys() {
        std::vector<std::uint32_t> keys;
        for (const auto& registration : f.desktop.hotKeys().registrations()) {
            // A wrong modifier mask fails the test, but the key is still collected so the order
            // check can report too.
            EXPECT_EQ(registration.modifiers, controlOptionCommand);
            keys.push_back(registration.keyCode);
        }
        return keys;
    }
    void press(std::uint32_t keyCode) {
        // A failed ASSERT here returns only from press, not from the calling test.
        ASSERT_TRUE(f.desktop.hotKeys().press(keyCode, controlOptionCommand));
        f.desktop.loop().runUntilIdle();
    }

    std::vector<std::string> applyLines() {
        std::vector<std::string> lines;
        for (const std::string& line : f.desktop.logLines("auto-switch")) {
            // One "applying" line is logged per layout applied, so counting these lines counts
            // applications.
            if (line.starts_with("applying")) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

// Registration order is S, U, R followed by the first `digits` digit keys; for example
// fixedAndDigits(2) gives S, U, R, ansiDigitKeys[0], ansiDigitKeys[1].
std::vector<std::uint32_t> fixedAndDigits(std::size_t digits) {
    std::vector<std::uint32_t> keys{platform::kVK_ANSI_S, platform::kVK_ANSI_U, platform::kVK_ANSI_R};
    keys.insert(keys.end(), platform::ansiDigitKeys.begin(),
                platform::ansiDigitKeys.begin() + static_cast<std::ptrdiff_t>(digits));
    return keys;
}

TEST_F(MenuTest, NoLayoutsShowTheEmptyMenuAndOnlyTheFixedHotKeys) {
    EXPECT_THAT(menuLines(),
                ElementsAre("Unnamed monitor setup  (disabled)", "---", "No layouts for this monitor setup  (disabled)",
                            "---", "Save as New Layout…  ⌃⌥⌘S", "Name this Monitor Setup…", "---", "✓ Auto-Switch",
                            "Launch at Login", "---", "Quit Varonel  ⌘Q"));
    // With no layouts, only the three fixed keys are registered.
    EXPECT_THAT(registeredKeys(), ElementsAreArray(fixedAndDigits(0)));
    EXPECT_THAT(access().currentLayouts(), IsEmpty());
}

TEST_F(MenuTest, BeforeStartUpThereIsNoMenuToRefreshAndNoHotKey) {
    // Started untrusted, the controller creates no status item, so a refresh has nothing to fill
    // and registers no keys.
    testing::ControllerFixture untrusted;
    untrusted.desktop.setTrusted(false);
    untrusted.start();
    untrusted.access().refreshMenu();
    EXPECT_EQ(untrusted.desktop.statusBar().itemCount(), 0u);
    EXPECT_THAT(untrusted.desktop.hotKeys().registrations(), IsEmpty());
    EXPECT_THAT(untrusted.access().currentLayouts(), IsEmpty());
}

TEST_F(MenuTest, TwelveLayoutsNumberTheFirstNineForHotKeysAndAllForTheMenu) {
    std::vector<Layout> layouts;
    for (int i = 1; i <= 12; ++i) {
        // Appended rather than "L" + std::to_string(i), which g++ 12 at -O3 warns about falsely.
        std::string name = "L";
        name += std::to_string(i);
        layouts.push_back(save(name, 1000 + i));
    }
    // With twelve layouts, hot keys go to the first nine only: "Apply Now" carries ⌃⌥⌘9 once, and
    // three more "Apply Now" lines, for layouts ten to twelve, carry no shortcut.
    refresh();
    ASSERT_EQ(access().currentLayouts(), layouts);
    EXPECT_THAT(registeredKeys(), ElementsAreArray(fixedAndDigits(9)));
    const auto lines = menuLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  Apply Now  ⌃⌥⌘9"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  Apply Now"), 3);

    for (std::size_t digit = 0; digit < 9; ++digit) {
        SCOPED_TRACE(digit + 1);
        // ansiDigitKeys[0] is digit 1 and applies layouts[0], and so on up to digit 9 and
        // layouts[8].
        press(platform::ansiDigitKeys[digit]);
        EXPECT_EQ(setups().lastUsedLayout(sig), layouts[digit].id);
    }
    // The tenth to twelfth only from the menu.
    for (std::size_t i = 9; i < 12; ++i) {
        ASSERT_TRUE(choose({layouts[i].name.value(), "Apply Now"}));
        EXPECT_EQ(setups().lastUsedLayout(sig), layouts[i].id);
    }
    // Nine presses plus three menu picks give twelve applications.
    EXPECT_EQ(applyLines().size(), 12u);
}

TEST_F(MenuTest, DigitPastTheListAndIdsNotShownDoNothing) {
    const Layout desk = save("Desk", 1);
    const Layout home = save("Home", 2);
    refresh();
    setups().setDefaultLayoutID(desk.id, sig);
    f.desktop.clearLog();

    // Only two digits are registered; events for the third and the sixth still reach the handler.
    for (const std::uint32_t id : {2u, 5u}) {
        // The events go straight to the handler and it accepts them, but with two layouts neither
        // id names a layout, so nothing is applied.
        EXPECT_EQ(f.desktop.hotKeys().sendHotKeyEvent(platform::EventHotKeyID{platform::fourCharCode("VRNL"), id}),
                  platform::noErr);
    }
    f.desktop.loop().runUntilIdle();

    // Ids that no shown layout carries.
    const Layout hidden = save("Hidden", 3);
    StatusBarController& bar = *access().statusBar();
    bar.onApplyLayout(hidden.id);
    bar.onDeleteLayout(hidden.id);
    bar.onSetDefaultLayout(hidden.id);
    f.desktop.loop().runUntilIdle();

    EXPECT_THAT(applyLines(), IsEmpty());
    EXPECT_EQ(setups().lastUsedLayout(sig), std::nullopt);
    EXPECT_EQ(setups().defaultLayoutID(sig), desk.id);
    EXPECT_EQ(access().layoutStore()->fetch(sig).size(), 3u);
    EXPECT_THAT(access().currentLayouts(), ElementsAre(desk, home));
}

// Each of the four reads fails on its own; the others still reach the menu.
TEST_F(MenuTest, FailedReadCountsAsAbsentOrEmptyAlone) {
    struct Case {
        const char* what;
        std::string damage;
        std::vector<std::string> expectedLines;  // the lines that differ from the sound menu
        std::size_t layouts;
    };
    const Layout desk = save("Desk", 1);
    const Layout home = save("Home", 2);
    setups().setName("Office", sig);
    setups().setDefaultLayoutID(desk.id, sig);
    setups().setLastUsedLayout(home.id, sig);
    const std::string row = "UPDATE setups SET ";
    // Each damaging case stores an unreadable value in one column. In the layouts case, damaging
    // Home's row alone leaves zero layouts in the menu, Desk included.
    const Case cases[] = {
        {"nothing fails", "", {"Office  (disabled)", "  ✓ Set as Default", "Update Current (Home)  ⌃⌥⌘U"}, 2},
        {"name", row + "name = X'61'", {"Unnamed monitor setup  (disabled)", "  ✓ Set as Default"}, 2},
        {"default id", row + "defaultLayoutID = X'61'", {"Office  (disabled)", "Rename Current (Home)…  ⌃⌥⌘R"}, 2},
        {"layouts",
         "UPDATE layouts SET positionsData = X'5B5D' WHERE id = '" + home.id.toString() + "'",
         {"Office  (disabled)", "No layouts for “Office” yet  (disabled)"},
         0},
        {"last-used id", row + "lastUsedLayout = X'61'", {"Office  (disabled)", "  ✓ Set as Default"}, 2},
    };
    testing::DirectConnection direct(f.databasePath());
    const std::string soundSetup = "UPDATE setups SET name = 'Office', defaultLayoutID = '" + desk.id.toString() +
                                   "', lastUsedLayout = '" + home.id.toString() + "'";
    const Layout soundHome = home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setup row and Home are restored first, so damage from the previous case does not
        // carry over.
        direct.exec(soundSetup);
        access().layoutStore()->upsert(soundHome);
        if (!c.damage.empty()) {
            direct.exec(c.damage);
        }
        refresh();
        const auto lines = menuLines();
        for (const std::string& expected : c.expectedLines) {
            EXPECT_THAT(lines, Contains(expected));
        }
        EXPECT_EQ(access().currentLayouts().size(), c.layouts);
        EXPECT_THAT(registeredKeys(), ElementsAreArray(fixedAndDigits(c.layouts)));
        // The check mark needs both loaded layouts and a readable default id; in the "default id"
        // case two layouts load, yet no line is checked.
        const bool checked = std::count(lines.begin(), lines.end(), "  ✓ Set as Default") == 1;
        EXPECT_EQ(checked, c.layouts > 0 && c.damage.find("defaultLayoutID") == std::string::npos);
        // Likewise, "Update Current" needs loaded layouts and a readable last-used id.
        const bool current = std::count(lines.begin(), lines.end(), "Update Current (Home)  ⌃⌥⌘U") == 1;
        EXPECT_EQ(current, c.layouts > 0 && c.damage.find("lastUsedLayout") == std::string::npos);
    }
}

TEST_F(MenuTest, SetAsDefaultTogglesAndTheCheckMarkFollows) {
    const Layout desk = save("Desk", 1);
    const Layout home = save("Home", 2);
    refresh();
    // With no default set, both submenus are unchecked, in Desk, Home order.
    EXPECT_THAT(defaultMarks(), ElementsAre("  Set as Default", "  Set as Default"));

    ASSERT_TRUE(choose({"Home", "Set as Default"}));
    EXPECT_EQ(setups().defaultLayoutID(sig), home.id);
    EXPECT_THAT(defaultMarks(), ElementsAre("  Set as Default", "  ✓ Set as Default"));

    ASSERT_TRUE(choose({"Desk", "Set as Default"}));
    EXPECT_EQ(setups().defaultLayoutID(sig), desk.id);
    EXPECT_THAT(defaultMarks(), ElementsAre("  ✓ Set as Default", "  Set as Default"));

    // On the default itself: cleared.
    ASSERT_TRUE(choose({"Desk", "Set as Default"}));
    EXPECT_EQ(setups().defaultLayoutID(sig), std::nullopt);
    EXPECT_THAT(defaultMarks(), ElementsAre("  Set as Default", "  Set as Default"));
}

TEST_F(MenuTest, DeletingTheDefaultLeavesAStaleIdThatNothingShows) {
    const Layout desk = save("Desk", 1);
    const Layout home = save("Home", 2);
    setups().setDefaultLayoutID(desk.id, sig);
    refresh();
    ASSERT_THAT(defaultMarks(), ElementsAre("  ✓ Set as Default", "  Set as Default"));

    ASSERT_TRUE(choose({"Desk", "Delete"}));

    EXPECT_THAT(access().layoutStore()->fetch(sig), ElementsAre(home));
    EXPECT_THAT(access().currentLayouts(), ElementsAre(home));
    // Deleting a layout leaves defaultLayoutID pointing at the deleted id; the menu shows no check
    // mark, and only one digit key remains.
    EXPECT_EQ(setups().defaultLayoutID(sig), desk.id);
    EXPECT_FALSE(menuShows("Desk"));
    EXPECT_THAT(defaultMarks(), ElementsAre("  Set as Default"));
    EXPECT_THAT(registeredKeys(), ElementsAreArray(fixedAndDigits(1)));
}

// A write the database refuses is dropped; the menu is refreshed all the same.
TEST_F(MenuTest, FailedWritesAreDroppedAndTheMenuStillRefreshed) {
    struct Case {
        const char* what;
        const char* trigger;
        std::vector<std::string> item;
    };
    const Case cases[] = {
        {"delete",
         "CREATE TRIGGER refuse BEFORE DELETE ON layouts BEGIN SELECT RAISE(ABORT, 'refused'); END",
         {"Desk", "Delete"}},
        {"set default",
         "CREATE TRIGGER refuse BEFORE INSERT ON setups BEGIN SELECT RAISE(ABORT, 'refused'); END",
         {"Desk", "Set as Default"}},
    };
    testing::DirectConnection direct(f.databasePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied so that each case starts with Desk alone and no setups row; the
        // set-default write therefore cannot land on an existing row, and it meets the INSERT
        // trigger.
        direct.exec("DELETE FROM layouts");
        direct.exec("DELETE FROM setups");
        const Layout desk = save("Desk", 1);
        refresh();
        direct.exec(c.trigger);
        // Seen only once the menu is refreshed.
        save("Home", 2);

        ASSERT_TRUE(choose(c.item));

        // Desk is still stored and no default is set, so the refused write changed nothing.
        EXPECT_THAT(access().layoutStore()->fetch(sig).front(), desk);
        EXPECT_EQ(setups().defaultLayoutID(sig), std::nullopt);
        // Home was stored after the last refresh, so its line proves the menu was refreshed
        // despite the refusal.
        EXPECT_TRUE(menuShows("Home"));
        direct.exec("DROP TRIGGER refuse");
    }
}

TEST_F(MenuTest, AutoSwitchToggleFromAbsentWritesFalseThenTrue) {
    // With no stored value the item shows as checked (see the empty-menu test), so the first
    // toggle writes false rather than true.
    ASSERT_FALSE(f.desktop.platform().userDefaults.object("autoSwitch"));
    ASSERT_TRUE(choose({"Auto-Switch"}));
    EXPECT_EQ(f.desktop.platform().userDefaults.object("autoSwitch"), platform::Value(false));
    EXPECT_TRUE(menuShows("Auto-Switch"));
    EXPECT_FALSE(access().userWantsAutoSwitch());

    ASSERT_TRUE(choose({"Auto-Switch"}));
    EXPECT_EQ(f.desktop.platform().userDefaults.object("autoSwitch"), platform::Value(true));
    EXPECT_TRUE(menuShows("✓ Auto-Switch"));
    EXPECT_TRUE(access().userWantsAutoSwitch());
}

// Every command that opens a dialog, from the menu and from its hot key, reaches the dialog for
// the layout it names.
TEST_F(MenuTest, DialogCommandsFromMenuAndHotKeys) {
    struct Case {
        const char* what;
        std::function<void()> command;
        const char* message;
        const char* fieldText;  // the rename field starts with the layout's name
    };
    // Each case is built as a deferred command, so it runs only after the alerts are cleared.
    const auto menu = [this](std::vector<std::string> titles) {
        return [this, titles] { ASSERT_TRUE(choose(titles)); };
    };
    const auto key = [this](std::uint32_t code) { return [this, code] { press(code); }; };
    const Case cases[] = {
        {"save from the menu", menu({"Save as New Layout…"}), "Save current layout", nullptr},
        {"save by hot key", key(platform::kVK_ANSI_S), "Save current layout", nullptr},
        {"update by id", menu({"Desk", "Update"}), "Update \"Desk\"", nullptr},
        {"rename by id", menu({"Desk", "Rename…"}), "Rename layout", "Desk"},
        {"rename current from the menu", menu({"Rename Current (Home)…"}), "Rename layout", "Home"},
        {"rename current by hot key", key(platform::kVK_ANSI_R), "Rename layout", "Home"},
        {"name the setup", menu({"Name this Monitor Setup…"}), "Name this Monitor Setup", nullptr},
    };
    const auto pid = testing::launchRegular(f.desktop, "com.example.Editor");
    f.desktop.addWindow(pid, {.frame = {100, 100, 400, 300}});
    save("Desk", 1);
    const Layout home = save("Home", 2);
    // The last-used layout is the current one, so the "Current" commands and the R key name Home.
    setups().setLastUsedLayout(home.id, sig);
    refresh();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.desktop.alerts().clear();
        c.command();
        f.desktop.loop().runUntilIdle();
        const auto& shown = f.desktop.alerts().shown();
        // Each command must open exactly one dialog.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].shown.messageText, c.message);
        if (c.fieldText) {
            EXPECT_EQ(shown[0].shown.accessoryView->text, c.fieldText);
        }
    }
}

TEST_F(MenuTest, CurrentLayoutCommandsWithoutACurrentLayoutDoNothing) {
    const auto pid = testing::launchRegular(f.desktop, "com.example.Editor");
    f.desktop.addWindow(pid, {.frame = {100, 100, 400, 300}});
    const Layout desk = save("Desk", 1);
    refresh();
    const auto before = menuLines();
    // With no last-used layout, neither "Current" item is shown, and the R and U keys show no
    // dialog, log nothing and leave the store as it was.
    EXPECT_THAT(before, Not(Contains(::testing::StartsWith("Update Current"))));
    EXPECT_THAT(before, Not(Contains(::testing::StartsWith("Rename Current"))));
    f.desktop.clearLog();

    press(platform::kVK_ANSI_R);
    press(platform::kVK_ANSI_U);

    EXPECT_THAT(f.desktop.alerts().shown(), IsEmpty());
    EXPECT_THAT(f.desktop.logLines("auto-switch"), IsEmpty());
    EXPECT_THAT(access().layoutStore()->fetch(sig), ElementsAre(desk));
}

// Applying a layout makes it the current one; the menu must say so, as its update command acts on it.
TEST_F(MenuTest, ALayoutWithAStackingOrderAppliedFromTheMenuRestoresThatOrder) {
    const auto pid = testing::launchRegular(f.desktop, "com.example.Editor");
    f.desktop.addWindow(pid, {.frame = {100, 100, 400, 300}});
    f.desktop.addWindow(pid, {.frame = {150, 150, 400, 300}});
    Layout desk = save("Desk", 1);
    // The stacking order lists the two windows of the same app as indices 1 then 0; the log
    // reports two windows restored.
    desk.zOrder = {{"com.example.Editor", 1}, {"com.example.Editor", 0}};
    access().layoutStore()->upsert(desk);
    refresh();
    f.desktop.clearLog();

    ASSERT_TRUE(choose({"Desk", "Apply Now"}));
    // The log is checked after a simulated second, giving any timed steps of the apply a chance to
    // run.
    f.advance(std::chrono::seconds(1));
    EXPECT_THAT(applyLines(), ElementsAre("applying 1 windows to " + sig +
                                          " (skip app-level activate — per-window z-order will order)"));
    const auto lines = f.desktop.logLines("auto-switch");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "restoring z-order (cold) — 2 windows for " + sig), 1);
}

TEST_F(MenuTest, AppliedLayoutIsTheOneTheMenuNamesAndUpdates) {
    const auto pid = testing::launchRegular(f.desktop, "com.example.Editor");
    const auto window = f.desktop.addWindow(pid, {.frame = {100, 100, 400, 300}});
    const Layout x = save("X", 1);
    Layout y = save("Y", 2);
    y.positions = {{"com.example.Editor", {{0.5f, 0.5f, 0.25f, 0.25f}}}};
    access().layoutStore()->upsert(y);
    setups().setLastUsedLayout(x.id, sig);
    refresh();
    ASSERT_TRUE(menuShows("Update Current (X)  ⌃⌥⌘U"));

    // ansiDigitKeys[1] is digit 2 and applies the second layout, Y, which makes Y the current
    // layout.
    press(platform::ansiDigitKeys[1]);
    f.advance(std::chrono::seconds(1));

    EXPECT_TRUE(menuShows("Update Current (Y)  ⌃⌥⌘U"));
    EXPECT_TRUE(menuShows("Rename Current (Y)…  ⌃⌥⌘R"));
    EXPECT_FALSE(menuShows("Update Current (X)  ⌃⌥⌘U"));
    // Y's fractions on a 1440x900 screen: 0.5×1440=720, 0.5×900=450, 0.25×1440=360, 0.25×900=225.
    ASSERT_EQ(f.desktop.frameOf(window), (platform::Rect{720, 450, 360, 225}));

    // The user moves the window and updates the current layout from the menu.
    f.desktop.moveWindowAsUser(window, {0, 0, 720, 900});
    ASSERT_TRUE(choose({"Update Current (Y)"}));
    f.advance(std::chrono::seconds(1));

    const auto stored = access().layoutStore()->fetch(sig);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], x);
    EXPECT_EQ(stored[1].id, y.id);
    // The frame 0,0,720,900 stores as 0, 0, 720/1440, 900/900, that is 0, 0, 0.5, 1; X is
    // untouched.
    EXPECT_EQ(stored[1].positions, (PositionsMap{{"com.example.Editor", {{0, 0, 0.5f, 1}}}}));

    // And by hot key.
    f.desktop.moveWindowAsUser(window, {720, 0, 720, 450});
    press(platform::kVK_ANSI_U);
    f.advance(std::chrono::seconds(1));
    EXPECT_EQ(access().layoutStore()->fetch(sig).at(1).positions,
              (PositionsMap{{"com.example.Editor", {{0.5f, 0, 0.5f, 0.5f}}}}));
    EXPECT_EQ(access().layoutStore()->fetch(sig).at(0), x);
}

TEST_F(MenuTest, HotKeyPressedJustBeforeTheControllerGoesDoesNothing) {
    const Layout desk = save("Desk", 1);
    refresh();
    f.desktop.clearLog();
    // The key event is queued; the controller is destroyed before the loop dispatches it, and the
    // later dispatch must apply nothing.
    ASSERT_TRUE(f.desktop.hotKeys().press(platform::ansiDigitKeys[0], controlOptionCommand));
    f.controller.reset();
    f.desktop.loop().runUntilIdle();
    EXPECT_THAT(applyLines(), IsEmpty());
}

}  // namespace
}  // namespace varonel
