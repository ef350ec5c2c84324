#pragma once

#include <memory>

#include "Platform/Menu.h"
#include "Platform/Workspace.h"

namespace varonel::platform {

// This program's own application object.
class ApplicationObject {
public:
    virtual ~ApplicationObject() = default;
    // Returns whether the platform accepted the policy.
    virtual bool setActivationPolicy(ActivationPolicy policy) = 0;
    virtual void setMainMenu(std::shared_ptr<Menu> menu) = 0;
    // Ends the program once the current event has been handled.
    virtual void terminate() = 0;
    // Brings this program to the front even while another application is active.
    virtual void activateIgnoringOtherApps() = 0;
};

}  // namespace varonel::platform
