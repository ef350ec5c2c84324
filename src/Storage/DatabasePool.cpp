#include "Storage/DatabasePool.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include <SQLiteCpp/Statement.h>

namespace varonel {
namespace {

// Every connection is used by one thread at a time, handed over under the pool's locks, so SQLite's
// own per-connection mutex is not needed.
constexpr int writerFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
constexpr int readerFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;

void configure(SQLite::Database& connection) {
    connection.exec("PRAGMA synchronous = NORMAL");
    connection.exec("PRAGMA foreign_keys = ON");
}

// SQLite's own check of the file, which reads every page and also compares each index with its
// table: a file whose pages are all well-formed can still hold an index that lacks a row or has a
// key no row has. A damaged file fails with the check's first message. Run before anything is
// written, since writing through a broken index (a second row under a key that exists, an update
// that reaches the wrong row) would make the damage worse.
void checkStructure(SQLite::Database& writer, const std::filesystem::path& path) {
    SQLite::Statement check(writer, "PRAGMA integrity_check");
    std::string message = check.executeStep() ? check.getColumn(0).getString() : "no answer from the check";
    if (message == "ok") {
        return;
    }
    // The first message comes under a heading naming the schema ("*** in database main ***").
    if (message.starts_with("*** ")) {
        if (const auto lineEnd = message.find('\n'); lineEnd != std::string::npos) {
            message.erase(0, lineEnd + 1);
        }
    }
    throw StorageError("the database file is damaged: " + path.string() + ": " + message, SQLITE_CORRUPT);
}

SQLite::Database openWriter(const std::filesystem::path& path) {
    try {
        SQLite::Database writer(path, writerFlags, DatabasePool::writerBusyTimeoutMilliseconds);
        // The first statement reads the file's header, so a file that is not a database fails here;
        // and only once the header is read does SQLite know whether it lets the file be written.
        writer.exec("PRAGMA schema_version");
        // SQLite opens a write-protected file, or one whose header forbids writing, read-only without
        // a word; every write would then fail one by one, long after start-up.
        if (sqlite3_db_readonly(writer.getHandle(), "main") == 1) {
            throw StorageError("the database file cannot be written: " + path.string(), SQLITE_READONLY);
        }
        checkStructure(writer, path);
        writer.exec("PRAGMA journal_mode = WAL");
        configure(writer);
        return writer;
    } catch (const SQLite::Exception& error) {
        throw StorageError(error.what(), error.getExtendedErrorCode());
    }
}

}  // namespace

DatabasePool::DatabasePool(const std::filesystem::path& path) : path_(path), writer_(openWriter(path)) {
    // Giving a connection back happens in a destructor and must not allocate.
    idleReaders_.reserve(maximumReaders);
}

DatabasePool::~DatabasePool() = default;

void DatabasePool::fail(const SQLite::Exception& error) {
    throw StorageError(error.what(), error.getExtendedErrorCode());
}

DatabasePool::ReaderLease DatabasePool::acquireReader() {
    std::unique_lock lock(readersMutex_);
    readerGivenBack_.wait(lock, [this] { return !idleReaders_.empty() || openReaders_ < maximumReaders; });
    if (!idleReaders_.empty()) {
        std::unique_ptr<SQLite::Database> connection = std::move(idleReaders_.back());
        idleReaders_.pop_back();
        return ReaderLease(*this, std::move(connection));
    }
    ++openReaders_;
    lock.unlock();
    try {
        auto connection = std::make_unique<SQLite::Database>(path_, readerFlags, readerBusyTimeoutMilliseconds);
        configure(*connection);
        return ReaderLease(*this, std::move(connection));
    } catch (...) {
        lock.lock();
        --openReaders_;
        readerGivenBack_.notify_one();
        throw;
    }
}

void DatabasePool::giveBack(std::unique_ptr<SQLite::Database> connection) {
    // A connection still inside a transaction (its rollback failed) would fail every read it served
    // from now on: it is closed, after the lock is released, and a fresh one opened when needed.
    const bool insideTransaction = sqlite3_get_autocommit(connection->getHandle()) == 0;
    {
        std::lock_guard lock(readersMutex_);
        if (insideTransaction) {
            --openReaders_;
        } else {
            idleReaders_.push_back(std::move(connection));
        }
    }
    readerGivenBack_.notify_one();
}

DatabasePool::ReaderLease::ReaderLease(DatabasePool& pool, std::unique_ptr<SQLite::Database> connection)
    : pool_(pool), connection_(std::move(connection)) {}

DatabasePool::ReaderLease::~ReaderLease() { pool_.giveBack(std::move(connection_)); }

}  // namespace varonel
