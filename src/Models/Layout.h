#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/Uuid.h"

namespace varonel {

namespace platform {
class Workspace;
}

namespace ApplicationTitle {
class Snapshot;
}

// A moment as seconds since the Unix epoch, kept as a 64-bit float.
using TimePoint = std::chrono::sys_time<std::chrono::duration<double>>;

// One normalised frame: x, y, width and height as fractions of the desktop canvas. A well-formed
// frame has exactly four numbers; stored frames are taken as they come and checked where used.
using NormalizedFrame = std::vector<float>;

// Bundle identifier to the normalised frames of that application's windows, in capture order.
using PositionsMap = std::map<std::string, std::vector<NormalizedFrame>>;

// One stacking-order entry: a window named by its application and its index among that
// application's slot-counted windows.
struct ZSlot {
    std::string bundleID;
    std::int64_t slot = 0;

    friend bool operator==(const ZSlot&, const ZSlot&) = default;
};

// One window arrangement of one monitor setup.
struct Layout {
    Uuid id;
    std::optional<std::string> name;
    std::string monitorBucket;
    PositionsMap positions;
    std::vector<std::string> windowOrder;  // back to front
    std::optional<std::string> focusedBundleID;
    std::vector<ZSlot> zOrder;  // frontmost first
    TimePoint createdAt;
    TimePoint lastUsedAt;

    // The name, or else the titles of the layout's applications in bundle-identifier order
    // joined with " + ".
    std::string displayName(platform::Workspace& workspace) const;
    // The same, with the titles of one reading of the running applications.
    std::string displayName(const ApplicationTitle::Snapshot& titles) const;

    friend bool operator==(const Layout&, const Layout&) = default;
};

}  // namespace varonel
