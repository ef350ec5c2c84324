/*
 * Drives StatusBarController against a simulated desktop and checks the status item it creates:
 * the menu read back as text lines and selectors, the callbacks each item reaches, the auto-switch
 * and launch-at-login toggles, and the icon's drawing steps, pixels and PNG file. The fixture
 * builds the controller only when a test calls make(), so a test can first set up fonts, the
 * status bar or stored defaults. Each update hands over a shared layout list, the setup name, the
 * default layout id and the current layout id, and rebuilds the menu. choose walks a path of
 * titles down the menu tree and triggers the item it ends on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <sstream>
#include <utility>
#include <vector>

#include "Platform/Sim/SimDesktop.h"
#include "Support/TestFiles.h"
#include "UI/StatusBarController.h"

namespace varonel {
namespace {

using platform::ControlState;
using platform::LoginItemStatus;
using platform::MenuItem;
using platform::ModifierFlags;
using ::testing::ElementsAre;

// The mask every Apply Now item carries, shown as ⌃⌥⌘ in the menu lines, whether or not it has a
// digit key.
constexpr ModifierFlags controlOptionCommand = ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;

// Each bundle ID gets one frame {0.1, 0.1, 0.5, 0.5}, and every call draws a new random id, so two
// calls with the same arguments still give distinct layouts.
Layout layoutWith(std::optional<std::string> name, std::vector<std::string> bundleIDs) {
    PositionsMap positions;
    for (const auto& bundleID : bundleIDs) {
        positions[bundleID] = {{0.1f, 0.1f, 0.5f, 0.5f}};
    }
    return Layout{Uuid::random(), std::move(name), "none", positions, {}, std::nullopt, {}, {}, {}};
}

// The list as a refresh hands it over, shared.
std::shared_ptr<const std::vector<Layout>> shared(std::vector<Layout> layouts) {
    return std::make_shared<const std::vector<Layout>>(std::move(layouts));
}

// The selector of each item, "-" for a separator and "" for an item without action.
std::vector<std::string> selectors(const platform::Menu& menu) {
    std::vector<std::string> result;
    for (const auto& item : menu.items()) {
        // The separator test comes first; an item that is neither a separator nor has an action
        // maps to "".
        result.push_back(item->isSeparator() ? "-" : item->action() ? item->action()->selector : "");
    }
    return result;
}

// Skips separators and returns the first match; throwing out_of_range makes a missing title fail
// the test with its name instead of dereferencing end().
const MenuItem& itemTitled(const platform::Menu& menu, const std::string& title) {
    const auto& items = menu.items();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const auto& item) { return !item->isSeparator() && item->title() == title; });
    if (found == items.end()) {
        throw std::out_of_range("no menu item " + title);
    }
    return **found;
}

class StatusBarControllerTest : public ::testing::Test {
protected:
    // Declared before port, so port binds to a constructed desktop.
    sim::SimDesktop desktop;
    platform::Platform& port = desktop.platform();
    // Declared last, so it is destroyed first, while the desktop and its status bar still exist.
    std::unique_ptr<StatusBarController> controller;

    // Replaces any earlier controller; the returned reference lasts until the next make() or a
    // reset.
    StatusBarController& make() {
        controller = std::make_unique<StatusBarController>(port);
        return *controller;
    }
    sim::SimStatusItem& item() { return desktop.statusBar().item(); }
    std::vector<std::string> lines() { return item().menuLines(); }
    const platform::Menu& menu() { return *item().menu(); }
    // Throws through itemTitled when no top-level item has that title.
    const platform::Menu& submenuOf(const std::string& parentTitle) {
        return *itemTitled(menu(), parentTitle).submenu();
    }
};

// Menu ----------------------------------------------------------------------------------------------

TEST_F(StatusBarControllerTest, CreatesOneVariableItemWithIconToolTipAndMenu) {
    make();
    ASSERT_EQ(desktop.statusBar().itemCount(), 1u);
    // -1 is the length the test name calls variable.
    EXPECT_EQ(item().length(), -1);
    EXPECT_EQ(item().toolTip(), "Varonel");
    const auto icon = item().image();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), (platform::Size{18, 18}));
    EXPECT_TRUE(icon->isTemplate());
    EXPECT_EQ(icon->orientation(), platform::ImageOrientation::yUpwards);

    // Destroying the controller must take its item off the bar again.
    controller.reset();
    EXPECT_EQ(desktop.statusBar().itemCount(), 0u);
}

TEST_F(StatusBarControllerTest, WholeMenuWithoutLayoutsOrName) {
    make();
    // With no update yet, the menu shows the defaults: no setup name, no layouts, Auto-Switch
    // checked and Launch at Login unchecked.
    EXPECT_THAT(lines(),
                ElementsAre("Unnamed monitor setup  (disabled)", "---", "No layouts for this monitor setup  (disabled)",
                            "---", "Save as New Layout…  ⌃⌥⌘S", "Name this Monitor Setup…", "---", "✓ Auto-Switch",
                            "Launch at Login", "---", "Quit Varonel  ⌘Q"));
    EXPECT_THAT(selectors(menu()), ElementsAre("", "-", "", "-", "saveCurrentLayout", "nameVaronel", "-",
                                               "toggleAutoSwitch", "toggleLaunchAtLogin", "-", "terminate:"));

    // choose reports true for an enabled item it reached, and false for the disabled header.
    EXPECT_TRUE(item().choose({"Quit Varonel"}));
    EXPECT_EQ(desktop.applicationObject().terminationRequests(), 1u);
    EXPECT_FALSE(item().choose({"Unnamed monitor setup"}));
}

TEST_F(StatusBarControllerTest, SetupNameTitlesTheHeaderAndTheEmptyItem) {
    struct Case {
        std::optional<std::string> name;
        std::string header;
        std::string empty;
    };
    // An empty name is still a name: it empties the header and is quoted in the empty-list line,
    // unlike nullopt.
    const Case cases[] = {
        {std::nullopt, "Unnamed monitor setup", "No layouts for this monitor setup"},
        {"Desk", "Desk", "No layouts for \u201CDesk\u201D yet"},
        {"", "", "No layouts for \u201C\u201D yet"},
    };
    auto& bar = make();
    for (const Case& c : cases) {
        // Each update on the same controller rebuilds the whole menu, so every case sees only its
        // own name.
        bar.update(shared({}), c.name, std::nullopt, std::nullopt);
        const auto shown = lines();
        // Index 1 is the separator under the header, so the empty-list item sits at index 2.
        EXPECT_EQ(shown.at(0), c.header + "  (disabled)");
        EXPECT_EQ(shown.at(2), c.empty + "  (disabled)");
    }
}

TEST_F(StatusBarControllerTest, WholeMenuWithACurrentDefaultLayout) {
    // The running application's display name replaces the last part of its bundle ID; Safari is
    // not running, so it shows under the last part of its ID.
    desktop.launchApplication({"com.example.Editor", "Editor Pro", platform::ActivationPolicy::regular});
    const Layout desk = layoutWith("Desk work", {"com.example.Editor", "com.apple.Safari"});
    // The same id as default and current gives a checked Set as Default and the Update and Rename
    // Current items.
    make().update(shared({desk}), "Home", desk.id, desk.id);

    // Submenu lines come indented by two spaces under their parent, and the summary lists Safari
    // before Editor Pro, in the order of their bundle IDs rather than their names.
    EXPECT_THAT(lines(),
                ElementsAre("Home  (disabled)", "---", "Desk work", "  Safari, Editor Pro  (disabled)", "  ---",
                            "  Apply Now  ⌃⌥⌘1", "  ✓ Set as Default", "  ---", "  Update", "  Rename…", "  ---",
                            "  Delete", "---", "Update Current (Desk work)  ⌃⌥⌘U", "Rename Current (Desk work)…  ⌃⌥⌘R",
                            "Save as New Layout…  ⌃⌥⌘S", "Name this Monitor Setup…", "---", "✓ Auto-Switch",
                            "Launch at Login", "---", "Quit Varonel  ⌘Q"));
    EXPECT_THAT(selectors(submenuOf("Desk work")), ElementsAre("", "-", "applyLayout:", "setDefaultLayout:", "-",
                                                               "updateLayout:", "renameLayout:", "-", "deleteLayout:"));
    EXPECT_THAT(selectors(menu()),
                ElementsAre("", "-", "", "-", "updateCurrentLayout", "renameCurrentLayout", "saveCurrentLayout",
                            "nameVaronel", "-", "toggleAutoSwitch", "toggleLaunchAtLogin", "-", "terminate:"));
}

// Eleven layouts: only the first nine get a digit key, and layouts 10 and 11 keep the modifier
// mask with an empty key.
TEST_F(StatusBarControllerTest, OnlyTheFirstNineLayoutsCarryDigitKeys) {
    // Built through a stream: g++ 12 at -O3 warns falsely about "L" + std::to_string(i).
    const auto nameOf = [](int i) {
        std::ostringstream name;
        name << 'L' << i;
        return name.str();
    };
    std::vector<Layout> layouts;
    for (int i = 1; i <= 11; ++i) {
        layouts.push_back(layoutWith(nameOf(i), {"com.example.App"}));
    }
    make().update(shared(layouts), std::nullopt, std::nullopt, std::nullopt);

    for (int i = 1; i <= 11; ++i) {
        const MenuItem& apply = itemTitled(submenuOf(nameOf(i)), "Apply Now");
        EXPECT_EQ(apply.keyEquivalent(), i <= 9 ? std::to_string(i) : "") << "layout " << i;
        EXPECT_EQ(apply.keyEquivalentModifierMask(), controlOptionCommand) << "layout " << i;
        // The item carries the layout's Uuid, which the action reads back to know which layout it
        // is for.
        EXPECT_EQ(std::any_cast<Uuid>(apply.representedObject()), layouts[static_cast<std::size_t>(i - 1)].id);
    }
}

TEST_F(StatusBarControllerTest, CurrentLayoutItemsOnlyForALayoutOfTheList) {
    const Layout a = layoutWith("A", {"com.example.App"});
    const Layout b = layoutWith("B", {"com.example.App"});
    struct Case {
        const char* description;
        std::optional<Uuid> current;
        std::optional<std::string> shownName;
    };
    // A current id that matches no listed layout must give no current-layout items, just as having
    // none does.
    const Case cases[] = {
        {"no current layout", std::nullopt, std::nullopt},
        {"a layout of another setup, or a deleted one", Uuid::random(), std::nullopt},
        {"the second layout of the list", b.id, "B"},
    };
    auto& bar = make();
    for (const Case& c : cases) {
        bar.update(shared({a, b}), std::nullopt, std::nullopt, c.current);
        const auto shown = lines();
        // Both lines carry B's name; the search only matters in the case where B is current.
        const auto update = std::find(shown.begin(), shown.end(), "Update Current (B)  ⌃⌥⌘U");
        const auto rename = std::find(shown.begin(), shown.end(), "Rename Current (B)…  ⌃⌥⌘R");
        const bool anyCurrent = std::any_of(shown.begin(), shown.end(), [](const std::string& line) {
            return line.starts_with("Update Current (") || line.starts_with("Rename Current (");
        });
        EXPECT_EQ(anyCurrent, c.shownName.has_value()) << c.description;
        if (c.shownName) {
            ASSERT_NE(update, shown.end());
            // Rename follows Update directly, and Save as New Layout follows them.
            EXPECT_EQ(rename, update + 1);
            EXPECT_EQ(*(rename + 1), "Save as New Layout…  ⌃⌥⌘S");
        }
    }
}

// An unnamed layout's title joins its applications' names with " + ", while the summary joins them
// with ", ".
TEST_F(StatusBarControllerTest, SummaryListsApplicationsWhileTitlesUseTheDisplayName) {
    desktop.launchApplication({"com.example.Running", "Running Thing", platform::ActivationPolicy::regular});
    const Layout unnamed = layoutWith(std::nullopt, {"org.zeta.Beta", "com.acme.Alpha"});
    const Layout named = layoutWith("Focus", {"com.example.Running", "com.acme.Alpha"});
    const Layout empty = layoutWith(std::nullopt, {});
    make().update(shared({unnamed, named, empty}), std::nullopt, std::nullopt, unnamed.id);

    const auto shown = lines();
    EXPECT_EQ(shown.at(2), "Alpha + Beta");
    EXPECT_EQ(shown.at(3), "  Alpha, Beta  (disabled)");
    // The summary line is informational, so it is disabled.
    EXPECT_EQ(itemTitled(submenuOf("Focus"), "Alpha, Running Thing").isEnabled(), false);
    // A layout without name or applications gets an empty title and an empty summary.
    EXPECT_EQ(submenuOf("").items().front()->title(), "");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Update Current (Alpha + Beta)  ⌃⌥⌘U"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Rename Current (Alpha + Beta)…  ⌃⌥⌘R"), shown.end());
}

TEST_F(StatusBarControllerTest, SetAsDefaultIsCheckedOnlyForTheDefaultLayout) {
    const std::vector<Layout> layouts{layoutWith("A", {"a.A"}), layoutWith("B", {"b.B"}), layoutWith("C", {"c.C"})};
    auto& bar = make();
    // Reads the menu afresh on each call, since every update rebuilds it.
    const auto checked = [&] {
        std::vector<std::string> names;
        for (const auto& layout : layouts) {
            if (itemTitled(submenuOf(*layout.name), "Set as Default").state() == ControlState::on) {
                names.push_back(*layout.name);
            }
        }
        return names;
    };
    bar.update(shared(layouts), std::nullopt, layouts[1].id, std::nullopt);
    EXPECT_THAT(checked(), ElementsAre("B"));
    // A default id that is not in the list checks no layout.
    bar.update(shared(layouts), std::nullopt, Uuid::random(), std::nullopt);
    EXPECT_TRUE(checked().empty());
    bar.update(shared(layouts), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(checked().empty());
}

// Actions -------------------------------------------------------------------------------------------

TEST_F(StatusBarControllerTest, LayoutItemsCallBackWithTheirLayoutID) {
    const Layout a = layoutWith("A", {"a.A"});
    const Layout b = layoutWith("B", {"b.B"});
    auto& bar = make();
    std::vector<std::pair<std::string, Uuid>> calls;
    // Each callback keeps its name by value and calls by reference, so the vector must outlive the
    // callbacks; here both live to the end of the test.
    const auto recorder = [&](std::string name) { return [&calls, name](Uuid id) { calls.emplace_back(name, id); }; };

    bar.update(shared({a, b}), std::nullopt, std::nullopt, std::nullopt);
    // Without callbacks the items do nothing.
    EXPECT_TRUE(item().choose({"B", "Apply Now"}));
    EXPECT_TRUE(calls.empty());

    bar.onApplyLayout = recorder("apply");
    bar.onSetDefaultLayout = recorder("default");
    bar.onUpdateLayout = recorder("update");
    bar.onRenameLayout = recorder("rename");
    bar.onDeleteLayout = recorder("delete");
    for (const char* title : {"Apply Now", "Set as Default", "Update", "Rename…", "Delete"}) {
        EXPECT_TRUE(item().choose({"B", title})) << title;
    }
    EXPECT_THAT(calls, ElementsAre(std::pair{std::string("apply"), b.id}, std::pair{std::string("default"), b.id},
                                   std::pair{std::string("update"), b.id}, std::pair{std::string("rename"), b.id},
                                   std::pair{std::string("delete"), b.id}));

    // An item that carries no layout id does nothing.
    calls.clear();
    // Replaces the id with its string form, so the object no longer holds a Uuid.
    for (const auto& entry : submenuOf("A").items()) {
        entry->setRepresentedObject(a.id.toString());
    }
    EXPECT_TRUE(item().choose({"A", "Apply Now"}));
    EXPECT_TRUE(item().choose({"A", "Delete"}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(StatusBarControllerTest, CommandItemsCallTheirCallbacks) {
    const Layout a = layoutWith("A", {"a.A"});
    auto& bar = make();
    // A current layout is given so that the Update and Rename Current items exist to be chosen.
    bar.update(shared({a}), std::nullopt, std::nullopt, a.id);
    std::vector<std::string> calls;
    bar.onSaveCurrentLayout = [&] { calls.push_back("save"); };
    bar.onUpdateCurrentLayout = [&] { calls.push_back("update current"); };
    bar.onRenameCurrentLayout = [&] { calls.push_back("rename current"); };
    bar.onNameVaronel = [&] { calls.push_back("name"); };

    // The titles leave out the shortcut suffix of the menu lines, so choose matches the bare
    // title.
    for (const char* title :
         {"Save as New Layout…", "Update Current (A)", "Rename Current (A)…", "Name this Monitor Setup…"}) {
        EXPECT_TRUE(item().choose({title})) << title;
    }
    EXPECT_THAT(calls, ElementsAre("save", "update current", "rename current", "name"));
}

TEST_F(StatusBarControllerTest, AutoSwitchToggleRebuildsWithTheNewState) {
    const Layout a = layoutWith("A", {"a.A"});
    auto& bar = make();
    bar.update(shared({a}), "Desk", std::nullopt, std::nullopt);
    EXPECT_EQ(itemTitled(menu(), "Auto-Switch").state(), ControlState::on);

    int toggles = 0;
    bar.onToggleAutoSwitch = [&] {
        ++toggles;
        // An absent key counts as on, as the initial checked state shows; the first toggle finds
        // no key and writes false.
        const bool on = !port.userDefaults.object("autoSwitch") || port.userDefaults.boolForKey("autoSwitch");
        desktop.setDefault("autoSwitch", !on);
    };
    // Written false by the callback; the layouts of the last update are still shown.
    EXPECT_TRUE(item().choose({"Auto-Switch"}));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(itemTitled(menu(), "Auto-Switch").state(), ControlState::off);
    // The rebuild after the toggle reuses the name and layouts of the last update.
    EXPECT_EQ(lines().at(0), "Desk  (disabled)");
    EXPECT_EQ(lines().at(2), "A");

    EXPECT_TRUE(item().choose({"Auto-Switch"}));
    EXPECT_EQ(itemTitled(menu(), "Auto-Switch").state(), ControlState::on);

    // A change made elsewhere shows only at the next rebuild, which the toggle makes even
    // without a callback.
    bar.onToggleAutoSwitch = nullptr;
    desktop.setDefault("autoSwitch", false);
    // Writing the default alone does not rebuild, so the menu still shows on.
    EXPECT_EQ(itemTitled(menu(), "Auto-Switch").state(), ControlState::on);
    EXPECT_TRUE(item().choose({"Auto-Switch"}));
    // With no callback, nothing rewrites the stored false, so the rebuild the toggle makes shows
    // off.
    EXPECT_EQ(itemTitled(menu(), "Auto-Switch").state(), ControlState::off);
    EXPECT_EQ(lines().at(2), "A");
}

// The callback destroys the controller in the middle of its own action, so the controller must not
// touch itself after calling back.
TEST_F(StatusBarControllerTest, AutoSwitchToggleCallbackMayReleaseTheController) {
    // Storage of the test's own, wiped once the controller is destroyed, so that any later use of
    // the controller fails at once instead of reading what happens to be left there.
    alignas(StatusBarController) std::byte storage[sizeof(StatusBarController)];
    // Placement new with no delete: the object's lifetime ends inside the callback, not at the end
    // of the test.
    auto* bar = new (storage) StatusBarController(port);
    bar->update(shared({layoutWith("A", {"a.A"})}), "Desk", std::nullopt, std::nullopt);
    // Holding the menu keeps it alive after the controller has removed its item, so its lines can
    // still be read.
    const std::shared_ptr<platform::Menu> shown = item().menu();
    const std::vector<std::string> before = lines();

    int toggles = 0;
    bar->onToggleAutoSwitch = [&] {
        ++toggles;
        desktop.setDefault("autoSwitch", false);
        bar->~StatusBarController();
        std::memset(storage, 0, sizeof storage);
    };
    auto& statusItem = item();
    EXPECT_TRUE(statusItem.choose({"Auto-Switch"}));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(desktop.statusBar().itemCount(), 0u);
    // Had the controller rebuilt after the callback, Auto-Switch would now read off.
    EXPECT_EQ(sim::SimMenu::lines(*shown), before) << "the released controller's menu is not rebuilt";
}

TEST_F(StatusBarControllerTest, LaunchAtLoginToggleSwitchesTheLoginItem) {
    using Request = sim::SimLoginItem::Request;
    struct Case {
        const char* description;
        LoginItemStatus status;
        bool refuses;
        Request expectedRequest;
        ControlState before;
        ControlState after;
    };
    // requiresApproval and notFound both show off and register on choice; a refused request leaves
    // the state as it was.
    const Case cases[] = {
        {"off: registers", LoginItemStatus::notRegistered, false, Request::registration, ControlState::off,
         ControlState::on},
        {"on: unregisters", LoginItemStatus::enabled, false, Request::unregistration, ControlState::on,
         ControlState::off},
        {"awaiting approval shows off and registers", LoginItemStatus::requiresApproval, false, Request::registration,
         ControlState::off, ControlState::on},
        {"not found shows off", LoginItemStatus::notFound, false, Request::registration, ControlState::off,
         ControlState::on},
        {"refused registration stays off", LoginItemStatus::notRegistered, true, Request::registration,
         ControlState::off, ControlState::off},
        {"refused unregistration stays on", LoginItemStatus::enabled, true, Request::unregistration, ControlState::on,
         ControlState::on},
    };
    for (const Case& c : cases) {
        // A fresh desktop per case keeps each case's status and requests apart. The controller is
        // declared after it, so it is destroyed first.
        sim::SimDesktop fresh;
        fresh.loginItem().setStatus(c.status);
        fresh.loginItem().setRefuses(c.refuses);
        StatusBarController bar(fresh.platform());
        auto& statusItem = fresh.statusBar().item();
        EXPECT_EQ(itemTitled(*statusItem.menu(), "Launch at Login").state(), c.before) << c.description;
        EXPECT_TRUE(statusItem.choose({"Launch at Login"}));
        // Exactly one request for one choice.
        EXPECT_THAT(fresh.loginItem().requests(), ElementsAre(c.expectedRequest)) << c.description;
        EXPECT_EQ(itemTitled(*statusItem.menu(), "Launch at Login").state(), c.after) << c.description;
    }
}

TEST_F(StatusBarControllerTest, AnItemWithoutButtonStillHasAWorkingMenu) {
    // Set before make() so the controller is handed an item without a button.
    desktop.statusBar().setItemsHaveButtons(false);
    auto& bar = make();
    EXPECT_FALSE(item().hasButton());
    // Without a button the item gets no icon and no tool tip, but its menu still works.
    EXPECT_FALSE(item().image());
    EXPECT_FALSE(item().toolTip());
    int saves = 0;
    bar.onSaveCurrentLayout = [&] { ++saves; };
    EXPECT_TRUE(item().choose({"Save as New Layout…"}));
    EXPECT_EQ(saves, 1);
}

// Icon ----------------------------------------------------------------------------------------------

void expectRect(const platform::Rect& actual, double x, double y, double side, const std::string& what) {
    // A tolerance rather than equality, since the measures are computed in doubles.
    EXPECT_NEAR(actual.minX(), x, 1e-9) << what;
    EXPECT_NEAR(actual.minY(), y, 1e-9) << what;
    EXPECT_NEAR(actual.width(), side, 1e-9) << what;
    EXPECT_NEAR(actual.height(), side, 1e-9) << what;
}

// The corner radius of a rounded rectangle path: how far its start lies from the left edge.
double cornerRadius(const platform::Path& path) {
    return path.elements().front().points[0].x - path.boundingBox().minX();
}

TEST_F(StatusBarControllerTest, IconMeasuresFollowTheWidth) {
    struct Case {
        double width;
        double height;
        double side;
        double offset;
        double radius;
        double lineWidth;
    };
    // The measures are fixed fractions of the width: side 0.72, offset 0.07, radius 0.16 and line
    // width 0.085, so 18 gives 12.96, 1.26, 2.88 and 1.53.
    const Case cases[] = {
        {18, 18, 12.96, 1.26, 2.88, 1.53},
        {36, 36, 25.92, 2.52, 5.76, 3.06},
        {36, 18, 25.92, 2.52, 5.76, 3.06},  // wider than high: still square, centred at half the height
    };
    make();
    const auto icon = item().image();
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.width) + " x " + std::to_string(c.height);
        // Renders the same image at other sizes, so the drawing must follow the size it is given
        // rather than 18 by 18.
        const auto rendering = sim::renderImage(*icon, {c.width, c.height}, 1);
        EXPECT_TRUE(rendering.reportedSuccess);
        // Four steps in order: the back outline, the clearing of the front square, the front
        // outline and the letter.
        ASSERT_EQ(rendering.steps.size(), 4u) << at;
        const auto& back = rendering.steps[0];
        const auto& erase = rendering.steps[1];
        const auto& front = rendering.steps[2];
        const auto& letter = rendering.steps[3];
        const double cx = c.width / 2;
        const double cy = c.height / 2;
        const double half = c.side / 2;

        EXPECT_EQ(back.kind, sim::DrawingStep::Kind::stroke);
        // The back square sits offset below and left of the centre; the erased and front squares
        // sit the same offset above and right of it.
        expectRect(back.path.boundingBox(), cx - half - c.offset, cy - half - c.offset, c.side, "back " + at);
        EXPECT_NEAR(cornerRadius(back.path), c.radius, 1e-9);
        EXPECT_NEAR(back.lineWidth, c.lineWidth, 1e-9);
        EXPECT_EQ(back.color, platform::Color::black());
        EXPECT_EQ(back.blendMode, platform::BlendMode::normal);

        EXPECT_EQ(erase.kind, sim::DrawingStep::Kind::fill);
        EXPECT_EQ(erase.blendMode, platform::BlendMode::clear);
        EXPECT_EQ(erase.fillRule, platform::FillRule::nonZero);
        // A clear-mode fill over the front square wipes the back outline beneath it before the
        // front outline is stroked.
        expectRect(erase.path.boundingBox(), cx - half + c.offset, cy - half + c.offset, c.side, "erased " + at);
        EXPECT_NEAR(cornerRadius(erase.path), c.radius, 1e-9);

        EXPECT_EQ(front.kind, sim::DrawingStep::Kind::stroke);
        // The front outline strokes exactly the path that was cleared.
        EXPECT_EQ(front.path, erase.path);
        EXPECT_NEAR(front.lineWidth, c.lineWidth, 1e-9);
        EXPECT_EQ(front.blendMode, platform::BlendMode::normal);

        EXPECT_EQ(letter.kind, sim::DrawingStep::Kind::fill);
        EXPECT_EQ(letter.color, platform::Color::black());
        EXPECT_EQ(letter.blendMode, platform::BlendMode::normal);
        EXPECT_EQ(letter.fillRule, platform::FillRule::nonZero);
        const auto ink = letter.path.boundingBox();
        // The letter's ink is centred on the front square, not on the image.
        EXPECT_NEAR(ink.midX(), cx + c.offset, 1e-9) << at;
        EXPECT_NEAR(ink.midY(), cy + c.offset, 1e-9) << at;
        // The font size is half the width: a capital letter's ink is a good part of that.
        EXPECT_GT(ink.height(), c.width * 0.5 * 0.6) << at;
        EXPECT_LT(ink.height(), c.width * 0.5) << at;
    }
}

TEST_F(StatusBarControllerTest, IconWithoutGlyphOutlineOrContext) {
    // Without glyph outlines the letter step is dropped, and rendering still reports success with
    // three steps.
    desktop.fonts().setOutlinesAvailable(false);
    make();
    const auto icon = item().image();
    const auto rendering = item().renderImage(1);
    EXPECT_TRUE(rendering.reportedSuccess);
    EXPECT_EQ(rendering.steps.size(), 3u);
    // Drawing without a context must fail rather than crash.
    EXPECT_FALSE(icon->draw(nullptr, platform::Rect(0, 0, 18, 18)));
}

// Whether the point lies inside the rounded rectangle shrunk by `inset` all round.
bool insideRounded(const platform::Rect& rect, double radius, platform::Point p, double inset) {
    // Clamping finds the nearest point on the rectangle shrunk by the radius on each side. The
    // point is inside the rounded shape, shrunk by inset, when its distance from there is at most
    // radius minus inset. Each side must be at least twice the radius, as std::clamp needs lo ≤
    // hi.
    const double qx = std::clamp(p.x, rect.minX() + radius, rect.maxX() - radius);
    const double qy = std::clamp(p.y, rect.minY() + radius, rect.maxY() - radius);
    return std::hypot(p.x - qx, p.y - qy) <= radius - inset;
}

// The mirror test: strictly beyond the rounded shape grown by outset.
bool outsideRounded(const platform::Rect& rect, double radius, platform::Point p, double outset) {
    const double qx = std::clamp(p.x, rect.minX() + radius, rect.maxX() - radius);
    const double qy = std::clamp(p.y, rect.minY() + radius, rect.maxY() - radius);
    return std::hypot(p.x - qx, p.y - qy) > radius + outset;
}

TEST_F(StatusBarControllerTest, RenderedIconErasesTheBackOutlineInsideTheFrontSquare) {
    make();
    for (const double scale : {1.0, 2.0}) {
        const auto rendering = item().renderImage(scale);
        const auto& bitmap = rendering.bitmap;
        ASSERT_EQ(bitmap.width(), static_cast<int>(18 * scale));
        ASSERT_EQ(rendering.steps.size(), 4u);
        const platform::Rect back = rendering.steps[0].path.boundingBox();
        const platform::Rect front = rendering.steps[2].path.boundingBox();
        const platform::Rect ink = rendering.steps[3].path.boundingBox();
        // The 18-point radius and half line width, the same fractions as in the measures test.
        const double radius = 18 * 0.16;
        const double halfLine = 18 * 0.085 / 2;

        // Every pixel wholly inside the front square's outline and clear of the letter is empty.
        int erasedOnBackOutline = 0;
        for (int row = 0; row < bitmap.height(); ++row) {
            for (int col = 0; col < bitmap.width(); ++col) {
                // Converts the pixel to points. Rows count down from the top while y grows upward;
                // at scale 2, row 0 spans y 17.5 to 18.
                const double x0 = col / scale;
                const double x1 = (col + 1) / scale;
                const double y0 = 18 - (row + 1) / scale;
                const double y1 = 18 - row / scale;
                // All four corners inside the outline's inner edge means the whole pixel lies
                // within the front square and clear of its stroke.
                const bool inside = insideRounded(front, radius, {x0, y0}, halfLine) &&
                                    insideRounded(front, radius, {x0, y1}, halfLine) &&
                                    insideRounded(front, radius, {x1, y0}, halfLine) &&
                                    insideRounded(front, radius, {x1, y1}, halfLine);
                // Skips any pixel overlapping the letter's bounding box, since the letter may ink
                // it.
                const bool touchesLetter = x1 > ink.minX() && x0 < ink.maxX() && y1 > ink.minY() && y0 < ink.maxY();
                if (!inside || touchesLetter) {
                    continue;
                }
                EXPECT_EQ(bitmap.alpha(col, row), 0) << "scale " << scale << " pixel " << col << "," << row;
                const platform::Point centre{(x0 + x1) / 2, (y0 + y1) / 2};
                // Counts checked pixels whose centre lies on the back outline's band, neither a
                // pixel deep inside it nor beyond its outer edge.
                if (!insideRounded(back, radius, centre, halfLine + 1 / scale) &&
                    !outsideRounded(back, radius, centre, halfLine)) {
                    ++erasedOnBackOutline;
                }
            }
        }
        // Keeps the loop from passing without testing any of the overlap the erase is for.
        EXPECT_GT(erasedOnBackOutline, 0) << "the check must cover part of the back outline";

        // Where the front square does not reach, the back outline shows: its left and bottom edges.
        for (double t = back.minY() + radius; t <= back.maxY() - radius; t += 0.5) {
            // back.minX() lies within the stroke, so that column must be inked.
            const int col = static_cast<int>(back.minX() * scale);
            const int row = static_cast<int>((18 - t) * scale);
            EXPECT_GE(bitmap.alpha(col, row), 128) << "left edge at " << t;
        }
        for (double t = back.minX() + radius; t <= back.maxX() - radius; t += 0.5) {
            const int col = static_cast<int>(t * scale);
            const int row = static_cast<int>((18 - back.minY()) * scale);
            EXPECT_GE(bitmap.alpha(col, row), 128) << "bottom edge at " << t;
        }
    }
}

TEST_F(StatusBarControllerTest, IconIsWrittenAsPNGAtOneAndTwoTimes) {
    make();
    // A preprocessor macro, so the folder is fixed when the test is built.
    const std::filesystem::path folder = VARONEL_ICON_OUTPUT_DIR;
    for (const auto& [scale, name] : {std::pair{1.0, "status-icon-18.png"}, std::pair{2.0, "status-icon-36.png"}}) {
        const auto file = folder / name;
        // Removed first, so a file left from an earlier run cannot pass the comparison.
        std::filesystem::remove(file);
        EXPECT_TRUE(item().writeImagePNG(file, scale)) << file;
        // The file holds the rendering's PNG bytes, which pictures embed as they are.
        const std::string bytes = item().renderImage(scale).bitmap.png();
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // Compares the whole file with a new rendering's PNG, so rendering must give the same
        // bytes each time.
        EXPECT_EQ(testing::fileContents(file), bytes) << file;
    }
}

}  // namespace
}  // namespace varonel
