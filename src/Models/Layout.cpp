#include "Models/Layout.h"

#include "Models/ApplicationTitle.h"

namespace varonel {

std::string Layout::displayName(platform::Workspace& workspace) const {
    return displayName(ApplicationTitle::Snapshot(workspace));
}

std::string Layout::displayName(const ApplicationTitle::Snapshot& titles) const {
    if (name) {
        return *name;
    }
    // The map's keys are already in byte order, which for UTF-8 is the order of code points.
    std::string result;
    bool first = true;
    for (const auto& [bundleID, frames] : positions) {
        if (!first) {
            result += " + ";
        }
        first = false;
        result += titles.of(bundleID);
    }
    return result;
}

}  // namespace varonel
