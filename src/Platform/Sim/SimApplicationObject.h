#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/ApplicationObject.h"
#include "Platform/Sim/SimMainLoop.h"

namespace varonel::sim {

// This program's application object on the simulated main loop; it records what it was asked to
// do. Termination is recorded and ends `run`; the process goes on.
class SimApplicationObject final : public platform::ApplicationObject {
public:
    explicit SimApplicationObject(SimMainLoop& loop) : loop_(loop) {}

    // The port face.
    bool setActivationPolicy(platform::ActivationPolicy policy) override {
        activationPolicy_ = policy;
        return true;
    }
    void setMainMenu(std::shared_ptr<platform::Menu> menu) override { mainMenu_ = std::move(menu); }
    void setDelegate(platform::ApplicationDelegate* delegate) override { delegate_ = delegate; }
    // Posts the launch to the delegate, then lets the run-loop driver play time forward; without a
    // driver, runs what is due now. Returns the status of the first termination, 0 when none.
    int run() override;
    using platform::ApplicationObject::terminate;
    void terminate(int exitStatus) override { terminations_.push_back(exitStatus); }
    void activateIgnoringOtherApps() override {
        ++activations_;
        if (onActivate_) {
            onActivate_();
        }
    }

    // The control face.
    // Plays time forward while the application runs; returns when it is done or once
    // `terminationRequested()` is true.
    void setRunLoopDriver(std::function<void()> driver) { driver_ = std::move(driver); }
    bool isRunning() const { return running_; }
    bool terminationRequested() const { return !terminations_.empty(); }
    // Every termination asked for, with its exit status, in order.
    const std::vector<int>& terminations() const { return terminations_; }
    std::size_t terminationRequests() const { return terminations_.size(); }
    platform::ApplicationDelegate* delegate() const { return delegate_; }
    std::optional<platform::ActivationPolicy> activationPolicy() const { return activationPolicy_; }
    const std::shared_ptr<platform::Menu>& mainMenu() const { return mainMenu_; }
    std::size_t activations() const { return activations_; }
    // What the desktop does when the program activates itself.
    void setActivationHandler(std::function<void()> handler) { onActivate_ = std::move(handler); }

private:
    SimMainLoop& loop_;
    std::function<void()> driver_;
    platform::ApplicationDelegate* delegate_ = nullptr;
    bool running_ = false;
    std::optional<platform::ActivationPolicy> activationPolicy_;
    std::shared_ptr<platform::Menu> mainMenu_;
    std::vector<int> terminations_;
    std::size_t activations_ = 0;
    std::function<void()> onActivate_;
};

}  // namespace varonel::sim
