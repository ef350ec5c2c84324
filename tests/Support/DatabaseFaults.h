#pragma once

#include <filesystem>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace varonel::testing {

// Ways to make a running program's database fail from test code, through connections of the
// test's own to the same file. Nothing in the program is changed or replaced.

// Holds the database's write lock from a second connection for as long as it lives. The program's
// writer does not wait for a lock, so each of its writes fails at once ("database is locked");
// its reads go on, since readers of a write-ahead-log database are not blocked by a writer.
class HeldWriteLock {
public:
    explicit HeldWriteLock(const std::filesystem::path& path) : db_(path, SQLite::OPEN_READWRITE) {
        db_.exec("BEGIN IMMEDIATE");
    }
    ~HeldWriteLock() {
        try {
            db_.exec("ROLLBACK");
        } catch (...) {
        }
    }
    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;

private:
    SQLite::Database db_;
};

// Takes a table out of the program's sight for as long as it lives by renaming it, so that every
// read and every write of it fails as a failure of the database ("no such table"), at once and
// without waiting on a lock. Its rows come back untouched under the old name.
class HiddenTable {
public:
    HiddenTable(const std::filesystem::path& path, std::string table)
        : db_(path, SQLite::OPEN_READWRITE), table_(std::move(table)) {
        db_.exec("ALTER TABLE " + table_ + " RENAME TO " + hiddenName());
    }
    ~HiddenTable() {
        try {
            db_.exec("ALTER TABLE " + hiddenName() + " RENAME TO " + table_);
        } catch (...) {
        }
    }
    HiddenTable(const HiddenTable&) = delete;
    HiddenTable& operator=(const HiddenTable&) = delete;

private:
    std::string hiddenName() const { return table_ + "_hidden_by_test"; }

    SQLite::Database db_;
    std::string table_;
};

// Stores bytes as a setup's captured positions document with plain SQL, creating the setup's row
// when it has none: a way to plant a document that no writer of the program would produce.
inline void storeRawCapturedPositions(const std::filesystem::path& path, const std::string& signature,
                                      const std::string& document) {
    SQLite::Database db(path, SQLite::OPEN_READWRITE);
    SQLite::Statement statement(db,
                                "INSERT INTO setups (signature, name, autoRememberData) VALUES (?, '', ?) "
                                "ON CONFLICT(signature) DO UPDATE SET autoRememberData = excluded.autoRememberData");
    statement.bind(1, signature);
    statement.bind(2, static_cast<const void*>(document.data()), static_cast<int>(document.size()));
    statement.exec();
}

}  // namespace varonel::testing
