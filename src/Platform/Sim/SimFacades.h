/*
 * Declares the simulated accessibility, workspace, window-server and screen facades that the
 * platform ports use, each built on a shared SimDesktop it holds by reference, so the desktop must
 * outlive every facade. SimObserver keeps its notification registrations, whether its run-loop
 * source is added, and a shared alive flag. SimAccessibility keeps a set of observer pointers that
 * observers join and leave through add and remove, and that observersOf reads. SimWorkspace passes
 * posted workspace events to a subscriber list bound to the desktop's main loop.
 */
#pragma once

#include <set>

#include "Platform/Sim/SimDesktop.h"

namespace varonel::sim {

// Observer for one process; its callback and registrations live with it, and it reaches the
// desktop through the same reference the other facades use.
class SimObserver final : public platform::AccessibilityObserver {
public:
    SimObserver(SimDesktop& desktop, Pid pid, platform::ObserverCallback callback);
    ~SimObserver() override;

    platform::AXError addNotification(Element element, const std::string& notification, void* refcon) override;
    void addRunLoopSourceToMainLoop() override { sourceAdded_ = true; }
    void removeRunLoopSourceFromMainLoop() override { sourceAdded_ = false; }

    Pid pid() const { return pid_; }
    bool isSourceAdded() const { return sourceAdded_; }
    // Schedules the callback for every registration that covers this window's notification.
    void notify(Element window, const std::string& notification);

private:
    // One addNotification request, with the refcon given back when that notification is delivered.
    struct Registration {
        Element element;
        std::string notification;
        void* refcon;
    };

    SimDesktop& desktop_;
    Pid pid_;
    platform::ObserverCallback callback_;
    // Kept in the order addNotification was called.
    std::vector<Registration> registrations_;
    // Only records the add and remove calls; isSourceAdded reports the last one made.
    bool sourceAdded_ = false;
    // Deliveries check this before calling back, so nothing reaches a released observer.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class SimAccessibility final : public platform::Accessibility {
public:
    explicit SimAccessibility(SimDesktop& desktop) : desktop_(desktop) {}

    // Reads the desktop's trust flag on each call, so a change to that flag shows at once.
    bool isProcessTrusted() override { return desktop_.trusted_; }
    Element createApplicationElement(Pid pid) override;
    platform::AttributeResult copyAttributeValue(Element element, const std::string& attribute) override;
    platform::AXError setAttributeValue(Element element, const std::string& attribute, const Value& value) override;
    platform::AXError performAction(Element element, const std::string& action) override;
    platform::AXError setMessagingTimeout(Element element, float seconds) override;
    std::optional<Pid> pidOfElement(Element element) override;
    std::optional<Value> createPointValue(platform::Point point) override;
    std::optional<Value> createSizeValue(platform::Size size) override;
    std::pair<platform::AXError, std::unique_ptr<platform::AccessibilityObserver>> createObserver(
        Pid pid, platform::ObserverCallback callback) override;

    // Observers of the process, for delivering notifications.
    std::vector<SimObserver*> observersOf(Pid pid) const;
    // A set, so adding the same observer twice keeps one entry, and removing one not present does
    // nothing.
    void add(SimObserver* observer) { observers_.insert(observer); }
    void remove(SimObserver* observer) { observers_.erase(observer); }

private:
    SimDesktop& desktop_;
    std::map<Element, Pid> applicationElements_;
    std::set<SimObserver*> observers_;

    // Lets the desktop reach the application elements and the observer set directly.
    friend class SimDesktop;
};

class SimWorkspace final : public platform::Workspace {
public:
    // The subscriber list is built on the desktop's loop.
    explicit SimWorkspace(SimDesktop& desktop) : desktop_(desktop), subscribers_(desktop.loop()) {}

    std::vector<platform::RunningApplication> runningApplications() override;
    std::vector<platform::RunningApplication> runningApplications(const std::string& bundleIdentifier) override;
    std::optional<platform::RunningApplication> runningApplication(Pid pid) override;
    std::optional<platform::RunningApplication> frontmostApplication() override;
    bool activate(Pid pid, platform::ActivationOptions options) override;
    bool openURL(const std::string& url) override;
    // Answers from the desktop's own bundle identifier field, not from the running applications.
    std::optional<std::string> mainBundleIdentifier() override { return desktop_.ownBundleIdentifier_; }
    platform::Subscription subscribe(platform::WorkspaceNotification notification,
                                     std::function<void(const platform::WorkspaceEvent&)> handler) override;

    // Hands the event to the subscribers of that notification kind.
    void post(platform::WorkspaceNotification notification, const platform::WorkspaceEvent& event) {
        subscribers_.post(notification, event);
    }

private:
    SimDesktop& desktop_;
    SimSubscribers<platform::WorkspaceNotification, platform::WorkspaceEvent> subscribers_;
};

// Holds only the desktop reference; copyWindowInfo builds its answer from the desktop.
class SimWindowServer final : public platform::WindowServer {
public:
    explicit SimWindowServer(SimDesktop& desktop) : desktop_(desktop) {}
    std::optional<Value> copyWindowInfo(std::uint32_t options, std::uint32_t relativeToWindow) override;

private:
    SimDesktop& desktop_;
};

// Holds only the desktop reference, like the window server facade.
class SimScreens final : public platform::Screens {
public:
    explicit SimScreens(SimDesktop& desktop) : desktop_(desktop) {}
    std::vector<platform::Screen> screens() override;
    std::optional<std::string> displayUUID(std::uint32_t displayNumber) override;

private:
    SimDesktop& desktop_;
};

}  // namespace varonel::sim
