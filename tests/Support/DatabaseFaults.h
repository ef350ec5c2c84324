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

// Writes `bytes` over the file's own from `offset` on.
inline void overwriteBytes(const std::filesystem::path& path, std::uint64_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites `count` bytes of the file from `offset` on with `value`.
inline void overwriteBytes(const std::filesystem::path& path, std::uint64_t offset, std::size_t count,
                           unsigned char value) {
    overwriteBytes(path, offset, std::string(count, static_cast<char>(value)));
}

inline std::string readBytes(const std::filesystem::path& path, std::uint64_t offset, std::size_t count) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(count, '\0');
    if (!file.read(bytes.data(), static_cast<std::streamsize>(count))) {
        throw std::runtime_error("cannot read " + std::to_string(count) + " bytes of " + path.string());
    }
    return bytes;
}

// Sets the header's write version to 3, a version this SQLite does not know: it still reads the
// file, but opens it read-only whatever the file's mode says.
inline void forbidWritingInTheHeader(const std::filesystem::path& path) {
    constexpr std::uint64_t writeVersionOffset = 18;
    overwriteBytes(path, writeVersionOffset, 1, 3);
}

// Where the first page of an index (its root, or its only page in a small table) lies in the file.
struct IndexPage {
    std::int64_t number;
    std::int64_t size;

    std::uint64_t offset() const { return static_cast<std::uint64_t>((number - 1) * size); }
};

inline IndexPage firstPageOfIndex(const std::filesystem::path& path, const std::string& index) {
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement root(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND name = ?");
    root.bind(1, index);
    if (!root.executeStep()) {
        throw std::runtime_error("no index " + index);
    }
    return IndexPage{root.getColumn(0).getInt64(), db.execAndGet("PRAGMA page_size").getInt64()};
}

// Overwrites the first page of an index with bytes that are no page at all. The table's own pages
// stay sound, so the file still opens and answers queries that do not use the index. Returns the
// page's number.
inline std::int64_t damageIndexPage(const std::filesystem::path& path, const std::string& index) {
    const IndexPage page = firstPageOfIndex(path, index);
    overwriteBytes(path, page.offset(), static_cast<std::size_t>(page.size), 0xFF);
    return page.number;
}

// Makes an index of a closed file disagree with its table while every page stays well-formed, as a
// page written back from another state of the same file would: `change` runs on a copy of the file,
// and the copy's page of the index is then written over the file's own. The index must fit in one
// page, so that its first page is all of it.
template <typename Change>
void takeIndexPageFromAChangedCopy(const std::filesystem::path& path, const std::string& index, Change&& change) {
    const auto log = [](const std::filesystem::path& file) { return std::filesystem::path(file.string() + "-wal"); };
    if (std::filesystem::exists(log(path))) {
        throw std::runtime_error(path.string() + " has a log not yet written back into it");
    }
    const std::filesystem::path copy = path.string() + ".changed";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    {
        SQLite::Database db(copy, SQLite::OPEN_READWRITE);
        change(db);
    }
    if (std::filesystem::exists(log(copy))) {
        throw std::runtime_error("the change left a log beside " + copy.string());
    }
    const IndexPage page = firstPageOfIndex(path, index);
    const std::string bytes = readBytes(copy, page.offset(), static_cast<std::size_t>(page.size));
    // A leaf page of an index starts with the kind 10; anything else means the index spans pages.
    constexpr char indexLeafPage = 10;
    if (page.number == 1 || bytes[0] != indexLeafPage) {
        throw std::runtime_error("the index " + index + " is not one leaf page");
    }
    overwriteBytes(path, page.offset(), bytes);
    std::filesystem::remove(copy);
}

// The setups' primary-key index loses the entry of `signature`; the table keeps its row.
inline void leaveSetupOutOfItsIndex(const std::filesystem::path& path, const std::string& signature) {
    takeIndexPageFromAChangedCopy(path, "sqlite_autoindex_setups_1", [&](SQLite::Database& db) {
        SQLite::Statement remove(db, "DELETE FROM setups WHERE signature = ?");
        remove.bind(1, signature);
        if (remove.exec() != 1) {
            throw std::runtime_error("no setup " + signature);
        }
    });
}

// The layouts' primary-key index gains the key `id`, which no row of the table has.
inline void addStrayKeyToLayoutsIndex(const std::filesystem::path& path, const std::string& id) {
    takeIndexPageFromAChangedCopy(path, "sqlite_autoindex_layouts_1", [&](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT INTO layouts (id, positionsData, monitorBucket, createdAt, lastUsedAt) "
                                     "VALUES (?, X'7B7D', 'A', 1, 1)");
        insert.bind(1, id);
        insert.exec();
    });
}

}  // namespace varonel::testing
