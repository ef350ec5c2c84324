/*
 * Watches each regular application through one accessibility observer per process, and watches the
 * workspace for launches, terminations and activations. Moves, resizes and focus changes restart
 * one of two debounces, whose callbacks run once events go quiet. While placement is enabled, a
 * launch is tracked by process identifier until its first placeable window appears. That window is
 * found either by the window-created notification or by a poll, and is reported once through
 * `onAppFirstWindow`. Workspace and poll callbacks hold the observer weakly, and its destructor
 * removes every accessibility run-loop source.
 */
#include "Application/WindowObserver.h"

#include "Log.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {

using platform::Element;
using platform::LogLevel;
using platform::Pid;
using platform::WorkspaceNotification;
namespace ax = platform::ax;

namespace {

// Accessibility calls block the main thread, so each carries a time-out.
constexpr float registrationTimeout = 0.5f;
constexpr float probeTimeout = 0.1f;

// The first-window poll checks quickly while a launch is young, then slowly, then gives up.
constexpr std::int64_t fastPollAttempts = 40;
// Attempts 0 to 39 wait 25 ms and 40 to 56 wait 300 ms; attempt 57 is the last check, roughly 1 s
// + 5.1 s after launch, not counting probe time.
constexpr std::int64_t finalPollAttempt = 57;
constexpr std::chrono::milliseconds fastPollStep{25};
constexpr std::chrono::milliseconds slowPollStep{300};

// Moves and resizes both lead to `windowMoved`, through the else branch of `handleNotification`.
const char* const watchedNotifications[] = {ax::windowMoved, ax::windowResized, ax::windowCreated,
                                            ax::focusedWindowChanged};

}  // namespace

std::shared_ptr<WindowObserver> WindowObserver::create(platform::Platform& platform) {
    return std::make_shared<WindowObserver>(Key{}, platform);
}

WindowObserver::WindowObserver(Key, platform::Platform& platform) : platform_(platform) {}

WindowObserver::~WindowObserver() {
    // The observers call back with a raw pointer to us; nothing may be delivered after this.
    for (auto& [pid, observer] : observers_) {
        observer->removeRunLoopSourceFromMainLoop();
    }
}

void WindowObserver::start() {
    platform::assertMainThread(platform_.mainLoop);
    // Only applications with a regular activation policy are attached, here and in `appLaunched`.
    for (const platform::RunningApplication& application : platform_.workspace.runningApplications()) {
        if (application.activationPolicy == platform::ActivationPolicy::regular) {
            attach(application);
        }
    }

    using Handler = void (WindowObserver::*)(const platform::WorkspaceEvent&);
    // Each subscription captures the observer weakly, so an event arriving after release does
    // nothing.
    const auto follow = [this](WorkspaceNotification notification, Handler handler) {
        subscriptions_.push_back(platform_.workspace.subscribe(
            notification, [weak = weak_from_this(), handler](const platform::WorkspaceEvent& event) {
                if (const auto self = weak.lock()) {
                    ((*self).*handler)(event);
                }
            }));
    };
    follow(WorkspaceNotification::didLaunchApplication, &WindowObserver::appLaunched);
    follow(WorkspaceNotification::didTerminateApplication, &WindowObserver::appTerminated);
    follow(WorkspaceNotification::didActivateApplication, &WindowObserver::appActivated);

    Log::write(platform_.systemLog, Log::observer(), LogLevel::normal, "watching {} apps for window moves",
               observers_.size());
}

// A tracked process whose application is no longer found, or has no bundle identifier, is left
// out.
std::set<std::string> WindowObserver::launchingBundleIDs() const {
    std::set<std::string> bundleIDs;
    for (const Pid pid : launchedPids_) {
        const auto application = platform_.workspace.runningApplication(pid);
        if (application && application->bundleIdentifier) {
            bundleIDs.insert(*application->bundleIdentifier);
        }
    }
    return bundleIDs;
}

void WindowObserver::handleNotification(platform::AccessibilityObserver&, Element element,
                                        const std::string& notification, void* refcon) {
    // `refcon` is the `this` that `attach` passed when registering.
    if (refcon == nullptr) {
        return;
    }
    // Held for the call: what it calls out to may release the observer.
    const std::shared_ptr<WindowObserver> self = static_cast<WindowObserver*>(refcon)->weak_from_this().lock();
    if (!self) {
        return;
    }
    if (notification == ax::windowCreated) {
        self->windowCreated(element);
    } else if (notification == ax::focusedWindowChanged) {
        self->windowSelected();
    } else {
        self->windowMoved();
    }
}

void WindowObserver::attach(const platform::RunningApplication& application) {
    const Pid pid = application.pid;
    // One observer per process; attaching a process again does nothing.
    if (observers_.contains(pid)) {
        return;
    }
    auto [error, observer] = platform_.accessibility.createObserver(pid, &WindowObserver::handleNotification);
    // On failure, the process stays unobserved and is not in `observers_`.
    if (error != platform::AXError::success || !observer) {
        return;
    }
    const Element element = platform_.accessibility.createApplicationElement(pid);
    platform_.accessibility.setMessagingTimeout(element, registrationTimeout);
    // A registration refused by an application that is not ready yet stays missing.
    for (const char* notification : watchedNotifications) {
        observer->addNotification(element, notification, this);
    }
    observer->addRunLoopSourceToMainLoop();
    // Stored only after the run-loop source is added, so `detach` and the destructor remove only
    // sources that were added.
    observers_.emplace(pid, std::move(observer));
}

