#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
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

// Damage done to a closed database file from outside, byte by byte, as a failing disk or another
// program would do it.

// Overwrites `count` bytes of the file from `offset` on with `value`.
inline void overwriteBytes(const std::filesystem::path& path, std::uint64_t offset, std::size_t count,
                           unsigned char value) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    const std::string bytes(count, static_cast<char>(value));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sets the header's write version to 3, a version this SQLite does not know: it still reads the
// file, but opens it read-only whatever the file's mode says.
inline void forbidWritingInTheHeader(const std::filesystem::path& path) {
    constexpr std::uint64_t writeVersionOffset = 18;
    overwriteBytes(path, writeVersionOffset, 1, 3);
}

// Overwrites the first page of an index (its root, or its only page in a small table) with bytes
// that are no page at all. The table's own pages stay sound, so the file still opens and answers
// queries that do not use the index. Returns the page's number.
inline std::int64_t damageIndexPage(const std::filesystem::path& path, const std::string& index) {
    std::int64_t page = 0;
    std::int64_t pageSize = 0;
    {
        SQLite::Database db(path, SQLite::OPEN_READONLY);
        SQLite::Statement root(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND name = ?");
        root.bind(1, index);
        if (!root.executeStep()) {
            throw std::runtime_error("no index " + index);
        }
        page = root.getColumn(0).getInt64();
        pageSize = db.execAndGet("PRAGMA page_size").getInt64();
    }
    overwriteBytes(path, static_cast<std::uint64_t>((page - 1) * pageSize), static_cast<std::size_t>(pageSize), 0xFF);
    return page;
}

}  // namespace varonel::testing
