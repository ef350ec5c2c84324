#include "Application/AutoRememberMerge.h"

namespace varonel::AutoRememberMerge {

PositionsMap merge(const PositionsMap& existing, const PositionsMap& snapshot, const std::set<std::string>& launching) {
    PositionsMap result = existing;
    for (const auto& [bundleID, frames] : snapshot) {
        // A launching application's first windows are not yet where it will keep them.
        if (!launching.contains(bundleID)) {
            result[bundleID] = frames;
        }
    }
    return result;
}

}  // namespace varonel::AutoRememberMerge
