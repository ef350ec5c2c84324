#include "AppDelegate.h"

#include <algorithm>
#include <functional>

#include "Application/AutoSwitchSetting.h"
#include "Application/HotkeyManager.h"
#include "Models/MonitorSignature.h"
#include "Platform/Platform.h"
#include "Storage/LayoutStore.h"
#include "Storage/SetupStore.h"
#include "Storage/StoreFailure.h"
#include "UI/StatusBarController.h"

namespace varonel {

namespace {

// A copy, so that a refresh during the command cannot pull the layout away from under it.
std::optional<Layout> layoutWithID(const std::vector<Layout>& layouts, const Uuid& id) {
    const auto found =
        std::find_if(layouts.begin(), layouts.end(), [&id](const Layout& layout) { return layout.id == id; });
    if (found == layouts.end()) {
        return std::nullopt;
    }
    return *found;
}

// A handler that holds the controller weakly and keeps it alive for the call.
template <typename... Args>
std::function<void(Args...)> weakly(const std::weak_ptr<AppDelegate>& controller,
                                    void (AppDelegate::*operation)(Args...)) {
    return [controller, operation](Args... args) {
        if (const auto self = controller.lock()) {
            ((*self).*operation)(args...);
        }
    };
}

}  // namespace

void AppDelegate::refreshMenu() {
    platform::assertMainThread(platform_.mainLoop);
    if (!statusBar) {
        return;
    }
    const std::string sig = MonitorSignature::current(platform_.screens);
    // Each read on its own: one failing leaves the others standing.
    auto setupName = readOrAbsent([&] { return setupStore->name(sig); });
    auto defaultLayoutID = readOrAbsent([&] { return setupStore->defaultLayoutID(sig); });
    // One row that cannot be read empties the whole list.
    currentLayouts = std::make_shared<const std::vector<Layout>>(
        readOrAbsent([&] { return std::optional(layoutStore->fetch(sig)); }).value_or(std::vector<Layout>{}));
    auto lastUsedLayoutID = readOrAbsent([&] { return setupStore->lastUsedLayout(sig); });

    // The menu and the hot keys keep the list just read, not copies of it.
    statusBar->update(currentLayouts, std::move(setupName), defaultLayoutID, lastUsedLayoutID);
    registerHotkeys(currentLayouts);
}

namespace {

// The digits 1 to 9.
constexpr std::size_t digitHotkeys = 9;

}  // namespace

void AppDelegate::registerHotkeys(std::shared_ptr<const std::vector<Layout>> layouts) {
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    const auto count = static_cast<std::int64_t>(layouts->size());
    // The digits act on the list the menu shows now, whatever happens to `currentLayouts` later;
    // the callback holds that list for as long as it is installed.
    hotkeyManager->onHotkey = [weak, layouts = std::move(layouts)](std::int64_t index) {
        const auto self = weak.lock();
        // Only the first layouts have a digit.
        if (!self || index < 0 || index >= static_cast<std::int64_t>(std::min(layouts->size(), digitHotkeys))) {
            return;
        }
        self->applyNamedLayout((*layouts)[static_cast<std::size_t>(index)]);
    };
    hotkeyManager->onSaveHotkey = weakly(weak, &AppDelegate::beginSaveNewLayout);
    hotkeyManager->onUpdateHotkey = weakly(weak, &AppDelegate::beginUpdateCurrentLayout);
    hotkeyManager->onRenameHotkey = weakly(weak, &AppDelegate::renameCurrentLayout);
    hotkeyManager->registerHotkeys(count);
}

void AppDelegate::wireStatusBar() {
    platform::assertMainThread(platform_.mainLoop);
    statusBar = std::make_unique<StatusBarController>(platform_);
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    statusBar->onApplyLayout = weakly(weak, &AppDelegate::applyLayoutWithID);
    statusBar->onRenameLayout = weakly(weak, &AppDelegate::renameLayoutWithID);
    statusBar->onDeleteLayout = weakly(weak, &AppDelegate::deleteLayoutWithID);
    statusBar->onUpdateLayout = weakly(weak, &AppDelegate::beginUpdateLayout);
    statusBar->onSaveCurrentLayout = weakly(weak, &AppDelegate::beginSaveNewLayout);
    statusBar->onUpdateCurrentLayout = weakly(weak, &AppDelegate::beginUpdateCurrentLayout);
    statusBar->onRenameCurrentLayout = weakly(weak, &AppDelegate::renameCurrentLayout);
    statusBar->onSetDefaultLayout = weakly(weak, &AppDelegate::toggleDefaultLayout);
    // The switch lives in the user defaults, not in the controller.
    statusBar->onToggleAutoSwitch = [&defaults = platform_.userDefaults] { toggleAutoSwitch(defaults); };
    statusBar->onNameVaronel = weakly(weak, &AppDelegate::presentNamingDialog);
}

void AppDelegate::applyLayoutWithID(const Uuid& id) {
    if (const auto layout = layoutWithID(*currentLayouts, id)) {
        applyNamedLayout(*layout);
    }
}

void AppDelegate::renameLayoutWithID(const Uuid& id) {
    if (const auto layout = layoutWithID(*currentLayouts, id)) {
        presentRenameDialog(*layout);
    }
}

void AppDelegate::deleteLayoutWithID(const Uuid& id) {
    if (!layoutWithID(*currentLayouts, id)) {
        return;
    }
    // No confirmation. The setup's default and last-used ids may go on naming the deleted layout:
    // the menu and automatic switching ignore an id that names no shown layout.
    writeOrDrop([&] { layoutStore->remove(id); });
    refreshMenu();
}

void AppDelegate::toggleDefaultLayout(const Uuid& id) {
    if (!layoutWithID(*currentLayouts, id)) {
        return;
    }
    const std::string sig = MonitorSignature::current(platform_.screens);
    const std::optional<Uuid> currentDefault = readOrAbsent([&] { return setupStore->defaultLayoutID(sig); });
    const std::optional<Uuid> newDefault = currentDefault == id ? std::nullopt : std::optional<Uuid>(id);
    writeOrDrop([&] { setupStore->setDefaultLayoutID(newDefault, sig); });
    refreshMenu();
}

void AppDelegate::renameCurrentLayout() {
    if (const auto layout = resolveCurrentLayout()) {
        presentRenameDialog(*layout);
    }
}

void AppDelegate::toggleAutoSwitch(platform::UserDefaults& defaults) {
    // Absent means on, so the first toggle turns it off.
    if (!defaults.object(AutoSwitchSetting::key)) {
        defaults.setBool(false, AutoSwitchSetting::key);
    } else {
        defaults.setBool(!defaults.boolForKey(AutoSwitchSetting::key), AutoSwitchSetting::key);
    }
}

}  // namespace varonel
