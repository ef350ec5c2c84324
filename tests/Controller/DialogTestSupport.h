/*
 * Helpers shared by the controller dialog tests. describe turns an alert's accessory view tree
 * into text lines that can be compared as a list, and firstResponderIs and nameField inspect a
 * shown alert. DialogTest starts a ControllerFixture, keeps the display signature and drives the
 * simulated desktop through launched windows, status-menu choices and hot keys. Each of these
 * drivers runs the loop until idle so results can be checked at once. TearDown requires every
 * shown dialog to have had a scripted answer and every scripted answer to have been used.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Platform/VirtualKeyCodes.h"
#include "Storage/StorageTestSupport.h"
#include "Support/ControllerFixture.h"

namespace varonel::testing {

using sim::SimAlertAnswer;

// The modifier mask that every hot-key press in these tests uses.
constexpr std::uint32_t controlOptionCommand = platform::controlKey | platform::optionKey | platform::cmdKey;

// An accessory view as lines, one per view, depth first: kind, frame, texts and state.
inline std::vector<std::string> describe(const platform::AlertView& view) {
    using Kind = platform::AlertView::Kind;
    // Produces lines such as "checkbox 0,44,260x22 \"A\" on"; any kind that is not a container,
    // text field or label prints as a checkbox.
    const platform::Rect& f = view.frame;
    std::string line = fmt::format("{} {},{},{}x{}",
                                   view.kind == Kind::container   ? "container"
                                   : view.kind == Kind::textField ? "field"
                                   : view.kind == Kind::label     ? "label"
                                                                  : "checkbox",
                                   f.origin.x, f.origin.y, f.size.width, f.size.height);
    switch (view.kind) {
    case Kind::container: break;
    case Kind::textField: line += fmt::format(" \"{}\" placeholder \"{}\"", view.text, view.placeholder); break;
    case Kind::label:
        line += fmt::format(" \"{}\"{}", view.text,
                            view.textColor == platform::TextColor::secondaryLabel ? " secondary" : "");
        break;
    case Kind::checkbox: line += fmt::format(" \"{}\" {}", view.text, view.on ? "on" : "off"); break;
    }
    // Depth first: the view's own line comes first, then each subview's lines in order, each
    // subview in turn before its own children.
    std::vector<std::string> lines{line};
    for (const platform::AlertView& subview : view.subviews) {
        const auto sublines = describe(subview);
        lines.insert(lines.end(), sublines.begin(), sublines.end());
    }
    return lines;
}

// Whether the alert's initial first responder is the view of that kind (its only one).
inline bool firstResponderIs(const platform::Alert& alert, platform::AlertView::Kind kind) {
    // An alert without an accessory view or without a first-responder tag never matches.
    if (!alert.accessoryView || !alert.initialFirstResponderTag) {
        return false;
    }
    const platform::AlertView* responder = alert.accessoryView->find(*alert.initialFirstResponderTag);
    return responder != nullptr && responder->kind == kind;
}

// The alert's (first) text field.
inline const platform::AlertView& nameField(const platform::Alert& alert) {
    // A static empty view gives callers a valid reference after the failure is recorded.
    static const platform::AlertView none;
    // Breadth first through a queue, so the shallowest text field is found, and the leftmost among
    // equals.
    std::vector<const platform::AlertView*> pending;
    if (alert.accessoryView) {
        pending.push_back(&*alert.accessoryView);
    }
    while (!pending.empty()) {
        const platform::AlertView* view = pending.front();
        pending.erase(pending.begin());
        if (view->kind == platform::AlertView::Kind::textField) {
            return *view;
        }
        for (const auto& subview : view->subviews) {
            pending.push_back(&subview);
        }
    }
    ADD_FAILURE() << "the alert \"" << alert.messageText << "\" has no text field";
    return none;
}

// A started controller on a 1440 x 900 display, with helpers to put windows on screen, script the
// dialogs and use the menu and the hot keys.
class DialogTest : public ::testing::Test {
protected:
    ControllerFixture f;
    // The current display signature; store() uses it as the setup of new layouts.
    std::string sig;

    void SetUp() override {
        f.start();
        sig = f.signature();
    }
    // Every dialog was answered as scripted, and every scripted answer was used.
    void TearDown() override {
        // Checked after every test, so each test must script exactly the dialogs it opens.
        EXPECT_EQ(alerts().unscriptedCount(), 0u) << "a dialog opened that no answer was scripted for";
        EXPECT_EQ(alerts().pendingAnswers(), 0u) << "a scripted dialog never opened";
    }

    AppDelegateTestAccess access() { return f.access(); }
    LayoutStore& layouts() { return *access().layoutStore(); }
    SetupStore& setups() { return *access().setupStore(); }
    sim::SimAlerts& alerts() { return f.desktop.alerts(); }
    void run() { f.desktop.loop().runUntilIdle(); }

    platform::Pid launch(const std::string& bundleID) { return launchRegular(f.desktop, bundleID); }
    platform::Pid launchWith(const std::string& bundleID, std::vector<platform::Rect> frames) {
        const platform::Pid pid = launch(bundleID);
        for (const platform::Rect& frame : frames) {
            // One window per frame, added in the given order.
            f.desktop.addWindow(pid, {frame});
        }
        return pid;
    }

    void press(std::uint32_t keyCode) {
        // Fails the test if no hot key is registered for this key and mask, then runs the work the
        // press queued.
        ASSERT_TRUE(f.desktop.hotKeys().press(keyCode, controlOptionCommand));
        run();
    }
    void choose(const std::vector<std::string>& titles) {
        // Chooses a path of titles through the status item's menu, failing if any title is
        // missing.
        ASSERT_TRUE(f.desktop.statusBar().item().choose(titles));
        run();
    }
    std::vector<std::string> menuLines() { return f.desktop.statusBar().item().menuLines(); }
    bool menuShows(const std::string& line) {
        const auto lines = menuLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // A layout of the current setup, stored without a menu refresh.
    Layout store(std::optional<std::string> name, PositionsMap positions, double createdAt = 1) {
        // The creation and last-used times are both set from the same count of seconds, which
        // defaults to 1.
        Layout layout{
            .id = Uuid::random(),
            .name = std::move(name),
            .monitorBucket = sig,
            .positions = std::move(positions),
            .windowOrder = {},
            .focusedBundleID = std::nullopt,
            .zOrder = {},
            .createdAt = secondsSinceEpoch(createdAt),
            .lastUsedAt = secondsSinceEpoch(createdAt),
        };
        layouts().upsert(layout);
        return layout;
    }

    // The only alert shown so far.
    const sim::SimAlertRecord& onlyAlert() {
        // Expects exactly one alert and returns the most recently shown.
        EXPECT_EQ(alerts().shown().size(), 1u);
        return alerts().shown().back();
    }

    // Lines of the auto-switch log that this flow writes.
    std::vector<std::string> saveFlowLines() {
        std::vector<std::string> lines;
        for (const std::string& line : f.desktop.logLines("auto-switch")) {
            // Keeps only the auto-switch lines that start with "save-flow".
            if (line.starts_with("save-flow")) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

}  // namespace varonel::testing
