/*
 * Saves a new layout in three hops. beginSaveNewLayout reads every window on a background task.
 * presentSaveDialog then asks on the main thread for a name and for the applications to include.
 * snapshotLayout normalizes the positions and upserts the layout on a background task, then
 * returns to the main thread to mark the layout last used and refresh the menu. Each hop holds the
 * controller weakly, so the flow ends quietly if the controller is gone.
 */
#include <algorithm>
#include <set>

#include "AppDelegate.h"
#include "DialogSupport.h"
#include "Log.h"
#include "Models/MonitorSignature.h"
#include "Platform/Platform.h"
#include "Platform/Whitespace.h"
#include "Storage/LayoutStore.h"
#include "Storage/SetupStore.h"
#include "Storage/StoreFailure.h"
#include "WindowGeometry/DesktopCanvas.h"

namespace varonel {

using platform::AlertView;
using platform::Rect;

namespace {

// The tag gives the name field first focus, and lets the answered view tree hand it back through
// find.
constexpr std::int64_t nameFieldTag = 1;

}  // namespace

void AppDelegate::beginSaveNewLayout() {
    platform::assertMainThread(platform_.mainLoop);
    platform::Platform& platform = platform_;
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    platform_.mainLoop.detach(platform::TaskPriority::userInitiated, [&platform, weakSelf] {
        WindowSnapshot windows = WindowReader::snapshot(platform);
        // An empty snapshot ends the flow before any dialog opens.
        if (windows.empty()) {
            return;
        }
        platform.mainLoop.async([weakSelf, windows = std::move(windows)] {
            if (const auto self = weakSelf.lock()) {
                self->presentSaveDialog(windows);
            }
        });
    });
}

void AppDelegate::presentSaveDialog(const WindowSnapshot& givenWindows) {
    platform::assertMainThread(platform_.mainLoop);
    // The modal run serves the main queue, which may replace whatever the argument refers to.
    const WindowSnapshot windows = givenWindows;
    // Noted before this program comes forward for the dialog, so it names the user's application.
    const auto focusedBefore = DialogSupport::frontmostOtherBundleID(platform_.workspace);
    std::vector<std::string> bundleIDs;
    for (const auto& [bundleID, frames] : windows) {
        bundleIDs.push_back(bundleID);  // the snapshot is ordered by identifier
    }
    // This is the stacking order of the snapshot's applications; after the dialog it is cut down
    // to the checked ones.
    const auto windowOrder = captureWindowOrder(platform_, std::set<std::string>(bundleIDs.begin(), bundleIDs.end()));

    // The placeholder counts the layouts stored for this setup, so three stored layouts give
    // "Layout 4"; a failed read gives "Layout 1".
    std::size_t layoutNumber = 1;
    try {
        layoutNumber = layoutStore->fetch(MonitorSignature::current(platform_.screens)).size() + 1;
    } catch (const StoreFailure&) {
        layoutNumber = 1;
    }
    const std::string placeholder = "Layout " + std::to_string(layoutNumber);

    // Each application gets one row of checkboxes. The label sits just above them at rows, and the
    // 24-high name field sits at rows + 30. The container height of rows + 54 therefore ends
    // exactly at the field's top edge.
    const double rows = static_cast<double>(bundleIDs.size()) * DialogSupport::rowHeight;
    AlertView container = AlertView::container(Rect(0, 0, DialogSupport::accessoryWidth, rows + 54));
    container.subviews.push_back(
        AlertView::textField(Rect(0, rows + 30, DialogSupport::accessoryWidth, 24), "", placeholder, nameFieldTag));
    container.subviews.push_back(
        AlertView::label(Rect(0, rows, DialogSupport::accessoryWidth, DialogSupport::rowHeight),
                         "Include apps:", platform::TextColor::secondaryLabel));
    // Every application starts checked.
    const auto checklist = DialogSupport::addCheckboxes(container, bundleIDs, platform_.workspace,
                                                        [](const std::string&) { return true; });

    platform_.applicationObject.activateIgnoringOtherApps();

    platform::Alert alert;
    alert.messageText = "Save current layout";
    alert.buttonTitles = {"Save", "Cancel"};
    alert.accessoryView = std::move(container);
    alert.initialFirstResponderTag = nameFieldTag;
    if (platform_.alerts.runModal(alert) != platform::Alert::firstButtonReturn) {
        return;
    }

    const AlertView& answered = *alert.accessoryView;
    const AlertView* nameField = answered.find(nameFieldTag);
    std::string name = platform::Whitespace::trimmed(nameField->text);
    if (name.empty()) {
        // An empty or all-whitespace entry takes the placeholder, so a saved layout always has a
        // name.
        name = nameField->placeholder;
    }
    const auto checked = DialogSupport::checkedIdentifiers(answered, checklist);
    // With nothing checked, nothing is saved.
    if (checked.empty()) {
        return;
    }
    // This keeps windowOrder's sequence but only for checked applications: an order of B, A, C
    // with A and B checked gives B, A.
    std::vector<std::string> checkedOrder;
    for (const std::string& bundleID : windowOrder) {
        if (std::find(checked.begin(), checked.end(), bundleID) != checked.end()) {
            checkedOrder.push_back(bundleID);
        }
    }
    // A new layout passes no id and no creation time, so snapshotLayout makes a random id and
    // stamps the current time.
    snapshotLayout(std::nullopt, name, std::nullopt, checked, windows, checkedOrder, focusedBefore);
}

void AppDelegate::snapshotLayout(const std::optional<Uuid>& existingID, const std::optional<std::string>& name,
                                 const std::optional<TimePoint>& createdAt, const std::vector<std::string>& bundleIDs,
                                 const WindowSnapshot& existingWindows, const std::vector<std::string>& windowOrder,
                                 const std::optional<std::string>& focusedBundleID) {
    platform::assertMainThread(platform_.mainLoop);
    const Rect canvas = DesktopCanvas::current(platform_.screens);
    // The setup in force at confirmation, which may differ from the one the dialog counted for.
    const std::string signature = MonitorSignature::current(platform_.screens);
    // Without a given focus, this takes whichever other application is frontmost now.
    const auto focused = focusedBundleID ? focusedBundleID : DialogSupport::frontmostOtherBundleID(platform_.workspace);
    const std::set<std::string> chosen(bundleIDs.begin(), bundleIDs.end());
    // The stacking slots are read on the main thread before the background task starts.
    const auto zOrder = captureZSlots(platform_, chosen);

    platform::Platform& platform = platform_;
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    platform_.mainLoop.detach(platform::TaskPriority::userInitiated,
                              [&platform, weakSelf, store = layoutStore, canvas, signature, focused, zOrder, existingID,
                               name, createdAt, chosen, existingWindows, windowOrder] {
        PositionsMap positions = DesktopCanvas::normalize(existingWindows, canvas, chosen);
        // If no chosen application has a position, nothing is stored and the menu is not
        // refreshed.
        if (positions.empty()) {
            return;
        }

        Layout layout;
        layout.id = existingID.value_or(Uuid::random());
        layout.name = name;
        layout.monitorBucket = signature;
        layout.positions = std::move(positions);
        layout.windowOrder = windowOrder;
        layout.focusedBundleID = focused;
        layout.zOrder = zOrder;
        // An existing layout keeps its creation time, while lastUsedAt is always now.
        layout.createdAt = createdAt.value_or(platform.mainLoop.now());
        layout.lastUsedAt = platform.mainLoop.now();

        bool stored = true;
        try {
            store->upsert(layout);
        } catch (const StoreFailure& error) {
            // Not reported as saved: the setup's last-used mark must not name a layout that has
            // no row.
            stored = false;
            Log::write(platform.systemLog, Log::autoSwitch(), platform::LogLevel::error, "save-flow: save FAILED: {}",
                       error.what());
        }

        // The setup store and the menu are touched back on the main thread. The menu refreshes
        // whether or not the write succeeded.
        platform.mainLoop.async([weakSelf, id = layout.id, signature, stored] {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            if (stored) {
                try {
                    self->setupStore->setLastUsedLayout(id, signature);
                } catch (const StoreFailure&) {
                    // The mark is a convenience; the layout itself is stored.
                }
            }
            self->refreshMenu();
        });
    });
}

}  // namespace varonel
