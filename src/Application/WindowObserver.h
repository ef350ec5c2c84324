#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Platform.h"

namespace varonel {

// Watches the user's applications and windows and reports, through its callbacks, when window moves
// have settled, when the selection has changed, and when an application launched while we run
// shows its first usable window. It decides nothing about layouts.
//
// Lives in a shared pointer: delayed work holds it weakly and does nothing once it is gone. The
// accessibility observers get the object itself as an unretained context, so destruction takes
// their run-loop sources off the main loop before they could deliver to a dead object.
class WindowObserver final : public std::enable_shared_from_this<WindowObserver> {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<WindowObserver> create(platform::Platform& platform);
    WindowObserver(Key, platform::Platform& platform);
    ~WindowObserver();
    WindowObserver(const WindowObserver&) = delete;
    WindowObserver& operator=(const WindowObserver&) = delete;

    // Called on the main thread; each may be left empty. An empty `isPlacementEnabled` counts as
    // enabled.
    std::function<void()> onSettled;
    std::function<void()> onSelectionChanged;
    std::function<void(const std::string& bundleID, platform::Element window)> onAppFirstWindow;
    std::function<bool()> isPlacementEnabled;

    // Attaches to the running applications and follows launches, terminations and activations.
    // Called once, after the callbacks are set.
    void start();

    // Bundle identifiers of tracked launches whose process still runs and has one.
    std::set<std::string> launchingBundleIDs() const;

private:
    static constexpr std::chrono::milliseconds debounceInterval{500};

    static void handleNotification(platform::AccessibilityObserver& observer, platform::Element element,
                                   const std::string& notification, void* refcon);

    void attach(const platform::RunningApplication& application);
    void detach(platform::Pid pid);
    void appLaunched(const platform::WorkspaceEvent& event);
    void appTerminated(const platform::WorkspaceEvent& event);
    void appActivated(const platform::WorkspaceEvent& event);
    void pollForFirstWindow(platform::Pid pid, const std::string& bundleID, std::int64_t attempt);
    std::optional<platform::Element> firstPlaceableWindow(platform::Pid pid);
    bool isPlaceable(platform::Element window);
    void windowCreated(platform::Element window);
    void reportFirstWindow(const std::string& bundleID, platform::Element window);
    void windowMoved();
    void windowSelected();
    void restartDebounce(std::shared_ptr<platform::WorkItem>& pending, std::function<void()> WindowObserver::*callback);

    platform::Platform& platform_;
    std::map<platform::Pid, std::unique_ptr<platform::AccessibilityObserver>> observers_;
    std::set<platform::Pid> launchedPids_;
    std::shared_ptr<platform::WorkItem> debounce_;
    std::shared_ptr<platform::WorkItem> selectionDebounce_;
    std::vector<platform::Subscription> subscriptions_;
};

}  // namespace varonel
