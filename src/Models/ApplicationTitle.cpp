/*
 * Turns bundle identifiers into titles: the localized name of the first running application with
 * that identifier, else the part after the last dot. of asks the workspace on every call. Snapshot
 * reads the running applications once and answers later lookups from its map.
 */
#include "Models/ApplicationTitle.h"

#include "Platform/Workspace.h"

namespace varonel::ApplicationTitle {
namespace {

std::string lastPart(const std::string& bundleID) {
    const auto lastDot = bundleID.rfind('.');
    return lastDot == std::string::npos ? bundleID : bundleID.substr(lastDot + 1);
}

}  // namespace

std::string of(const std::string& bundleID, platform::Workspace& workspace) {
    const auto running = workspace.runningApplications(bundleID);
    if (!running.empty() && running.front().localizedName) {
        return *running.front().localizedName;
    }
    return lastPart(bundleID);
}

Snapshot::Snapshot(platform::Workspace& workspace) {
    for (auto& app : workspace.runningApplications()) {
        if (app.bundleIdentifier) {
            // try_emplace keeps the first application with each identifier and stores a missing
            // name too, so of falls back to the last part for it.
            firstNames_.try_emplace(*app.bundleIdentifier, std::move(app.localizedName));
        }
    }
}

std::string Snapshot::of(const std::string& bundleID) const {
    const auto found = firstNames_.find(bundleID);
    if (found != firstNames_.end() && found->second) {
        return *found->second;
    }
    return lastPart(bundleID);
}

}  // namespace varonel::ApplicationTitle
