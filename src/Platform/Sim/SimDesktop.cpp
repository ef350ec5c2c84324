/*
 * Implements the simulated desktop's state changes: displays, application lifecycles, activation,
 * window geometry, stacking order, injected faults, input times and screen lock. Each change
 * updates the maps and the front-to-back stacking vector directly, then announces itself the way
 * the platform would, through workspace notifications, accessibility observers of the owning
 * process or the notification center. Actions the system asks for are appended to the transcript
 * stamped with virtual time, while actions played as the user record a left mouse down instead.
 * The services the system sees are built in the constructor on top of this state and reach it
 * through friendship.
 */
#include "Platform/Sim/SimDesktop.h"

#include <algorithm>
#include <stdexcept>

#include "Platform/Sim/SimFacades.h"

namespace varonel::sim {

using platform::AXError;
using platform::InputEventType;
using platform::WorkspaceNotification;

namespace {
// Input that never happened reads as having happened when the session began, an hour before the
// loop started.
constexpr double sessionAgeSeconds = 3600.0;
}  // namespace

// Members are initialized in declaration order, so the loop and every service exist before
// platform_, which is declared last and refers to all of them. The event source reports, for each
// input type, the seconds since that input was last recorded.
SimDesktop::SimDesktop()
    : accessibility_(std::make_unique<SimAccessibility>(*this)),
      workspace_(std::make_unique<SimWorkspace>(*this)),
      windowServer_(std::make_unique<SimWindowServer>(*this)),
      screens_(std::make_unique<SimScreens>(*this)),
      eventSource_(std::make_unique<SimEventSource>([this](InputEventType type) {
          const double elapsed = std::chrono::duration<double>(loop_.elapsed()).count();
          const auto found = lastInput_.find(type);
          if (found == lastInput_.end()) {
              // For input that was never recorded, at an elapsed time of 10 s this returns 3610 s.
              return elapsed + sessionAgeSeconds;
          }
          return std::chrono::duration<double>(loop_.elapsed() - found->second).count();
      })),
      platform_(std::make_unique<platform::Platform>(platform::Platform{
          *screens_, *accessibility_, *workspace_, *windowServer_, *eventSource_, defaults_, notifications_, loop_,
          log_, files_, statusBar_, applicationObject_, hotKeys_, loginItem_, fonts_, alerts_})) {
    hotKeys_.setInputRecorder([this](InputEventType type) { recordInput(type); });
    statusBar_.setInputRecorder([this](InputEventType type) { recordInput(type); });
    applicationObject_.setActivationHandler([this] { activateSelf(); });
}

SimDesktop::~SimDesktop() {
    // Blocks still queued may own objects that call the desktop's services as they go; they must
    // go while every service is still there.
    loop_.discardPending();
}

// Displays ---------------------------------------------------------------------------------------

void SimDesktop::setDisplays(std::vector<DisplaySpec> displays) { displays_ = std::move(displays); }

void SimDesktop::addDisplay(DisplaySpec display) { displays_.push_back(std::move(display)); }

// Example: with the main display at (0, 0, 1440, 900), top is 900, so a display at (1440, 100,
// 1920, 1080) covers (1440, -280, 1920, 1080) in window space, above the main display's top edge.
Rect SimDesktop::windowSpaceFrame(const DisplaySpec& display) const {
    // Window y grows downwards from the top edge of the main display.
    const double top = displays_.empty() ? 0 : displays_.front().frame.maxY();
    return Rect(display.frame.minX(), top - display.frame.maxY(), display.frame.width(), display.frame.height());
}

void SimDesktop::removeDisplay(std::size_t index) {
    if (index >= displays_.size()) {
        throw std::out_of_range("no simulated display " + std::to_string(index));
    }
    // Taken before the erase, while index < size still guarantees a front display.
    const Rect oldMain = displays_.front().frame;
    displays_.erase(displays_.begin() + static_cast<std::ptrdiff_t>(index));
    if (displays_.empty()) {
        postScreenParametersChanged();
        return;
    }

    if (index == 0) {
        // The new main display takes the old one's place; everything keeps its place relative to it.
        const Rect newMain = displays_.front().frame;
        // Display frames shift in bottom-left coordinates. Window frames shift by the same x but
        // by the change in the main display's top edge, since window y is measured from that edge.
        // Example: removing main (0, 0, 1440, 900) beside (1440, 0, 1920, 1080) gives dx -1440 and
        // windowDy 180, so a window at (1500, -100) lands at (60, 80), the same spot on its
        // display.
        const double dx = oldMain.minX() - newMain.minX();
        const double dy = oldMain.minY() - newMain.minY();
        for (DisplaySpec& display : displays_) {
            display.frame = display.frame.offsetBy(dx, dy);
        }
        const double windowDy = newMain.maxY() - oldMain.maxY();
        for (auto& [element, window] : windows_) {
            window.frame = window.frame.offsetBy(dx, windowDy);
        }
    }

    const Rect main = windowSpaceFrame(displays_.front());
    for (auto& [element, window] : windows_) {
        if (window.closed) {
            continue;
        }
        // A window counts as shown only if it overlaps some display with positive width and
        // height; touching an edge is not enough.
        const bool shown = std::any_of(displays_.begin(), displays_.end(), [&](const DisplaySpec& display) {
            const Rect common = window.frame.intersection(windowSpaceFrame(display));
            return !common.isNull() && common.width() > 0 && common.height() > 0;
        });
        if (shown) {
            continue;
        }
        // Shrinking first keeps each clamp range non-empty. Example: on main (0, 0, 1440, 900), a
        // window at (3000, 200, 800, 600) becomes (640, 200, 800, 600).
        const double width = std::min(window.frame.width(), main.width());
        const double height = std::min(window.frame.height(), main.height());
        const double x = std::clamp(window.frame.minX(), main.minX(), main.maxX() - width);
        const double y = std::clamp(window.frame.minY(), main.minY(), main.maxY() - height);
        // Going through moveWindowBySystem means only an origin or size that actually changed
        // posts its moved or resized notification.
        moveWindowBySystem(window, Rect(x, y, width, height));
    }
    postScreenParametersChanged();
}

void SimDesktop::postScreenParametersChanged() { notifications_.post(SimNotificationCenter::screenParametersName); }

// Applications -----------------------------------------------------------------------------------

Pid SimDesktop::launchApplication(ApplicationSpec spec) {
    // Pids count up from 501, one above ownPid, and this is the only place the counter advances.
    const Pid pid = nextPid_++;
    SimApplication app;
    app.pid = pid;
    app.spec = std::move(spec);
    app.element = accessibility_->createApplicationElement(pid);
    applications_[pid] = std::move(app);
    launchOrder_.push_back(pid);
    // Looked up again because app was moved into the map.
    workspace_->post(WorkspaceNotification::didLaunchApplication, {runningApplication(applications_[pid])});
    return pid;
}

void SimDesktop::quitApplication(Pid pid) {
    SimApplication& app = application(pid);
    // Captured before running goes false, after which runningApplication would give nothing.
    const auto info = runningApplication(app);
    app.running = false;
    // Windows are flagged closed but stay in the window map and in the application's list; only
    // the stacking order drops them.
    for (Element element : app.windows) {
        windows_.at(element).closed = true;
    }
    std::erase_if(stacking_, [&](Element e) { return windows_.at(e).pid == pid; });
    if (frontmost_ == pid) {
        frontmost_.reset();
    }
    workspace_->post(WorkspaceNotification::didTerminateApplication, {info});
}

void SimDesktop::activateAsUser(Pid pid) {
    // The input is stamped before activation, and activation by the user is kept out of the
    // transcript.
    recordInput(InputEventType::leftMouseDown);
    activate(pid, platform::ActivationOptions::allWindows, true);
}

const SimApplication& SimDesktop::application(Pid pid) const {
    const auto found = applications_.find(pid);
    if (found == applications_.end()) {
        throw std::out_of_range("no simulated application with pid " + std::to_string(pid));
    }
    return found->second;
}

SimApplication& SimDesktop::application(Pid pid) {
    // Shares the const lookup, and its out_of_range, with the other overload.
    return const_cast<SimApplication&>(static_cast<const SimDesktop&>(*this).application(pid));
}

SimApplication* SimDesktop::findApplication(Pid pid) {
    const auto found = applications_.find(pid);
    return found == applications_.end() ? nullptr : &found->second;
}

std::optional<platform::RunningApplication> SimDesktop::runningApplication(Pid pid) const {
    // The program's own pid answers even though it is never in the applications map.
    if (pid == ownPid) {
        return ownApplication();
    }
    const auto found = applications_.find(pid);
    return found == applications_.end() ? std::nullopt : runningApplication(found->second);
}

platform::RunningApplication SimDesktop::ownApplication() const {
    return platform::RunningApplication{
        ownPid, ownBundleIdentifier_, std::string("Varonel"),
        applicationObject_.activationPolicy().value_or(platform::ActivationPolicy::regular)};
}

void SimDesktop::activateSelf() {
    frontmost_ = ownPid;
    workspace_->post(WorkspaceNotification::didActivateApplication, {ownApplication()});
}

void SimDesktop::setOwnBundleIdentifier(std::optional<std::string> bundleIdentifier) {
    ownBundleIdentifier_ = std::move(bundleIdentifier);
}

std::optional<platform::RunningApplication> SimDesktop::runningApplication(const SimApplication& app) const {
    if (!app.running) {
        return std::nullopt;
    }
    return platform::RunningApplication{app.pid, app.spec.bundleIdentifier, app.spec.localizedName,
                                        app.spec.activationPolicy};
}

void SimDesktop::postWorkspaceNotification(WorkspaceNotification kind,
                                           std::optional<platform::RunningApplication> application) {
    workspace_->post(kind, {std::move(application)});
}

// Requests from the system are transcribed whether or not they succeed, with the options as an
// integer and whether the target was running. Unknown or quit applications are refused and change
// nothing else.
bool SimDesktop::activate(Pid pid, platform::ActivationOptions options, bool byUser) {
    SimApplication* app = findApplication(pid);
    const bool accepted = app != nullptr && app->running;
    if (!byUser) {
        record({TranscriptEntry::Kind::activate,
                {},
                {},
                pid,
                "activate",
                Value(static_cast<std::int64_t>(options)),
                accepted});
    }
    if (!accepted) {
        return false;
    }
    frontmost_ = pid;
    // With all windows, the application's windows come forward together, keeping their order
    // among themselves; otherwise only its frontmost one does.
    const bool allWindows =
        (static_cast<unsigned>(options) & static_cast<unsigned>(platform::ActivationOptions::allWindows)) != 0;
    // Partitions the stacking order while keeping relative order in both halves. Example: front to
    // back A1, B1, A2, B2; activating B with all windows gives B1, B2, A1, A2, and without gives
    // B1, A1, A2, B2. Minimized windows never come forward.
    std::vector<Element> own;
    std::vector<Element> others;
    for (Element element : stacking_) {
        const SimWindow& w = windows_.at(element);
        const bool comesForward = w.pid == pid && !w.minimized && (allWindows || own.empty());
        (comesForward ? own : others).push_back(element);
    }
    own.insert(own.end(), others.begin(), others.end());
    stacking_ = std::move(own);
    workspace_->post(WorkspaceNotification::didActivateApplication, {runningApplication(*app)});
    return true;
}

// Windows ----------------------------------------------------------------------------------------

Element SimDesktop::addWindow(Pid pid, WindowSpec spec) {
    const Element element = addWindowQuietly(pid, spec);
    postWindowCreated(element);
    return element;
}

// Throws out_of_range for an unknown pid before anything changes; the application need not be
// running.
Element SimDesktop::addWindowQuietly(Pid pid, WindowSpec spec) {
    SimApplication& app = application(pid);
    const Element element = newElement();
    SimWindow window;
    window.element = element;
    window.pid = pid;
    window.frame = spec.frame;
    window.minimized = spec.minimized;
    window.layer = spec.layer;
    window.onScreen = spec.onScreen;
    windows_[element] = window;
    app.windows.push_back(element);
    // The window goes to the front of the stacking order, while app.windows gets it at the end.
    stacking_.insert(stacking_.begin(), element);
    return element;
}

void SimDesktop::postWindowCreated(Element window) { postWindowNotification(window, platform::ax::windowCreated); }

void SimDesktop::closeWindow(Element element) {
    SimWindow& w = window(element);
    // Unlike quitting, this also drops the window from its application's list; the record stays in
    // the map, flagged closed.
    w.closed = true;
    std::erase(application(w.pid).windows, element);
    std::erase(stacking_, element);
}

void SimDesktop::moveWindowAsUser(Element element, Rect frame) {
    SimWindow& w = window(element);
    recordInput(InputEventType::leftMouseDown);
    moveWindowBySystem(w, frame);
}

void SimDesktop::moveWindowBySystem(SimWindow& w, Rect frame) {
    const Rect before = w.frame;
    w.frame = frame;
    // Each notification is posted only for a real change: a pure resize posts no move.
    if (before.origin != frame.origin) {
        postWindowNotification(w.element, platform::ax::windowMoved);
    }
    if (before.size != frame.size) {
        postWindowNotification(w.element, platform::ax::windowResized);
    }
}

void SimDesktop::setMinimized(Element element, bool minimized) { window(element).minimized = minimized; }

void SimDesktop::focusWindowAsUser(Element element) {
    const Pid pid = window(element).pid;  // throws for an unknown window before anything is recorded
    recordInput(InputEventType::leftMouseDown);
    // bringToFront does not add a window that is missing from the stacking order.
    bringToFront(element);
    // A click on a background application's window activates that application; only the clicked
    // window comes forward.
    if (SimApplication* app = findApplication(pid); app != nullptr && app->running && frontmost_ != pid) {
        // An application that is already frontmost, or has quit, gets no activation notification,
        // but the window is still raised and focused.
        frontmost_ = pid;
        workspace_->post(WorkspaceNotification::didActivateApplication, {runningApplication(*app)});
    }
    postWindowNotification(element, platform::ax::focusedWindowChanged);
}

void SimDesktop::moveWindowAsApplication(Element element, Rect frame) { moveWindowBySystem(window(element), frame); }

const SimWindow& SimDesktop::window(Element element) const {
    const auto found = windows_.find(element);
    if (found == windows_.end()) {
        throw std::out_of_range("no simulated window " + std::to_string(element.handle));
    }
    return found->second;
}

SimWindow& SimDesktop::window(Element element) {
    return const_cast<SimWindow&>(static_cast<const SimDesktop&>(*this).window(element));
}

SimWindow* SimDesktop::findWindow(Element element) {
    const auto found = windows_.find(element);
    return found == windows_.end() ? nullptr : &found->second;
}

void SimDesktop::setStackingOrder(std::vector<Element> frontToBack) { stacking_ = std::move(frontToBack); }

void SimDesktop::bringToFront(Element element) {
    // erase returns how many copies were removed. A window not in the stacking order is not added,
    // and duplicates collapse into one at the front.
    if (std::erase(stacking_, element) > 0) {
        stacking_.insert(stacking_.begin(), element);
    }
}

void SimDesktop::raise(Element element) {
    bringToFront(element);
    if (afterRaise_) {
        // The hook runs after the move, so it sees the new order and may undo it.
        afterRaise_(*this, element);
    }
}

void SimDesktop::postWindowNotification(Element element, const std::string& notification) {
    // Observers are found by the window's owning process; an unknown window throws here before any
    // observer is told.
    const Pid pid = window(element).pid;
    for (SimObserver* observer : accessibility_->observersOf(pid)) {
        observer->notify(element, notification);
    }
}

// Faults -----------------------------------------------------------------------------------------

void SimDesktop::setReadFault(Element element, const std::string& attribute, ReadFault fault) {
    // Faults are kept per attribute name; setting none stores an explicit none entry rather than
    // removing one.
    window(element).readFaults[attribute] = fault;
}

void SimDesktop::setWindowListFault(Pid pid, ReadFault fault) { application(pid).windowListFault = fault; }

void SimDesktop::setIgnoresWrites(Element element, bool ignores) { window(element).ignoresWrites = ignores; }

void SimDesktop::setMinimumSize(Element element, platform::Size size) { window(element).minimumSize = size; }

void SimDesktop::setRefusesObserver(Pid pid, bool refuses) { application(pid).refusesObserver = refuses; }

void SimDesktop::setRefusesNotifications(Pid pid, bool refuses) { application(pid).refusesNotifications = refuses; }

void SimDesktop::setValueCreationFails(bool pointFails, bool sizeFails) {
    pointValueFails_ = pointFails;
    sizeValueFails_ = sizeFails;
}

// Input, lock, records ---------------------------------------------------------------------------

void SimDesktop::recordInput(InputEventType type) { lastInput_[type] = loop_.elapsed(); }

void SimDesktop::lockScreen() {
    // The flag changes first, so anything the post delivers sees the locked state.
    screenLocked_ = true;
    notifications_.post(platform::distributed::screenIsLocked);
}

void SimDesktop::unlockScreen() {
    screenLocked_ = false;
    notifications_.post(platform::distributed::screenIsUnlocked);
}

void SimDesktop::record(TranscriptEntry entry) {
    // Stamps every entry with the current virtual time, overwriting any time the caller set.
    entry.at = loop_.elapsed();
    transcript_.push_back(std::move(entry));
}

std::vector<std::string> SimDesktop::logLines(const std::string& category) const {
    // Keeps the log's order and returns only the message text of the matching entries.
    std::vector<std::string> lines;
    for (const SimLogEntry& entry : log_.entries()) {
        if (entry.category == category) {
            lines.push_back(entry.message);
        }
    }
    return lines;
}

}  // namespace varonel::sim
