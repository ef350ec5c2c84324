#include "AppDelegate.h"

#include <algorithm>

#include "Application/LayoutSolver.h"
#include "Application/LiveArrangement.h"
#include "Application/WindowMover.h"
#include "Log.h"
#include "Models/MonitorSignature.h"
#include "Platform/Platform.h"
#include "Storage/SetupStore.h"
#include "Storage/StoreFailure.h"
#include "WindowGeometry/DesktopCanvas.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {

namespace {

// The stacking-order step of an applied layout waits this long, timed from the call alone.
constexpr std::chrono::milliseconds zOrderStepDelay{500};

constexpr const char* skipActivationSuffix = " (skip app-level activate — per-window z-order will order)";

}  // namespace

void AppDelegate::applyLayout(const Layout& layout, const std::set<std::string>& excluding, SkipActivation skip) {
    const std::string signature = MonitorSignature::current(platform_.screens);
    if (signature != layout.monitorBucket) {
        return;
    }
    // The count is of applications, not windows.
    Log::write(platform_.systemLog, Log::autoSwitch(), platform::LogLevel::normal, "applying {} windows to {}{}",
               layout.positions.size(), signature, skip == SkipActivation::yes ? skipActivationSuffix : "");

    // Only a saved layout of the setup becomes its last-used layout, never the auto-remembered one.
    const bool saved = std::any_of(currentLayouts->begin(), currentLayouts->end(),
                                   [&](const Layout& known) { return known.id == layout.id; });
    const bool marked =
        saved && setupStore && writeOrDrop([&] { setupStore->setLastUsedLayout(layout.id, signature); });

    const platform::Rect canvas = DesktopCanvas::current(platform_.screens);
    std::vector<std::string> windowOrder;
    std::optional<std::string> focusedBundleID;
    if (skip == SkipActivation::no) {
        windowOrder = layout.windowOrder;
        focusedBundleID = layout.focusedBundleID;
    }
    // Carries what it uses, the mover shared; nothing waits for it, and it needs no controller.
    platform_.mainLoop.detach(platform::TaskPriority::userInitiated,
                              [&platform = platform_, mover = windowMover, layout, canvas, excluding,
                               windowOrder = std::move(windowOrder), focusedBundleID = std::move(focusedBundleID)] {
        const WindowSnapshot windows = WindowReader::snapshot(platform);
        mover->apply(LayoutSolver::solve(layout, canvas, windows, excluding), windowOrder, focusedBundleID);
    });
    // The menu's current-layout items must name the layout their commands now act on. Last, as the
    // refresh replaces `currentLayouts`.
    if (marked) {
        refreshMenu();
    }
}

void AppDelegate::applyNamedLayout(const Layout& layout) {
    const bool hasZOrder = !layout.zOrder.empty();
    applyLayout(layout, {}, hasZOrder ? SkipActivation::yes : SkipActivation::no);
    if (!hasZOrder) {
        return;
    }
    // Scheduled whether or not anything moved: only its own signature test decides.
    platform_.mainLoop.asyncAfter(zOrderStepDelay,
                                  [owner = weak_from_this(), signature = layout.monitorBucket, zOrder = layout.zOrder] {
        auto controller = owner.lock();
        if (!controller || MonitorSignature::current(controller->platform_.screens) != signature) {
            return;
        }
        controller->liveArrangement->restoreZOrderCold(coldZOrderWindows(controller->platform_, zOrder), signature);
    });
}

std::optional<Layout> AppDelegate::resolveCurrentLayout() {
    const std::string signature = MonitorSignature::current(platform_.screens);
    if (!setupStore) {
        return std::nullopt;
    }
    const std::optional<Uuid> lastUsed = readOrAbsent([&] { return setupStore->lastUsedLayout(signature); });
    if (!lastUsed) {
        return std::nullopt;
    }
    const auto found = std::find_if(currentLayouts->begin(), currentLayouts->end(),
                                    [&](const Layout& layout) { return layout.id == *lastUsed; });
    return found == currentLayouts->end() ? std::nullopt : std::optional<Layout>(*found);
}

}  // namespace varonel
