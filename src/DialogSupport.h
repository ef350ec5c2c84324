#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Models/ApplicationTitle.h"
#include "Platform/Alerts.h"

namespace varonel {

namespace platform {
class Workspace;
}

// What the save, update, rename and naming dialogs have in common.
namespace DialogSupport {

// Width of the dialogs' accessory views, and the height of one checkbox row.
inline constexpr double accessoryWidth = 260;
inline constexpr double rowHeight = 22;

// The tag of the first application checkbox; checkbox k carries this plus k.
inline constexpr std::int64_t firstCheckboxTag = 100;

// One checkbox per application: tag and bundle identifier, in the order they are listed.
using Checklist = std::vector<std::pair<std::int64_t, std::string>>;

// Adds one checkbox per identifier to the container, in the given order from the top down (the
// last at y = 0), each titled with its application title, on when `isOn` says so and standing for
// its application by identifier, as titles may repeat. Returns the pairs to read the answer back with.
template <typename IsOn>
Checklist addCheckboxes(platform::AlertView& container, const std::vector<std::string>& bundleIDs,
                        platform::Workspace& workspace, IsOn isOn);

// The identifiers whose checkbox the user left on, in the checklist's order.
std::vector<std::string> checkedIdentifiers(const platform::AlertView& answered, const Checklist& checklist);

// The bundle identifier of the frontmost application; none when there is no frontmost application,
// it has none, or it is this program itself: that is frontmost only because it brought itself
// forward for a dialog (this one or an earlier one), and it is never part of a layout.
std::optional<std::string> frontmostOtherBundleID(platform::Workspace& workspace);

template <typename IsOn>
Checklist addCheckboxes(platform::AlertView& container, const std::vector<std::string>& bundleIDs,
                        platform::Workspace& workspace, IsOn isOn) {
    Checklist checklist;
    const ApplicationTitle::Snapshot titles(workspace);
    const auto n = static_cast<double>(bundleIDs.size());
    for (std::size_t k = 0; k < bundleIDs.size(); ++k) {
        const std::int64_t tag = firstCheckboxTag + static_cast<std::int64_t>(k);
        const double y = (n - 1 - static_cast<double>(k)) * rowHeight;
        container.subviews.push_back(platform::AlertView::checkbox(platform::Rect(0, y, accessoryWidth, rowHeight),
                                                                   titles.of(bundleIDs[k]), isOn(bundleIDs[k]), tag,
                                                                   bundleIDs[k]));
        checklist.emplace_back(tag, bundleIDs[k]);
    }
    return checklist;
}

}  // namespace DialogSupport

}  // namespace varonel
