/*
 * Owns the menu-bar item and rebuilds its whole menu from the last layouts and setup state given
 * to update. Each rebuild lists the setup's name, one submenu per layout, items for the current
 * layout when it is among the layouts, the save and naming items, the two toggles and Quit. Items
 * reach member functions through the action wrappers, and those forward to the public callbacks,
 * passing the layout id stored on the item. Both toggles rebuild the menu at once so their check
 * marks follow the new state.
 */
#include "UI/StatusBarController.h"

#include <algorithm>
#include <any>

#include "Application/AutoSwitchSetting.h"
#include "Models/ApplicationTitle.h"

namespace varonel {

using platform::BlendMode;
using platform::Color;
using platform::ControlState;
using platform::FillRule;
using platform::GraphicsContext;
using platform::Menu;
using platform::MenuAction;
using platform::MenuItem;
using platform::ModifierFlags;
using platform::Path;
using platform::Rect;

namespace {

// The same combinations the global hot keys use, so the menu shows them.
constexpr ModifierFlags hotKeyModifiers = ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;

// Digits 1 to 9 serve as key equivalents, one for each of the first nine layout positions.
constexpr std::size_t numberedLayouts = 9;

// The layout's applications by title, in bundle-identifier order.
std::string summaryOf(const Layout& layout, const ApplicationTitle::Snapshot& titles) {
    std::string summary;
    // The separator is empty before the first title and ", " after it, so two applications give
    // "A, B".
    const char* separator = "";
    for (const auto& [bundleID, frames] : layout.positions) {
        summary += separator + titles.of(bundleID);
        separator = ", ";
    }
    return summary;
}

void callWithLayoutID(const std::function<void(Uuid)>& callback, const MenuItem& sender) {
    // any_cast on a pointer yields null when the item holds no Uuid, and then nothing is called.
    const Uuid* id = std::any_cast<Uuid>(&sender.representedObject());
    // Called through a copy: the callback may replace itself.
    if (auto call = callback; id != nullptr && call) {
        call(*id);
    }
}

void call(const std::function<void()>& callback) {
    // An empty callback is skipped.
    if (auto copy = callback) {
        copy();
    }
}

}  // namespace

// The menu object is created once and kept; each rebuild clears and refills it, so the status item
// keeps the same menu. The first rebuild shows no layouts until update is called.
StatusBarController::StatusBarController(platform::Platform& platform)
    : platform_(platform), menu_(std::make_shared<Menu>()) {
    statusItem_ = platform_.statusBar.statusItem(platform::variableStatusItemLength);
    if (platform::StatusBarButton* button = statusItem_->button()) {
        button->setImage(menuBarIcon(platform_.fonts));
        button->setToolTip("Varonel");
    }
    statusItem_->setMenu(menu_);
    rebuildMenu({});
}

std::shared_ptr<platform::Image> StatusBarController::menuBarIcon(platform::Fonts& fonts) {
    auto draw = [&fonts](GraphicsContext* context, const Rect& destination) {
        // Without a context nothing is drawn, and the handler reports failure.
        if (context == nullptr) {
            return false;
        }
        context->setStrokeColor(Color::black());

        // Every measure follows the width, so the icon keeps its proportions at any size.
        const double w = destination.width();
        const double h = destination.height();
        const double cx = w * 0.5;
        const double cy = h * 0.5;
        const double side = w * 0.72;
        const double half = side * 0.5;
        // At the 18-point width this gives side 12.96, offset 1.26, radius 2.88, line width 1.53
        // and font size 9.
        const double offset = w * 0.07;
        const double radius = w * 0.16;
        const double lineWidth = w * 0.085;
        const double fontSize = w * 0.5;

        context->setLineWidth(lineWidth);
        // With y growing upwards, the back square sits down and to the left by the offset, and the
        // front square up and to the right.
        context->addPath(Path::roundedRect(Rect(cx - half - offset, cy - half - offset, side, side), radius, radius));
        context->strokePath();

        // The front square hides the part of the back square's outline it covers.
        const Rect front(cx - half + offset, cy - half + offset, side, side);
        const Path frontPath = Path::roundedRect(front, radius, radius);
        // Saving the state confines the clear blend mode to this one fill.
        context->saveGState();
        // Clear blending erases every pixel inside the front square, the back outline included,
        // before the front outline is stroked.
        context->setBlendMode(BlendMode::clear);
        context->addPath(frontPath);
        context->fillPath(FillRule::nonZero);
        context->restoreGState();
        context->addPath(frontPath);
        context->strokePath();

        const auto font = fonts.font(fonts.systemFontName(fontSize, platform::FontWeight::semibold), fontSize);
        const auto outline = font->outline(font->glyph(u'V'));
        // With no outline for V, the icon is still complete as the two squares alone.
        if (!outline || outline->isEmpty()) {
            return true;
        }
        // Centred by its ink, not by the font's baseline or metrics.
        const Rect ink = outline->boundingBox();
        // The outline is moved by the gap between its ink centre and the front square's centre.
        context->addPath(outline->translated(front.midX() - ink.midX(), front.midY() - ink.midY()));
        context->setFillColor(Color::black());
        context->fillPath(FillRule::nonZero);
        return true;
    };
    // The image is 18 by 18 with y pointing up, drawn through the handler above.
    auto icon = std::make_shared<platform::Image>(platform::Size{18, 18}, platform::ImageOrientation::yUpwards, draw);
    // The platform tints it for light and dark menu bars; only its alpha counts.
    icon->setTemplate(true);
    return icon;
}

void StatusBarController::update(std::shared_ptr<const std::vector<Layout>> layouts,
                                 std::optional<std::string> setupName, std::optional<Uuid> defaultLayoutID,
                                 std::optional<Uuid> currentLayoutID) {
    // Menu state is changed only on the main thread, and this asserts it.
    platform::assertMainThread(platform_.mainLoop);
    // The list is kept shared so that the toggles can rebuild from it later without another
    // update.
    lastLayouts_ = std::move(layouts);
    setupName_ = std::move(setupName);
    defaultLayoutID_ = defaultLayoutID;
    currentLayoutID_ = currentLayoutID;
    // The fields are set before the rebuild because it reads them for the header, the default
    // checks and the current-layout items.
    rebuildMenu(*lastLayouts_);
}

// The handler captures this, so the menu's items call back into this controller.
MenuAction StatusBarController::action(std::string selector, void (StatusBarController::*method)(MenuItem&)) {
    return {std::move(selector), [this, method](MenuItem& sender) { (this->*method)(sender); }};
}

MenuAction StatusBarController::action(std::string selector, void (StatusBarController::*method)()) {
    return {std::move(selector), [this, method](MenuItem&) { (this->*method)(); }};
}

// Clears and refills the whole menu each time; no item survives from one rebuild to the next.
void StatusBarController::rebuildMenu(const std::vector<Layout>& layouts) {
    menu_->removeAllItems();

    // The header is disabled, so it only displays the setup's name.
    menu_->addItem(setupName_ ? *setupName_ : "Unnamed monitor setup", std::nullopt, "").setEnabled(false);
    menu_->addSeparator();

    // One reading of the running applications serves every layout's name and summary.
    const ApplicationTitle::Snapshot titles(platform_.workspace);
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        addLayoutItem(layouts[i], i, titles);
    }
    // A disabled placeholder stands in for the list when there are no layouts.
    if (layouts.empty()) {
        const std::string title =
            setupName_ ? "No layouts for “" + *setupName_ + "” yet" : "No layouts for this monitor setup";
        menu_->addItem(title, std::nullopt, "").setEnabled(false);
    }
    menu_->addSeparator();

