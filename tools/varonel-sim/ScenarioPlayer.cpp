/*
 * Plays a parsed scenario against a simulated desktop and reports every step. play executes
 * commands in order; at start and restart it calls the program's own entry, whose run-loop driver
 * keeps playing commands until a restart, the end of the scenario or a termination request.
 * Commands therefore run both before and while the program runs. Each command is visited into one
 * perform overload, after which the desktop's loop runs until idle and new log lines and dialogs
 * go to the Reporter. Scenario names map to desktop handles and back; failures are counted, and an
 * unexpected exception aborts the rest.
 */
#include "ScenarioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <stdexcept>

#include <SQLiteCpp/Database.h>
#include <fmt/format.h>

#include "Platform/HotKeys.h"
#include "Platform/VirtualKeyCodes.h"
#include "ProcessEntry.h"

namespace varonel::scenario {

using platform::Element;
using platform::Pid;
using platform::Rect;

namespace {

// Thrown by perform for a command that cannot be carried out. execute counts it as one failure and
// goes on with the next command.
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <typename... Args>
[[noreturn]] void error(fmt::format_string<Args...> format, Args&&... args) {
    throw ScenarioError(fmt::format(format, std::forward<Args>(args)...));
}

// The hot key's key: its letter or digit as the scenario writes it.
std::uint32_t virtualKey(char key) {
    // The parser passes only S, U, R and 1 to 9 here. A digit indexes ansiDigitKeys counting from
    // '1' at index 0.
    switch (key) {
    case 'S': return platform::kVK_ANSI_S;
    case 'U': return platform::kVK_ANSI_U;
    case 'R': return platform::kVK_ANSI_R;
    default:
        if (key >= '1' && key <= '9') {
            return platform::ansiDigitKeys[static_cast<std::size_t>(key - '1')];
        }
        error("no key {}", key);
    }
}

}  // namespace

ScenarioPlayer::ScenarioPlayer(const Scenario& scenario, Reporter& reporter, std::filesystem::path applicationSupport)
    : scenario_(scenario),
      reporter_(reporter),
      applicationSupport_(std::move(applicationSupport)),
      desktop_(std::make_unique<sim::SimDesktop>()) {
    desktop_->setApplicationSupportDirectories({applicationSupport_});
    // applicationOrder_ lists launch aliases once each, in the order they first appear in the
    // whole scenario, before anything plays.
    for (const Command& command : scenario_.commands) {
        if (const auto* launch = std::get_if<Launch>(&command.body);
            launch != nullptr &&
            std::find(applicationOrder_.begin(), applicationOrder_.end(), launch->alias) == applicationOrder_.end()) {
            applicationOrder_.push_back(launch->alias);
        }
    }
    // Dialogs enter the trace in their place: after what was logged before they came up.
    desktop_->alerts().setWatcher({[this](const sim::SimAlertRecord& record) {
        // Flushing first places log lines written before the dialog ahead of it in the report. A
        // picture that cannot be written counts against the command being executed, held in line_.
        flushLog();
        if (!reporter_.dialogShown(record.at, record.shown)) {
            fail(line_, "the picture could not be written");
        }
                                   },
                                   [this](const sim::SimAlertRecord& record) {
        // The answer is reported at the loop's current virtual time, after any log lines that came
        // before it.
        flushLog();
        reporter_.dialogAnswered(desktop_->loop().elapsed(), record.shown, record.answered, record.response,
                                 record.scripted);
    }});
}

ScenarioPlayer::~ScenarioPlayer() = default;

std::string ScenarioPlayer::derivedUUID(const std::string& name) {
    // Two FNV-1a hashes of the name make the 128 bits; version and variant bits as a name-based UUID.
    const auto fnv = [&](std::uint64_t seed) {
        std::uint64_t hash = seed;
        for (const unsigned char c : name) {
            hash ^= c;
            hash *= 0x100000001b3ULL;
        }
        return hash;
    };
    // The second hash is seeded from the first, so the two halves differ. A display name gives the
    // same UUID in every run and every time it is connected again.
    std::uint64_t high = fnv(0xcbf29ce484222325ULL);
    std::uint64_t low = fnv(0x84222325cbf29ce4ULL ^ high);
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000005000ULL;
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    // Printed as upper-case hex in groups of 8, 4, 4, 4 and 12 digits taken from the two 64-bit
    // halves.
    return fmt::format("{:08X}-{:04X}-{:04X}-{:04X}-{:012X}", high >> 32, (high >> 16) & 0xFFFF, high & 0xFFFF,
                       low >> 48, low & 0xFFFFFFFFFFFFULL);
}

// After Start or Restart is executed, runProgram takes over. The commands it plays advance next_
// too, so this loop resumes after whatever that run consumed.
int ScenarioPlayer::play() {
    while (next_ < scenario_.commands.size() && !aborted_) {
        const Command& command = scenario_.commands[next_++];
        execute(command);
        if (!aborted_ &&
            (std::holds_alternative<Start>(command.body) || std::holds_alternative<Restart>(command.body))) {
            runProgram();
        }
    }
    // judgeEnding here catches a nonzero exit from the last run that nothing checked afterwards.
    flushLog();
    judgeEnding();
    // An answer no dialog took means a dialog the scenario counted on never came.
    if (!aborted_ && desktop_->alerts().pendingAnswers() > 0) {
        fail(scenario_.commands.empty() ? 0 : scenario_.commands.back().line,
             fmt::format("{} answer(s) left that no dialog used", desktop_->alerts().pendingAnswers()));
    }
    if (aborted_) {
        reporter_.note("scenario stopped");
    }
    reporter_.note(failures_ == 0 ? "all expectations held" : fmt::format("{} failed", failures_));
    // The process status is 0 when no failure was counted and 1 otherwise.
    return failures_ == 0 ? 0 : 1;
}

// Runs the program through its process entry; the run-loop driver plays the commands that follow
// until a restart, the end of the scenario or the program's own termination.
void ScenarioPlayer::runProgram() {
    // The previous run's ending is judged before it is cleared, so an unexpected exit is reported
    // even when the program is started again.
    judgeEnding();
    ending_.reset();
    started_ = true;
    sim::SimApplicationObject& application = desktop_->applicationObject();
    // Only termination requests made after this count belong to this run; the status recorded
    // below is the first of them.
    const std::size_t terminationsAtStart = application.terminationRequests();
    application.setRunLoopDriver([this, terminationsAtStart] { playWhileRunning(terminationsAtStart); });
    try {
        varonel::runApplication(desktop_->platform());
    } catch (const std::exception& exception) {
        // The failure is charged to the last command played. Setting aborted_ stops both play's
        // loop and playWhileRunning.
        fail(next_ > 0 ? scenario_.commands[next_ - 1].line : 0,
             fmt::format("the program stopped with an exception: {}", exception.what()));
        aborted_ = true;
    }
    application.setRunLoopDriver(nullptr);
    flushLog();
    // The ending is charged to the last command played, which the scenario's expect exit can later
    // mark as checked.
    if (application.terminationRequests() > terminationsAtStart) {
        const int status = application.terminations()[terminationsAtStart];
        reporter_.note(fmt::format("Varonel ended with exit status {}", status));
        ending_ = Ending{status, next_ > 0 ? scenario_.commands[next_ - 1].line : 0};
    }
}

// A program that failed fails the scenario, unless the scenario expected it with `expect exit`
// before the program started again or the scenario ended.
void ScenarioPlayer::judgeEnding() {
    // A zero status never fails. Setting checked keeps play and runProgram from reporting the same
    // ending twice.
    if (ending_ && ending_->status != 0 && !ending_->checked) {
        fail(ending_->line, fmt::format("Varonel ended with exit status {}, and no `expect exit {}` expected it",
                                        ending_->status, ending_->status));
        ending_->checked = true;
    }
}

// Called from the program's run loop. Settling first delivers what the program posted while
// starting. At a Restart it returns without consuming it, so play executes it and starts the next
// run. After a termination request it returns, and the run ends with the command that caused it.
void ScenarioPlayer::playWhileRunning(std::size_t terminationsAtStart) {
    settle();
    const sim::SimApplicationObject& application = desktop_->applicationObject();
    while (next_ < scenario_.commands.size() && !aborted_) {
        if (application.terminationRequests() > terminationsAtStart) {
            return;
        }
        const Command& command = scenario_.commands[next_];
        if (std::holds_alternative<Restart>(command.body)) {
            return;  // the player ends this run and starts the next
        }
        ++next_;
        execute(command);
    }
}

// line_ lets the dialog watcher charge a failure to this command. A ScenarioError fails only this
// command and still settles, so queued work is delivered. Any other exception aborts the scenario
// without settling. Dialogs are checked in every case.
void ScenarioPlayer::execute(const Command& command) {
    line_ = command.line;
    reporter_.command(desktop_->loop().elapsed(), command);
    try {
        std::visit([&](const auto& body) { perform(command.line, body); }, command.body);
        settle();
    } catch (const ScenarioError& problem) {
        fail(command.line, problem.what());
        settle();
    } catch (const std::exception& exception) {
        // Something the desktop or the program did not expect: the state is not to be trusted.
        fail(command.line, fmt::format("stopped by an error: {}", exception.what()));
        aborted_ = true;
    }
    checkDialogs(command.line);
}

// Delivers what the platform delivers at once, and prints what was logged.
void ScenarioPlayer::settle() {
    // Runs the loop until idle before flushing, so log lines from delivered work are printed in
    // the same step.
    desktop_->loop().runUntilIdle();
    flushLog();
}

// logPrinted_ counts the entries already reported, so each entry reaches the reporter once,
// however often this runs.
void ScenarioPlayer::flushLog() {
    const auto entries = desktop_->logEntries();
    for (; logPrinted_ < entries.size(); ++logPrinted_) {
        const auto& entry = entries[logPrinted_];
        reporter_.log(entry.at, entry.category, entry.level, entry.message);
    }
}

// Only counts and reports; whether to stop is left to the caller through aborted_.
void ScenarioPlayer::fail(int line, const std::string& message) {
    ++failures_;
    reporter_.failure(line, message);
}

// Each dialog that came up without a scripted answer fails once, charged to the command during
// which it appeared. dialogsChecked_ keeps it from being charged again.
void ScenarioPlayer::checkDialogs(int line) {
    const auto& shown = desktop_->alerts().shown();
    for (; dialogsChecked_ < shown.size(); ++dialogsChecked_) {
        const auto& record = shown[dialogsChecked_];
        if (!record.scripted) {
            fail(line, fmt::format("a dialog nobody answered: \"{}\" (an answer command must come before it)",
                                   record.shown.messageText));
        }
    }
}

// Displays ---------------------------------------------------------------------------------------

std::vector<Rect> ScenarioPlayer::displayFrames() const {
    // Flips each desktop frame about the main display's top edge; the main display is the first in
    // the list. This gives the coordinates placements are written in. With a 1920x1080 main
    // display, a display whose desktop frame starts at y 1080 with height 900 gets window-space y
    // -900, above the main display.
    const auto& displays = desktop_->displays();
    std::vector<Rect> frames;
    const double mainTop = displays.empty() ? 0 : displays.front().frame.maxY();
    for (const auto& display : displays) {
        frames.emplace_back(display.frame.minX(), mainTop - display.frame.maxY(), display.frame.width(),
                            display.frame.height());
    }
    return frames;
}

// The inverse of the flip in displayFrames; applying both gives back the same frame.
Rect ScenarioPlayer::toDesktopFrame(const Rect& windowSpace, double mainTop) const {
    return Rect(windowSpace.minX(), mainTop - windowSpace.maxY(), windowSpace.width(), windowSpace.height());
}

// Relative placements start from the other display's window-space frame. right-of and left-of
// align tops, while above and below centre horizontally, rounded to whole points. A 1280-wide
// display above a 1920-wide one at x 0 lands at x 320, with y equal to the other's minY minus its
// height.
Rect ScenarioPlayer::placed(const Placement& placement, platform::Size size) const {
    const auto frames = displayFrames();
    if (placement.kind == Placement::Kind::at) {
        return Rect(placement.at.x, placement.at.y, size.width, size.height);
    }
    // displayIndex gives a position in displays_ that indexes the desktop's frames, so both lists
    // must keep the same order.
    const Rect other = frames.at(displayIndex(placement.relativeTo));
    switch (placement.kind) {
    case Placement::Kind::rightOf: return Rect(other.maxX(), other.minY(), size.width, size.height);
    case Placement::Kind::leftOf: return Rect(other.minX() - size.width, other.minY(), size.width, size.height);
    case Placement::Kind::above:
        return Rect(other.minX() + std::round((other.width() - size.width) / 2), other.minY() - size.height, size.width,
                    size.height);
    case Placement::Kind::below:
        return Rect(other.minX() + std::round((other.width() - size.width) / 2), other.maxY(), size.width, size.height);
    case Placement::Kind::at: break;
    }
    return Rect(placement.at.x, placement.at.y, size.width, size.height);
}

// Linear search by scenario name; a name that is not connected throws ScenarioError.
std::size_t ScenarioPlayer::displayIndex(const std::string& name) const {
    for (std::size_t i = 0; i < displays_.size(); ++i) {
        if (displays_[i].name == name) {
            return i;
        }
    }
    error("display \"{}\" is not connected", name);
}

void ScenarioPlayer::perform(int, const Display& command) {
    // The same display keeps its number across reconnections, as a monitor does.
    const auto number =
        displayNumbers_.emplace(command.name, static_cast<std::uint32_t>(displayNumbers_.size() + 1)).first->second;
    // derived hashes the name, given uses the scenario's text, and none leaves the display without
    // a UUID.
    std::optional<std::string> uuid;
    switch (command.uuidKind) {
    case Display::Uuid::derived: uuid = derivedUUID(command.name); break;
    case Display::Uuid::given: uuid = command.uuid; break;
    case Display::Uuid::none: break;
    }
    // The first display goes to 0,0 whatever the command says. Every later one is placed in window
    // space and converted against the main display's top. Numbers come from emplace, which keeps
    // an existing entry: A gets 1 and B 2; A undisplayed and displayed again keeps 1, and a new C
    // gets 3.
    Rect frame(0, 0, command.size.width, command.size.height);
    if (!desktop_->displays().empty()) {
        Rect windowSpace;
        if (command.placement) {
            windowSpace = placed(*command.placement, command.size);
        } else {
            // To the right of the rightmost display, tops aligned.
            const auto frames = displayFrames();
            const auto rightmost = std::max_element(frames.begin(), frames.end(),
                                                    [](const Rect& a, const Rect& b) { return a.maxX() < b.maxX(); });
            windowSpace = Rect(rightmost->maxX(), rightmost->minY(), command.size.width, command.size.height);
        }
        frame = toDesktopFrame(windowSpace, desktop_->displays().front().frame.maxY());
    }
    // displays_ is appended in step with the desktop's list. The screen-parameters notice is
    // posted only after both are updated.
    desktop_->addDisplay(sim::DisplaySpec{platform::Value(static_cast<std::int64_t>(number)), uuid, frame});
    displays_.push_back(ConnectedDisplay{command.name, uuid});
    desktop_->postScreenParametersChanged();
}

// Removes at the same index from both lists, keeping them in step. The display's number stays in
// displayNumbers_ for a later reconnection.
void ScenarioPlayer::perform(int, const Undisplay& command) {
    const std::size_t index = displayIndex(command.name);
    desktop_->removeDisplay(index);
    displays_.erase(displays_.begin() + static_cast<std::ptrdiff_t>(index));
}

// The main display at index 0 anchors window space, so it cannot be placed against the others. The
// rearranged display keeps its size, and the whole list is written back at once.
void ScenarioPlayer::perform(int, const Rearrange& command) {
    const std::size_t index = displayIndex(command.name);
    if (index == 0) {
        error("\"{}\" is the main display, which stays at 0,0: move the others", command.name);
    }
    auto specs = desktop_->displays();
    const Rect windowSpace = placed(command.placement, specs[index].frame.size);
    specs[index].frame = toDesktopFrame(windowSpace, specs.front().frame.maxY());
    desktop_->setDisplays(std::move(specs));
    desktop_->postScreenParametersChanged();
}

// Applications and windows -----------------------------------------------------------------------

Pid ScenarioPlayer::runningApplication(const std::string& name) const {
    // Either the alias or the bundle identifier finds the pid. A name never launched and an
    // application that has quit are both refused.
    const auto found = applications_.find(name);
    if (found == applications_.end() || !desktop_->application(found->second).running) {
        error("application \"{}\" is not running", name);
    }
    return found->second;
}

// A window name never opened and a closed window are told apart in the error.
Element ScenarioPlayer::liveWindow(const std::string& name) const {
    const auto found = windows_.find(name);
    if (found == windows_.end()) {
        error("window \"{}\" was never opened", name);
    }
    if (desktop_->window(found->second).closed) {
        error("window \"{}\" is closed", name);
    }
    return found->second;
}

// A later launch under the same bundle or alias replaces the earlier pid under that name.
void ScenarioPlayer::perform(int, const Launch& command) {
    const Pid pid = desktop_->launchApplication(sim::ApplicationSpec{command.bundle, command.name, command.policy});
    applications_[command.bundle] = pid;
    applications_[command.alias] = pid;
    aliases_[pid] = command.alias;
}

void ScenarioPlayer::perform(int, const Quit& command) {
    desktop_->quitApplication(runningApplication(command.application));
}

void ScenarioPlayer::perform(int, const Open& command) {
    const Pid pid = runningApplication(command.application);
    const sim::WindowSpec spec{command.frame, command.minimized};
    Element element;
    // With late, the window exists at once, but its creation notice is posted only after the
    // delay, and not at all if the window was closed in between. The callback holds the desktop
    // pointer, not this player.
    if (command.late) {
        element = desktop_->addWindowQuietly(pid, spec);
        sim::SimDesktop* desktop = desktop_.get();
        desktop_->loop().asyncAfter(*command.late, [desktop, element] {
            if (!desktop->window(element).closed) {
                desktop->postWindowCreated(element);
            }
        });
    } else {
        element = desktop_->addWindow(pid, spec);
    }
    if (command.minimumSize) {
        desktop_->setMinimumSize(element, *command.minimumSize);
    }
    windows_[command.window] = element;
    windowNames_[element] = command.window;
}

// Without a size in the command, the window keeps its current size.
void ScenarioPlayer::perform(int, const Move& command) {
    const Element element = liveWindow(command.window);
    const Rect now = desktop_->frameOf(element);
    const platform::Size size = command.size.value_or(now.size);
    const Rect frame(command.to.x, command.to.y, size.width, size.height);
    if (command.byUser) {
        // The user clicks the window, which comes forward with its application, and drags it.
        desktop_->focusWindowAsUser(element);
        desktop_->moveWindowAsUser(element, frame);
        return;
    }
    desktop_->moveWindowAsApplication(element, frame);
}

// Minimize and close are recorded as a left mouse click before the change. Unminimize brings the
// window forward as the user would.
void ScenarioPlayer::perform(int, const WindowAction& command) {
    const Element element = liveWindow(command.window);
    switch (command.kind) {
    case WindowAction::Kind::minimize:
        desktop_->recordInput(platform::InputEventType::leftMouseDown);
        desktop_->setMinimized(element, true);
        return;
    case WindowAction::Kind::unminimize:
        desktop_->setMinimized(element, false);
        desktop_->focusWindowAsUser(element);
        return;
    case WindowAction::Kind::close:
        desktop_->recordInput(platform::InputEventType::leftMouseDown);
        desktop_->closeWindow(element);
        return;
    case WindowAction::Kind::focus: desktop_->focusWindowAsUser(element); return;
    }
}

// Only records an event of the given kind; nothing else on the desktop changes.
void ScenarioPlayer::perform(int, const Input& command) {
    switch (command.kind) {
    case Input::Kind::key: desktop_->recordInput(platform::InputEventType::keyDown); return;
    case Input::Kind::click: desktop_->recordInput(platform::InputEventType::leftMouseDown); return;
    case Input::Kind::scroll: desktop_->recordInput(platform::InputEventType::scrollWheel); return;
    case Input::Kind::mouseMove:
        // Movement is no event type the program asks the event source about: it leaves no trace.
        return;
    }
}

void ScenarioPlayer::perform(int, const Lock& command) {
    if (command.locked) {
        desktop_->lockScreen();
    } else {
        desktop_->unlockScreen();
    }
}

void ScenarioPlayer::perform(int, const TrustOff&) { desktop_->setTrusted(false); }

void ScenarioPlayer::perform(int, const Grant&) { desktop_->setTrusted(true); }

// Start and Restart do nothing here; play calls runProgram after executing them.
void ScenarioPlayer::perform(int, const Start&) {}

void ScenarioPlayer::perform(int, const Restart&) {}

void ScenarioPlayer::perform(int line, const Wait& command) {
    sim::SimMainLoop& loop = desktop_->loop();
    const platform::Duration limit = std::chrono::duration_cast<platform::Duration>(timeLimit);
    // A wait that would pass timeLimit advances only up to it, prints the log up to that point,
    // then fails and aborts. Otherwise time advances by exactly the duration.
    if (loop.elapsed() + command.duration > limit) {
        loop.advance(limit - loop.elapsed());
        flushLog();
        fail(line, "virtual time passed 24 hours: the scenario counts as hung");
        aborted_ = true;
        return;
    }
    loop.advance(command.duration);
}

// Presses the key with command, option and control held together.
void ScenarioPlayer::perform(int, const Hotkey& command) {
    desktop_->hotKeys().press(virtualKey(command.key), platform::cmdKey | platform::optionKey | platform::controlKey);
}

// The menu chosen from belongs to the last status item in the bar.
void ScenarioPlayer::perform(int, const MenuChoice& command) {
    const sim::SimStatusItem* item = statusItem();
    if (item == nullptr) {
        error("there is no status item to open");
    }
    if (!item->choose(command.path)) {
        error("the status menu has no item \"{}\" that can be chosen", MenuPaths::written(command.path));
    }
}

// The answer is only queued for the next dialog; answers still queued at the end fail in play.
void ScenarioPlayer::perform(int, const Answer& command) {
    sim::SimAlertAnswer answer = sim::SimAlertAnswer::click(command.button);
    if (command.name) {
        answer.typing(*command.name);
    }
    // Each checkbox stands for its application: titles may repeat or differ from what a scenario
    // could work out.
    for (const auto& bundle : command.check) {
        answer.setting(bundle, true);
    }
    for (const auto& bundle : command.uncheck) {
        answer.setting(bundle, false);
    }
    desktop_->alerts().script(std::move(answer));
}

// An empty value removes the key. Otherwise each alternative becomes a platform::Value of its own
// type.
void ScenarioPlayer::perform(int, const Defaults& command) {
    if (!command.value) {
        desktop_->removeDefault(command.key);
        return;
    }
    std::visit([&](const auto& value) { desktop_->setDefault(command.key, platform::Value(value)); }, *command.value);
}

// Window and application faults first look up the live window or running application, so a closed
// window or a quit application throws ScenarioError.
void ScenarioPlayer::perform(int, const Fault& command) {
    using sim::ReadFault;
    switch (command.kind) {
    case FaultKind::windowServerUnreadable: desktop_->setWindowListAbsent(true); return;
    case FaultKind::databaseLocked: lockDatabase(); return;
    case FaultKind::databaseUnopenable:
        // From the next start on, the program's Application Support folder is a plain file, so
        // that its database folder cannot be made.
        if (!unopenableSupport_) {
            // The temporary folder and its plain file are made once and reused by later faults of
            // this kind.
            unopenableSupport_.emplace("varonel-sim-unopenable");
            std::ofstream(unopenableSupport_->path() / "Application Support") << "not a folder\n";
        }
        desktop_->setApplicationSupportDirectories({unopenableSupport_->path() / "Application Support"});
        return;
    case FaultKind::scrambledRaises:
        // Every raise lets the window land one place behind the front.
        desktop_->setAfterRaise([](sim::SimDesktop& desktop, Element raised) {
            auto order = desktop.stackingOrder();
            if (order.size() >= 2 && order.front() == raised) {
                std::swap(order[0], order[1]);
                desktop.setStackingOrder(order);
            }
        });
        return;
    case FaultKind::unreadableFrame:
        desktop_->setReadFault(liveWindow(command.target), platform::ax::position, ReadFault::error);
        desktop_->setReadFault(liveWindow(command.target), platform::ax::size, ReadFault::error);
        return;
    case FaultKind::unreadablePosition:
        desktop_->setReadFault(liveWindow(command.target), platform::ax::position, ReadFault::error);
        return;
    case FaultKind::unreadableSize:
        desktop_->setReadFault(liveWindow(command.target), platform::ax::size, ReadFault::error);
        return;
    case FaultKind::mistypedFrame:
        desktop_->setReadFault(liveWindow(command.target), platform::ax::position, ReadFault::wrongType);
        desktop_->setReadFault(liveWindow(command.target), platform::ax::size, ReadFault::wrongType);
        return;
    case FaultKind::ignoresWrites: desktop_->setIgnoresWrites(liveWindow(command.target), true); return;
    case FaultKind::windowListUnreadable:
        desktop_->setWindowListFault(runningApplication(command.target), ReadFault::error);
        return;
    case FaultKind::refusesObserver: desktop_->setRefusesObserver(runningApplication(command.target), true); return;
    case FaultKind::refusesNotifications:
        desktop_->setRefusesNotifications(runningApplication(command.target), true);
        return;
    }
}

// Another process holds the write lock: the program's writes fail at once, its reads go on.
void ScenarioPlayer::lockDatabase() {
    // The database must already exist, which takes a start first.
    const auto path = applicationSupport_ / "Varonel" / "app.db";
    if (!std::filesystem::exists(path)) {
        error("there is no database yet at {} (start Varonel first)", path.string());
    }
    // BEGIN IMMEDIATE takes SQLite's reserved lock, and the transaction is never ended here, so
    // the lock lasts while databaseLock_ holds the connection. Other connections can still read,
    // but their writes find the database busy.
    databaseLock_ = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE);
    databaseLock_->exec("BEGIN IMMEDIATE");
}

