#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Platform.h"
#include "Platform/Sim/SimAlerts.h"
#include "Platform/Sim/SimApplicationObject.h"
#include "Platform/Sim/SimDrawing.h"
#include "Platform/Sim/SimHotKeys.h"
#include "Platform/Sim/SimLoginItem.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimServices.h"
#include "Platform/Sim/SimStatusBar.h"

namespace varonel::sim {

using platform::Element;
using platform::Pid;
using platform::Rect;
using platform::Value;

// How a read of one attribute fails, when it does.
enum class ReadFault {
    none,
    error,      // the call fails with an error code
    noValue,    // the call succeeds without a value
    wrongType,  // the call succeeds with a value of another kind
};

struct DisplaySpec {
    // The "NSScreenNumber" entry of the device description; absent, or of any kind.
    std::optional<Value> number;
    std::optional<std::string> uuid;
    Rect frame;  // bottom-left origin, y upwards
};

struct ApplicationSpec {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    platform::ActivationPolicy activationPolicy = platform::ActivationPolicy::regular;
};

struct WindowSpec {
    Rect frame;  // top-left origin of the primary display, y downwards
    bool minimized = false;
    std::int64_t layer = 0;
    bool onScreen = true;  // false for windows the window server lists as off screen
};

struct SimWindow {
    Element element;
    Pid pid = 0;
    Rect frame;
    bool minimized = false;
    bool closed = false;
    std::int64_t layer = 0;
    bool onScreen = true;
    platform::Size minimumSize{0, 0};
    std::map<std::string, ReadFault> readFaults;
    bool ignoresWrites = false;
};

struct SimApplication {
    Pid pid = 0;
    ApplicationSpec spec;
    Element element;
    bool running = true;
    std::vector<Element> windows;  // the "AXWindows" order
    ReadFault windowListFault = ReadFault::none;
    bool refusesObserver = false;
    bool refusesNotifications = false;
};

// One thing the system did to the desktop, in the order it happened.
struct TranscriptEntry {
    enum class Kind { setAttribute, performAction, activate, setMessagingTimeout, openURL };
    Kind kind;
    platform::Duration at;  // virtual time
    Element element;        // the element written or acted on (none for activations)
    Pid pid = 0;            // the owner of the element, or the application activated
    std::string name;       // attribute, action or URL
    Value value;            // the value written, or the options of an activation
    bool applied = false;   // whether the desktop took the write or action

    friend bool operator==(const TranscriptEntry&, const TranscriptEntry&) = default;
};

class SimAccessibility;
class SimWorkspace;
class SimWindowServer;
class SimScreens;

// The simulated desktop: displays, applications, windows, the window server's list, input times,
// screen lock, user defaults and the system log, on one virtual clock. `platform()` is what the
// system sees; every other member is for tests and the scenario runner.
class SimDesktop {
public:
    SimDesktop();
    ~SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    platform::Platform& platform() { return *platform_; }
    SimMainLoop& loop() { return loop_; }

    // Displays.
    void setDisplays(std::vector<DisplaySpec> displays);
    void addDisplay(DisplaySpec display);
    // Disconnects the display at this index of `displays()` (throws std::out_of_range for a bad
    // one), as unplugging it would. When the first display goes, the next becomes the main one and
    // every display and window frame shifts so that it stands where the old main display stood;
    // windows keep their place on their own display. Then each window that no remaining display
    // shows any part of is gathered onto the main display: same size, shrunk to fit when larger,
    // and moved the least that puts it inside. Gathered windows post "AXWindowMoved" and
    // "AXWindowResized" as they change; last, the screen-parameters notification is posted. Without
    // a display left, windows stay where they are.
    void removeDisplay(std::size_t index);
    const std::vector<DisplaySpec>& displays() const { return displays_; }
    // Posts the screen-parameters notification, as the platform does after a change.
    void postScreenParametersChanged();

