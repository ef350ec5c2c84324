#pragma once

#include <functional>
#include <map>
#include <memory>

#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Subscription.h"

namespace varonel::sim {

// The subscribers of a notification centre, by notification. Deliveries run on the main loop and
// reach only the subscribers still subscribed when a delivery runs, as the platform's centres do.
template <typename Name, typename... Args>
class SimSubscribers {
public:
    using Handler = std::function<void(const Args&...)>;

    explicit SimSubscribers(SimMainLoop& loop) : loop_(loop) {}

    platform::Subscription subscribe(const Name& name, Handler handler) {
        auto shared = std::make_shared<Handler>(std::move(handler));
        handlers_.emplace(name, shared);
        return platform::Subscription([this, name, weak = std::weak_ptr<Handler>(shared)] {
            const auto range = handlers_.equal_range(name);
            for (auto it = range.first; it != range.second; ++it) {
                if (it->second == weak.lock()) {
                    handlers_.erase(it);
                    return;
                }
            }
        });
    }

    void post(const Name& name, const Args&... args) {
        const auto range = handlers_.equal_range(name);
        for (auto it = range.first; it != range.second; ++it) {
            loop_.async([weak = std::weak_ptr<Handler>(it->second), args...] {
                if (const auto handler = weak.lock()) {
                    (*handler)(args...);
                }
            });
        }
    }

private:
    SimMainLoop& loop_;
    std::multimap<Name, std::shared_ptr<Handler>> handlers_;
};

}  // namespace varonel::sim
