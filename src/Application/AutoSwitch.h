#pragma once

#include <optional>
#include <vector>

#include "Models/Layout.h"
#include "Models/Uuid.h"

namespace varonel {

// Which layout a monitor setup is restored to.
namespace AutoSwitch {

// The first that applies: the default layout among the current layouts, the auto-remembered
// layout, the last-used layout among the current layouts; none otherwise. An id that names no
// current layout counts as not set.
std::optional<Layout> resolveTarget(const std::optional<Uuid>& defaultLayoutID,
                                    const std::optional<Layout>& autoRemembered,
                                    const std::optional<Uuid>& lastUsedLayout,
                                    const std::vector<Layout>& currentLayouts);

}  // namespace AutoSwitch

}  // namespace varonel
