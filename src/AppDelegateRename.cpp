#include "AppDelegate.h"
#include "Models/MonitorSignature.h"
#include "Platform/Platform.h"
#include "Platform/Whitespace.h"
#include "Storage/LayoutStore.h"
#include "Storage/SetupStore.h"
#include "Storage/StoreFailure.h"

namespace varonel {

using platform::AlertView;
using platform::Rect;

namespace {

constexpr std::int64_t textFieldTag = 1;

// A "Save"/"Cancel" alert whose accessory view is one text field that takes the typing at once.
platform::Alert textFieldAlert(std::string message, AlertView field) {
    platform::Alert alert;
    alert.messageText = std::move(message);
    alert.buttonTitles = {"Save", "Cancel"};
    field.tag = textFieldTag;
    alert.accessoryView = std::move(field);
    alert.initialFirstResponderTag = textFieldTag;
    return alert;
}

}  // namespace

void AppDelegate::presentRenameDialog(const Layout& given) {
    platform::assertMainThread(platform_.mainLoop);
    // The modal run serves the main queue, which may replace whatever the argument refers to.
    const Layout layout = given;
    platform_.applicationObject.activateIgnoringOtherApps();
    platform::Alert alert = textFieldAlert(
        "Rename layout",
        AlertView::textField(Rect(0, 0, 200, 24), layout.name.value_or(""), layout.displayName(platform_.workspace)));
    if (platform_.alerts.runModal(alert) != platform::Alert::firstButtonReturn) {
        return;
    }
    std::string name = platform::Whitespace::trimmed(alert.accessoryView->text);
    Layout renamed = layout;
    renamed.name = name.empty() ? std::nullopt : std::optional<std::string>(std::move(name));
    // A failed write is dropped: the menu is refreshed all the same.
    writeOrDrop([&] { layoutStore->upsert(renamed); });
    refreshMenu();
}

void AppDelegate::presentNamingDialog() {
    platform::assertMainThread(platform_.mainLoop);
    // The setup named is the one in force when the dialog opens, whatever happens while it is open.
    const std::string signature = MonitorSignature::current(platform_.screens);
    const auto currentName = readOrAbsent([&] { return setupStore->name(signature); });
    platform_.applicationObject.activateIgnoringOtherApps();
    platform::Alert alert =
        textFieldAlert("Name this Monitor Setup",
                       AlertView::textField(Rect(0, 0, 220, 24), currentName.value_or(""), "Work, Home, Laptop\u2026"));
    if (platform_.alerts.runModal(alert) != platform::Alert::firstButtonReturn) {
        return;
    }
    const std::string name = platform::Whitespace::trimmed(alert.accessoryView->text);
    // This dialog cannot remove a name.
    if (name.empty()) {
        return;
    }
    writeOrDrop([&] { setupStore->setName(name, signature); });
    refreshMenu();
}

}  // namespace varonel
