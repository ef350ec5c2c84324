/*
 * Picks and applies a layout for the current monitor signature once the screens have settled. The
 * setup's default, last-used and auto-remembered layouts are read, and AutoSwitch::resolveTarget
 * chooses among them and the saved list. When the auto-remembered arrangement is chosen, windows
 * the live arrangement still knows go back first and are left out of the fit, and activation is
 * skipped. Then, 0.5 s later, a stacking-order step tries carry-over, warm and cold restore in
 * turn. resolveTargetLayout makes the same choice without applying it.
 */
#include "AppDelegate.h"

#include "Application/AutoSwitch.h"
#include "Application/LiveArrangement.h"
#include "Log.h"
#include "Models/MonitorSignature.h"
#include "Platform/Platform.h"
#include "Storage/SetupStore.h"
#include "Storage/StoreFailure.h"

namespace varonel {

namespace {

constexpr const char* carryoverKey = "carryoverOnDock";

// The stacking-order step waits this long after a switch, so that the windows have been moved.
constexpr std::chrono::milliseconds zOrderStepDelay{500};

// What a setup remembers, read in this order; a read that fails counts as absent.
struct Candidates {
    std::optional<Uuid> defaultLayoutID;
    std::optional<Uuid> lastUsedLayout;
    std::optional<Layout> autoRemembered;
};

// A null store, meaning storage never opened, leaves all three absent, so the choice can rest only
// on the saved list.
Candidates readCandidates(SetupStore* store, const std::string& signature) {
    if (!store) {
        return {};
    }
    Candidates candidates;
    candidates.defaultLayoutID = readOrAbsent([&] { return store->defaultLayoutID(signature); });
    candidates.lastUsedLayout = readOrAbsent([&] { return store->lastUsedLayout(signature); });
    candidates.autoRemembered = readOrAbsent([&] { return store->autoRememberLayout(signature); });
    return candidates;
}

bool isAutoRemembered(const Layout& target, const Candidates& candidates) {
    // Matched by id only; with no auto-remembered layout the answer is false.
    return candidates.autoRemembered && target.id == candidates.autoRemembered->id;
}

const char* choiceLabel(const Layout& target, const Candidates& candidates) {
    // Comparing with an optional id is false when no default is pinned; the default label wins
    // even when the auto-remembered layout has the same id.
    if (target.id == candidates.defaultLayoutID) {
        return "pinned default";
    }
    if (isAutoRemembered(target, candidates)) {
        return "last positions";
    }
    return "most-recently-used";
}

// On unless the key holds the Boolean false: absent, or a value of another kind, counts as on.
bool carryoverWanted(platform::UserDefaults& defaults) {
    const std::optional<platform::Value> stored = defaults.object(carryoverKey);
    // Absent gives true, a stored false gives false, and a value asBool cannot read falls back to
    // true through value_or.
    return !stored || stored->asBool().value_or(true);
}

}  // namespace

void AppDelegate::performAutoSwitch() {
    // When switching is off, nothing is read, logged or scheduled.
    if (!userWantsAutoSwitch()) {
        return;
    }
    // Every later step, the delayed one included, works for this signature.
    const std::string signature = MonitorSignature::current(platform_.screens);
    Log::write(platform_.systemLog, Log::autoSwitch(), platform::LogLevel::normal, "screens settled → signature {}",
               signature);

    const Candidates candidates = readCandidates(setupStore.get(), signature);
    const std::optional<Layout> target = AutoSwitch::resolveTarget(
        candidates.defaultLayoutID, candidates.autoRemembered, candidates.lastUsedLayout, *currentLayouts);
    if (!target) {
        Log::write(platform_.systemLog, Log::autoSwitch(), platform::LogLevel::normal, "nothing to restore for {}",
                   signature);
        return;
    }
    // The count is of applications, not windows.
    Log::write(platform_.systemLog, Log::autoSwitch(), platform::LogLevel::normal, "restoring {} — {} windows",
               choiceLabel(*target, candidates), target->positions.size());

    const bool autoRemembered = isAutoRemembered(*target, candidates);
    // The windows still known live go back first; the fit then leaves their applications alone.
    const std::set<std::string> restored =
        autoRemembered ? liveArrangement->restore(signature, *windowMover) : std::set<std::string>{};
    // With SkipActivation::yes, applyLayout passes no window order or focus to the mover, leaving
    // ordering to the delayed stacking step.
    applyLayout(*target, restored, autoRemembered ? SkipActivation::yes : SkipActivation::no);
    if (!autoRemembered) {
        return;
    }

    const bool carryover = carryoverWanted(platform_.userDefaults);
    // The stable signature is copied now, as it is at the switch; the owner is held weakly, so the
    // step does nothing once the controller is gone.
    platform_.mainLoop.asyncAfter(zOrderStepDelay,
                                  [owner = weak_from_this(), carryover, stable = stableSignature, signature] {
        if (auto controller = owner.lock()) {
            controller->restoreSwitchZOrder(carryover, stable, signature);
        }
    });
}

void AppDelegate::restoreSwitchZOrder(bool carryover, const std::optional<std::string>& stable,
                                      const std::string& signature) {
    // Carry-over applies only across setups, for example stable "A" and new "B"; if it restores
    // nothing, the warm step is tried next.
    if (carryover && stable && *stable != signature && liveArrangement->restoreZOrderCarryover(*stable, signature)) {
        return;
    }
    if (liveArrangement->restoreZOrder(signature)) {
        return;
    }
    if (!setupStore) {
        return;
    }
    // Cold restore: a failed read or an empty stored list ends the step with no reordering at all.
    const auto entries = readOrAbsent([&] { return setupStore->autoRememberZOrder(signature); });
    if (!entries || entries->empty()) {
        return;
    }
    liveArrangement->restoreZOrderCold(coldZOrderWindows(platform_, *entries), signature);
}

std::optional<Layout> AppDelegate::resolveTargetLayout(const std::string& signature) {
    // Makes the same choice as performAutoSwitch, but skips the auto-switch setting and does no
    // logging or applying.
    const Candidates candidates = readCandidates(setupStore.get(), signature);
    return AutoSwitch::resolveTarget(candidates.defaultLayoutID, candidates.autoRemembered, candidates.lastUsedLayout,
                                     *currentLayouts);
}

}  // namespace varonel
