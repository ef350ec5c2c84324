#include "AppDelegate.h"

#include <filesystem>
#include <iostream>

#include "Application/AutoSwitchSetting.h"
#include "Application/HotkeyManager.h"
#include "Application/LiveArrangement.h"
#include "Application/WindowMover.h"
#include "Application/WindowObserver.h"
#include "Log.h"
#include "Models/MonitorSignature.h"
#include "Platform/Platform.h"
#include "Storage/AppDatabase.h"
#include "Storage/LayoutStore.h"
#include "Storage/SetupStore.h"
#include "Storage/StoreFailure.h"
#include "UI/StatusBarController.h"

namespace varonel {

namespace {

// The Accessibility page of the privacy settings.
constexpr const char* accessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// A store that keeps its database open for as long as anyone holds the store, so that work still
// running when the controller goes never reaches a closed database.
template <typename Store, typename... Args>
std::shared_ptr<Store> storeOver(const std::shared_ptr<AppDatabase>& database, Args&&... args) {
    return std::shared_ptr<Store>(new Store(*database, std::forward<Args>(args)...),
                                  [database](Store* store) { delete store; });
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::create(platform::Platform& platform) {
    return std::make_shared<AppDelegate>(Key{}, platform);
}

AppDelegate::AppDelegate(Key, platform::Platform& platform)
    : platform_(platform),
      windowMover(std::make_shared<WindowMover>(platform)),
      liveArrangement(LiveArrangement::create(platform)),
      hotkeyManager(HotkeyManager::create(platform)),
      currentTenureStart(platform.mainLoop.monotonicNow()) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    if (platform_.accessibility.isProcessTrusted()) {
        finishLaunching();
        return;
    }
    // Whether the page opens changes nothing: the wait goes on either way.
    platform_.workspace.openURL(accessibilitySettingsURL);
    waitForPermission();
}

void AppDelegate::waitForPermission() {
    // Not kept: the task ends by itself once the trust is granted or the controller is gone.
    platform_.mainLoop.start(waitForTrust(weak_from_this(), platform_));
}

platform::Task AppDelegate::waitForTrust(std::weak_ptr<AppDelegate> owner, platform::Platform& platform) {
    const platform::Task::Context& task = co_await platform::Task::current();
    for (;;) {
        if (owner.expired()) {
            co_return;
        }
        if (platform.accessibility.isProcessTrusted()) {
            if (auto controller = owner.lock()) {
                controller->finishLaunching();
            }
            co_return;
        }
        co_await platform::Task::pause(std::chrono::seconds(1));
        if (task.isCancelled()) {
            co_return;
        }
    }
}

void AppDelegate::finishLaunching() {
    setupEditMenu();
    if (!openStorage()) {
        return;
    }
    wireStatusBar();
    refreshMenu();

    // The setup present at start-up counts as settled without any judgement.
    lastSignature = MonitorSignature::current(platform_.screens);
    stableSignature = MonitorSignature::current(platform_.screens);
    currentTenureStart = platform_.mainLoop.monotonicNow();
    observeScreens();

    // The capture timer, the window observer and the start-up sweep, in this order.
    scheduleCaptureTimer();
    startWindowObserver();
    armStartupSweep();
}

bool AppDelegate::openStorage() {
    try {
        database = std::make_shared<AppDatabase>(platform_.fileManager);
    } catch (const StoreFailure& error) {
        reportStartupFailure(error.what());
        return false;
    } catch (const std::filesystem::filesystem_error& error) {
        reportStartupFailure(error.what());
        return false;
    }
    layoutStore = storeOver<LayoutStore>(database);
    setupStore = storeOver<SetupStore>(database, [&loop = platform_.mainLoop] { return loop.now(); });
    return true;
}

void AppDelegate::reportStartupFailure(const std::string& description) {
    Log::write(platform_.systemLog, Log::autoSwitch(), platform::LogLevel::error, "cannot open the database: {}",
               description);
    std::cerr << "Varonel: cannot open the database: " << description << std::endl;
    platform_.applicationObject.terminate(1);
}

void AppDelegate::setupEditMenu() {
    using platform::Menu;
    using platform::MenuAction;
    auto mainMenu = std::make_shared<Menu>();

    // The application-menu slot.
    mainMenu->addItem("", std::nullopt, "").setSubmenu(std::make_shared<Menu>());

    // No target: each action goes to whatever text field has the keyboard focus in a dialog.
    auto edit = std::make_shared<Menu>("Edit");
    edit->addItem("Cut", MenuAction{"cut:", nullptr}, "x");
    edit->addItem("Copy", MenuAction{"copy:", nullptr}, "c");
    edit->addItem("Paste", MenuAction{"paste:", nullptr}, "v");
    edit->addItem("Select All", MenuAction{"selectAll:", nullptr}, "a");
    mainMenu->addItem("", std::nullopt, "").setSubmenu(std::move(edit));

    platform_.applicationObject.setMainMenu(std::move(mainMenu));
}

bool AppDelegate::userWantsAutoSwitch() const { return AutoSwitchSetting::isOn(platform_.userDefaults); }

}  // namespace varonel
