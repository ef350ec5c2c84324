#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "Platform/ApplicationObject.h"

namespace varonel::sim {

// This program's application object; it records what it was asked to do. Termination is only
// recorded: the process goes on.
class SimApplicationObject final : public platform::ApplicationObject {
public:
    bool setActivationPolicy(platform::ActivationPolicy policy) override {
        activationPolicy_ = policy;
        return true;
    }
    void setMainMenu(std::shared_ptr<platform::Menu> menu) override { mainMenu_ = std::move(menu); }
    void terminate() override { ++terminationRequests_; }
    void activateIgnoringOtherApps() override {
        ++activations_;
        if (onActivate_) {
            onActivate_();
        }
    }

    // The control face.
    std::optional<platform::ActivationPolicy> activationPolicy() const { return activationPolicy_; }
    const std::shared_ptr<platform::Menu>& mainMenu() const { return mainMenu_; }
    std::size_t terminationRequests() const { return terminationRequests_; }
    std::size_t activations() const { return activations_; }
    // What the desktop does when the program activates itself.
    void setActivationHandler(std::function<void()> handler) { onActivate_ = std::move(handler); }

private:
    std::optional<platform::ActivationPolicy> activationPolicy_;
    std::shared_ptr<platform::Menu> mainMenu_;
    std::size_t terminationRequests_ = 0;
    std::size_t activations_ = 0;
    std::function<void()> onActivate_;
};

}  // namespace varonel::sim
