#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

#include "Platform/MainLoop.h"

namespace varonel::sim {

// The main loop on virtual time. Nothing runs until a test turns the loop: `advance` runs every
// work item that falls due, in (due time, submission) order, moving the clock to each item's time;
// background jobs run first-in first-out at the current time, before the next main-queue item,
// unless the test holds them.
//
// Like the platform's run loop, the loop has a default mode and a modal mode (while an alert runs):
// in modal mode main-queue blocks still run, but repeating timers and accessibility notifications,
// which are scheduled in the default mode only, wait until the last modal run ends.
class SimMainLoop final : public platform::MainLoop {
public:
    SimMainLoop();
    ~SimMainLoop() override;

    // The port face.
    void async(std::function<void()> block) override;
    void asyncAfter(platform::Duration delay, std::shared_ptr<platform::WorkItem> item) override;
    using MainLoop::asyncAfter;
    platform::RepeatingTimer scheduleRepeatingTimer(platform::Duration interval, std::function<void()> block) override;
    void detach(platform::TaskPriority priority, std::function<void()> block) override;
    platform::WallClockTime now() override;
    platform::MonotonicTime monotonicNow() override;
    bool isMainThread() override { return !inBackground_; }

    // The control face.
    void advance(platform::Duration duration);
    // Runs everything due now, without moving the clock.
    void runUntilIdle() { advance(platform::Duration::zero()); }
    // Background jobs wait while held; a test changes the desktop in between.
    void holdBackground() { backgroundHeld_ = true; }
    void releaseBackground() { backgroundHeld_ = false; }
    std::size_t pendingBackgroundJobs() const { return background_.size(); }
    std::size_t pendingWorkItems() const { return queue_.size() + waitingForDefaultMode_.size(); }
    // Time elapsed on the virtual clock since the loop was made.
    platform::Duration elapsed() const { return elapsed_; }

    // The virtual times at which the loop ran something (a block, a work item not cancelled, a timer
    // tick, a background job), one entry per thing run, oldest first: what would have woken the
    // process.
    const std::vector<platform::Duration>& wakeUps() const { return wakeUps_; }
    void clearWakeUps() { wakeUps_.clear(); }
    // Moves the wall clock alone, as a clock adjustment would; the monotonic clock is unaffected.
    void shiftWallClock(platform::Duration offset) { wallOffset_ += offset; }
    // Drops every pending work item and background job without running it.
    void discardPending();

    // Modal runs, for the simulated alerts. They nest; default-mode work waits until the last ends.
    void beginModal() { ++modalDepth_; }
    void endModal();
    bool isModal() const { return modalDepth_ > 0; }
    // Schedules work that runs only in the default mode (accessibility notifications, timers).
    void asyncAfterInDefaultMode(platform::Duration delay, std::shared_ptr<platform::WorkItem> item);
    void asyncInDefaultMode(std::function<void()> block) {
        asyncAfterInDefaultMode(platform::Duration::zero(), std::make_shared<platform::WorkItem>(std::move(block)));
    }

private:
    struct Scheduled {
        platform::Duration due;
        std::uint64_t sequence;
        std::shared_ptr<platform::WorkItem> item;
        bool defaultModeOnly = false;
    };
    struct Later {
        bool operator()(const Scheduled& a, const Scheduled& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };

    void runBackgroundJobs();
    void schedule(platform::Duration delay, std::shared_ptr<platform::WorkItem> item, bool defaultModeOnly);

    std::priority_queue<Scheduled, std::vector<Scheduled>, Later> queue_;
    // Default-mode work that fell due during a modal run.
    std::vector<Scheduled> waitingForDefaultMode_;
    std::deque<std::function<void()>> background_;
    std::uint64_t nextSequence_ = 0;
    platform::Duration elapsed_{0};
    platform::Duration wallOffset_{0};
    bool backgroundHeld_ = false;
    bool inBackground_ = false;
    int modalDepth_ = 0;
    std::vector<platform::Duration> wakeUps_;
};

}  // namespace varonel::sim