void WindowObserver::detach(Pid pid) {
    const auto found = observers_.find(pid);
    if (found == observers_.end()) {
        return;
    }
    found->second->removeRunLoopSourceFromMainLoop();
    observers_.erase(found);
}

void WindowObserver::appLaunched(const platform::WorkspaceEvent& event) {
    if (!event.application || event.application->activationPolicy != platform::ActivationPolicy::regular) {
        return;
    }
    const platform::RunningApplication& application = *event.application;
    attach(application);
    // The application is attached even when placement is off, so its moves still debounce; an
    // unset `isPlacementEnabled` counts as enabled.
    if (isPlacementEnabled && !isPlacementEnabled()) {
        return;
    }
    launchedPids_.insert(application.pid);
    // Without a bundle identifier there is nothing to report from a poll; the window-created
    // notification still ends the tracking.
    if (application.bundleIdentifier) {
        pollForFirstWindow(application.pid, *application.bundleIdentifier, 0);
    }
}

void WindowObserver::appTerminated(const platform::WorkspaceEvent& event) {
    if (!event.application) {
        return;
    }
    // Erasing the process identifier ends any running poll at its next attempt, because the poll
    // checks membership first.
    launchedPids_.erase(event.application->pid);
    detach(event.application->pid);
}

void WindowObserver::appActivated(const platform::WorkspaceEvent& event) {
    if (!event.application) {
        return;
    }
    // Activations of this application itself do not restart the selection debounce.
    if (event.application->bundleIdentifier == platform_.workspace.mainBundleIdentifier()) {
        return;
    }
    windowSelected();
}

void WindowObserver::pollForFirstWindow(Pid pid, const std::string& bundleID, std::int64_t attempt) {
    // Tracking already ended by the window-created notification or by termination stops the poll
    // chain here.
    if (!launchedPids_.contains(pid)) {
        return;
    }
    if (const auto window = firstPlaceableWindow(pid)) {
        launchedPids_.erase(pid);
        Log::write(platform_.systemLog, Log::observer(), LogLevel::normal, "first window (poll) for {} — placing",
                   bundleID);
        reportFirstWindow(bundleID, *window);
        return;
    }
    // After the final attempt, the process stays tracked, and `launchingBundleIDs` keeps naming it
    // until termination or a window-created notification.
    if (attempt >= finalPollAttempt) {
        return;
    }
    const platform::Duration delay =
        attempt < fastPollAttempts ? platform::Duration(fastPollStep) : platform::Duration(slowPollStep);
    platform_.mainLoop.asyncAfter(delay, [weak = weak_from_this(), pid, bundleID, attempt] {
        if (const auto self = weak.lock()) {
            self->pollForFirstWindow(pid, bundleID, attempt + 1);
        }
    });
}

std::optional<Element> WindowObserver::firstPlaceableWindow(Pid pid) {
    const Element application = platform_.accessibility.createApplicationElement(pid);
    // The short time-out applies to this application element, which `windowsOf` then queries.
    platform_.accessibility.setMessagingTimeout(application, probeTimeout);
    const auto elements = WindowReader::windowsOf(platform_.accessibility, application);
    if (!elements) {
        return std::nullopt;
    }
    for (const Element window : *elements) {
        if (isPlaceable(window)) {
            return window;
        }
    }
    return std::nullopt;
}

bool WindowObserver::isPlaceable(Element window) { return WindowReader::isPlaceable(platform_.accessibility, window); }

void WindowObserver::windowCreated(Element window) {
    const auto pid = platform_.accessibility.pidOfElement(window);
    // A splash or other small window leaves the launch tracked and its poll running.
    if (!pid || !launchedPids_.contains(*pid) || !isPlaceable(window)) {
        return;
    }
    // Erased before the report, so neither the poll nor a later notification reports the same
    // launch again.
    launchedPids_.erase(*pid);
    const auto application = platform_.workspace.runningApplication(*pid);
    if (!application || !application->bundleIdentifier) {
        Log::write(platform_.systemLog, Log::observer(), LogLevel::error,
                   "cold-launch window with no bundle id (pid {}) — not placing", *pid);
        return;
    }
    Log::write(platform_.systemLog, Log::observer(), LogLevel::normal, "first window for {} — placing",
               *application->bundleIdentifier);
    reportFirstWindow(*application->bundleIdentifier, window);
}

void WindowObserver::reportFirstWindow(const std::string& bundleID, Element window) {
    // Through a copy, with the observer held: the callback may replace itself or release us.
    const std::shared_ptr<WindowObserver> keepAlive = shared_from_this();
    if (const auto call = onAppFirstWindow) {
        call(bundleID, window);
    }
}

void WindowObserver::windowMoved() { restartDebounce(debounce_, &WindowObserver::onSettled); }

void WindowObserver::windowSelected() { restartDebounce(selectionDebounce_, &WindowObserver::onSelectionChanged); }

// Each restart cancels and replaces the pending item, so only the last event of a burst runs its
// callback, `debounceInterval` after that event.
void WindowObserver::restartDebounce(std::shared_ptr<platform::WorkItem>& pending,
                                     std::function<void()> WindowObserver::*callback) {
    if (pending) {
        pending->cancel();
    }
    pending = std::make_shared<platform::WorkItem>([weak = weak_from_this(), callback] {
        // The callback is read when the item runs, not when it was scheduled.
        if (const auto self = weak.lock()) {
            if (const auto call = (*self).*callback) {
                call();
            }
        }
    });
    platform_.mainLoop.asyncAfter(debounceInterval, pending);
}

}  // namespace varonel
