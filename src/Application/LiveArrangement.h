#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Application/ZOrderWindow.h"
#include "Platform/Platform.h"

namespace varonel {

class WindowMover;

// The windows the last capture of each monitor setup found, held live through their
// accessibility elements with their frames at capture time, and the stacking-order restores that
// work from them. Lives in memory only. Each stacking-order restore runs as one main-thread task
// per key; a newer restore under the same key cancels the running one.
class LiveArrangement final : public std::enable_shared_from_this<LiveArrangement> {
public:
    struct TrackedWindow {
        std::string bundleID;
        platform::Pid pid = 0;
        platform::Element element;
        platform::Rect frame;
        std::int64_t slot = 0;

        friend bool operator==(const TrackedWindow&, const TrackedWindow&) = default;
    };
    // One application's slot-counted windows with their frames at capture, in slot order.
    using WindowFrames = std::vector<std::pair<platform::Element, platform::Rect>>;
    using ApplicationWindows = std::map<std::string, WindowFrames>;

    // Raise tasks hold the arrangement weakly, so it always lives in a shared pointer.
    static std::shared_ptr<LiveArrangement> create(platform::Platform& platform);

    void remember(ApplicationWindows windows, const std::string& signature);
    void rememberOrder(std::vector<TrackedWindow> frontToBack, const std::string& signature);

    // Puts every still-living window of the signature back at its captured frame; returns the
    // bundle identifiers whose windows were set.
    std::set<std::string> restore(const std::string& signature, WindowMover& mover);
    // Raises the signature's tracked windows in their captured order (warm).
    bool restoreZOrder(const std::string& signature);
    // Raises windows resolved from stored stacking-order entries (cold).
    void restoreZOrderCold(std::vector<ZOrderWindow> frontToBack, const std::string& signature);
    // Raises another setup's tracked order on the windows where they stand now.
    bool restoreZOrderCarryover(const std::string& from, const std::string& taskKey);

    // One on-screen position found for the window at index `window` of a list.
    struct Position {
        std::size_t window = 0;
        std::int64_t position = 0;
        friend bool operator==(const Position&, const Position&) = default;
    };
    // The verification's two steps: where the windows stand in the window server's on-screen
    // list (nothing when it cannot be read), and how many adjacent pairs of them stand out of
    // order, leaving out the frontmost application's windows.
    static std::optional<std::vector<Position>> actualZIndices(platform::WindowServer& windowServer,
                                                               const std::vector<ZOrderWindow>& windows);
    static std::int64_t inversionCount(const std::vector<Position>& positions, const std::vector<ZOrderWindow>& windows,
                                       std::optional<platform::Pid> frontmostPid);

    // The stagger of the next pass after a failed one: fourfold, at most 60 ms, for every stagger
    // of at least 1 ms however large.
    static std::int64_t nextStagger(std::int64_t stagger);
    // The pause a stagger asks for, held to the longest pause the clock can express.
    static platform::Duration staggerPause(std::int64_t stagger);

    const std::map<std::string, ApplicationWindows>& windowsBySignature() const { return bySignature; }
    const std::map<std::string, std::vector<TrackedWindow>>& ordersBySignature() const { return orderBySignature; }
    bool hasRunningTask(const std::string& key) const { return zOrderTasks.contains(key); }

private:
    explicit LiveArrangement(platform::Platform& platform) : platform_(platform) {}

    bool isAlive(platform::Element window);
    void raiseInOrder(std::vector<ZOrderWindow> frontToBack, const std::string& key);
    static platform::Task raise(std::weak_ptr<LiveArrangement> owner, platform::Platform& platform,
                                std::vector<ZOrderWindow> subset, std::vector<ZOrderWindow> full, std::string key,
                                std::int64_t stagger);

    platform::Platform& platform_;
    std::map<std::string, ApplicationWindows> bySignature;
    std::map<std::string, std::vector<TrackedWindow>> orderBySignature;
    std::map<std::string, platform::TaskHandle> zOrderTasks;
};

}  // namespace varonel
