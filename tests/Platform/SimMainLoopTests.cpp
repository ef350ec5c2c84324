/*
 * Tests a simulated main loop whose clock moves only when `advance` is called. `advance` runs
 * items as they fall due, with the clock set to each item's due time, while `runUntilIdle` runs
 * what is due now without moving the clock. The tests cover ordering, work posted during a run,
 * cancellation, repeating timers tied to their handle, background jobs that can be held back,
 * main-thread checks, the wall clock jumping while the monotonic clock stays put, and coroutine
 * tasks that pause on virtual time and can be cancelled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Sim/SimMainLoop.h"

namespace varonel::sim {
namespace {

using namespace std::chrono_literals;
using platform::Task;
using platform::WorkItem;

class SimMainLoopTest : public ::testing::Test {
protected:
    SimMainLoop loop;
    std::vector<std::string> events;

    void note(std::string event) { events.push_back(std::move(event)); }
    // Converts the loop's virtual elapsed time to whole milliseconds for event labels.
    long long nowMs() const { return std::chrono::duration_cast<std::chrono::milliseconds>(loop.elapsed()).count(); }
};

// Immediate items run before delayed ones. Items due at the same time run in submission order, so
// b comes before c. Inside `a` the clock reads 10 ms, its due time, even though `advance` goes on
// to 15.
TEST_F(SimMainLoopTest, RunsDueItemsInTimeThenSubmissionOrder) {
    loop.asyncAfter(20ms, [&] { note("b@" + std::to_string(nowMs())); });
    loop.asyncAfter(10ms, [&] { note("a@" + std::to_string(nowMs())); });
    loop.async([&] { note("first"); });
    loop.async([&] { note("second"); });
    loop.asyncAfter(20ms, [&] { note("c@" + std::to_string(nowMs())); });

    loop.advance(15ms);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "a@10"}));
    EXPECT_EQ(nowMs(), 15);

    loop.advance(5ms);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "a@10", "b@20", "c@20"}));
}

// An immediate item posted while running runs in the same `runUntilIdle` call, but a delayed one
// waits for the clock to move.
TEST_F(SimMainLoopTest, ItemsPostedWhileRunningRunWhenDue) {
    loop.async([&] {
        note("outer");
        loop.async([&] { note("inner"); });
        loop.asyncAfter(5ms, [&] { note("later"); });
    });
    loop.runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"outer", "inner"}));
    loop.advance(5ms);
    EXPECT_EQ(events.back(), "later");
}

TEST_F(SimMainLoopTest, CancelledWorkItemDoesNotRun) {
    auto item = std::make_shared<WorkItem>([&] { note("ran"); });
    loop.asyncAfter(10ms, item);
    item->cancel();
    loop.advance(1s);
    EXPECT_TRUE(events.empty());
}

// Within 95 s the timer ticks at 30, 60 and 90. Once its handle leaves scope it stops, so the next
// 60 s add no ticks at 120 or 150.
TEST_F(SimMainLoopTest, RepeatingTimerTicksUntilItsHandleIsGone) {
    {
        auto timer = loop.scheduleRepeatingTimer(30s, [&] { note("tick@" + std::to_string(nowMs() / 1000)); });
        loop.advance(95s);
    }
    loop.advance(60s);
    EXPECT_EQ(events, (std::vector<std::string>{"tick@30", "tick@60", "tick@90"}));
}

// A held job stays pending even while time advances. Once released, it runs off the main thread
// and posts its continuation back to the main loop.
TEST_F(SimMainLoopTest, BackgroundJobsRunOffTheMainThreadAndCanBeHeld) {
    bool mainDuringJob = true;
    loop.holdBackground();
    loop.detach(platform::TaskPriority::utility, [&] {
        mainDuringJob = loop.isMainThread();
        loop.async([&] { note("continuation"); });
    });
    loop.advance(1s);
    EXPECT_EQ(loop.pendingBackgroundJobs(), 1u);
    EXPECT_TRUE(events.empty());

    loop.releaseBackground();
    loop.runUntilIdle();
    EXPECT_FALSE(mainDuringJob);
    EXPECT_TRUE(loop.isMainThread());
    EXPECT_EQ(events, (std::vector<std::string>{"continuation"}));
}

TEST_F(SimMainLoopTest, MainThreadWorkRefusesToRunInABackgroundJob) {
    platform::assertMainThread(loop);
    loop.detach(platform::TaskPriority::userInitiated, [&] { platform::assertMainThread(loop); });
    // In debug builds the check inside the background job fails with a message naming
    // `isMainThread`.
    EXPECT_DEBUG_DEATH(loop.runUntilIdle(), "isMainThread");
}

TEST_F(SimMainLoopTest, WallClockCanJumpWithoutMovingTheMonotonicClock) {
    const auto wall = loop.now();
    const auto monotonic = loop.monotonicNow();
    // Shifting the wall clock back an hour moves `now()` by 3600 seconds and leaves
    // `monotonicNow()` unchanged.
    loop.shiftWallClock(-1h);
    EXPECT_EQ(loop.monotonicNow(), monotonic);
    EXPECT_DOUBLE_EQ((wall - loop.now()).count(), 3600.0);
}

// Records its start and then either its resumption after a 100 ms pause or a cancellation seen
// when the pause ends. Elapsed time is divided by a million to get the millisecond labels the
// tests expect.
Task pausingTask(SimMainLoop& loop, std::vector<std::string>& events) {
    const Task::Context& task = co_await Task::current();
    events.push_back("start@" + std::to_string(loop.elapsed().count() / 1000000));
    co_await Task::pause(100ms);
    if (task.isCancelled()) {
        events.push_back("cancelled@" + std::to_string(loop.elapsed().count() / 1000000));
        co_return;
    }
    events.push_back("resumed@" + std::to_string(loop.elapsed().count() / 1000000));
}

TEST_F(SimMainLoopTest, TaskBeginsOnALaterTurnAndPausesOnVirtualTime) {
    // Starting a task does not run its body. The first step runs on the next loop turn, and the
    // pause ends at exactly 100 ms.
    auto handle = loop.start(pausingTask(loop, events));
    EXPECT_TRUE(events.empty());
    loop.runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"start@0"}));
    loop.advance(99ms);
    EXPECT_EQ(events.size(), 1u);
    loop.advance(1ms);
    EXPECT_EQ(events, (std::vector<std::string>{"start@0", "resumed@100"}));
    EXPECT_TRUE(handle.isFinished());
}

// Cancelling at 30 ms ends the pause on the next turn without moving the clock. The body then
// takes its cancelled branch, and nothing resumes later.
TEST_F(SimMainLoopTest, CancellingAPausedTaskEndsThePauseEarly) {
    auto handle = loop.start(pausingTask(loop, events));
    loop.advance(30ms);
    handle.cancel();
    loop.runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"start@0", "cancelled@30"}));
    EXPECT_TRUE(handle.isFinished());
    loop.advance(1s);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(SimMainLoopTest, TaskCancelledBeforeItBeginsSeesItAtOnce) {
    auto handle = loop.start(pausingTask(loop, events));
    handle.cancel();
    loop.advance(1s);
    // The body runs its first step, its pause ends at once, and its check ends it.
    EXPECT_EQ(events, (std::vector<std::string>{"start@0", "cancelled@0"}));
}

// Dropping the handle does not stop the task; it still runs to completion.
TEST_F(SimMainLoopTest, UnheldTaskKeepsRunningWithoutAHandle) {
    loop.start(pausingTask(loop, events));
    loop.advance(200ms);
    EXPECT_EQ(events, (std::vector<std::string>{"start@0", "resumed@100"}));
}

}  // namespace
}  // namespace varonel::sim
