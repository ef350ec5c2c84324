#include "Storage/DatabaseMigrator.h"

#include <string>

#include <SQLiteCpp/Statement.h>

#include "Storage/DatabasePool.h"

namespace varonel {

void DatabaseMigrator::registerMigration(std::string identifier, Migration migration) {
    steps_.push_back(Step{std::move(identifier), std::move(migration)});
}

void DatabaseMigrator::migrate(DatabasePool& pool) const {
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
