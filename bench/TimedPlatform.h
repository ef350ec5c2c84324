/*
 * Puts a timing layer between benchmark code and a platform port. Each wrapper in timed forwards
 * every call unchanged to the service it wraps, while a SimulationClock::Meter on the stack
 * measures the call. TimedPlatform builds the nine wrappers over an existing platform::Platform
 * and assembles a second Platform from them plus the inner port's untimed services: notifications,
 * main loop, file manager, application object, login item, fonts and alerts. All wrappers share
 * the one public clock by reference. A benchmark reads clock.spent() after a run and calls reset()
 * between runs. The wrapped Platform must outlive the TimedPlatform, because every wrapper holds a
 * reference into it.
 */
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Platform.h"
#include "Platform/StatusBar.h"

namespace varonel::bench {

// The platform port with a stopwatch around every call into the services that do real work in the
// simulation (accessibility, workspace, window server, screens, status bar, hot keys, user defaults,
// event source, system log), so that a benchmark can tell the simulation's time from our own. The
// stopwatch's own cost is counted as the simulation's, which keeps our share from looking smaller
// than it is. The main loop is not timed: its dispatching counts as ours.
class SimulationClock {
public:
    using Clock = std::chrono::steady_clock;

    // Times one call; calls made from inside a timed call are not counted twice.
    class Meter {
    public:
        // The post-increment tests the depth before this Meter counts itself, so only a Meter
        // created while no other is alive is outermost. For example, if a timed call causes
        // another timed call while it runs, depth goes 0→1→2. Only the first Meter reads the
        // clock, and its span already covers the nested call.
        explicit Meter(SimulationClock& clock) : clock_(clock), outermost_(clock.depth_++ == 0) {
            if (outermost_) {
                // Left unset for inner Meters, which never read it.
                start_ = Clock::now();
            }
        }
        ~Meter() {
            if (outermost_) {
                // In a wrapper's return statement the result is built before locals are destroyed,
                // so this span also covers constructing the returned value.
                clock_.spent_ += Clock::now() - start_;
            }
            // Decremented for every Meter, outermost or not, so depth is back to zero once the
            // outermost one ends. Meters used as scoped locals always end in reverse order of
            // creation.
            --clock_.depth_;
        }
        // A copy would run the destructor twice for one increment of depth_ and could add the same
        // span twice.
        Meter(const Meter&) = delete;
        Meter& operator=(const Meter&) = delete;

    private:
        SimulationClock& clock_;
        bool outermost_;
        Clock::time_point start_;
    };