    // Applications. Launching and quitting post the workspace notifications.
    Pid launchApplication(ApplicationSpec spec);
    void quitApplication(Pid pid);
    // Makes the application frontmost and brings all its windows forward, as a click on its Dock
    // icon would (a left mouse down).
    void activateAsUser(Pid pid);
    const SimApplication& application(Pid pid) const;
    SimApplication& application(Pid pid);
    // `ownPid` while the program itself is frontmost.
    std::optional<Pid> frontmostPid() const { return frontmost_; }
    // This program's own process: not launched through the desktop and not in the running list, but
    // the workspace reports it by pid and when it is frontmost, with its own bundle identifier and
    // the activation policy its application object was given (regular until then). It becomes
    // frontmost when it activates itself, until another application is activated.
    static constexpr Pid ownPid = 500;
    void setOwnBundleIdentifier(std::optional<std::string> bundleIdentifier);
    void setTrusted(bool trusted) { trusted_ = trusted; }
    bool isTrusted() const { return trusted_; }
    // Posts a workspace notification with whatever it should carry.
    void postWorkspaceNotification(platform::WorkspaceNotification kind,
                                   std::optional<platform::RunningApplication> application);

    // Windows. A new window joins the end of its application's window list and the front of the
    // stacking order, and posts "AXWindowCreated".
    Element addWindow(Pid pid, WindowSpec spec);
    // The same, but "AXWindowCreated" is held back until `postWindowCreated`, as an application
    // whose notification arrives late.
    Element addWindowQuietly(Pid pid, WindowSpec spec);
    void postWindowCreated(Element window);
    void closeWindow(Element window);
    // Drags or resizes the window as the user would (a left mouse down); posts
    // "AXWindowMoved"/"AXWindowResized".
    void moveWindowAsUser(Element window, Rect frame);
    void setMinimized(Element window, bool minimized);
    // Clicks the window (a left mouse down): it comes to the front, its application becomes the
    // active one, and it posts "AXFocusedWindowChanged".
    void focusWindowAsUser(Element window);
    // The application moves or resizes its own window: the same notifications, no input.
    void moveWindowAsApplication(Element window, Rect frame);
    const SimWindow& window(Element window) const;
    SimWindow& window(Element window);
    Rect frameOf(Element window) const { return this->window(window).frame; }
    // Every window, front to back.
    const std::vector<Element>& stackingOrder() const { return stacking_; }
    void setStackingOrder(std::vector<Element> frontToBack);
    void bringToFront(Element window);

    // Faults.
    void setReadFault(Element window, const std::string& attribute, ReadFault fault);
    void setWindowListFault(Pid pid, ReadFault fault);
    void setIgnoresWrites(Element window, bool ignores);
    void setMinimumSize(Element window, platform::Size size);
    void setRefusesObserver(Pid pid, bool refuses);
    void setRefusesNotifications(Pid pid, bool refuses);
    void setValueCreationFails(bool pointFails, bool sizeFails);
    // The window server gives no answer, or an answer that is not a list of dictionaries.
    void setWindowListAbsent(bool absent) { windowListAbsent_ = absent; }
    void setWindowListNotAList(bool notAList) { windowListNotAList_ = notAList; }
    // Raw entries placed in front of the derived window-server list (mistyped entries, say).
    void setExtraWindowListEntries(std::vector<Value> entries) { extraWindowListEntries_ = std::move(entries); }
    // Called after every raise the desktop performs; may reorder the stacking order (a scramble).
    void setAfterRaise(std::function<void(SimDesktop&, Element raised)> hook) { afterRaise_ = std::move(hook); }

    // Input, lock, defaults, files. The user actions above, hot-key presses and status-menu choices
    // record their input themselves, at the virtual time they happen.
    void recordInput(platform::InputEventType type);
    void lockScreen();
    void unlockScreen();
    void setDefault(const std::string& key, Value value) { defaults_.set(key, std::move(value)); }
    void removeDefault(const std::string& key) { defaults_.remove(key); }
    void setApplicationSupportDirectories(std::vector<std::filesystem::path> directories) {
        files_.setDirectories(std::move(directories));
    }

