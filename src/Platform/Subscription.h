/*
 * A move-only owner of a cancel callback that runs it at most once: on `reset`, on destruction, or
 * when a live subscription is overwritten by move-assignment; a moved-from or default-built
 * subscription holds nothing and cancels nothing.
 */
#pragma once

#include <functional>
#include <utility>

namespace varonel::platform {

// Keeps a registration with a notification centre alive; destroying it unregisters.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    ~Subscription() { reset(); }

    void reset() {
        // The callback is cleared before it runs, so a nested `reset` finds nothing left to call.
        if (auto cancel = std::exchange(cancel_, nullptr)) {
            cancel();
        }
    }

private:
    std::function<void()> cancel_;
};

}  // namespace varonel::platform
