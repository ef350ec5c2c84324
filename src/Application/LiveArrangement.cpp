/*
 * Keeps, for each monitor-setup signature, the windows a capture found and their stacking order,
 * and replays them. `restore` sets each living window back to its captured frame through the
 * mover. The three stacking-order restores each build a front-to-back list and hand it to
 * `raiseInOrder`, which keeps the overlapping windows and starts a `raise` coroutine on the main
 * loop under a key. That coroutine raises windows back to front with a stagger pause, then reads
 * the window server's order and retries with a longer stagger, for at most three passes. Every
 * call that touches the maps asserts the main thread.
 */
#include "Application/LiveArrangement.h"

#include <algorithm>
#include <limits>

#include "Application/OnScreenWindows.h"
#include "Application/WindowMover.h"
#include "Application/ZOrderMatcher.h"
#include "Log.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {

using platform::Element;
using platform::LogLevel;
using platform::Rect;
using platform::Task;
using namespace std::chrono_literals;

namespace {

// User-defaults key for the pause between two raises; `raiseInOrder` lifts any stored value below
// 1 to 1 ms.
constexpr const char* staggerKey = "zorderStaggerMs";
constexpr std::int64_t maximumStaggerMs = 60;
constexpr std::int64_t staggerGrowth = 4;
constexpr std::int64_t lastAttempt = 2;  // three passes at most
// Wait after each pass before the window server's order is read back and checked.
constexpr auto settlePause = 100ms;

}  // namespace

std::shared_ptr<LiveArrangement> LiveArrangement::create(platform::Platform& platform) {
    // The constructor is private, so `std::make_shared` cannot reach it; the class calls `new`
    // itself.
    return std::shared_ptr<LiveArrangement>(new LiveArrangement(platform));
}

// A window counts as alive only while its position attribute reads back with success; any error
// counts as gone.
bool LiveArrangement::isAlive(Element window) {
    return platform_.accessibility.copyAttributeValue(window, platform::ax::position).error ==
           platform::AXError::success;
}

void LiveArrangement::remember(ApplicationWindows windows, const std::string& signature) {
    platform::assertMainThread(platform_.mainLoop);
    // Replaces whatever the signature held before; nothing is merged.
    bySignature[signature] = std::move(windows);
}

void LiveArrangement::rememberOrder(std::vector<TrackedWindow> frontToBack, const std::string& signature) {
    platform::assertMainThread(platform_.mainLoop);
    orderBySignature[signature] = std::move(frontToBack);
}

// Dead windows are dropped from the stored entry, so later restores skip them. An application with
// no living window is neither moved nor reported. Example: A has two windows with one closed, and
// B has one closed window; A's living window is set, the result is {A}, and the entry keeps only
// A's single window. With nothing left, the signature is forgotten.
std::set<std::string> LiveArrangement::restore(const std::string& signature, WindowMover& mover) {
    platform::assertMainThread(platform_.mainLoop);
    std::set<std::string> restored;
    const auto entry = bySignature.find(signature);
    if (entry == bySignature.end()) {
        return restored;
    }
    ApplicationWindows pruned;
    for (const auto& [bundleID, windows] : entry->second) {
        WindowFrames alive;
        for (const auto& window : windows) {
            if (isAlive(window.first)) {
                alive.push_back(window);
            }
        }
        if (alive.empty()) {
            continue;
        }
        // Each window gets its own captured frame, not a frame assigned by its position in the
        // application's window list.
        for (const auto& [element, frame] : alive) {
            mover.setFrameTwice(element, frame);
        }
        restored.insert(bundleID);
        pruned[bundleID] = std::move(alive);
    }
    if (pruned.empty()) {
        bySignature.erase(entry);
    } else {
        entry->second = std::move(pruned);
    }
    return restored;
}

// Prunes the stored order like `restore` and raises using the frames recorded at capture. Returns
// false, and starts no task, when nothing is stored or no window survives.
bool LiveArrangement::restoreZOrder(const std::string& signature) {
    platform::assertMainThread(platform_.mainLoop);
    const auto entry = orderBySignature.find(signature);
    if (entry == orderBySignature.end()) {
        return false;
    }
    std::vector<TrackedWindow> alive;
    std::vector<ZOrderWindow> windows;  // raised with the frames they had at capture
    for (const TrackedWindow& window : entry->second) {
        if (isAlive(window.element)) {
            alive.push_back(window);
            windows.push_back(ZOrderWindow{window.element, window.pid, window.frame});
        }
    }
    if (alive.empty()) {
        orderBySignature.erase(entry);
        return false;
    }
    entry->second = std::move(alive);
    Log::write(platform_.systemLog, Log::autoSwitch(), LogLevel::normal, "restoring z-order (warm) — {} windows for {}",
               windows.size(), signature);
    raiseInOrder(std::move(windows), signature);
    return true;
}

