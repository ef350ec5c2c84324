#include "AppDelegate.h"
#include "Application/LaunchPlacer.h"
#include "Application/WindowMover.h"
#include "Log.h"
#include "Models/MonitorSignature.h"
#include "Platform/Platform.h"
#include "WindowGeometry/DesktopCanvas.h"

namespace varonel {

using platform::LogLevel;

namespace {

// A deferred placement comes this long after the settling window that deferred it has ended.
constexpr AppDelegate::Seconds placementRetryMargin{0.5};
// Deferrals are allowed from these attempts only; the next attempt that still finds the setup
// settling gives up.
constexpr std::int64_t lastDeferringAttempt = 2;

platform::Duration toDuration(AppDelegate::Seconds seconds) {
    return std::chrono::duration_cast<platform::Duration>(seconds);
}

}  // namespace

void AppDelegate::placeLaunchedWindow(const std::string& bundleID, platform::Element element, std::int64_t attempt) {
    platform::assertMainThread(platform_.mainLoop);
    // Asked again by every deferred call, so switching off also stops a pending placement.
    if (!userWantsAutoSwitch()) {
        return;
    }
    if (const auto since = sinceLastScreenChange(); since && *since <= settleAfterScreenChange) {
        if (attempt > lastDeferringAttempt) {
            return;
        }
        const Seconds delay = settleAfterScreenChange - *since + placementRetryMargin;
        platform_.mainLoop.asyncAfter(toDuration(delay), [weak = weak_from_this(), bundleID, element, attempt] {
            if (const auto self = weak.lock()) {
                self->placeLaunchedWindow(bundleID, element, attempt + 1);
            }
        });
        return;
    }

    // Read when the placement finally runs, so a deferred window goes where the setup in force
    // at that moment wants it.
    const std::string signature = MonitorSignature::current(platform_.screens);
    const std::optional<Layout> layout = resolveTargetLayout(signature);
    if (!layout) {
        return;
    }
    const auto frame = LaunchPlacer::targetFrame(bundleID, layout, DesktopCanvas::current(platform_.screens));
    if (!frame) {
        return;
    }
    if (!windowIsPlaceable(platform_.accessibility, element)) {
        return;
    }
    windowMover->setFrameTwice(element, *frame);
    Log::write(platform_.systemLog, Log::autoSwitch(), LogLevel::normal, "placed launched {} for {}", bundleID,
               signature);
}

void AppDelegate::armStartupSweep() {
    rescheduleStartupSweepDebounce();
    platform_.mainLoop.asyncAfter(toDuration(startupMaxWait), [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->fireStartupSweep();
        }
    });
}

void AppDelegate::rescheduleStartupSweepDebounce() {
    if (didStartupSweep) {
        return;
    }
    if (startupSweepDebounce) {
        startupSweepDebounce->cancel();
    }
    startupSweepDebounce = std::make_shared<platform::WorkItem>([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->fireStartupSweep();
        }
    });
    platform_.mainLoop.asyncAfter(toDuration(startupQuietThreshold), startupSweepDebounce);
}

void AppDelegate::fireStartupSweep() {
    if (didStartupSweep) {
        return;
    }
    didStartupSweep = true;
    if (startupSweepDebounce) {
        startupSweepDebounce->cancel();
    }
    Log::write(platform_.systemLog, Log::autoSwitch(), LogLevel::normal,
               "startup sweep — restoring current signature after boot settle");
    performAutoSwitch();
}

}  // namespace varonel
