#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Subscription.h"
#include "Platform/Value.h"

namespace varonel::platform {

enum class ActivationPolicy { regular, accessory, prohibited };

// A snapshot of one running application as the workspace reports it.
struct RunningApplication {
    Pid pid = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

enum class ActivationOptions : unsigned {
    none = 0,
    allWindows = 1,
    ignoringOtherApps = 2,
};

enum class WorkspaceNotification { didLaunchApplication, didTerminateApplication, didActivateApplication };

// What a workspace notification carries. The application is absent when the notification has no
// user info, no application entry or an entry of another kind.
struct WorkspaceEvent {
    std::optional<RunningApplication> application;
};

class Workspace {
public:
    virtual ~Workspace() = default;

    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) = 0;
    virtual std::optional<RunningApplication> runningApplication(Pid pid) = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Returns whether the application accepted the activation.
    virtual bool activate(Pid pid, ActivationOptions options) = 0;
    virtual bool openURL(const std::string& url) = 0;
    // The bundle identifier of this program itself.
    virtual std::optional<std::string> mainBundleIdentifier() = 0;

    // Delivered on the main loop while the subscription lives.
    virtual Subscription subscribe(WorkspaceNotification notification,
                                   std::function<void(const WorkspaceEvent&)> handler) = 0;
};

}  // namespace varonel::platform
