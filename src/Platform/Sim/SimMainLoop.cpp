#include "Platform/Sim/SimMainLoop.h"

#include <algorithm>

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
    waitingForDefaultMode_.clear();
    background_.clear();
}

void SimMainLoop::endModal() {
    if (modalDepth_ > 0 && --modalDepth_ == 0) {
        for (Scheduled& waiting : waitingForDefaultMode_) {
            queue_.push(std::move(waiting));
        }
        waitingForDefaultMode_.clear();
    }
}

void SimMainLoop::async(std::function<void()> block) {
    asyncAfter(Duration::zero(), std::make_shared<platform::WorkItem>(std::move(block)));
}

void SimMainLoop::asyncAfter(Duration delay, std::shared_ptr<platform::WorkItem> item) {
    schedule(delay, std::move(item), false);
}

void SimMainLoop::asyncAfterInDefaultMode(Duration delay, std::shared_ptr<platform::WorkItem> item) {
    schedule(delay, std::move(item), true);
}

void SimMainLoop::schedule(Duration delay, std::shared_ptr<platform::WorkItem> item, bool defaultModeOnly) {
    queue_.push(Scheduled{later(elapsed_, delay), nextSequence_++, std::move(item), defaultModeOnly});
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
            asyncAfterInDefaultMode(state->interval, std::make_shared<platform::WorkItem>([next] { (*next)(); }));
        }
        state->block();
    };
    asyncAfterInDefaultMode(interval, std::make_shared<platform::WorkItem>([fire] { (*fire)(); }));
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
        wakeUps_.push_back(elapsed_);
        job();
        inBackground_ = false;
    }
}

void SimMainLoop::advance(Duration duration) {
    const Duration target = later(elapsed_, duration);
    for (;;) {
        runBackgroundJobs();
        // A modal run inside an item may have moved the clock past the target; what fell due
        // meanwhile is due now.
        if (queue_.empty() || queue_.top().due > std::max(target, elapsed_)) {
            break;
        }
        Scheduled next = queue_.top();
        queue_.pop();
        if (next.defaultModeOnly && isModal()) {
            waitingForDefaultMode_.push_back(std::move(next));
            continue;
        }
        elapsed_ = std::max(elapsed_, next.due);
        if (!next.item->isCancelled()) {
            wakeUps_.push_back(elapsed_);
        }
        next.item->perform();
    }
    elapsed_ = std::max(elapsed_, target);
}

}  // namespace varonel::sim
