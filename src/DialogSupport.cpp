#include "DialogSupport.h"

#include "Platform/Workspace.h"

namespace varonel::DialogSupport {

std::vector<std::string> checkedIdentifiers(const platform::AlertView& answered, const Checklist& checklist) {
    std::vector<std::string> checked;
    for (const auto& [tag, bundleID] : checklist) {
        const platform::AlertView* checkbox = answered.find(tag);
        if (checkbox != nullptr && checkbox->on) {
            checked.push_back(bundleID);
        }
    }
    return checked;
}

std::optional<std::string> frontmostBundleID(platform::Workspace& workspace) {
    const auto frontmost = workspace.frontmostApplication();
    return frontmost ? frontmost->bundleIdentifier : std::nullopt;
}

std::optional<std::string> frontmostOtherBundleID(platform::Workspace& workspace) {
    auto bundleID = frontmostBundleID(workspace);
    if (bundleID && bundleID == workspace.mainBundleIdentifier()) {
        return std::nullopt;
    }
    return bundleID;
}

}  // namespace varonel::DialogSupport