    addCurrentLayoutItems(layouts, titles);
    menu_->addItem("Save as New Layout…", action("saveCurrentLayout", &StatusBarController::saveCurrentLayout), "s")
        .setKeyEquivalentModifierMask(hotKeyModifiers);
    menu_->addItem("Name this Monitor Setup…", action("nameVaronel", &StatusBarController::nameVaronel), "");
    menu_->addSeparator();

    // Both toggles read their state afresh, so each rebuild shows the current setting and
    // login-item status.
    const bool autoSwitch = AutoSwitchSetting::isOn(platform_.userDefaults);
    menu_->addItem("Auto-Switch", action("toggleAutoSwitch", &StatusBarController::toggleAutoSwitch), "")
        .setState(autoSwitch ? ControlState::on : ControlState::off);
    const bool launchesAtLogin = platform_.loginItem.status() == platform::LoginItemStatus::enabled;
    menu_->addItem("Launch at Login", action("toggleLaunchAtLogin", &StatusBarController::toggleLaunchAtLogin), "")
        .setState(launchesAtLogin ? ControlState::on : ControlState::off);
    menu_->addSeparator();

    platform::ApplicationObject& application = platform_.applicationObject;
    // Quit captures the application by reference and terminates it directly, with no callback.
    menu_->addItem("Quit Varonel", MenuAction{"terminate:", [&application](MenuItem&) { application.terminate(); }},
                   "q");
}

