/*
 * Refreshes a stored layout from the windows now on screen, in two ways. beginUpdateLayout and
 * beginUpdateCurrentLayout each pick a layout on the main thread, then readWindowsThen takes a
 * window snapshot on a detached task and returns to the main queue. presentUpdateDialog lets the
 * user check which applications to update, while commitUpdateCurrent replaces, without asking,
 * every application the layout already holds. Both rewrite positions for the chosen applications
 * and replace the window order, z-order slots, focused application and last-used time, then upsert
 * the layout and rebuild the menu.
 */
#include <algorithm>
#include <set>

#include "AppDelegate.h"
#include "DialogSupport.h"
#include "Log.h"
#include "Platform/Platform.h"
#include "Storage/LayoutStore.h"
#include "Storage/StoreFailure.h"
#include "WindowGeometry/DesktopCanvas.h"

namespace varonel {

using platform::AlertView;
using platform::Rect;

namespace {

// Reads the windows off the main thread and hands a non-empty snapshot, with the layout, to
// `present` on the main thread while the controller lives.
template <typename Present>
void readWindowsThen(platform::Platform& platform, std::weak_ptr<AppDelegate> weakSelf, Layout layout,
                     Present present) {
    // The platform is captured by reference, so it must outlive the detached task; the layout is
    // moved into the task and copied again into the main-queue block.
    platform.mainLoop.detach(platform::TaskPriority::userInitiated,
                             [&platform, weakSelf, layout = std::move(layout), present] {
        WindowSnapshot windows = WindowReader::snapshot(platform);
        // An empty snapshot ends the flow: no dialog is shown and nothing is written.
        if (windows.empty()) {
            return;
        }
        platform.mainLoop.async([weakSelf, layout, windows = std::move(windows), present] {
            // If the controller is gone by the time the block runs, the snapshot is discarded.
            if (const auto self = weakSelf.lock()) {
                present(*self, layout, windows);
            }
        });
    });
}

}  // namespace

void AppDelegate::beginUpdateLayout(const Uuid& id) {
    platform::assertMainThread(platform_.mainLoop);
    // Any setup's layout: the menu may have been built before the displays changed.
    std::vector<Layout> layouts;
    // A store failure quietly abandons the update, and nothing is shown.
    try {
        layouts = layoutStore->fetchAll();
    } catch (const StoreFailure&) {
        return;
    }
    const auto found = std::find_if(layouts.begin(), layouts.end(), [&](const Layout& l) { return l.id == id; });
    if (found == layouts.end()) {
        return;
    }
    readWindowsThen(platform_, weak_from_this(), *found,
                    [](AppDelegate& self, const Layout& layout, const WindowSnapshot& windows) {
        self.presentUpdateDialog(layout, windows);
    });
}

void AppDelegate::presentUpdateDialog(const Layout& givenLayout, const WindowSnapshot& givenWindows) {
    platform::assertMainThread(platform_.mainLoop);
    // The modal run serves the main queue, which may replace whatever the arguments refer to.
    const Layout layout = givenLayout;
    const WindowSnapshot windows = givenWindows;
    // Noted before this program comes forward for the dialog, so it names the user's application.
    const auto focusedBefore = DialogSupport::frontmostOtherBundleID(platform_.workspace);

    std::vector<std::string> bundleIDs;
    for (const auto& [bundleID, frames] : windows) {
        bundleIDs.push_back(bundleID);  // the snapshot is ordered by identifier
    }
    // One row per application in the snapshot: with three applications the accessory is three row
    // heights plus 30 tall, and the heading sits at three row heights plus 8.
    const double rows = static_cast<double>(bundleIDs.size()) * DialogSupport::rowHeight;
    AlertView container = AlertView::container(Rect(0, 0, DialogSupport::accessoryWidth, rows + 30));
    container.subviews.push_back(
        AlertView::label(Rect(0, rows + 8, DialogSupport::accessoryWidth, DialogSupport::rowHeight),
                         "Update positions for:", platform::TextColor::secondaryLabel));
    // A box starts checked only if the layout already stores positions for that application.
    const auto checklist =
        DialogSupport::addCheckboxes(container, bundleIDs, platform_.workspace,
                                     [&](const std::string& bundleID) { return layout.positions.contains(bundleID); });

    // Brought forward only after focusedBefore was read, since activation makes this program
    // frontmost.
    platform_.applicationObject.activateIgnoringOtherApps();

    platform::Alert alert;
    alert.messageText = "Update \"" + layout.displayName(platform_.workspace) + "\"";
    alert.buttonTitles = {"Update", "Cancel"};
    alert.accessoryView = std::move(container);
    // Any result but the first button, Update, leaves the layout untouched.
    if (platform_.alerts.runModal(alert) != platform::Alert::firstButtonReturn) {
        return;
    }
    const auto checked = DialogSupport::checkedIdentifiers(*alert.accessoryView, checklist);
    // Unchecking every box counts as a cancel: nothing is written and the menu is not refreshed.
    if (checked.empty()) {
        return;
    }

    const std::set<std::string> checkedSet(checked.begin(), checked.end());
    Layout updated = layout;
    // A checked application without windows now keeps what was stored.
    for (auto& [bundleID, normalized] :
         DesktopCanvas::normalize(windows, DesktopCanvas::current(platform_.screens), checkedSet)) {
        updated.positions[bundleID] = std::move(normalized);
    }
    // Window order and z-order are replaced whole with captures over the checked applications
    // alone, so an unchecked application drops out of both.
    updated.windowOrder = captureWindowOrder(platform_, checkedSet);
    updated.zOrder = captureZSlots(platform_, checkedSet);
    // Falls back to whatever is frontmost now when no other application was in front before the
    // dialog.
    updated.focusedBundleID =
        focusedBefore ? focusedBefore : DialogSupport::frontmostOtherBundleID(platform_.workspace);
    updated.lastUsedAt = platform_.mainLoop.now();
    // A failed write is dropped: the menu is refreshed all the same.
    writeOrDrop([&] { layoutStore->upsert(updated); });
    refreshMenu();
}

void AppDelegate::beginUpdateCurrentLayout() {
    platform::assertMainThread(platform_.mainLoop);
    auto current = resolveCurrentLayout();
    if (!current) {
        return;
    }
    readWindowsThen(platform_, weak_from_this(), std::move(*current),
                    [](AppDelegate& self, const Layout& layout, const WindowSnapshot& windows) {
        self.commitUpdateCurrent(layout, windows);
    });
}

void AppDelegate::commitUpdateCurrent(const Layout& layout, const WindowSnapshot& windows) {
    platform::assertMainThread(platform_.mainLoop);
    // The update set is the layout's own applications; windows of any other application in the
    // snapshot are ignored.
    std::set<std::string> own;
    for (const auto& [bundleID, stored] : layout.positions) {
        own.insert(bundleID);
    }
    Layout updated = layout;
    std::set<std::string> replaced;
    // Only the layout's own applications; one without windows now keeps what was stored.
    for (auto& [bundleID, normalized] :
         DesktopCanvas::normalize(windows, DesktopCanvas::current(platform_.screens), own)) {
        updated.positions[bundleID] = std::move(normalized);
        replaced.insert(bundleID);
    }
    // None of the layout's applications had windows, so nothing is written, logged or refreshed.
    if (replaced.empty()) {
        return;
    }
    updated.windowOrder = captureWindowOrder(platform_, replaced);
    updated.zOrder = captureZSlots(platform_, replaced);
    updated.focusedBundleID = DialogSupport::frontmostOtherBundleID(platform_.workspace);
    updated.lastUsedAt = platform_.mainLoop.now();

    const std::string displayName = layout.displayName(platform_.workspace);
    try {
        layoutStore->upsert(updated);
        Log::write(platform_.systemLog, Log::autoSwitch(), platform::LogLevel::normal,
                   "save-flow: updated current \"{}\"", displayName);
    } catch (const StoreFailure& error) {
        Log::write(platform_.systemLog, Log::autoSwitch(), platform::LogLevel::error,
                   "save-flow: update FAILED \"{}\": {}", displayName, error.what());
    }
    // Refreshed whether the write succeeded or failed.
    refreshMenu();
}

}  // namespace varonel
