#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Application/ZOrderMatcher.h"
#include "Application/ZOrderWindow.h"
#include "Models/Layout.h"
#include "Models/Uuid.h"
#include "Platform/ApplicationObject.h"
#include "Platform/MainLoop.h"
#include "Platform/Subscription.h"
#include "Platform/Value.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {

namespace platform {
struct Platform;
class Accessibility;
class UserDefaults;
class WindowServer;
}  // namespace platform

class AppDatabase;
class LayoutStore;
class SetupStore;
class WindowMover;
class LiveArrangement;
class StatusBarController;
class HotkeyManager;
class WindowObserver;

// Whether applying a layout brings its applications forward, or leaves the order to a stacking-order
// restore that follows.
enum class SkipActivation : bool { no = false, yes = true };

// The application controller: starts the program once it may use the accessibility interface,
// follows screen changes, switches layouts, captures the arrangement, places new windows and carries
// out the user's commands. Lives in a shared pointer; everything it hands out holds it weakly.
// Main thread only.
class AppDelegate final : public platform::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
    struct Key {
        explicit Key() = default;
    };

public:
    using Seconds = std::chrono::duration<double>;

    // Timings that are constants, not settings.
    static constexpr Seconds captureInterval{30.0};
    static constexpr Seconds settleAfterScreenChange{12.0};
    static constexpr Seconds startupQuietThreshold{5.0};
    static constexpr Seconds startupMaxWait{60.0};

    static std::shared_ptr<AppDelegate> create(platform::Platform& platform);
    AppDelegate(Key, platform::Platform& platform);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The platform's launch notification.
    void applicationDidFinishLaunching() override;

    // Window-order and stacking-order queries of the desktop as it is now. They keep no state and
    // touch none of the controller's, so they are static and open to their tests. Called on the
    // main thread; none fails: what cannot be read is left out.

    // The given applications that own an on-screen ordinary window, back to front, each placed by
    // its frontmost window (several running instances count as one application).
    static std::vector<std::string> captureWindowOrder(platform::Platform& platform,
                                                       const std::set<std::string>& bundleIDs);

    // The window server's on-screen ordinary windows of every process, front to back.
    static std::vector<ZOrderMatcher::Key> onScreenWindowKeys(platform::WindowServer& windowServer);

    // The stacking order of the given applications' slot-counted windows, frontmost first; windows
    // that cannot be found on screen are left out.
    static std::vector<ZSlot> captureZSlots(platform::Platform& platform, const std::set<std::string>& bundleIDs);

    // The live windows the stored entries name, in the entries' order. An entry resolves against
    // the last running instance of its application whose window list can be read; entries that
    // name no window are dropped.
    static std::vector<ZOrderWindow> coldZOrderWindows(platform::Platform& platform, const std::vector<ZSlot>& entries);

    // Whether a newly launched application's window is worth placing: its size reads as wider and
    // taller than the minimum window size. Position and minimized state are not examined.
    static bool windowIsPlaceable(platform::Accessibility& accessibility, platform::Element window);

    // One process's slot-counted windows with their current frames, in "AXWindows" order: minimized
    // windows and windows that do not count under the window-frame rule left out. Slot k is the
    // k-th of them. Nothing when the window list cannot be read.
    static std::optional<std::vector<ZOrderWindow>> slotCountedWindows(platform::Accessibility& accessibility,
                                                                       platform::Pid pid);