// Neither reads nor stores tracked state. An empty list returns at once, leaving any task already
// running under the key untouched.
void LiveArrangement::restoreZOrderCold(std::vector<ZOrderWindow> frontToBack, const std::string& signature) {
    platform::assertMainThread(platform_.mainLoop);
    if (frontToBack.empty()) {
        return;
    }
    Log::write(platform_.systemLog, Log::autoSwitch(), LogLevel::normal, "restoring z-order (cold) — {} windows for {}",
               frontToBack.size(), signature);
    raiseInOrder(std::move(frontToBack), signature);
}

// Uses each living window's frame as it stands now rather than the captured one, and skips windows
// whose frame cannot be read. The stored order under `from` is not pruned, and the task runs under
// `taskKey`.
bool LiveArrangement::restoreZOrderCarryover(const std::string& from, const std::string& taskKey) {
    platform::assertMainThread(platform_.mainLoop);
    const auto entry = orderBySignature.find(from);
    if (entry == orderBySignature.end()) {
        return false;
    }
    std::vector<ZOrderWindow> windows;
    for (const TrackedWindow& window : entry->second) {
        if (!isAlive(window.element)) {
            continue;
        }
        if (const auto frame = WindowReader::windowFrame(platform_.accessibility, window.element)) {
            windows.push_back(ZOrderWindow{window.element, window.pid, *frame});
        }
    }
    if (windows.empty()) {
        return false;
    }
    Log::write(platform_.systemLog, Log::autoSwitch(), LogLevel::normal, "z-order CARRYOVER — {} windows from {}",
               windows.size(), from);
    raiseInOrder(std::move(windows), taskKey);
    return true;
}

// Only windows at indices returned by `overlappingIndices` are raised one by one, still front to
// back. The full list also goes to the task so that its front window can be raised once more at
// the end.
void LiveArrangement::raiseInOrder(std::vector<ZOrderWindow> frontToBack, const std::string& key) {
    std::vector<Rect> frames;
    frames.reserve(frontToBack.size());
    for (const ZOrderWindow& window : frontToBack) {
        frames.push_back(window.frame);
    }
    const auto overlapping = ZOrderMatcher::overlappingIndices(frames);
    std::vector<ZOrderWindow> subset;
    for (std::size_t i = 0; i < frontToBack.size(); ++i) {
        if (overlapping.contains(i)) {
            subset.push_back(frontToBack[i]);
        }
    }
    const std::int64_t stagger = std::max<std::int64_t>(1, platform_.userDefaults.integerForKey(staggerKey));

    // Cancelling before the handle is replaced keeps at most one task per key. The old task stops
    // at its next cancellation check.
    if (const auto running = zOrderTasks.find(key); running != zOrderTasks.end()) {
        running->second.cancel();
    }
    // The task holds the arrangement only weakly, so it never keeps the arrangement alive.
    zOrderTasks[key] = platform_.mainLoop.start(
        raise(weak_from_this(), platform_, std::move(subset), std::move(frontToBack), key, stagger));
}

Task LiveArrangement::raise(std::weak_ptr<LiveArrangement> owner, platform::Platform& platform,
                            std::vector<ZOrderWindow> subset, std::vector<ZOrderWindow> full, std::string key,
                            std::int64_t stagger) {
    const Task::Context& task = co_await Task::current();
    if (task.isCancelled()) {
        co_return;
    }
    // `attempt` counts failed passes; `previous` keeps the last failed pass's on-screen positions,
    // so a repeat can be recognised.
    std::int64_t attempt = 0;
    std::optional<std::vector<std::int64_t>> previous;
    for (;;) {
        // Walking in reverse raises the backmost window first and the frontmost last.
        for (auto window = subset.rbegin(); window != subset.rend(); ++window) {
            if (task.isCancelled()) {
                co_return;
            }
            platform.accessibility.performAction(window->element, platform::ax::raise);
            co_await Task::pause(staggerPause(stagger));
        }
        if (!full.empty()) {
            if (task.isCancelled()) {
                co_return;
            }
            // The whole list's front window is raised last, so it ends on top whether or not it
            // overlapped anything.
            platform.accessibility.performAction(full.front().element, platform::ax::raise);
        }
        co_await Task::pause(settlePause);

        if (task.isCancelled()) {
            co_return;
        }
        const auto positions = actualZIndices(platform.windowServer, subset);
        const auto frontmost = platform.workspace.frontmostApplication();
        const std::optional<platform::Pid> frontmostPid =
            frontmost ? std::optional<platform::Pid>(frontmost->pid) : std::nullopt;
        // Without a readable order, the count stays 0.
        const std::int64_t count = positions ? inversionCount(*positions, subset, frontmostPid) : 0;

        // A pass counts as done when the order cannot be read, fewer than two windows are
        // compared, or no adjacent pair is out of order.
        if (!positions || subset.size() < 2 || count == 0) {
            if (attempt > 0) {
                Log::write(platform.systemLog, Log::autoSwitch(), LogLevel::normal,
                           "z-order landed on retry {} (stagger {}ms)", attempt, stagger);
            }
            break;
        }
        std::vector<std::int64_t> values;
        values.reserve(positions->size());
        for (const Position& position : *positions) {
            values.push_back(position.position);
        }
        // Identical positions after two failed passes mean the window server settled the same way
        // again, so the loop stops.
        if (previous && *previous == values) {
            Log::write(platform.systemLog, Log::autoSwitch(), LogLevel::normal,
                       "z-order stuck — deterministic {}-inversion (retry won't help, accepting) for {}", count, key);
            break;
        }
        // After the third pass, the order is accepted as it stands, without a log entry.
        if (attempt == lastAttempt) {
            break;
        }
        stagger = nextStagger(stagger);
        Log::write(platform.systemLog, Log::autoSwitch(), LogLevel::normal,
                   "z-order scrambled (load?) — retry at {}ms for {}", stagger, key);
        ++attempt;
        previous = std::move(values);
        if (task.isCancelled()) {
            co_return;
        }
    }
    // The decision and this removal happen without a pause between them, so the entry is this
    // task's own: a newer task under the key would have cancelled this one first.
    if (const auto arrangement = owner.lock()) {
        arrangement->zOrderTasks.erase(key);
    }
}

