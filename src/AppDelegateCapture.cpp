#include <map>
#include <set>
#include <utility>

#include "AppDelegate.h"
#include "Application/AutoRememberMerge.h"
#include "Application/LiveArrangement.h"
#include "Application/WindowObserver.h"
#include "Log.h"
#include "Models/MonitorSignature.h"
#include "Platform/Platform.h"
#include "Storage/SetupStore.h"
#include "Storage/StorageError.h"
#include "Storage/StoreFailure.h"
#include "WindowGeometry/DesktopCanvas.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {

using platform::LogLevel;

namespace {

// A selection change captures only when the user pressed a key, clicked or scrolled this recently.
constexpr AppDelegate::Seconds selectionInputWindow{1.5};

}  // namespace

void AppDelegate::scheduleCaptureTimer() {
    captureTimer = platform_.mainLoop.scheduleRepeatingTimer(
        std::chrono::duration_cast<platform::Duration>(captureInterval), [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->platform_.mainLoop.start(captureOnMainThread(weak, "timer"));
            }
        });
}

platform::Task AppDelegate::captureOnMainThread(std::weak_ptr<AppDelegate> owner, std::string trigger) {
    if (const auto self = owner.lock()) {
        self->captureAutoRemember(trigger);
    }
    co_return;
}

void AppDelegate::startWindowObserver() {
    auto observer = WindowObserver::create(platform_);
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    observer->onSettled = [weak] {
        if (const auto self = weak.lock()) {
            self->captureAutoRemember("move");
        }
    };
    observer->onSelectionChanged = [weak] {
        if (const auto self = weak.lock()) {
            self->selectionChanged();
        }
    };
    observer->onAppFirstWindow = [weak](const std::string& bundleID, platform::Element window) {
        // Placement first, then the sweep's quiet time starts again, for every report.
        if (const auto self = weak.lock()) {
            self->placeLaunchedWindow(bundleID, window, 0);
            self->rescheduleStartupSweepDebounce();
        }
    };
    observer->isPlacementEnabled = [weak] {
        const auto self = weak.lock();
        return self && self->userWantsAutoSwitch();
    };
    observer->start();
    windowObserver = std::move(observer);
}

void AppDelegate::selectionChanged() {
    if (!hadIntentionalInput(selectionInputWindow)) {
        Log::write(platform_.systemLog, Log::capture(), LogLevel::debug, "skip (select) — no intentional input");
        return;
    }
    captureAutoRemember("select");
}

std::optional<AppDelegate::Seconds> AppDelegate::sinceLastScreenChange() const {
    if (!lastScreenChangeAt) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<Seconds>(platform_.mainLoop.monotonicNow() - *lastScreenChangeAt);
}

void AppDelegate::captureAutoRemember(const std::string& trigger) {
    platform::assertMainThread(platform_.mainLoop);
    if (!userWantsAutoSwitch()) {
        Log::write(platform_.systemLog, Log::capture(), LogLevel::debug, "skip ({}) — auto-switch off", trigger);
        return;
    }
    // Until the sweep has put the previous arrangement back, what is on screen is the boot
    // arrangement; capturing it would overwrite the positions the sweep is about to restore.
    if (!didStartupSweep) {
        Log::write(platform_.systemLog, Log::capture(), LogLevel::debug, "skip ({}) — waiting for startup sweep",
                   trigger);
        return;
    }
    if (const auto since = sinceLastScreenChange(); since && !(*since > settleAfterScreenChange)) {
        Log::write(platform_.systemLog, Log::capture(), LogLevel::debug, "skip ({}) — settling after screen change",
                   trigger);
        return;
    }
    std::string signature = MonitorSignature::current(platform_.screens);

    // Reading every window of every application is the slow part; the main thread waits for none
    // of it.
    platform_.mainLoop.detach(platform::TaskPriority::utility, [weak = weak_from_this(), &platform = platform_, trigger,
                                                                signature = std::move(signature)] {
        if (weak.expired()) {
            return;
        }
        WindowSnapshot snapshot = WindowReader::snapshot(platform);
        if (snapshot.empty()) {
            return;
        }
        platform.mainLoop.async([weak, trigger, signature, snapshot = std::move(snapshot)] {
            if (const auto self = weak.lock()) {
                self->completeCapture(trigger, signature, snapshot);
            }
        });
    });
}

