#pragma once

#include <filesystem>

#include "Storage/DatabasePool.h"

namespace varonel {

namespace platform {
class FileManager;
}

// The database file holding the saved layouts and the per-setup records, open for the life of the
// process with its schema brought up to date.
class AppDatabase {
public:
    // "app.db" in the folder "Varonel" of the user's first Application Support directory; the folder
    // is created when missing. Fails with std::filesystem::filesystem_error when there is no such
    // directory or the folder cannot be created, and as the path constructor does after that.
    explicit AppDatabase(platform::FileManager& fileManager);
    // Opens (creating when missing) the file and applies the pending migrations; fails with
    // StorageError when the file cannot be used as a database or a migration fails.
    explicit AppDatabase(const std::filesystem::path& path);

    DatabasePool& pool() { return pool_; }

private:
    static std::filesystem::path defaultPath(platform::FileManager& fileManager);

    DatabasePool pool_;
};

}  // namespace varonel
