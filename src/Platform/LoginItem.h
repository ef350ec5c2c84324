#pragma once

namespace varonel::platform {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// The login-item registration of the program itself: launched at login while enabled.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual LoginItemStatus status() = 0;
    // Each returns whether the service carried the change out.
    virtual bool registerMainApp() = 0;
    virtual bool unregisterMainApp() = 0;
};

}  // namespace varonel::platform
