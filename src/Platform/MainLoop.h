#pragma once

#include <cassert>
#include <chrono>
#include <functional>
#include <memory>

#include "Platform/Subscription.h"
#include "Platform/Task.h"

namespace varonel::platform {

using Duration = std::chrono::nanoseconds;

// Wall-clock time: seconds since the Unix epoch.
using WallClockTime = std::chrono::sys_time<std::chrono::duration<double>>;

// A monotonic instant, counted from an arbitrary start.
using MonotonicTime = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// A block on the main queue that can be cancelled before it runs. The owner keeps it to cancel
// or replace it; once cancelled, running it does nothing.
class WorkItem {
public:
    explicit WorkItem(std::function<void()> block) : block_(std::move(block)) {}

    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    void perform() {
        if (!cancelled_ && block_) {
            block_();
        }
    }

private:
    std::function<void()> block_;
    bool cancelled_ = false;
};

enum class TaskPriority { utility, userInitiated };

// A repeating timer stays scheduled while its handle lives.
using RepeatingTimer = Subscription;

class MainLoop {
public:
    virtual ~MainLoop() = default;

    virtual void async(std::function<void()> block) = 0;
    virtual void asyncAfter(Duration delay, std::shared_ptr<WorkItem> item) = 0;
    void asyncAfter(Duration delay, std::function<void()> block) {
        asyncAfter(delay, std::make_shared<WorkItem>(std::move(block)));
    }
    virtual RepeatingTimer scheduleRepeatingTimer(Duration interval, std::function<void()> block) = 0;
    // Runs the block off the main thread; nothing waits for it.
    virtual void detach(TaskPriority priority, std::function<void()> block) = 0;

    virtual WallClockTime now() = 0;
    virtual MonotonicTime monotonicNow() = 0;
    virtual bool isMainThread() = 0;

    // Starts a task bound to the main thread. Its body begins on a later turn of the main loop,
    // never inside this call.
    TaskHandle start(Task task);
};

// Work that belongs to the main thread checks where it runs in debug builds.
inline void assertMainThread([[maybe_unused]] MainLoop& loop) { assert(loop.isMainThread()); }

}  // namespace varonel::platform
