#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Application/LiveArrangement.h"
#include "Support/ControllerFixture.h"

namespace varonel::testing {

// The three applications on the desktop.
inline constexpr const char* appA = "com.example.Alpha";
inline constexpr const char* appB = "com.example.Beta";
inline constexpr const char* appC = "com.example.Gamma";

// A started controller on one 1440 x 900 display with three applications of two windows each,
// and the means to seed what the stores and the live arrangement remember.
class SwitchingFixture : public ::testing::Test, protected ControllerFixture {
protected:
    void SetUp() override {
        for (const char* bundleID : {appA, appB, appC}) {
            const platform::Pid pid = launchRegular(desktop, bundleID);
            pids[bundleID] = pid;
            windows[bundleID] = {desktop.addWindow(pid, {platform::Rect(20, 40, 400, 300)}),
                                 desktop.addWindow(pid, {platform::Rect(60, 80, 400, 300)})};
        }
        start();
        desktop.loop().runUntilIdle();
        desktop.clearLog();
        desktop.clearTranscript();
    }

    // Two frames for each application named, the k-th application's frames offset from the others'.
    static PositionsMap positionsFor(const std::vector<std::string>& bundleIDs) {
        PositionsMap positions;
        float offset = 0;
        for (const std::string& bundleID : bundleIDs) {
            positions[bundleID] = {{0.1f + offset, 0.1f, 0.5f, 0.5f}, {0.2f + offset, 0.2f, 0.4f, 0.4f}};
            offset += 0.1f;
        }
        return positions;
    }

    // Where a stored frame lands on the 1440 x 900 canvas.
    static platform::Rect onCanvas(const NormalizedFrame& frame) {
        return platform::Rect(frame[0] * 1440.0, frame[1] * 900.0, frame[2] * 1440.0, frame[3] * 900.0);
    }

    // A saved layout of the current setup, stored and loaded as the menu refresh would.
    Layout saveLayout(const std::string& name, PositionsMap positions, std::vector<std::string> windowOrder = {},
                      std::vector<ZSlot> zOrder = {}) {
        Layout layout;
        layout.id = Uuid::random();
        layout.name = name;
        layout.monitorBucket = signature();
        layout.positions = std::move(positions);
        layout.windowOrder = std::move(windowOrder);
        layout.zOrder = std::move(zOrder);
        access().layoutStore()->upsert(layout);
        std::vector<Layout> layouts = access().currentLayouts();
        layouts.push_back(layout);
        access().setCurrentLayouts(std::move(layouts));
        return layout;
    }

    void capture(const std::vector<std::string>& bundleIDs, const std::vector<ZSlot>& zOrder = {}) {
        access().setupStore()->setAutoRemember(positionsFor(bundleIDs), {}, std::nullopt, zOrder, signature());
    }

    // Every window of the application tracked live for the signature, in the stacking order given.
    std::vector<LiveArrangement::TrackedWindow> tracked(const std::string& bundleID) {
        std::vector<LiveArrangement::TrackedWindow> order;
        for (std::size_t slot = 0; slot < windows[bundleID].size(); ++slot) {
            const platform::Element element = windows[bundleID][slot];
            order.push_back(
                {bundleID, pids[bundleID], element, desktop.frameOf(element), static_cast<std::int64_t>(slot)});
        }
        return order;
    }

    std::vector<std::string> autoSwitchLines() { return desktop.logLines("auto-switch"); }

    // The stacking-order restores that started, as their first log lines.
    std::vector<std::string> zOrderRestores() {
        std::vector<std::string> restores;
        for (const std::string& line : autoSwitchLines()) {
            if (line.starts_with("restoring z-order") || line.starts_with("z-order CARRYOVER")) {
                restores.push_back(line);
            }
        }
        return restores;
    }

    // The applications activated, in order, with the virtual time of each activation.
    std::vector<std::pair<platform::Pid, platform::Duration>> activations() {
        std::vector<std::pair<platform::Pid, platform::Duration>> activated;
        for (const sim::TranscriptEntry& entry : desktop.transcript()) {
            if (entry.kind == sim::TranscriptEntry::Kind::activate) {
                activated.emplace_back(entry.pid, entry.at);
            }
        }
        return activated;
    }

    bool anyWindowWritten() {
        for (const sim::TranscriptEntry& entry : desktop.transcript()) {
            if (entry.kind == sim::TranscriptEntry::Kind::setAttribute) {
                return true;
            }
        }
        return false;
    }

    std::map<std::string, platform::Pid> pids;
    std::map<std::string, std::vector<platform::Element>> windows;
};

}  // namespace varonel::testing
