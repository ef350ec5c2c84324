#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Platform/Value.h"

namespace varonel::platform {

// The accessibility interface's result codes (the values the platform uses).
enum class AXError : int {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
};

// Attribute, action and notification names used by the system.
namespace ax {
inline constexpr const char* windows = "AXWindows";
inline constexpr const char* position = "AXPosition";
inline constexpr const char* size = "AXSize";
inline constexpr const char* minimized = "AXMinimized";
inline constexpr const char* raise = "AXRaise";
inline constexpr const char* windowMoved = "AXWindowMoved";
inline constexpr const char* windowResized = "AXWindowResized";
inline constexpr const char* windowCreated = "AXWindowCreated";
inline constexpr const char* focusedWindowChanged = "AXFocusedWindowChanged";
}  // namespace ax

// The result of copying an attribute: a code and, on success, the value.
struct AttributeResult {
    AXError error = AXError::failure;
    std::optional<Value> value;

    bool succeeded() const { return error == AXError::success && value.has_value(); }
};

class AccessibilityObserver;

// Called on the main loop for a notification an observer registered. The last argument is the
// reference constant given at registration; the platform does not retain it.
using ObserverCallback = void (*)(AccessibilityObserver& observer, Element element, const std::string& notification,
                                  void* refcon);

// One accessibility observer of one process. Destroying it releases it; its notifications stop.
class AccessibilityObserver {
public:
    virtual ~AccessibilityObserver() = default;
    virtual AXError addNotification(Element element, const std::string& notification, void* refcon) = 0;
    // Adds or removes the observer's run-loop source on the main run loop in the default mode;
    // notifications are delivered only while the source is added.
    virtual void addRunLoopSourceToMainLoop() = 0;
    virtual void removeRunLoopSourceFromMainLoop() = 0;
};

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether this process may use the accessibility interface.
    virtual bool isProcessTrusted() = 0;

    virtual Element createApplicationElement(Pid pid) = 0;
    virtual AttributeResult copyAttributeValue(Element element, const std::string& attribute) = 0;
    virtual AXError setAttributeValue(Element element, const std::string& attribute, const Value& value) = 0;
    virtual AXError performAction(Element element, const std::string& action) = 0;
    virtual AXError setMessagingTimeout(Element element, float seconds) = 0;
    virtual std::optional<Pid> pidOfElement(Element element) = 0;

    // Wrapping a point or size as an accessibility value; the platform may fail to make one.
    virtual std::optional<Value> createPointValue(Point point) = 0;
    virtual std::optional<Value> createSizeValue(Size size) = 0;

    virtual std::pair<AXError, std::unique_ptr<AccessibilityObserver>> createObserver(Pid pid,
                                                                                      ObserverCallback callback) = 0;
};

}  // namespace varonel::platform
