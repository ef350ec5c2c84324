#include "AppDelegate.h"

#include <array>
#include <cstdint>

#include "Log.h"
#include "Models/MonitorSignature.h"
#include "Platform/Platform.h"

namespace varonel {

namespace {

// Displays settle in bursts of notifications; one evaluation follows the last of a burst.
constexpr platform::Duration screenChangeDebounceDelay = std::chrono::milliseconds(500);

// A setup must have been in force for longer than this to count as one the user worked in.
constexpr double settledTenureSeconds = 3.0;

// The input that shows the user at work: pressing a key, clicking or scrolling. Mouse movement,
// drags, other buttons, key releases and modifier changes do not count.
constexpr std::array<platform::InputEventType, 4> intentionalInputTypes{
    platform::InputEventType::keyDown,
    platform::InputEventType::leftMouseDown,
    platform::InputEventType::rightMouseDown,
    platform::InputEventType::scrollWheel,
};

}  // namespace

void AppDelegate::observeScreens() {
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    screenParametersSubscription = platform_.notifications.subscribeScreenParameters([weak] {
        if (const auto self = weak.lock()) {
            self->screensChanged();
        }
    });
    screenLockedSubscription =
        platform_.notifications.subscribeDistributed(platform::distributed::screenIsLocked, [weak] {
            if (const auto self = weak.lock()) {
                self->screenDidLock();
            }
        });
    screenUnlockedSubscription =
        platform_.notifications.subscribeDistributed(platform::distributed::screenIsUnlocked, [weak] {
            if (const auto self = weak.lock()) {
                self->screenDidUnlock();
            }
        });
}

void AppDelegate::screensChanged() {
    platform::assertMainThread(platform_.mainLoop);
    lastScreenChangeAt = platform_.mainLoop.monotonicNow();
    if (screenChangeDebounce) {
        screenChangeDebounce->cancel();
    }
    // The evaluation runs in a main-thread task of its own, so other main-thread work may come
    // between the debounce firing and the evaluation.
    auto item = std::make_shared<platform::WorkItem>([weak = weak_from_this(), &loop = platform_.mainLoop] {
        loop.start([](std::weak_ptr<AppDelegate> controller) -> platform::Task {
            if (const auto self = controller.lock()) {
                self->evaluateScreenChange();
            }
            co_return;
        }(weak));
    });
    screenChangeDebounce = item;
    platform_.mainLoop.asyncAfter(screenChangeDebounceDelay, std::move(item));
}

void AppDelegate::evaluateScreenChange() {
    platform::assertMainThread(platform_.mainLoop);
    const std::string sig = MonitorSignature::current(platform_.screens);
    const platform::MonotonicTime now = platform_.mainLoop.monotonicNow();

    if (lastSignature) {
        if (sig == *lastSignature) {
            refreshMenu();
            Log::write(platform_.systemLog, Log::autoSwitch(), platform::LogLevel::normal,
                       "screens changed, signature unchanged — no restore");
            return;
        }
        const std::string previous = *lastSignature;
        const Seconds tenure = now - currentTenureStart;
        const bool settled = tenure.count() > settledTenureSeconds && !screenLocked && hadIntentionalInput(tenure);
        // Whole seconds, truncated toward zero.
        const auto wholeSeconds = static_cast<std::int64_t>(tenure.count());
        if (settled) {
            stableSignature = previous;
            Log::write(platform_.systemLog, Log::autoSwitch(), platform::LogLevel::normal,
                       "settled setup → {} tenure {}s", previous, wholeSeconds);
        } else {
            Log::write(platform_.systemLog, Log::autoSwitch(), platform::LogLevel::normal,
                       "not settled (no activity) — {} tenure {}s", previous, wholeSeconds);
        }
    }

    currentTenureStart = now;
    lastSignature = sig;
    refreshMenu();
    performAutoSwitch();
}

bool AppDelegate::hadIntentionalInput(Seconds withinLast) const {
    for (const platform::InputEventType type : intentionalInputTypes) {
        if (platform_.eventSource.secondsSinceLastEvent(type) < withinLast.count()) {
            return true;
        }
    }
    return false;
}

void AppDelegate::screenDidLock() { screenLocked = true; }

void AppDelegate::screenDidUnlock() { screenLocked = false; }

}  // namespace varonel
