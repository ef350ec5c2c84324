/*
 * Implements the simulated accessibility, workspace, window-server and screen facades over one
 * shared SimDesktop, whose applications, windows, displays and fault switches they read and
 * change. SimAccessibility answers attribute reads from window and application state, applying
 * per-attribute read faults first. Its writes and actions append TranscriptEntry records to the
 * desktop and post window notifications when a frame changes. SimObserver registers itself with
 * the desktop's accessibility on construction; posted notifications reach it through notify, which
 * queues callbacks on the desktop's run loop instead of calling them directly. The workspace and
 * window server build their lists from the desktop's launch order and stacking order.
 */
#include "Platform/Sim/SimFacades.h"

#include <cmath>

namespace varonel::sim {

using platform::AttributeResult;
using platform::AXError;

// Observer ---------------------------------------------------------------------------------------

SimObserver::SimObserver(SimDesktop& desktop, Pid pid, platform::ObserverCallback callback)
    : desktop_(desktop), pid_(pid), callback_(callback) {
    // Registering here and removing in the destructor keeps the accessibility's observer list free
    // of destroyed observers.
    desktop_.accessibility_->add(this);
}

// Clearing the shared alive flag first makes any callback still queued on the run loop skip this
// observer.
SimObserver::~SimObserver() {
    *alive_ = false;
    desktop_.accessibility_->remove(this);
}

// Fails while the application is missing, stopped or set to refuse notifications. A repeat of the
// same element and notification is refused whatever its refcon, so each pair is registered once.
AXError SimObserver::addNotification(Element element, const std::string& notification, void* refcon) {
    SimApplication* app = desktop_.findApplication(pid_);
    if (app == nullptr || !app->running || app->refusesNotifications) {
        return AXError::cannotComplete;
    }
    for (const Registration& registration : registrations_) {
        if (registration.element == element && registration.notification == notification) {
            return AXError::notificationAlreadyRegistered;
        }
    }
    registrations_.push_back(Registration{element, notification, refcon});
    return AXError::success;
}

// A registration matches when it names this window or the application's own element, so an
// application-level registration hears every window of that application. Each match queues its own
// delivery, carrying the refcon given at registration.
void SimObserver::notify(Element window, const std::string& notification) {
    const SimApplication* app = desktop_.findApplication(pid_);
    for (const Registration& registration : registrations_) {
        const bool covers = registration.element == window || (app != nullptr && registration.element == app->element);
        if (!covers || registration.notification != notification) {
            continue;
        }
        // Only a weak reference to the flag is captured, so the queued task can tell whether this
        // observer was destroyed before it ran; the check happens at delivery, not when the
        // notification is posted.
        std::weak_ptr<bool> alive = alive_;
        void* refcon = registration.refcon;
        desktop_.loop().asyncInDefaultMode([this, alive, window, notification, refcon] {
            // The platform delivers only through a source still on the run loop.
            const auto isAlive = alive.lock();
            if (isAlive && *isAlive && sourceAdded_) {
                callback_(*this, window, notification, refcon);
            }
        });
    }
}

// Accessibility ----------------------------------------------------------------------------------

Element SimAccessibility::createApplicationElement(Pid pid) {
    // A linear search keeps one element per pid: asking again for the same pid returns the element
    // made the first time.
    for (const auto& [element, owner] : applicationElements_) {
        if (owner == pid) {
            return element;
        }
    }
    const Element element = desktop_.newElement();
    applicationElements_[element] = pid;
    return element;
}

namespace {

// The value a read fault of the "wrong type" kind hands back for an attribute.
Value mistypedValue(const std::string& attribute) {
    // Each known attribute gets a value of some other type: position gets a size, size gets a
    // point, and minimized gets an integer. Any other attribute gets a string.
    if (attribute == platform::ax::position) {
        return Value(platform::Size{1, 1});
    }
    if (attribute == platform::ax::size) {
        return Value(platform::Point{1, 1});
    }
    if (attribute == platform::ax::minimized) {
        return Value(std::int64_t{1});
    }
    return Value("mistyped");
}

AttributeResult faulted(platform::AXError error) { return AttributeResult{error, std::nullopt}; }

}  // namespace

AttributeResult SimAccessibility::copyAttributeValue(Element element, const std::string& attribute) {
    // Application elements are tried first; their only readable attribute is the window list.
    if (const auto app = applicationElements_.find(element); app != applicationElements_.end()) {
        SimApplication* simApp = desktop_.findApplication(app->second);
        if (simApp == nullptr || !simApp->running) {
            return faulted(AXError::invalidUIElement);
        }
        if (attribute != platform::ax::windows) {
            return faulted(AXError::attributeUnsupported);
        }
        // Window-list faults: error fails the call, noValue succeeds with no value, and wrongType
        // succeeds with a list whose entry is a string instead of a window.
        switch (simApp->windowListFault) {
        case ReadFault::error: return faulted(AXError::cannotComplete);
        case ReadFault::noValue: return AttributeResult{AXError::success, std::nullopt};
        case ReadFault::wrongType: return AttributeResult{AXError::success, Value(Value::List{Value("not a window")})};
        case ReadFault::none: break;
        }
        Value::List list;
        // Windows are listed in the application's own order.
        for (Element window : simApp->windows) {
            list.emplace_back(window);
        }
        return AttributeResult{AXError::success, Value(std::move(list))};
    }

    SimWindow* window = desktop_.findWindow(element);
    if (window == nullptr || window->closed) {
        return faulted(AXError::invalidUIElement);
    }
    // A read fault set for this attribute takes precedence over the real value; unlike the
    // application case, noValue here reports AXError::noValue.
    if (const auto fault = window->readFaults.find(attribute); fault != window->readFaults.end()) {
        switch (fault->second) {
        case ReadFault::error: return faulted(AXError::cannotComplete);
        case ReadFault::noValue: return AttributeResult{AXError::noValue, std::nullopt};
        case ReadFault::wrongType: return AttributeResult{AXError::success, mistypedValue(attribute)};
        case ReadFault::none: break;
        }
    }
    if (attribute == platform::ax::position) {
        return AttributeResult{AXError::success, Value(window->frame.origin)};
    }
    if (attribute == platform::ax::size) {
        return AttributeResult{AXError::success, Value(window->frame.size)};
    }
    if (attribute == platform::ax::minimized) {
        return AttributeResult{AXError::success, Value(window->minimized)};
    }
    return faulted(AXError::attributeUnsupported);
}

AXError SimAccessibility::setAttributeValue(Element element, const std::string& attribute, const Value& value) {
    SimWindow* window = desktop_.findWindow(element);
    // The entry starts unapplied, with pid 0 for an unknown element; the branches below mark it
    // applied only when the write reaches the window.
    TranscriptEntry entry{
        TranscriptEntry::Kind::setAttribute, {}, element, window ? window->pid : 0, attribute, value, false};
    AXError result = AXError::success;
    // Every path records the entry exactly once. A changed frame records the entry, posts a
    // notification and returns early; every other outcome falls through to the record at the end.
    if (window == nullptr || window->closed) {
        result = AXError::invalidUIElement;
    } else if (attribute == platform::ax::position) {
        const auto point = value.asPoint();
        if (!point) {
            result = AXError::illegalArgument;
        } else if (!window->ignoresWrites) {
            entry.applied = true;
            const Rect before = window->frame;
            window->frame.origin = *point;
            // An unchanged position is still recorded as applied but posts no moved notification.
            if (before.origin != window->frame.origin) {
                desktop_.record(entry);
                desktop_.postWindowNotification(element, platform::ax::windowMoved);
                return result;
            }
        }
    } else if (attribute == platform::ax::size) {
        const auto size = value.asSize();
        if (!size) {
            result = AXError::illegalArgument;
        } else if (!window->ignoresWrites) {
            entry.applied = true;
            const Rect before = window->frame;
            // Each dimension is raised to the window's minimum separately: a minimum of 200 by 100
            // and a request of 150 by 300 give 200 by 300.
            window->frame.size = platform::Size{std::max(size->width, window->minimumSize.width),
                                                std::max(size->height, window->minimumSize.height)};
            if (before.size != window->frame.size) {
                desktop_.record(entry);
                desktop_.postWindowNotification(element, platform::ax::windowResized);
                return result;
            }
        }
    } else if (attribute == platform::ax::minimized) {
        const auto minimized = value.asBool();
        if (!minimized) {
            result = AXError::illegalArgument;
        } else if (!window->ignoresWrites) {
            entry.applied = true;
            // Changing the minimized state posts no notification, only the transcript entry.
            window->minimized = *minimized;
        }
    } else {
        result = AXError::attributeUnsupported;
    }
    desktop_.record(entry);
    return result;
}

AXError SimAccessibility::performAction(Element element, const std::string& action) {
    SimWindow* window = desktop_.findWindow(element);
    const bool valid = window != nullptr && !window->closed;
    const bool known = action == platform::ax::raise;
    // The action is recorded before validation. It is marked applied only for a live window with
    // the raise action, the only action handled here.
    desktop_.record(
        {TranscriptEntry::Kind::performAction, {}, element, window ? window->pid : 0, action, Value(), valid && known});
    if (!valid) {
        return AXError::invalidUIElement;
    }
    if (!known) {
        return AXError::actionUnsupported;
    }
    desktop_.raise(element);
    return AXError::success;
}

AXError SimAccessibility::setMessagingTimeout(Element element, float seconds) {
    // Always succeeds and records the timeout; an element with no known pid records pid 0.
    desktop_.record({TranscriptEntry::Kind::setMessagingTimeout,
                     {},
                     element,
                     pidOfElement(element).value_or(0),
                     "messagingTimeout",
                     Value(static_cast<double>(seconds)),
                     true});
    return AXError::success;
}

std::optional<Pid> SimAccessibility::pidOfElement(Element element) {
    // Application elements are checked before windows, and closed windows still report their pid.
    if (const auto app = applicationElements_.find(element); app != applicationElements_.end()) {
        return app->second;
    }
    if (const SimWindow* window = desktop_.findWindow(element)) {
        return window->pid;
    }
    return std::nullopt;
}

std::optional<Value> SimAccessibility::createPointValue(platform::Point point) {
    // When the desktop's switch is set, creation fails with no value.
    if (desktop_.pointValueFails_) {
        return std::nullopt;
    }
    return Value(point);
}

std::optional<Value> SimAccessibility::createSizeValue(platform::Size size) {
    if (desktop_.sizeValueFails_) {
        return std::nullopt;
    }
    return Value(size);
}

std::pair<AXError, std::unique_ptr<platform::AccessibilityObserver>> SimAccessibility::createObserver(
    Pid pid, platform::ObserverCallback callback) {
    SimApplication* app = desktop_.findApplication(pid);
    // A missing, stopped or refusing application, or a null callback, gives cannotComplete and no
    // observer.
    if (app == nullptr || !app->running || app->refusesObserver || callback == nullptr) {
        return {AXError::cannotComplete, nullptr};
    }
    return {AXError::success, std::make_unique<SimObserver>(desktop_, pid, callback)};
}

// Returns only the observers for this pid, in the accessibility's list order.
std::vector<SimObserver*> SimAccessibility::observersOf(Pid pid) const {
    std::vector<SimObserver*> result;
    for (SimObserver* observer : observers_) {
        if (observer->pid() == pid) {
            result.push_back(observer);
        }
    }
    return result;
}

// Workspace --------------------------------------------------------------------------------------

std::vector<platform::RunningApplication> SimWorkspace::runningApplications() {
    std::vector<platform::RunningApplication> result;
    // Applications are listed in launch order, skipping any for which the desktop reports no
    // running information. Every pid in launchOrder_ needs an entry in applications_, since at
    // throws otherwise.
    for (Pid pid : desktop_.launchOrder_) {
        if (auto info = desktop_.runningApplication(desktop_.applications_.at(pid))) {
            result.push_back(*info);
        }
    }
    return result;
}

std::vector<platform::RunningApplication> SimWorkspace::runningApplications(const std::string& bundleIdentifier) {
    std::vector<platform::RunningApplication> result;
    // Filtering the full list keeps launch order among the matches.
    for (auto& app : runningApplications()) {
        if (app.bundleIdentifier == bundleIdentifier) {
            result.push_back(app);
        }
    }
    return result;
}

std::optional<platform::RunningApplication> SimWorkspace::runningApplication(Pid pid) {
    return desktop_.runningApplication(pid);
}

std::optional<platform::RunningApplication> SimWorkspace::frontmostApplication() {
    // With no frontmost pid, there is no application to return.
    return desktop_.frontmost_ ? runningApplication(*desktop_.frontmost_) : std::nullopt;
}

bool SimWorkspace::activate(Pid pid, platform::ActivationOptions options) {
    return desktop_.activate(pid, options, false);
}

bool SimWorkspace::openURL(const std::string& url) {
    // Only records the URL and reports success; nothing is opened.
    desktop_.record({TranscriptEntry::Kind::openURL, {}, {}, 0, url, Value(), true});
    return true;
}

platform::Subscription SimWorkspace::subscribe(platform::WorkspaceNotification notification,
                                               std::function<void(const platform::WorkspaceEvent&)> handler) {
    return subscribers_.subscribe(notification, std::move(handler));
}

// Window server ----------------------------------------------------------------------------------

std::optional<Value> SimWindowServer::copyWindowInfo(std::uint32_t options, std::uint32_t) {
    // Fault switches: the absent switch gives no value, and the not-a-list switch gives a string
    // in place of the list. Absence is checked first.
    if (desktop_.windowListAbsent_) {
        return std::nullopt;
    }
    if (desktop_.windowListNotAList_) {
        return Value("not a window list");
    }
    const bool onScreenOnly = (options & platform::windowlist::optionOnScreenOnly) != 0;
    // Extra entries come first in the list, followed by desktop windows in stacking order.
    Value::List list = desktop_.extraWindowListEntries_;
    for (Element element : desktop_.stacking_) {
        const SimWindow& window = desktop_.windows_.at(element);
        // A window counts as on screen only when it is flagged on screen and is neither minimized
        // nor closed. Without the on-screen option, minimized and closed windows are listed too.
        const bool onScreen = window.onScreen && !window.minimized && !window.closed;
        if (onScreenOnly && !onScreen) {
            continue;
        }
        list.emplace_back(Value::Dictionary{
            {platform::windowlist::layerKey, Value(window.layer)},
            {platform::windowlist::ownerPIDKey, Value(static_cast<std::int64_t>(window.pid))},
            {platform::windowlist::boundsKey, platform::WindowServer::dictionaryFromRect(window.frame)},
        });
    }
    return Value(std::move(list));
}

// Screens ----------------------------------------------------------------------------------------

std::vector<platform::Screen> SimScreens::screens() {
    std::vector<platform::Screen> result;
    for (const DisplaySpec& display : desktop_.displays_) {
        Value::Dictionary description;
        // The screen number key is present only for displays that have a number, so a description
        // may be empty.
        if (display.number) {
            description[platform::screenNumberKey] = *display.number;
        }
        result.push_back(platform::Screen{Value(std::move(description)), display.frame});
    }
    return result;
}

std::optional<std::string> SimScreens::displayUUID(std::uint32_t displayNumber) {
    for (const DisplaySpec& display : desktop_.displays_) {
        const auto number = display.number ? display.number->asNumber() : std::nullopt;
        // The stored number is read as a double and narrowed through int64 to uint32, so 2.0
        // matches display 2. A matching display without a UUID is passed over and the search
        // continues.
        if (number && static_cast<std::uint32_t>(static_cast<std::int64_t>(*number)) == displayNumber && display.uuid) {
            return display.uuid;
        }
    }
    return std::nullopt;
}

}  // namespace varonel::sim