private:
    // Tests reach the private operations through this one peer (tests/Support).
    friend class AppDelegateTestAccess;

    // Start-up (AppDelegateStartup.cpp).
    void waitForPermission();
    void finishLaunching();
    void setupEditMenu();
    bool userWantsAutoSwitch() const;
    // Tests the trust at once, then once a second, until it is granted or the controller is gone.
    static platform::Task waitForTrust(std::weak_ptr<AppDelegate> owner, platform::Platform& platform);
    // Opens the database and both stores; on failure reports it and ends the program.
    bool openStorage();
    // An error-level line and a line on standard error with the description, then exit status 1.
    void reportStartupFailure(const std::string& description);

    // Screen changes (AppDelegateScreens.cpp).
    void screensChanged();
    void evaluateScreenChange();
    void screenDidLock();
    void screenDidUnlock();
    bool hadIntentionalInput(Seconds withinLast) const;
    // Subscribes to the screen-parameter and screen-lock notifications for the controller's life.
    void observeScreens();

    // Automatic switching (AppDelegateAutoSwitch.cpp).
    void performAutoSwitch();
    std::optional<Layout> resolveTargetLayout(const std::string& signature);
    // The stacking-order step 0.5 s after a switch to the auto-remembered layout: carry-over from
    // the stable setup, else warm, else cold from the stored order.
    void restoreSwitchZOrder(bool carryover, const std::optional<std::string>& stable, const std::string& signature);

    // Layout application (AppDelegateApply.cpp).
    void applyLayout(const Layout& layout, const std::set<std::string>& excluding, SkipActivation skip);
    void applyNamedLayout(const Layout& layout);
    std::optional<Layout> resolveCurrentLayout();

    // Periodic capture (AppDelegateCapture.cpp).
    void captureAutoRemember(const std::string& trigger);
    // The main-thread part of a capture, run to its end in one go once the snapshot is read.
    void completeCapture(const std::string& trigger, const std::string& signature, const WindowSnapshot& snapshot);
    void scheduleCaptureTimer();
    // Creates the window observer with its four callbacks, starts it and keeps it.
    void startWindowObserver();
    // The selection trigger: captures only after recent intentional input.
    void selectionChanged();
    static platform::Task captureOnMainThread(std::weak_ptr<AppDelegate> owner, std::string trigger);
    // Time since the last screen-parameter notification; nothing when there has been none.
    std::optional<Seconds> sinceLastScreenChange() const;

    // Launch placement and the start-up sweep (AppDelegateLaunch.cpp).
    void placeLaunchedWindow(const std::string& bundleID, platform::Element element, std::int64_t attempt);
    void armStartupSweep();
    void rescheduleStartupSweepDebounce();
    void fireStartupSweep();

    // Menu refresh and command wiring (AppDelegateMenu.cpp).
    void refreshMenu();
    void registerHotkeys(std::shared_ptr<const std::vector<Layout>> layouts);
    void wireStatusBar();
    // The commands' handlers; a menu item and a hot key of one command run the same one.
    void applyLayoutWithID(const Uuid& id);
    void renameLayoutWithID(const Uuid& id);
    void deleteLayoutWithID(const Uuid& id);
    void toggleDefaultLayout(const Uuid& id);
    void renameCurrentLayout();
    static void toggleAutoSwitch(platform::UserDefaults& defaults);

    // Save dialog (AppDelegateSave.cpp).
    void beginSaveNewLayout();
    void presentSaveDialog(const WindowSnapshot& windows);
    void snapshotLayout(const std::optional<Uuid>& existingID, const std::optional<std::string>& name,
                        const std::optional<TimePoint>& createdAt, const std::vector<std::string>& bundleIDs,
                        const WindowSnapshot& existingWindows, const std::vector<std::string>& windowOrder,
                        const std::optional<std::string>& focusedBundleID);

    // Update dialog and update of the current layout (AppDelegateUpdate.cpp).
    void beginUpdateLayout(const Uuid& id);
    void presentUpdateDialog(const Layout& layout, const WindowSnapshot& windows);
    void beginUpdateCurrentLayout();
    void commitUpdateCurrent(const Layout& layout, const WindowSnapshot& windows);

    // Rename and naming dialogs (AppDelegateRename.cpp).
    void presentRenameDialog(const Layout& layout);
    void presentNamingDialog();

    platform::Platform& platform_;

    // Shared, so that background work that carries a store keeps it alive.
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<LayoutStore> layoutStore;
    std::shared_ptr<SetupStore> setupStore;
    std::shared_ptr<WindowMover> windowMover;
    const std::shared_ptr<LiveArrangement> liveArrangement;
    std::unique_ptr<StatusBarController> statusBar;
    const std::shared_ptr<HotkeyManager> hotkeyManager;
    std::shared_ptr<platform::WorkItem> screenChangeDebounce;
    // Shared with the menu and the digit hot keys rather than copied to them; a refresh replaces the
    // list, nothing changes it in place.
    std::shared_ptr<const std::vector<Layout>> currentLayouts = std::make_shared<const std::vector<Layout>>();
    platform::RepeatingTimer captureTimer;
    std::shared_ptr<WindowObserver> windowObserver;
    std::optional<std::string> lastSignature;
    std::optional<std::string> stableSignature;
    // Elapsed-time checks use the monotonic clock, so that a wall clock set back or forward moves
    // no deadline.
    platform::MonotonicTime currentTenureStart;
    bool screenLocked = false;
    // No value stands for "never".
    std::optional<platform::MonotonicTime> lastScreenChangeAt;
    bool didStartupSweep = false;
    std::shared_ptr<platform::WorkItem> startupSweepDebounce;

    // Registrations that must live as long as the controller.
    platform::Subscription screenParametersSubscription;
    platform::Subscription screenLockedSubscription;
    platform::Subscription screenUnlockedSubscription;
};

}  // namespace varonel