// Example: starting at 1 ms, passes run at 1, 4 and 16 ms. From 15 ms (60 / 4) upward the next
// stagger is 60, so 20 goes straight to 60.
std::int64_t LiveArrangement::nextStagger(std::int64_t stagger) {
    // Compared before multiplying, so that a huge configured stagger cannot overflow.
    return stagger >= maximumStaggerMs / staggerGrowth ? maximumStaggerMs : stagger * staggerGrowth;
}

platform::Duration LiveArrangement::staggerPause(std::int64_t stagger) {
    // Clamped in milliseconds: converting a huge count to the clock's unit would overflow.
    constexpr auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(platform::Duration::max());
    // `longest` is the clock's maximum truncated to whole milliseconds, so converting it back
    // cannot overflow.
    return stagger >= longest.count() ? platform::Duration(longest)
                                      : platform::Duration(std::chrono::milliseconds(stagger));
}

// Each window is matched to the nearest on-screen entry of the same process, accepted only within
// `zOrderMatchTolerance`. Unmatched windows give no `Position`, so the result can be shorter than
// `windows`. A position is the entry's index in the front-to-back list, with 0 at the front.
std::optional<std::vector<LiveArrangement::Position>> LiveArrangement::actualZIndices(
    platform::WindowServer& windowServer, const std::vector<ZOrderWindow>& windows) {
    const auto onScreen = OnScreenWindows::keys(windowServer);
    if (!onScreen) {
        return std::nullopt;
    }
    std::vector<Position> positions;
    for (std::size_t w = 0; w < windows.size(); ++w) {
        double best = std::numeric_limits<double>::max();
        std::optional<std::size_t> match;
        const ZOrderMatcher::Key window{windows[w].pid, windows[w].frame};
        for (std::size_t i = 0; i < onScreen->size(); ++i) {
            if ((*onScreen)[i].pid != window.pid) {
                continue;
            }
            // Strictly less, so that of equal distances the one nearer the front wins.
            const double d = ZOrderMatcher::distance((*onScreen)[i], window);
            if (d < best) {
                best = d;
                match = i;
            }
        }
        if (match && best <= zOrderMatchTolerance) {
            positions.push_back(Position{w, static_cast<std::int64_t>(*match)});
        }
    }
    return positions;
}

// Counts adjacent out-of-order pairs only, not all inversions. Example: kept positions [2, 5, 3]
// give one pair (5 before 3), so the count is 1.
std::int64_t LiveArrangement::inversionCount(const std::vector<Position>& positions,
                                             const std::vector<ZOrderWindow>& windows,
                                             std::optional<platform::Pid> frontmostPid) {
    std::vector<std::int64_t> kept;
    for (const Position& position : positions) {
        // `at` throws if a position names an index outside `windows`.
        if (!frontmostPid || windows.at(position.window).pid != *frontmostPid) {
            kept.push_back(position.position);
        }
    }
    std::int64_t count = 0;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        // Equal positions count too: two windows matched to the same on-screen entry are not
        // strictly front to back.
        if (kept[i - 1] >= kept[i]) {
            ++count;
        }
    }
    return count;
}

}  // namespace varonel
