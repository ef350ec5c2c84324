#pragma once

#include <functional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace varonel {

class DatabasePool;

// Brings a database's schema up to date with named migrations, applied in the order they were
// registered. The identifiers of applied migrations are kept in a bookkeeping table of the database.
class DatabaseMigrator {
public:
    using Migration = std::function<void(SQLite::Database&)>;

    static constexpr const char* bookkeepingTable = "appliedMigrations";

    void registerMigration(std::string identifier, Migration migration);

    // Applies every registered migration not yet recorded, each in its own write transaction together
    // with its record. A failing migration leaves the ones before it applied and fails the call.
    // Recorded identifiers that are not registered here are left alone. When none is due, the call
    // only reads.
    void migrate(DatabasePool& pool) const;

private:
    // Whether a registered migration is not yet recorded, read in a read transaction of the writer.
    bool migrationDue(DatabasePool& pool) const;

    struct Step {
        std::string identifier;
        Migration migration;
    };
    std::vector<Step> steps_;
};

}  // namespace varonel
