#pragma once

#include <memory>

#include "Platform/Menu.h"
#include "Platform/Workspace.h"

namespace varonel::platform {

// Receives the application's launch notification.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() = 0;
};

// This program's own application object.
class ApplicationObject {
public:
    virtual ~ApplicationObject() = default;
    // Returns whether the platform accepted the policy.
    virtual bool setActivationPolicy(ActivationPolicy policy) = 0;
    virtual void setMainMenu(std::shared_ptr<Menu> menu) = 0;
    // Not owned: the caller keeps the delegate alive while the application runs.
    virtual void setDelegate(ApplicationDelegate* delegate) = 0;
    // Delivers the launch to the delegate from the main loop and runs the main event loop until
    // the program ends; returns the exit status.
    virtual int run() = 0;
    // Ends the program with this exit status once the current event has been handled.
    virtual void terminate(int exitStatus) = 0;
    // The status menu's quit.
    void terminate() { terminate(0); }
    // Brings this program to the front even while another application is active.
    virtual void activateIgnoringOtherApps() = 0;
};

}  // namespace varonel::platform
