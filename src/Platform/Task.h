#pragma once

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace varonel::platform {

class MainLoop;
class WorkItem;
class TaskState;

// A task bound to the main thread, written as a coroutine:
//
//     Task body(...) {
//         const Task::Context& task = co_await Task::current();
//         co_await Task::pause(std::chrono::milliseconds(100));
//         if (task.isCancelled()) co_return;
//     }
//
// A pause ends early when the task is cancelled; the body decides what to do then. Bind the
// context once at the top: g++ 12 miscompiles a co_await inside an if condition.
class Task {
public:
    struct Pause {
        std::chrono::nanoseconds duration;
    };
    struct ContextQuery {};
    using Context = TaskState;

    static Pause pause(std::chrono::nanoseconds duration) { return Pause{duration}; }
    static ContextQuery current() { return {}; }

    struct promise_type {
        TaskState* state = nullptr;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        auto await_transform(Pause pause);
        auto await_transform(ContextQuery);
    };

    using Handle = std::coroutine_handle<promise_type>;

    Task(Task&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
    Task& operator=(Task&&) = delete;
    Task(const Task&) = delete;
    ~Task() {
        if (coroutine_) {
            coroutine_.destroy();
        }
    }

    // Hands the coroutine frame over to whoever runs it.
    Handle release() { return std::exchange(coroutine_, {}); }

private:
    explicit Task(Handle coroutine) : coroutine_(coroutine) {}
    Handle coroutine_;
};

// The running state of a started task; owns the coroutine frame.
class TaskState : public std::enable_shared_from_this<TaskState> {
public:
    TaskState(MainLoop& loop, Task::Handle coroutine);
    TaskState(const TaskState&) = delete;
    TaskState& operator=(const TaskState&) = delete;
    ~TaskState();

    void resume();
    void cancel();
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }
    void suspendFor(std::chrono::nanoseconds duration);

private:
    MainLoop& loop_;
    Task::Handle coroutine_;
    // The pending wake-up of a pause. The main queue owns it, and it owns this state, so a paused
    // task lives exactly as long as its wake-up is queued or a handle is held.
    std::weak_ptr<WorkItem> wake_;
    bool cancelled_ = false;
    bool finished_ = false;
};

// The caller's handle on a started task.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> state) : state_(std::move(state)) {}

    void cancel() {
        if (state_) {
            state_->cancel();
        }
    }
    bool isCancelled() const { return state_ && state_->isCancelled(); }
    bool isFinished() const { return !state_ || state_->isFinished(); }
    bool operator==(const TaskHandle& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<TaskState> state_;
};

inline auto Task::promise_type::await_transform(Pause pause) {
    struct Awaiter {
        TaskState* state;
        std::chrono::nanoseconds duration;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle) const { state->suspendFor(duration); }
        void await_resume() const noexcept {}
    };
    return Awaiter{state, pause.duration};
}

inline auto Task::promise_type::await_transform(ContextQuery) {
    struct Awaiter {
        const TaskState* state;
        bool await_ready() const noexcept { return true; }
        void await_suspend(Handle) const noexcept {}
        const TaskState& await_resume() const noexcept { return *state; }
    };
    return Awaiter{state};
}

}  // namespace varonel::platform