void AppDelegate::completeCapture(const std::string& trigger, const std::string& signature,
                                  const WindowSnapshot& snapshot) {
    platform::assertMainThread(platform_.mainLoop);
    if (MonitorSignature::current(platform_.screens) != signature) {
        Log::write(platform_.systemLog, Log::capture(), LogLevel::normal, "abort ({}) — signature changed mid-snapshot",
                   trigger);
        return;
    }

    const platform::Rect canvas = DesktopCanvas::current(platform_.screens);
    std::set<std::string> bundleIDs;
    for (const auto& [bundleID, frames] : snapshot) {
        bundleIDs.insert(bundleID);
    }
    const std::vector<std::string> windowOrder = captureWindowOrder(platform_, bundleIDs);
    std::optional<std::string> focusedBundleID;
    if (const auto frontmost = platform_.workspace.frontmostApplication()) {
        focusedBundleID = frontmost->bundleIdentifier;
    }

    const PositionsMap positions = DesktopCanvas::normalize(snapshot, canvas);

    // The live walk: the same windows, held by element, numbered as stored stacking entries
    // number them. A later instance of an application replaces an earlier one in the live map,
    // while every instance's windows are tracked.
    LiveArrangement::ApplicationWindows liveMap;
    std::vector<LiveArrangement::TrackedWindow> tracked;
    for (const auto& app : platform_.workspace.runningApplications()) {
        if (!WindowReader::takesPart(app) || !snapshot.contains(*app.bundleIdentifier)) {
            continue;
        }
        const auto windows = slotCountedWindows(platform_.accessibility, app.pid);
        if (!windows || windows->empty()) {
            continue;
        }
        LiveArrangement::WindowFrames kept;
        for (std::size_t slot = 0; slot < windows->size(); ++slot) {
            const ZOrderWindow& window = (*windows)[slot];
            kept.emplace_back(window.element, window.frame);
            tracked.push_back(LiveArrangement::TrackedWindow{*app.bundleIdentifier, app.pid, window.element,
                                                             window.frame, static_cast<std::int64_t>(slot)});
        }
        liveMap[*app.bundleIdentifier] = std::move(kept);
    }
    liveArrangement->remember(std::move(liveMap), signature);

    std::vector<ZOrderMatcher::Key> candidates;
    candidates.reserve(tracked.size());
    for (const auto& window : tracked) {
        candidates.push_back(ZOrderMatcher::Key{window.pid, window.frame});
    }
    const auto indices =
        ZOrderMatcher::order(onScreenWindowKeys(platform_.windowServer), candidates, zOrderMatchTolerance);
    std::vector<LiveArrangement::TrackedWindow> ordered;
    std::vector<ZSlot> zOrder;
    ordered.reserve(indices.size());
    zOrder.reserve(indices.size());
    for (const std::size_t index : indices) {
        ordered.push_back(tracked[index]);
        zOrder.push_back(ZSlot{tracked[index].bundleID, tracked[index].slot});
    }
    const std::size_t orderedCount = ordered.size();
    liveArrangement->rememberOrder(std::move(ordered), signature);
    Log::write(platform_.systemLog, Log::capture(), LogLevel::debug, "captured z-order — {}/{} windows for {}",
               orderedCount, tracked.size(), signature);

    // The stores exist: no trigger is installed before start-up has opened them.
    PositionsMap existing;
    try {
        // The positions alone: a window order or focus of the wrong kind beside them must not cost
        // the stored positions of the applications that are not running.
        existing = setupStore->autoRememberPositions(signature);
    } catch (const StorageError& error) {
        // Taking this for "nothing stored" would drop the stored positions of every application
        // that is not running now.
        Log::write(platform_.systemLog, Log::capture(), LogLevel::error, "capture READ FAILED ({}): {}", trigger,
                   error.what());
        return;
    } catch (const StoreFailure&) {
        // A stored document that cannot be read is replaced by the fresh positions.
    }

    const std::set<std::string> launching =
        windowObserver ? windowObserver->launchingBundleIDs() : std::set<std::string>{};
    const PositionsMap merged = AutoRememberMerge::merge(existing, positions, launching);
    try {
        setupStore->setAutoRemember(merged, windowOrder, focusedBundleID, zOrder, signature);
    } catch (const StoreFailure& error) {
        Log::write(platform_.systemLog, Log::capture(), LogLevel::error, "capture WRITE FAILED ({}): {}", trigger,
                   error.what());
        return;
    }
    Log::write(platform_.systemLog, Log::capture(), LogLevel::debug, "captured ({}) — {} windows for {}", trigger,
               merged.size(), signature);
}

}  // namespace varonel