    // The sum of all outermost spans since construction or the last reset().
    Clock::duration spent() const { return spent_; }
    // Leaves depth_ alone. If it is called while a Meter is alive, that Meter still adds its whole
    // span, including the part before the reset.
    void reset() { spent_ = {}; }

private:
    Clock::duration spent_{};
    // The number of Meters currently alive on this clock.
    int depth_ = 0;
};

namespace timed {

// Every override creates its Meter before the forwarded call and returns the inner result
// untouched, so errors and empty optionals pass through as they are.
class Accessibility final : public platform::Accessibility {
public:
    Accessibility(platform::Accessibility& inner, SimulationClock& clock) : inner_(inner), clock_(clock) {}
    bool isProcessTrusted() override {
        SimulationClock::Meter m(clock_);
        return inner_.isProcessTrusted();
    }
    platform::Element createApplicationElement(platform::Pid pid) override {
        SimulationClock::Meter m(clock_);
        return inner_.createApplicationElement(pid);
    }
    platform::AttributeResult copyAttributeValue(platform::Element element, const std::string& attribute) override {
        SimulationClock::Meter m(clock_);
        return inner_.copyAttributeValue(element, attribute);
    }
    platform::AXError setAttributeValue(platform::Element element, const std::string& attribute,
                                        const platform::Value& value) override {
        SimulationClock::Meter m(clock_);
        return inner_.setAttributeValue(element, attribute, value);
    }
    platform::AXError performAction(platform::Element element, const std::string& action) override {
        SimulationClock::Meter m(clock_);
        return inner_.performAction(element, action);
    }
    platform::AXError setMessagingTimeout(platform::Element element, float seconds) override {
        SimulationClock::Meter m(clock_);
        return inner_.setMessagingTimeout(element, seconds);
    }
    std::optional<platform::Pid> pidOfElement(platform::Element element) override {
        SimulationClock::Meter m(clock_);
        return inner_.pidOfElement(element);
    }
    std::optional<platform::Value> createPointValue(platform::Point point) override {
        SimulationClock::Meter m(clock_);
        return inner_.createPointValue(point);
    }
    std::optional<platform::Value> createSizeValue(platform::Size size) override {
        SimulationClock::Meter m(clock_);
        return inner_.createSizeValue(size);
    }
    std::pair<platform::AXError, std::unique_ptr<platform::AccessibilityObserver>> createObserver(
        platform::Pid pid, platform::ObserverCallback callback) override {
        SimulationClock::Meter m(clock_);
        // The observer comes back exactly as the inner service made it. Calls made later on that
        // observer are not wrapped, so they are not metered.
        return inner_.createObserver(pid, callback);
    }

private:
    platform::Accessibility& inner_;
    SimulationClock& clock_;
};

class Workspace final : public platform::Workspace {
public:
    Workspace(platform::Workspace& inner, SimulationClock& clock) : inner_(inner), clock_(clock) {}
    std::vector<platform::RunningApplication> runningApplications() override {
        SimulationClock::Meter m(clock_);
        return inner_.runningApplications();
    }
    std::vector<platform::RunningApplication> runningApplications(const std::string& bundleIdentifier) override {
        SimulationClock::Meter m(clock_);
        return inner_.runningApplications(bundleIdentifier);
    }
    std::optional<platform::RunningApplication> runningApplication(platform::Pid pid) override {
        SimulationClock::Meter m(clock_);
        return inner_.runningApplication(pid);
    }
    std::optional<platform::RunningApplication> frontmostApplication() override {
        SimulationClock::Meter m(clock_);
        return inner_.frontmostApplication();
    }
    bool activate(platform::Pid pid, platform::ActivationOptions options) override {
        SimulationClock::Meter m(clock_);
        return inner_.activate(pid, options);
    }
    bool openURL(const std::string& url) override {
        SimulationClock::Meter m(clock_);
        return inner_.openURL(url);
    }
    std::optional<std::string> mainBundleIdentifier() override {
        SimulationClock::Meter m(clock_);
        return inner_.mainBundleIdentifier();
    }
    platform::Subscription subscribe(platform::WorkspaceNotification notification,
                                     std::function<void(const platform::WorkspaceEvent&)> handler) override {
        SimulationClock::Meter m(clock_);
        // The handler is moved into the inner service as it is. It is metered only while it runs
        // inside some other timed call.
        return inner_.subscribe(notification, std::move(handler));
    }

private:
    platform::Workspace& inner_;
    SimulationClock& clock_;
};

class WindowServer final : public platform::WindowServer {
public:
    WindowServer(platform::WindowServer& inner, SimulationClock& clock) : inner_(inner), clock_(clock) {}
    std::optional<platform::Value> copyWindowInfo(std::uint32_t options, std::uint32_t relativeToWindow) override {
        SimulationClock::Meter m(clock_);
        return inner_.copyWindowInfo(options, relativeToWindow);
    }

private:
    platform::WindowServer& inner_;
    SimulationClock& clock_;
};

class Screens final : public platform::Screens {
public:
    Screens(platform::Screens& inner, SimulationClock& clock) : inner_(inner), clock_(clock) {}
    std::vector<platform::Screen> screens() override {
        SimulationClock::Meter m(clock_);
        return inner_.screens();
    }
    std::optional<std::string> displayUUID(std::uint32_t displayNumber) override {
        SimulationClock::Meter m(clock_);
        return inner_.displayUUID(displayNumber);
    }

private:
    platform::Screens& inner_;
    SimulationClock& clock_;
};

class StatusBarButton final : public platform::StatusBarButton {
public:
    StatusBarButton(platform::StatusBarButton& inner, SimulationClock& clock) : inner_(inner), clock_(clock) {}
    void setImage(std::shared_ptr<platform::Image> image) override {
        SimulationClock::Meter m(clock_);
        inner_.setImage(std::move(image));
    }
    void setToolTip(std::string toolTip) override {
        SimulationClock::Meter m(clock_);
        inner_.setToolTip(std::move(toolTip));
    }

private:
    platform::StatusBarButton& inner_;
    SimulationClock& clock_;
};

// Unlike the other wrappers, this one owns what it wraps, because the status bar hands out items
// by unique_ptr.
class StatusItem final : public platform::StatusItem {
public:
    StatusItem(std::unique_ptr<platform::StatusItem> inner, SimulationClock& clock)
        : inner_(std::move(inner)), clock_(clock) {}
    // The inner item is released inside a Meter so that its destruction counts as the simulation's
    // time. Without the explicit reset, it would be destroyed after the body, outside any Meter.
    ~StatusItem() override {
        SimulationClock::Meter m(clock_);
        inner_.reset();
    }
    // The button wrapper is created lazily and cached. Repeated calls return the same pointer,
    // which stays valid as long as this item exists. A null inner button is returned as null, and
    // nothing is cached.
    platform::StatusBarButton* button() override {
        SimulationClock::Meter m(clock_);
        platform::StatusBarButton* button = inner_->button();
        if (button == nullptr) {
            return nullptr;
        }
        // The wrapper is created only on the first non-null result. Afterwards the cached wrapper
        // is returned without being rebuilt.
        if (!button_) {
            button_ = std::make_unique<StatusBarButton>(*button, clock_);
        }
        return button_.get();
    }
    void setMenu(std::shared_ptr<platform::Menu> menu) override {
        SimulationClock::Meter m(clock_);
        inner_->setMenu(std::move(menu));
    }

private:
    std::unique_ptr<platform::StatusItem> inner_;
    SimulationClock& clock_;
    std::unique_ptr<StatusBarButton> button_;
};

class StatusBar final : public platform::StatusBar {
public:
    StatusBar(platform::StatusBar& inner, SimulationClock& clock) : inner_(inner), clock_(clock) {}
    // Both the inner statusItem call and the allocation of the wrapper fall inside the Meter. The
    // caller receives the timed item, so its later calls are timed too.
    std::unique_ptr<platform::StatusItem> statusItem(double length) override {
        SimulationClock::Meter m(clock_);
        return std::make_unique<StatusItem>(inner_.statusItem(length), clock_);
    }

private:
    platform::StatusBar& inner_;
    SimulationClock& clock_;
};

class HotKeys final : public platform::HotKeys {
public:
    HotKeys(platform::HotKeys& inner, SimulationClock& clock) : inner_(inner), clock_(clock) {}
    platform::EventTargetRef applicationEventTarget() override {
        SimulationClock::Meter m(clock_);
        return inner_.applicationEventTarget();
    }
    // The handler, its types and userData go to the inner service unchanged. Whether the handler's
    // own runs are metered depends on whether some timed call is on the stack when it fires.
    platform::OSResult<platform::EventHandlerRef> installEventHandler(platform::EventTargetRef target,
                                                                      platform::EventHandlerProc handler,
                                                                      const std::vector<platform::EventTypeSpec>& types,
                                                                      void* userData) override {
        SimulationClock::Meter m(clock_);
        return inner_.installEventHandler(target, handler, types, userData);
    }
    platform::OSStatus removeEventHandler(platform::EventHandlerRef handler) override {
        SimulationClock::Meter m(clock_);
        return inner_.removeEventHandler(handler);
    }
    platform::OSResult<platform::EventHotKeyRef> registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                                     platform::EventHotKeyID hotKeyID,
                                                                     platform::EventTargetRef target,
                                                                     std::uint32_t options) override {
        SimulationClock::Meter m(clock_);
        return inner_.registerEventHotKey(keyCode, modifiers, hotKeyID, target, options);
    }
    platform::OSStatus unregisterEventHotKey(platform::EventHotKeyRef hotKey) override {
        SimulationClock::Meter m(clock_);
        return inner_.unregisterEventHotKey(hotKey);
    }
    platform::OSResult<platform::EventHotKeyID> hotKeyIDParameter(platform::EventRef event) override {
        SimulationClock::Meter m(clock_);
        return inner_.hotKeyIDParameter(event);
    }

private:
    platform::HotKeys& inner_;
    SimulationClock& clock_;
};

class UserDefaults final : public platform::UserDefaults {
public:
    UserDefaults(platform::UserDefaults& inner, SimulationClock& clock) : inner_(inner), clock_(clock) {}
    std::optional<platform::Value> object(const std::string& key) override {
        SimulationClock::Meter m(clock_);
        return inner_.object(key);
    }
    bool boolForKey(const std::string& key) override {
        SimulationClock::Meter m(clock_);
        return inner_.boolForKey(key);
    }
    std::int64_t integerForKey(const std::string& key) override {
        SimulationClock::Meter m(clock_);
        return inner_.integerForKey(key);
    }
    void setBool(bool value, const std::string& key) override {
        SimulationClock::Meter m(clock_);
        inner_.setBool(value, key);
    }

private:
    platform::UserDefaults& inner_;
    SimulationClock& clock_;
};

class EventSource final : public platform::EventSource {
public:
    EventSource(platform::EventSource& inner, SimulationClock& clock) : inner_(inner), clock_(clock) {}
    double secondsSinceLastEvent(platform::InputEventType type) override {
        SimulationClock::Meter m(clock_);
        return inner_.secondsSinceLastEvent(type);
    }

private:
    platform::EventSource& inner_;
    SimulationClock& clock_;
};

class SystemLog final : public platform::SystemLog {
public:
    SystemLog(platform::SystemLog& inner, SimulationClock& clock) : inner_(inner), clock_(clock) {}
    void write(const platform::LogCategory& category, platform::LogLevel level, std::string_view message) override {
        SimulationClock::Meter m(clock_);
        inner_.write(category, level, message);
    }

private:
    platform::SystemLog& inner_;
    SimulationClock& clock_;
};

}  // namespace timed