// A false return from the reporter counts as a failure but does not stop the scenario.
void ScenarioPlayer::perform(int line, const Show& command) {
    const bool written =
        command.what == Show::What::menu ? reporter_.showMenu(menuPicture()) : reporter_.show(picture());
    if (!written) {
        fail(line, "the picture could not be written");
    }
}

// A window without a scenario name appears as # followed by its handle.
std::string ScenarioPlayer::windowName(Element element) const {
    const auto found = windowNames_.find(element);
    return found == windowNames_.end() ? fmt::format("#{}", element.handle) : found->second;
}

// The program's own pid is always shown as Varonel; other pids without an alias are shown by
// number.
std::string ScenarioPlayer::applicationName(Pid pid) const {
    if (pid == sim::SimDesktop::ownPid) {
        return "Varonel";
    }
    const auto found = aliases_.find(pid);
    return found == aliases_.end() ? fmt::format("pid {}", pid) : found->second;
}

// The newest item is the last in the bar; an empty bar gives none.
const sim::SimStatusItem* ScenarioPlayer::statusItem() const {
    const sim::SimStatusBar& bar = desktop_->statusBar();
    return bar.itemCount() == 0 ? nullptr : &bar.item(bar.itemCount() - 1);
}

// None when there is no status item or the item has no menu.
const platform::Menu* ScenarioPlayer::statusMenu() const {
    const sim::SimStatusItem* item = statusItem();
    return item != nullptr ? item->menu().get() : nullptr;
}

}  // namespace varonel::scenario
