#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>

#include "Storage/StorageError.h"

namespace varonel {

// The connections to one database file in write-ahead-log mode: one writer, through which writes pass
// one at a time, and up to `maximumReaders` read-only connections that read at the same time as the
// writer and as each other. Every read and every write runs in a transaction of its own, so a read
// never sees half of a write. Safe to call from any thread; calls block until they are done.
class DatabasePool {
public:
    static constexpr std::size_t maximumReaders = 5;
    // A reader waits this long for a lock.
    static constexpr int readerBusyTimeoutMilliseconds = 10'000;
    // The writer waits only this long, so that a database another process holds locked fails a write
    // at once. It still waits out the moment in which one of our own readers, finding the log's
    // index in the middle of an update, takes the write lock to read it safely.
    static constexpr int writerBusyTimeoutMilliseconds = 20;

    // Opens (creating when missing) the file; fails with StorageError when it cannot be used as a
    // database: not a database, not writable, or damaged (SQLite's integrity check finds a fault).
    // Nothing is written to the file before these checks have passed.
    explicit DatabasePool(const std::filesystem::path& path);
    ~DatabasePool();
    DatabasePool(const DatabasePool&) = delete;
    DatabasePool& operator=(const DatabasePool&) = delete;

    // Runs `work` on a reader connection inside a read transaction and returns its result. The work's
    // own failure is passed on as it is; a failure of the database becomes a StorageError.
    template <typename Work>
    auto read(Work&& work) -> std::invoke_result_t<Work&, SQLite::Database&>;

    // Runs `work` on the writer connection inside a transaction, commits when it returns and rolls back
    // when it fails; failures are passed on as by `read`.
    template <typename Work>
    auto write(Work&& work) -> std::invoke_result_t<Work&, SQLite::Database&>;

    // Runs `work` on the writer connection inside a read transaction, which takes no write lock. For
    // looking at the schema before it may change: a reader connection opened now would keep the
    // schema it read, and a statement prepared on it after the change would still count the old
    // columns.
    template <typename Work>
    auto readOnWriter(Work&& work) -> std::invoke_result_t<Work&, SQLite::Database&>;

private:
    // A reader connection borrowed from the pool and given back when the lease ends.
    class ReaderLease {
    public:
        ReaderLease(DatabasePool& pool, std::unique_ptr<SQLite::Database> connection);
        ~ReaderLease();
        ReaderLease(const ReaderLease&) = delete;
        ReaderLease& operator=(const ReaderLease&) = delete;
        SQLite::Database& connection() { return *connection_; }

    private:
        DatabasePool& pool_;
        std::unique_ptr<SQLite::Database> connection_;
    };

    ReaderLease acquireReader();
    void giveBack(std::unique_ptr<SQLite::Database> connection);

    // Runs `work` in a transaction of the given kind on the writer, one caller at a time.
    template <typename Work>
    auto onWriter(SQLite::TransactionBehavior behavior, Work& work) -> std::invoke_result_t<Work&, SQLite::Database&>;
    template <typename Work>
    static auto inTransaction(SQLite::Database& connection, SQLite::TransactionBehavior behavior, Work& work)
        -> std::invoke_result_t<Work&, SQLite::Database&>;
    [[noreturn]] static void fail(const SQLite::Exception& error);

    const std::filesystem::path path_;
    std::mutex writerMutex_;
    SQLite::Database writer_;

    std::mutex readersMutex_;
    std::condition_variable readerGivenBack_;
    std::vector<std::unique_ptr<SQLite::Database>> idleReaders_;
    std::size_t openReaders_ = 0;
};

template <typename Work>
auto DatabasePool::read(Work&& work) -> std::invoke_result_t<Work&, SQLite::Database&> {
    try {
        ReaderLease lease = acquireReader();
        return inTransaction(lease.connection(), SQLite::TransactionBehavior::DEFERRED, work);
    } catch (const SQLite::Exception& error) {
        fail(error);
    }
}

template <typename Work>
auto DatabasePool::write(Work&& work) -> std::invoke_result_t<Work&, SQLite::Database&> {
    // IMMEDIATE takes the write lock at the start, so a database locked by another process fails
    // before any work is done.
    return onWriter(SQLite::TransactionBehavior::IMMEDIATE, work);
}

template <typename Work>
auto DatabasePool::readOnWriter(Work&& work) -> std::invoke_result_t<Work&, SQLite::Database&> {
    return onWriter(SQLite::TransactionBehavior::DEFERRED, work);
}

template <typename Work>
auto DatabasePool::onWriter(SQLite::TransactionBehavior behavior, Work& work)
    -> std::invoke_result_t<Work&, SQLite::Database&> {
    std::lock_guard lock(writerMutex_);
    try {
        return inTransaction(writer_, behavior, work);
    } catch (const SQLite::Exception& error) {
        fail(error);
    }
}

template <typename Work>
auto DatabasePool::inTransaction(SQLite::Database& connection, SQLite::TransactionBehavior behavior, Work& work)
    -> std::invoke_result_t<Work&, SQLite::Database&> {
    // Rolled back on the way out unless committed.
    SQLite::Transaction transaction(connection, behavior);
    if constexpr (std::is_void_v<std::invoke_result_t<Work&, SQLite::Database&>>) {
        std::invoke(work, connection);
        transaction.commit();
    } else {
        auto result = std::invoke(work, connection);
        transaction.commit();
        return result;
    }
}

}  // namespace varonel
