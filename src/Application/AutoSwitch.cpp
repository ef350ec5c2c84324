/*
 * Picks the layout a monitor setup is restored to, looking ids up in the current layouts.
 */
#include "Application/AutoSwitch.h"

#include <algorithm>

namespace varonel::AutoSwitch {

namespace {

// The first layout whose id matches; nothing when the id is unset.
std::optional<Layout> find(const std::optional<Uuid>& id, const std::vector<Layout>& layouts) {
    if (!id) {
        return std::nullopt;
    }
    const auto found =
        std::find_if(layouts.begin(), layouts.end(), [&](const Layout& layout) { return layout.id == *id; });
    if (found == layouts.end()) {
        return std::nullopt;
    }
    return *found;
}

}  // namespace

std::optional<Layout> resolveTarget(const std::optional<Uuid>& defaultLayoutID,
                                    const std::optional<Layout>& autoRemembered,
                                    const std::optional<Uuid>& lastUsedLayout,
                                    const std::vector<Layout>& currentLayouts) {
    if (auto layout = find(defaultLayoutID, currentLayouts)) {
        return layout;
    }
    // Returned as given, without checking that it is among the current layouts.
    if (autoRemembered) {
        return autoRemembered;
    }
    return find(lastUsedLayout, currentLayouts);
}

}  // namespace varonel::AutoSwitch