// Builds one layout's submenu: a disabled summary, then Apply Now, Set as Default, Update, Rename
// and Delete, each carrying the layout's id. Position 0 gets key 1 and position 8 gets key 9;
// positions 9 and later get none.
void StatusBarController::addLayoutItem(const Layout& layout, std::size_t position,
                                        const ApplicationTitle::Snapshot& titles) {
    auto submenu = std::make_shared<Menu>();
    submenu->addItem(summaryOf(layout, titles), std::nullopt, "").setEnabled(false);
    submenu->addSeparator();

    // Only the first nine layouts have a digit, as only nine digit hot keys exist.
    MenuItem& apply = submenu->addItem("Apply Now", action("applyLayout:", &StatusBarController::applyLayout),
                                       position < numberedLayouts ? std::to_string(position + 1) : "");
    apply.setKeyEquivalentModifierMask(hotKeyModifiers);
    // The id rides on the item so that the shared handler knows which layout was chosen.
    apply.setRepresentedObject(layout.id);
    MenuItem& setDefault =
        submenu->addItem("Set as Default", action("setDefaultLayout:", &StatusBarController::setDefaultLayout), "");
    setDefault.setRepresentedObject(layout.id);
    // Only the setup's default layout is checked.
    setDefault.setState(defaultLayoutID_ == layout.id ? ControlState::on : ControlState::off);
    submenu->addSeparator();

    submenu->addItem("Update", action("updateLayout:", &StatusBarController::updateLayout), "")
        .setRepresentedObject(layout.id);
    submenu->addItem("Rename…", action("renameLayout:", &StatusBarController::renameLayout), "")
        .setRepresentedObject(layout.id);
    submenu->addSeparator();
    submenu->addItem("Delete", action("deleteLayout:", &StatusBarController::deleteLayout), "")
        .setRepresentedObject(layout.id);

    // The parent item has no action of its own; it only opens the submenu.
    menu_->addItem(layout.displayName(titles), std::nullopt, "").setSubmenu(std::move(submenu));
}

void StatusBarController::addCurrentLayoutItems(const std::vector<Layout>& layouts,
                                                const ApplicationTitle::Snapshot& titles) {
    // Nothing is added without a current layout, or when its id is not among the given layouts.
    if (!currentLayoutID_) {
        return;
    }
    const auto current = std::find_if(layouts.begin(), layouts.end(),
                                      [&](const Layout& layout) { return layout.id == *currentLayoutID_; });
    if (current == layouts.end()) {
        return;
    }
    // The name is worked out once and used in both titles.
    const std::string name = current->displayName(titles);
    MenuItem& update = menu_->addItem("Update Current (" + name + ")",
                                      action("updateCurrentLayout", &StatusBarController::updateCurrentLayout), "u");
    update.setKeyEquivalentModifierMask(hotKeyModifiers);
    MenuItem& rename = menu_->addItem("Rename Current (" + name + ")…",
                                      action("renameCurrentLayout", &StatusBarController::renameCurrentLayout), "r");
    rename.setKeyEquivalentModifierMask(hotKeyModifiers);
}

// Each per-layout handler forwards the item's layout id to its callback.
void StatusBarController::applyLayout(MenuItem& sender) { callWithLayoutID(onApplyLayout, sender); }

void StatusBarController::setDefaultLayout(MenuItem& sender) { callWithLayoutID(onSetDefaultLayout, sender); }

void StatusBarController::updateLayout(MenuItem& sender) { callWithLayoutID(onUpdateLayout, sender); }

void StatusBarController::renameLayout(MenuItem& sender) { callWithLayoutID(onRenameLayout, sender); }

void StatusBarController::deleteLayout(MenuItem& sender) { callWithLayoutID(onDeleteLayout, sender); }

// The whole-menu handlers carry no id and simply call their callbacks.
void StatusBarController::saveCurrentLayout() { call(onSaveCurrentLayout); }

void StatusBarController::updateCurrentLayout() { call(onUpdateCurrentLayout); }

void StatusBarController::renameCurrentLayout() { call(onRenameCurrentLayout); }

void StatusBarController::nameVaronel() { call(onNameVaronel); }

void StatusBarController::toggleAutoSwitch() {
    // A weak reference to lifetime_ shows afterwards whether the callback destroyed the
    // controller; rebuilding in that case would use a menu that no longer exists.
    const std::weak_ptr<const bool> alive = lifetime_;
    call(onToggleAutoSwitch);
    if (alive.expired()) {
        return;  // the callback released the controller, and its menu with it
    }
    // The rebuild shows the new check mark for the toggled setting.
    rebuildMenu(*lastLayouts_);
}

void StatusBarController::toggleLaunchAtLogin() {
    // A refusal is dropped: the rebuilt menu shows whatever status the service then reports.
    if (platform_.loginItem.status() == platform::LoginItemStatus::enabled) {
        platform_.loginItem.unregisterMainApp();
    } else {
        platform_.loginItem.registerMainApp();
    }
    rebuildMenu(*lastLayouts_);
}

}  // namespace varonel
