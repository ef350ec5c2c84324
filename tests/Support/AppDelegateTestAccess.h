/*
 * Gives tests reference-level access to an AppDelegate's private members and operations. It holds
 * a reference, not ownership, so the controller must outlive it. State accessors return references
 * into the controller's own fields. A test can therefore plant a value before calling an operation
 * and read the result afterwards, with no copy in between.
 */
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AppDelegate.h"
#include "Application/HotkeyManager.h"
#include "Application/LiveArrangement.h"
#include "Application/WindowObserver.h"
#include "Storage/AppDatabase.h"
#include "Storage/LayoutStore.h"
#include "Storage/SetupStore.h"
#include "UI/StatusBarController.h"

namespace varonel {

// The tests' one way into the controller's private state and operations. Each accessor forwards;
// none adds behaviour.
class AppDelegateTestAccess {
public:
    // ControllerFixture::access builds a fresh one each call. Keeping one across a controller
    // reset leaves it referring to a destroyed object.
    explicit AppDelegateTestAccess(AppDelegate& controller) : c_(controller) {}

    // State.
    const std::shared_ptr<AppDatabase>& database() const { return c_.database; }
    const std::shared_ptr<LayoutStore>& layoutStore() const { return c_.layoutStore; }
    const std::shared_ptr<SetupStore>& setupStore() const { return c_.setupStore; }
    // Dereferences the controller's pointer, so call it only once the controller has created the
    // object.
    LiveArrangement& liveArrangement() const { return *c_.liveArrangement; }
    // The raw pointer stays owned by the controller and may be null.
    StatusBarController* statusBar() const { return c_.statusBar.get(); }
    HotkeyManager& hotkeyManager() const { return *c_.hotkeyManager; }
    const std::shared_ptr<WindowObserver>& windowObserver() const { return c_.windowObserver; }
    // The reference points into the shared list. After setCurrentLayouts replaces it, an earlier
    // reference is valid only while something else still holds the old list.
    const std::vector<Layout>& currentLayouts() const { return *c_.currentLayouts; }
    // Replaces the list as a refresh does; the list held before stays as it was for whoever holds it.
    void setCurrentLayouts(std::vector<Layout> layouts) const {
        c_.currentLayouts = std::make_shared<const std::vector<Layout>>(std::move(layouts));
    }
    // Mutable references, so assigning through them changes the controller's state directly.
    std::optional<std::string>& lastSignature() const { return c_.lastSignature; }
    std::optional<std::string>& stableSignature() const { return c_.stableSignature; }
    platform::MonotonicTime& currentTenureStart() const { return c_.currentTenureStart; }
    bool& screenLocked() const { return c_.screenLocked; }
    std::optional<platform::MonotonicTime>& lastScreenChangeAt() const { return c_.lastScreenChangeAt; }
    bool& didStartupSweep() const { return c_.didStartupSweep; }

    // Operations.
    bool userWantsAutoSwitch() const { return c_.userWantsAutoSwitch(); }
    void finishLaunching() const { c_.finishLaunching(); }
    void screensChanged() const { c_.screensChanged(); }
    bool hadIntentionalInput(AppDelegate::Seconds withinLast) const { return c_.hadIntentionalInput(withinLast); }
    void performAutoSwitch() const { c_.performAutoSwitch(); }
    std::optional<Layout> resolveTargetLayout(const std::string& signature) const {
        return c_.resolveTargetLayout(signature);
    }
    void applyLayout(const Layout& layout, const std::set<std::string>& excluding, SkipActivation skip) const {
        c_.applyLayout(layout, excluding, skip);
    }
    void applyNamedLayout(const Layout& layout) const { c_.applyNamedLayout(layout); }
    std::optional<Layout> resolveCurrentLayout() const { return c_.resolveCurrentLayout(); }
    void captureAutoRemember(const std::string& trigger) const { c_.captureAutoRemember(trigger); }
    void completeCapture(const std::string& trigger, const std::string& signature,
                         const WindowSnapshot& snapshot) const {
        c_.completeCapture(trigger, signature, snapshot);
    }
    void placeLaunchedWindow(const std::string& bundleID, platform::Element element, std::int64_t attempt) const {
        c_.placeLaunchedWindow(bundleID, element, attempt);
    }
    void refreshMenu() const { c_.refreshMenu(); }
    void armStartupSweep() const { c_.armStartupSweep(); }
    void rescheduleStartupSweepDebounce() const { c_.rescheduleStartupSweepDebounce(); }
    void fireStartupSweep() const { c_.fireStartupSweep(); }
    // A reference to the member itself, so it reflects later rescheduling or firing instead of a
    // snapshot.
    const std::shared_ptr<platform::WorkItem>& startupSweepDebounce() const { return c_.startupSweepDebounce; }
    void beginSaveNewLayout() const { c_.beginSaveNewLayout(); }
    void beginUpdateLayout(const Uuid& id) const { c_.beginUpdateLayout(id); }
    void beginUpdateCurrentLayout() const { c_.beginUpdateCurrentLayout(); }
    void renameCurrentLayout() const { c_.renameCurrentLayout(); }
    void presentNamingDialog() const { c_.presentNamingDialog(); }

private:
    // A reference member makes the class non-assignable, and the access can never be rebound to
    // another controller.
    AppDelegate& c_;
};

}  // namespace varonel
