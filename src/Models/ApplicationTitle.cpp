#include "Models/ApplicationTitle.h"

#include "Platform/Workspace.h"

namespace varonel::ApplicationTitle {

std::string of(const std::string& bundleID, platform::Workspace& workspace) {
    const auto running = workspace.runningApplications(bundleID);
    if (!running.empty() && running.front().localizedName) {
        return *running.front().localizedName;
    }
    const auto lastDot = bundleID.rfind('.');
    return lastDot == std::string::npos ? bundleID : bundleID.substr(lastDot + 1);
}

}  // namespace varonel::ApplicationTitle