// The simulated desktop's port, timed.
class TimedPlatform {
public:
    // clock is a public member declared before the private wrappers, so it is already constructed
    // when each wrapper binds to it. platform_ is declared last, so every wrapper it refers to
    // exists by the time it is built. The brace list is positional: each slot takes either a timed
    // wrapper or the inner port's own service.
    explicit TimedPlatform(platform::Platform& inner)
        : accessibility_(inner.accessibility, clock),
          workspace_(inner.workspace, clock),
          windowServer_(inner.windowServer, clock),
          screens_(inner.screens, clock),
          statusBar_(inner.statusBar, clock),
          hotKeys_(inner.hotKeys, clock),
          userDefaults_(inner.userDefaults, clock),
          eventSource_(inner.eventSource, clock),
          systemLog_(inner.systemLog, clock),
          platform_{screens_,     accessibility_,    workspace_,          windowServer_,
                    eventSource_, userDefaults_,     inner.notifications, inner.mainLoop,
                    systemLog_,   inner.fileManager, statusBar_,          inner.applicationObject,
                    hotKeys_,     inner.loginItem,   inner.fonts,         inner.alerts} {}
    // The wrappers and platform_ refer to this object's own members and clock. A copy or
    // assignment would leave them pointing into the original.
    TimedPlatform(const TimedPlatform&) = delete;
    TimedPlatform& operator=(const TimedPlatform&) = delete;

    // This is the port to hand to the code under benchmark. Calls through its timed services add
    // to clock, and calls through the others do not.
    platform::Platform& platform() { return platform_; }

    // Public so that benchmarks can read spent() and call reset() directly. Its position before
    // the wrappers is part of the construction order relied on above.
    SimulationClock clock;

private:
    timed::Accessibility accessibility_;
    timed::Workspace workspace_;
    timed::WindowServer windowServer_;
    timed::Screens screens_;
    timed::StatusBar statusBar_;
    timed::HotKeys hotKeys_;
    timed::UserDefaults userDefaults_;
    timed::EventSource eventSource_;
    timed::SystemLog systemLog_;
    // Holds references to the wrappers above and to the inner port's untimed services.
    platform::Platform platform_;
};

}  // namespace varonel::bench
