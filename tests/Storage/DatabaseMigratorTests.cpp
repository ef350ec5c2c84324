/*
 * Checks how DatabaseMigrator runs registered migrations against a DatabasePool: in registration
 * order, each one recorded in the bookkeeping table once it succeeds, and a migration that throws
 * rolls back only its own changes, passes its exception on and stops every migration registered
 * after it.
 */
#include <gtest/gtest.h>

#include "Storage/DatabaseMigrator.h"
#include "Storage/DatabasePool.h"
#include "StorageTestSupport.h"

namespace varonel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(DatabaseMigrator, FailingMigrationRollsBackAloneAndStopsTheRest) {
    testing::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "test.db";
    std::vector<std::string> ran;
    DatabaseMigrator migrator;
    migrator.registerMigration("v1_first", [&](SQLite::Database& db) {
        ran.push_back("v1_first");
        db.exec("CREATE TABLE first (value TEXT)");
    });
    migrator.registerMigration("v2_broken", [&](SQLite::Database& db) {
        ran.push_back("v2_broken");
        db.exec("CREATE TABLE second (value TEXT)");
        throw std::runtime_error("broken migration");
    });
    migrator.registerMigration("v3_after", [&](SQLite::Database&) { ran.push_back("v3_after"); });
    {
        DatabasePool pool(file);
        EXPECT_THROW(migrator.migrate(pool), std::runtime_error);
        // The second call skips v1_first, which is already recorded, and retries v2_broken, which
        // fails again; so v2_broken runs twice, v3_after never runs, and only the first table
        // survives.
        EXPECT_THROW(migrator.migrate(pool), std::runtime_error);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"v1_first", "v2_broken", "v2_broken"}));

    testing::DirectConnection connection(file);
    EXPECT_EQ(connection.rows(std::string("SELECT identifier FROM ") + DatabaseMigrator::bookkeepingTable),
              (Rows{{"v1_first"}}));
    EXPECT_EQ(connection.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> '" +
                              std::string(DatabaseMigrator::bookkeepingTable) + "' ORDER BY name"),
              (Rows{{"first"}}));
}

}  // namespace
}  // namespace varonel
