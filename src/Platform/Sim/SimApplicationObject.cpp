#include "Platform/Sim/SimApplicationObject.h"

namespace varonel::sim {

int SimApplicationObject::run() {
    running_ = true;
    // The delegate is looked up when the launch is delivered, as the platform does.
    loop_.async([this] {
        if (delegate_) {
            delegate_->applicationDidFinishLaunching();
        }
    });
    if (driver_) {
        // Through a copy, so that the driver may replace itself.
        auto driver = driver_;
        driver();
    } else {
        loop_.runUntilIdle();
    }
    running_ = false;
    return terminations_.empty() ? 0 : terminations_.front();
}

}  // namespace varonel::sim
