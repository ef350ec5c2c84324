#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Application/WindowMove.h"
#include "Platform/Geometry.h"
#include "Platform/Value.h"

namespace varonel {

namespace platform {
struct Platform;
}

// Carries out planned moves on other applications' windows, then brings applications forward in
// a given order. Holds nothing between calls, so calls may overlap on several threads.
class WindowMover final {
public:
    // Pause between two activations, so each one lands before the next.
    static constexpr std::chrono::milliseconds activationStep{50};

    explicit WindowMover(platform::Platform& platform) : platform_(platform) {}

    // Gives each regular application's windows, minimized ones left out, the moves of its bundle
    // identifier in order; every running instance gets the same moves. Then activates the window
    // order's applications back to front (or else the focused one) on the main queue,
    // `activationStep` apart, without waiting for them.
    void apply(const std::vector<WindowMove>& moves, const std::vector<std::string>& windowOrder,
               const std::optional<std::string>& focusedBundleID);

    // The one rule for giving a window a frame: size first when it gets narrower or shorter,
    // position first otherwise. One write alone; every move goes through `setFrameTwice`.
    void setFrame(platform::Element window, const platform::Rect& target);

    // How every caller gives a window its frame: `setFrame` twice in a row. An application may
    // clamp a size or position against the frame it still has, so the second call measures the
    // frame the first one left and corrects it, choosing its order anew.
    void setFrameTwice(platform::Element window, const platform::Rect& target);

    // Position and size as the window reports them, with no size threshold.
    std::optional<platform::Rect> currentFrame(platform::Element window);

private:
    void moveWindowsOf(platform::Pid pid, const std::vector<platform::Rect>& targets);
    void scheduleActivations(const std::vector<std::string>& windowOrder,
                             const std::optional<std::string>& focusedBundleID);
    void writePosition(platform::Element window, const platform::Rect& target);
    void writeSize(platform::Element window, const platform::Rect& target);

    platform::Platform& platform_;
};

}  // namespace varonel
