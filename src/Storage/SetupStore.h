#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/Layout.h"

namespace varonel {

class AppDatabase;

// One record per monitor setup in the table `setups`, keyed by the setup's signature: its name, its
// default and last-used layouts, and the arrangement captured while it was in force. Every write
// creates the row when missing and changes only its own columns; rows are never deleted. Failures
// are thrown to the caller as by LayoutStore; nothing is logged.
class SetupStore {
public:
    // The wall clock that stamps the auto-remembered layout.
    using Clock = std::function<TimePoint()>;

    SetupStore(AppDatabase& db, Clock now) : db_(db), now_(std::move(now)) {}

    // Absent for no row and for the empty name.
    std::optional<std::string> name(const std::string& signature);
    void setName(const std::string& name, const std::string& signature);

    // Absent for no row, NULL, or text that is not a UUID.
    std::optional<Uuid> defaultLayoutID(const std::string& signature);
    void setDefaultLayoutID(const std::optional<Uuid>& id, const std::string& signature);

    std::optional<Uuid> lastUsedLayout(const std::string& signature);
    void setLastUsedLayout(const Uuid& id, const std::string& signature);

    // Replaces the four captured columns together; an absent focus is stored as NULL.
    void setAutoRemember(const PositionsMap& positions, const std::vector<std::string>& windowOrder,
                         const std::optional<std::string>& focusedBundleID, const std::vector<ZSlot>& zOrder,
                         const std::string& signature);
    // The captured arrangement as a layout made anew on every call: a fresh id, no name, no stacking
    // order, both times now. Absent when nothing, or no application, has been captured.
    std::optional<Layout> autoRememberLayout(const std::string& signature);
    // The captured positions alone, for merging a new capture into them: the empty map when nothing
    // has been captured. Fails as `autoRememberLayout` does for the positions; the other captured
    // columns are not read, so none of them can fail it.
    PositionsMap autoRememberPositions(const std::string& signature);
    // Absent for no row, NULL or an unreadable document; an empty list is present.
    std::optional<std::vector<ZSlot>> autoRememberZOrder(const std::string& signature);

private:
    AppDatabase& db_;
    Clock now_;
};

}  // namespace varonel
