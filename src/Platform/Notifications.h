#pragma once

#include <functional>
#include <string>

#include "Platform/Subscription.h"

namespace varonel::platform {

namespace distributed {
inline constexpr const char* screenIsLocked = "com.apple.screenIsLocked";
inline constexpr const char* screenIsUnlocked = "com.apple.screenIsUnlocked";
}  // namespace distributed

class Notifications {
public:
    virtual ~Notifications() = default;

    // Screen parameters changed (displays connected, removed, rearranged or resized); delivered
    // on the main loop while the subscription lives.
    virtual Subscription subscribeScreenParameters(std::function<void()> handler) = 0;
    // A distributed notification by name, delivered on the main loop.
    virtual Subscription subscribeDistributed(const std::string& name, std::function<void()> handler) = 0;
};

}  // namespace varonel::platform
