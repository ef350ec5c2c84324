/*
 * Opens the program's database and builds its schema through an ordered list of named migrations.
 * The file-manager constructor works out the path, creating the folder, then delegates to the path
 * constructor, which opens the pool and migrates it before the object can be used.
 */
#include "Storage/AppDatabase.h"

#include <system_error>

#include <SQLiteCpp/Database.h>

#include "Platform/FileManager.h"
#include "Storage/DatabaseMigrator.h"

namespace varonel {
namespace {

// Registration order is the apply order: the baseline tables come first, then the two added
// columns, each ALTER relying on its table from v1. Identifiers are recorded in the database, so
// renaming one would make it run again on files that already applied it.
DatabaseMigrator schemaMigrator() {
    DatabaseMigrator migrator;
    migrator.registerMigration("v1_baseline", [](SQLite::Database& db) {
        db.exec("CREATE TABLE layouts ("
                "id TEXT PRIMARY KEY, "
                "name TEXT, "
                "positionsData BLOB NOT NULL, "
                "monitorBucket TEXT NOT NULL, "
                "windowOrderData BLOB, "
                "focusedBundleID TEXT, "
                "createdAt DOUBLE NOT NULL, "
                "lastUsedAt DOUBLE NOT NULL)");
        db.exec("CREATE TABLE setups ("
                "signature TEXT PRIMARY KEY, "
                "name TEXT NOT NULL, "
                "defaultLayoutID TEXT, "
                "lastUsedLayout TEXT, "
                "autoRememberData BLOB, "
                "autoRememberOrder BLOB, "
                "autoRememberFocus TEXT)");
    });
    migrator.registerMigration("v2_add_zorder", [](SQLite::Database& db) {
        db.exec("ALTER TABLE setups ADD COLUMN autoRememberZOrder BLOB");
    });
    migrator.registerMigration("v3_add_layout_zorder",
                               [](SQLite::Database& db) { db.exec("ALTER TABLE layouts ADD COLUMN zOrderData BLOB"); });
    return migrator;
}

}  // namespace

AppDatabase::AppDatabase(platform::FileManager& fileManager) : AppDatabase(defaultPath(fileManager)) {}

// pool_ is the only member, so it is opened before the body runs and the migration always sees an
// open pool.
AppDatabase::AppDatabase(const std::filesystem::path& path) : pool_(path) { schemaMigrator().migrate(pool_); }

std::filesystem::path AppDatabase::defaultPath(platform::FileManager& fileManager) {
    const std::vector<std::filesystem::path> directories = fileManager.applicationSupportDirectories();
    if (directories.empty()) {
        throw std::filesystem::filesystem_error("no Application Support directory",
                                                std::make_error_code(std::errc::no_such_file_or_directory));
    }
    // Only the first directory is used, even when several are returned.
    const std::filesystem::path folder = directories.front() / "Varonel";
    if (const std::error_code error = fileManager.createDirectory(folder)) {
        throw std::filesystem::filesystem_error("cannot create the database folder", folder, error);
    }
    return folder / "app.db";
}

}  // namespace varonel
