#include "Application/WindowMover.h"

#include <algorithm>
#include <unordered_map>

#include "Platform/Platform.h"
#include "WindowGeometry/WindowReader.h"

namespace varonel {

using platform::Element;
using platform::Rect;

void WindowMover::apply(const std::vector<WindowMove>& moves, const std::vector<std::string>& windowOrder,
                        const std::optional<std::string>& focusedBundleID) {
    std::unordered_map<std::string, std::vector<Rect>> targetsByBundle;
    for (const WindowMove& move : moves) {
        targetsByBundle[move.bundleID].push_back(move.targetFrame);
    }
    if (!targetsByBundle.empty()) {
        for (const auto& app : platform_.workspace.runningApplications()) {
            if (!WindowReader::takesPart(app)) {
                continue;
            }
            if (const auto targets = targetsByBundle.find(*app.bundleIdentifier); targets != targetsByBundle.end()) {
                moveWindowsOf(app.pid, targets->second);
            }
        }
    }
    scheduleActivations(windowOrder, focusedBundleID);
}

void WindowMover::moveWindowsOf(platform::Pid pid, const std::vector<Rect>& targets) {
    const auto listed = WindowReader::windowsOf(platform_.accessibility, pid);
    if (!listed) {
        return;
    }
    // Only a window that says plainly it is minimized is left out; one that cannot tell stays.
    std::vector<Element> windows;
    for (const Element window : *listed) {
        if (!WindowReader::isMinimized(platform_.accessibility, window)) {
            windows.push_back(window);
        }
    }
    const std::size_t count = std::min(windows.size(), targets.size());
    for (std::size_t k = 0; k < count; ++k) {
        setFrameTwice(windows[k], targets[k]);
    }
}

void WindowMover::scheduleActivations(const std::vector<std::string>& windowOrder,
                                      const std::optional<std::string>& focusedBundleID) {
    std::vector<std::string> activations = windowOrder;
    if (activations.empty() && focusedBundleID) {
        activations.push_back(*focusedBundleID);
    }
    // The work items need only the workspace, which outlives every object of the system, so they
    // stay sound whatever becomes of this mover before they run.
    platform::Workspace& workspace = platform_.workspace;
    for (std::size_t i = 0; i < activations.size(); ++i) {
        const auto delay = activationStep * static_cast<std::chrono::milliseconds::rep>(i);
        platform_.mainLoop.asyncAfter(delay, [&workspace, bundleID = activations[i]] {
            const auto running = workspace.runningApplications(bundleID);
            if (!running.empty()) {
                workspace.activate(running.front().pid, platform::ActivationOptions::ignoringOtherApps);
            }
        });
    }
}

void WindowMover::setFrame(Element window, const Rect& target) {
    const Rect current = currentFrame(window).value_or(target);
    const bool shrinks = target.width() < current.width() || target.height() < current.height();
    if (shrinks) {
        writeSize(window, target);
        writePosition(window, target);
    } else {
        writePosition(window, target);
        writeSize(window, target);
    }
}

void WindowMover::setFrameTwice(Element window, const Rect& target) {
    setFrame(window, target);
    setFrame(window, target);
}

std::optional<Rect> WindowMover::currentFrame(Element window) {
    return WindowReader::reportedFrame(platform_.accessibility, window);
}

// A value the platform cannot make is skipped; the window keeps that part of its frame. Write
// results are not examined: a window that refuses simply stays where it is.
void WindowMover::writePosition(Element window, const Rect& target) {
    if (const auto value = platform_.accessibility.createPointValue(target.origin)) {
        platform_.accessibility.setAttributeValue(window, platform::ax::position, *value);
    }
}

void WindowMover::writeSize(Element window, const Rect& target) {
    if (const auto value = platform_.accessibility.createSizeValue({target.width(), target.height()})) {
        platform_.accessibility.setAttributeValue(window, platform::ax::size, *value);
    }
}

}  // namespace varonel
