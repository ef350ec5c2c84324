#include "Platform/MainLoop.h"

namespace varonel::platform {

TaskState::TaskState(MainLoop& loop, Task::Handle coroutine) : loop_(loop), coroutine_(coroutine) {
    coroutine_.promise().state = this;
}

TaskState::~TaskState() {
    if (coroutine_) {
        coroutine_.destroy();
    }
}

void TaskState::resume() {
    if (finished_ || !coroutine_) {
        return;
    }
    wake_.reset();
    coroutine_.resume();
    if (coroutine_.done()) {
        finished_ = true;
        // Release the frame's locals at once rather than with the last handle.
        std::exchange(coroutine_, {}).destroy();
    }
}

void TaskState::cancel() {
    if (cancelled_ || finished_) {
        return;
    }
    cancelled_ = true;
    if (auto wake = std::exchange(wake_, {}).lock()) {
        // End the pause early: the scheduled wake-up is dropped and the task goes on at once.
        wake->cancel();
        loop_.async([self = shared_from_this()] { self->resume(); });
    }
}

void TaskState::suspendFor(std::chrono::nanoseconds duration) {
    auto self = shared_from_this();
    if (cancelled_) {
        loop_.async([self] { self->resume(); });
        return;
    }
    auto wake = std::make_shared<WorkItem>([self] { self->resume(); });
    wake_ = wake;
    loop_.asyncAfter(duration, std::move(wake));
}

TaskHandle MainLoop::start(Task task) {
    auto state = std::make_shared<TaskState>(*this, task.release());
    async([state] { state->resume(); });
    return TaskHandle(state);
}

}  // namespace varonel::platform
