#include "Storage/DatabaseMigrator.h"

#include <algorithm>
#include <set>
#include <string>

#include <SQLiteCpp/Statement.h>

#include "Storage/DatabasePool.h"

namespace varonel {

void DatabaseMigrator::registerMigration(std::string identifier, Migration migration) {
    steps_.push_back(Step{std::move(identifier), std::move(migration)});
}

bool DatabaseMigrator::migrationDue(DatabasePool& pool) const {
    // On the writer, so that no reader connection exists before the schema is final.
    return pool.readOnWriter([&](SQLite::Database& db) {
        if (!db.tableExists(bookkeepingTable)) {
            return true;
        }
        std::set<std::string> applied;
        SQLite::Statement query(db, std::string("SELECT identifier FROM ") + bookkeepingTable);
        while (query.executeStep()) {
            applied.insert(query.getColumn(0).getString());
        }
        return std::any_of(steps_.begin(), steps_.end(),
                           [&](const Step& step) { return !applied.contains(step.identifier); });
    });
}

void DatabaseMigrator::migrate(DatabasePool& pool) const {
    // Looked at without the write lock first: a file that is up to date is only read, so another
    // program holding the write lock does not keep it from opening.
    if (!migrationDue(pool)) {
        return;
    }
    const std::string table = bookkeepingTable;
    pool.write([&](SQLite::Database& db) {
        db.exec("CREATE TABLE IF NOT EXISTS " + table + " (identifier TEXT NOT NULL PRIMARY KEY)");
    });
    for (const Step& step : steps_) {
        // Checked inside the migration's own transaction, so another process migrating the same file
        // at the same time cannot make a migration run twice.
        pool.write([&](SQLite::Database& db) {
            SQLite::Statement applied(db, "SELECT 1 FROM " + table + " WHERE identifier = ?");
            applied.bind(1, step.identifier);
            if (applied.executeStep()) {
                return;
            }
            step.migration(db);
            SQLite::Statement record(db, "INSERT INTO " + table + " (identifier) VALUES (?)");
            record.bind(1, step.identifier);
            record.exec();
        });
    }
}

}  // namespace varonel
