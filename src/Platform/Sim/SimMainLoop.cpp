#include "Platform/Sim/SimMainLoop.h"

namespace varonel::sim {

using platform::Duration;

namespace {

// The virtual clock saturates: a pause longer than it can count is one that never ends.
Duration later(Duration from, Duration delay) {
    delay = std::max(delay, Duration::zero());
    return delay > Duration::max() - from ? Duration::max() : from + delay;
}

// The virtual wall clock starts at a fixed moment so that runs are repeatable:
// 2026-01-05 09:00:00 UTC.
constexpr double wallClockStartSeconds = 1767603600.0;
}  // namespace

SimMainLoop::SimMainLoop() = default;

SimMainLoop::~SimMainLoop() { discardPending(); }

void SimMainLoop::discardPending() {
    // Pending blocks may own objects whose destructors post more work; drop them in a loop.
    while (!queue_.empty()) {
        queue_.pop();
    }
    background_.clear();
}

void SimMainLoop::async(std::function<void()> block) {
    asyncAfter(Duration::zero(), std::make_shared<platform::WorkItem>(std::move(block)));
}

void SimMainLoop::asyncAfter(Duration delay, std::shared_ptr<platform::WorkItem> item) {
    queue_.push(Scheduled{later(elapsed_, delay), nextSequence_++, std::move(item)});
}

platform::RepeatingTimer SimMainLoop::scheduleRepeatingTimer(Duration interval, std::function<void()> block) {
    struct TimerState {
        Duration interval;
        std::function<void()> block;
        bool valid = true;
    };
    auto state = std::make_shared<TimerState>(TimerState{interval, std::move(block)});
    auto fire = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weakFire = fire;
    *fire = [this, state, weakFire] {
        if (!state->valid) {
            return;
        }
        // Schedule the next tick before running this one, as a repeating timer does.
        if (auto next = weakFire.lock()) {
            asyncAfter(state->interval, [next] { (*next)(); });
        }
        state->block();
    };
    asyncAfter(interval, [fire] { (*fire)(); });
    return platform::RepeatingTimer([state] { state->valid = false; });
}

void SimMainLoop::detach(platform::TaskPriority, std::function<void()> block) {
    background_.push_back(std::move(block));
}

platform::WallClockTime SimMainLoop::now() {
    const auto sinceStart = std::chrono::duration_cast<std::chrono::duration<double>>(elapsed_ + wallOffset_);
    return platform::WallClockTime(std::chrono::duration<double>(wallClockStartSeconds) + sinceStart);
}

platform::MonotonicTime SimMainLoop::monotonicNow() { return platform::MonotonicTime(elapsed_); }

void SimMainLoop::runBackgroundJobs() {
    while (!backgroundHeld_ && !background_.empty()) {
        auto job = std::move(background_.front());
        background_.pop_front();
        inBackground_ = true;
        job();
        inBackground_ = false;
    }
}

void SimMainLoop::advance(Duration duration) {
    const Duration target = later(elapsed_, duration);
    for (;;) {
        runBackgroundJobs();
        if (queue_.empty() || queue_.top().due > target) {
            break;
        }
        Scheduled next = queue_.top();
        queue_.pop();
        elapsed_ = next.due;
        next.item->perform();
    }
    elapsed_ = target;
}

}  // namespace varonel::sim
