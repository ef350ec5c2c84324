/*
 * Reads back which application checkboxes of an answered dialog are on, matching them by tag, and
 * names the frontmost application unless it is this program.
 */
#include "DialogSupport.h"

#include "Platform/Workspace.h"

namespace varonel::DialogSupport {

std::vector<std::string> checkedIdentifiers(const platform::AlertView& answered, const Checklist& checklist) {
    std::vector<std::string> checked;
    for (const auto& [tag, bundleID] : checklist) {
        // A tag missing from the answered view leaves its identifier out, as does a checkbox that
        // is off.
        const platform::AlertView* checkbox = answered.find(tag);
        if (checkbox != nullptr && checkbox->on) {
            checked.push_back(bundleID);
        }
    }
    return checked;
}

std::optional<std::string> frontmostOtherBundleID(platform::Workspace& workspace) {
    const auto frontmost = workspace.frontmostApplication();
    if (!frontmost || !frontmost->bundleIdentifier || frontmost->bundleIdentifier == workspace.mainBundleIdentifier()) {
        return std::nullopt;
    }
    return frontmost->bundleIdentifier;
}

}  // namespace varonel::DialogSupport
