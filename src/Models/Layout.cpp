#include "Models/Layout.h"

#include "Models/ApplicationTitle.h"

namespace varonel {

std::string Layout::displayName(platform::Workspace& workspace) const {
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
        result += ApplicationTitle::of(bundleID, workspace);
    }
    return result;
}

}  // namespace varonel
