#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Application/ZOrderMatcher.h"
#include "Application/ZOrderWindow.h"
#include "Models/Layout.h"
#include "Platform/Value.h"

namespace varonel {

namespace platform {
struct Platform;
class Accessibility;
class WindowServer;
}  // namespace platform

// The application controller.
class AppDelegate {
public:
    // Window-order and stacking-order queries of the desktop as it is now. They keep no state and
    // touch none of the controller's, so they are static and open to their tests. Called on the
    // main thread; none fails: what cannot be read is left out.

    // The given applications that own an on-screen ordinary window, back to front, each placed by
    // its frontmost window (several running instances count as one application).
    static std::vector<std::string> captureWindowOrder(platform::Platform& platform, const std::set<std::string>& bundleIDs);

    // The window server's on-screen ordinary windows of every process, front to back.
    static std::vector<ZOrderMatcher::Key> onScreenWindowKeys(platform::WindowServer& windowServer);

    // The stacking order of the given applications' slot-counted windows, frontmost first; windows
    // that cannot be found on screen are left out.
    static std::vector<ZSlot> captureZSlots(platform::Platform& platform, const std::set<std::string>& bundleIDs);

    // The live windows the stored entries name, in the entries' order. An entry resolves against
    // the last running instance of its application whose window list can be read; entries that
    // name no window are dropped.
    static std::vector<ZOrderWindow> coldZOrderWindows(platform::Platform& platform, const std::vector<ZSlot>& entries);

    // Whether a newly launched application's window is worth placing: its size reads as wider and
    // taller than the minimum window size. Position and minimized state are not examined.
    static bool windowIsPlaceable(platform::Accessibility& accessibility, platform::Element window);

    // One process's slot-counted windows with their current frames, in "AXWindows" order: minimized
    // windows and windows that do not count under the window-frame rule left out. Slot k is the
    // k-th of them. Nothing when the window list cannot be read.
    static std::optional<std::vector<ZOrderWindow>> slotCountedWindows(platform::Accessibility& accessibility,
                                                                       platform::Pid pid);
};

}  // namespace varonel