    // What the system did.
    const std::vector<TranscriptEntry>& transcript() const { return transcript_; }
    void clearTranscript() { transcript_.clear(); }
    std::vector<SimLogEntry> logEntries() const { return log_.entries(); }
    // The log lines of one category, as rendered text.
    std::vector<std::string> logLines(const std::string& category) const;
    void clearLog() { log_.clear(); }
    // The URLs opened, in order, as the transcript holds them.
    std::vector<std::string> openedURLs() const {
        std::vector<std::string> urls;
        for (const TranscriptEntry& entry : transcript_) {
            if (entry.kind == TranscriptEntry::Kind::openURL) {
                urls.push_back(entry.name);
            }
        }
        return urls;
    }

    // Status bar, application object, hot keys, login item, fonts.
    SimStatusBar& statusBar() { return statusBar_; }
    SimApplicationObject& applicationObject() { return applicationObject_; }
    SimHotKeys& hotKeys() { return hotKeys_; }
    SimLoginItem& loginItem() { return loginItem_; }
    SimFonts& fonts() { return fonts_; }
    SimAlerts& alerts() { return alerts_; }

private:
    friend class SimAccessibility;
    friend class SimWorkspace;
    friend class SimWindowServer;
    friend class SimScreens;
    friend class SimObserver;

    Element newElement() { return Element{nextElement_++}; }
    SimApplication* findApplication(Pid pid);
    SimWindow* findWindow(Element element);
    std::optional<platform::RunningApplication> runningApplication(const SimApplication& app) const;
    std::optional<platform::RunningApplication> runningApplication(Pid pid) const;
    platform::RunningApplication ownApplication() const;
    void activateSelf();
    // The frame a display covers in window coordinates (top-left origin of the main display).
    Rect windowSpaceFrame(const DisplaySpec& display) const;
    void moveWindowBySystem(SimWindow& window, Rect frame);
    void record(TranscriptEntry entry);
    void postWindowNotification(Element window, const std::string& notification);
    void raise(Element window);
    bool activate(Pid pid, platform::ActivationOptions options, bool byUser);

    SimMainLoop loop_;
    std::vector<DisplaySpec> displays_;
    std::map<Pid, SimApplication> applications_;
    std::vector<Pid> launchOrder_;
    std::map<Element, SimWindow> windows_;
    std::vector<Element> stacking_;
    std::optional<Pid> frontmost_;
    std::optional<std::string> ownBundleIdentifier_ = std::string("app.varonel.Varonel");
    bool trusted_ = true;
    bool screenLocked_ = false;
    bool pointValueFails_ = false;
    bool sizeValueFails_ = false;
    bool windowListAbsent_ = false;
    bool windowListNotAList_ = false;
    std::vector<Value> extraWindowListEntries_;
    std::function<void(SimDesktop&, Element)> afterRaise_;
    std::map<platform::InputEventType, platform::Duration> lastInput_;
    std::vector<TranscriptEntry> transcript_;
    std::uint64_t nextElement_ = 1;
    Pid nextPid_ = 501;

    SimUserDefaults defaults_;
    SimSystemLog log_{[this] { return loop_.elapsed(); }};
    SimFileManager files_;
    SimNotificationCenter notifications_{loop_};
    std::unique_ptr<SimAccessibility> accessibility_;
    std::unique_ptr<SimWorkspace> workspace_;
    std::unique_ptr<SimWindowServer> windowServer_;
    std::unique_ptr<SimScreens> screens_;
    std::unique_ptr<SimEventSource> eventSource_;
    SimStatusBar statusBar_;
    SimApplicationObject applicationObject_{loop_};
    SimHotKeys hotKeys_;
    SimLoginItem loginItem_;
    SimFonts fonts_;
    SimAlerts alerts_{loop_, [this] { return applicationObject_.activations(); }};
    std::unique_ptr<platform::Platform> platform_;
};

}  // namespace varonel::sim
