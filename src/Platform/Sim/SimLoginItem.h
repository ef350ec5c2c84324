#pragma once

#include <vector>

#include "Platform/LoginItem.h"

namespace varonel::sim {

// The login-item service. Registering enables the item and unregistering disables it, unless the
// service is set to refuse, when both fail and leave the status alone.
class SimLoginItem final : public platform::LoginItem {
public:
    enum class Request { registration, unregistration };

    platform::LoginItemStatus status() override { return status_; }
    bool registerMainApp() override;
    bool unregisterMainApp() override;

    // The control face.
    void setStatus(platform::LoginItemStatus status) { status_ = status; }
    void setRefuses(bool refuses) { refuses_ = refuses; }
    // Every request made, granted or not.
    const std::vector<Request>& requests() const { return requests_; }

private:
    bool grant(Request request, platform::LoginItemStatus statusAfter);

    platform::LoginItemStatus status_ = platform::LoginItemStatus::notRegistered;
    bool refuses_ = false;
    std::vector<Request> requests_;
};

}  // namespace varonel::sim
