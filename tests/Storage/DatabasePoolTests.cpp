/*
 * Exercises DatabasePool on a real SQLite file. Each read or write call gives its callback a
 * connection inside one transaction, BEGIN DEFERRED for reads and BEGIN IMMEDIATE for writes,
 * which is committed when the callback returns and rolled back when it throws. PoolTrace records
 * the statements each side runs, and DirectConnection acts as a second process that holds locks.
 * The later tests use real threads to check snapshot isolation, the limit on concurrent readers,
 * and that a reader stuck in a transaction is discarded.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include <SQLiteCpp/Statement.h>

#include "Storage/AppDatabase.h"
#include "Storage/DatabasePool.h"
#include "Storage/LayoutStore.h"
#include "Storage/StorageError.h"
#include "StorageTestSupport.h"

namespace varonel {
namespace {

class DatabasePoolTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so the folder exists before file is derived from it
    // and before pool opens that file.
    testing::TemporaryFolder folder;
    std::filesystem::path file = folder.path() / "test.db";
    DatabasePool pool{file};

    void SetUp() override {
        pool.write([](SQLite::Database& db) {
            db.exec("CREATE TABLE pair (side TEXT PRIMARY KEY, version INTEGER NOT NULL)");
            db.exec("INSERT INTO pair VALUES ('left', 0), ('right', 0)");
        });
    }

    static std::int64_t integer(SQLite::Database& db, const std::string& sql) { return db.execAndGet(sql).getInt64(); }
    std::int64_t readVersion(const std::string& side) {
        return pool.read(
            [&](SQLite::Database& db) { return integer(db, "SELECT version FROM pair WHERE side = '" + side + "'"); });
    }
};

// Writer and reader connections share synchronous NORMAL, foreign keys and WAL journaling, and
// differ only in busy timeout. A reader that tries to write gets SQLITE_READONLY inside a
// StorageError, and the row keeps version 0.
TEST_F(DatabasePoolTest, ConnectionsAreConfiguredAndReadersCannotWrite) {
    const auto settings = [](SQLite::Database& db) {
        return std::vector<std::int64_t>{integer(db, "PRAGMA synchronous"), integer(db, "PRAGMA foreign_keys"),
                                         integer(db, "PRAGMA busy_timeout")};
    };
    // synchronous NORMAL is 1.
    EXPECT_EQ(pool.write(settings), (std::vector<std::int64_t>{1, 1, DatabasePool::writerBusyTimeoutMilliseconds}));
    EXPECT_EQ(pool.read(settings), (std::vector<std::int64_t>{1, 1, DatabasePool::readerBusyTimeoutMilliseconds}));
    EXPECT_EQ(pool.read([](SQLite::Database& db) { return db.execAndGet("PRAGMA journal_mode").getString(); }), "wal");

    try {
        pool.read([](SQLite::Database& db) { db.exec("UPDATE pair SET version = 9"); });
        FAIL() << "a reader wrote";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_READONLY) << error.what();
    }
    EXPECT_EQ(readVersion("left"), 0);
}

TEST_F(DatabasePoolTest, EachCallIsOneTransactionRolledBackWhenTheWorkFails) {
    testing::PoolTrace trace(pool);

    pool.write([](SQLite::Database& db) { db.exec("UPDATE pair SET version = 1"); });
    EXPECT_EQ(trace.takeWrites(),
              (std::vector<std::string>{"BEGIN IMMEDIATE", "UPDATE pair SET version = 1", "COMMIT"}));

    // This type is outside the std::exception hierarchy, so the expectations show that the pool
    // rethrows the callback's own exception rather than translating it.
    struct WorkFailed {};
    EXPECT_THROW(pool.write([](SQLite::Database& db) {
        db.exec("UPDATE pair SET version = 2 WHERE side = 'left'");
        throw WorkFailed{};
    }),
                 WorkFailed);
    EXPECT_EQ(
        trace.takeWrites(),
        (std::vector<std::string>{"BEGIN IMMEDIATE", "UPDATE pair SET version = 2 WHERE side = 'left'", "ROLLBACK"}));
    // A database failure inside the work rolls back what came before it in the same call.
    EXPECT_THROW(pool.write([](SQLite::Database& db) {
        db.exec("UPDATE pair SET version = 3 WHERE side = 'left'");
        // This insert duplicates the primary key 'right', so SQLite refuses it and the pool
        // reports a StorageError. The left update before it is rolled back too, which is why left
        // still reads 1 below.
        db.exec("INSERT INTO pair VALUES ('right', 3)");
    }),
                 StorageError);
    trace.takeWrites();

    EXPECT_EQ(readVersion("left"), 1);
    EXPECT_EQ(trace.takeReads(),
              (std::vector<std::string>{"BEGIN DEFERRED", "SELECT version FROM pair WHERE side = 'left'", "COMMIT"}));
    EXPECT_THROW(pool.read([](SQLite::Database& db) -> int {
        db.exec("SELECT 1");
        throw WorkFailed{};
    }),
                 WorkFailed);
    EXPECT_EQ(trace.takeReads(), (std::vector<std::string>{"BEGIN DEFERRED", "SELECT 1", "ROLLBACK"}));
}

// other holds the write lock in an open transaction. The pool's writer fails with SQLITE_BUSY
// before its callback runs, so ran stays false, while a read still sees the committed 0 beside the
// uncommitted 5.
TEST_F(DatabasePoolTest, WriterFailsAtOnceOnALockedDatabaseWhileReadsGoOn) {
    testing::DirectConnection other(file);
    other.exec("BEGIN IMMEDIATE");
    other.exec("UPDATE pair SET version = 5");
    bool ran = false;
    try {
        pool.write([&](SQLite::Database& db) {
            ran = true;
            db.exec("UPDATE pair SET version = 7");
        });
        FAIL() << "wrote through a lock";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_BUSY) << error.what();
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(readVersion("right"), 0);
    other.exec("ROLLBACK");

    // Once the lock is released, the same write succeeds, so the failed attempt left the writer
    // connection usable.
    pool.write([](SQLite::Database& db) { db.exec("UPDATE pair SET version = 7"); });
    EXPECT_EQ(readVersion("right"), 7);
}

// Real threads from here on: run under ThreadSanitizer too.

TEST_F(DatabasePoolTest, ReadsNeverSeeHalfAWrite) {
    constexpr int writes = 300;
    constexpr int readers = 4;
    std::atomic<bool> writing = true;
    std::atomic<int> mismatches = 0;
    std::atomic<int> reads = 0;

    std::vector<std::thread> threads;
    for (int reader = 0; reader < readers; ++reader) {
        threads.emplace_back([&] {
            // At least a few reads each, even when the writer is done first.
            for (int round = 0; writing || round < 20; ++round) {
                // Both selects run in one read transaction and so see one snapshot. The writer
                // sets both sides in one transaction, so any difference here means a partly
                // applied write was visible.
                const auto versions = pool.read([](SQLite::Database& db) {
                    return std::pair(integer(db, "SELECT version FROM pair WHERE side = 'left'"),
                                     integer(db, "SELECT version FROM pair WHERE side = 'right'"));
                });
                mismatches += versions.first != versions.second ? 1 : 0;
                ++reads;
            }
        });
    }
    std::thread writer([&] {
        for (int version = 1; version <= writes; ++version) {
            pool.write([&](SQLite::Database& db) {
                // The statement is prepared once per transaction and reset after each step so it
                // can be rebound for the second side; both updates commit together.
                SQLite::Statement update(db, "UPDATE pair SET version = ? WHERE side = ?");
                for (const char* side : {"left", "right"}) {
                    update.bind(1, version);
                    update.bind(2, side);
                    update.exec();
                    update.reset();
                }
            });
        }
        // This flag is cleared only after the last write has committed. Readers then stop once
        // they have done their 20 rounds, which the read-count check relies on.
        writing = false;
    });
    writer.join();
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GE(reads, readers * 20);
    EXPECT_EQ(readVersion("left"), writes);
}

// Eight threads each hold a read connection until maximumReaders reads are open at once. If the
// pool handed out more, mostInside would exceed maximumReaders. If it handed out fewer, fiveSeen
// would stay false and the waiters would be released only by the 30-second bound.
TEST_F(DatabasePoolTest, FiveReadsRunAtOnceAndNoMore) {
    constexpr int threadCount = 8;
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    int mostInside = 0;
    bool fiveSeen = false;

    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
        threads.emplace_back([&] {
            pool.read([&](SQLite::Database& db) {
                // A real query runs first, so each callback has used its connection before
                // counting itself in.
                integer(db, "SELECT count(*) FROM pair");
                std::unique_lock lock(mutex);
                ++inside;
                mostInside = std::max(mostInside, inside);
                fiveSeen = fiveSeen || inside == static_cast<int>(DatabasePool::maximumReaders);
                changed.notify_all();
                // Hold the connection until five reads have been open together; the bound only ends
                // a failing run.
                changed.wait_for(lock, std::chrono::seconds(30), [&] { return fiveSeen; });
                --inside;
            });
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(fiveSeen);
    EXPECT_EQ(mostInside, static_cast<int>(DatabasePool::maximumReaders));
}

// Refuses every ROLLBACK a connection prepares, so that rolling back fails as it may on a real fault.
int refuseRollback(void*, int action, const char* argument, const char*, const char*, const char*) {
    // For SQLITE_TRANSACTION the authorizer's first string argument names the operation, so only
    // ROLLBACK is denied, while BEGIN and COMMIT still pass.
    return action == SQLITE_TRANSACTION && argument != nullptr && std::string_view(argument) == "ROLLBACK" ? SQLITE_DENY
                                                                                                           : SQLITE_OK;
}

TEST_F(DatabasePoolTest, AReaderLeftInsideATransactionIsClosedNotServedAgain) {
    struct WorkFailed {};
    // More times than there are readers: a closed reader must give its place in the pool back.
    for (std::size_t round = 0; round <= DatabasePool::maximumReaders; ++round) {
        // The callback installs the authorizer on its own connection and then throws, so the
        // pool's ROLLBACK fails and that connection is left inside its transaction.
        EXPECT_THROW(pool.read([](SQLite::Database& db) -> int {
            sqlite3_set_authorizer(db.getHandle(), refuseRollback, nullptr);
            throw WorkFailed{};
        }),
                     WorkFailed);
        pool.write([&](SQLite::Database& db) {
            db.exec("UPDATE pair SET version = " + std::to_string(round + 1) + " WHERE side = 'left'");
        });
        // Reading the version just committed shows that the read was served by a connection not
        // stuck in the earlier transaction.
        EXPECT_EQ(readVersion("left"), static_cast<std::int64_t>(round + 1));
    }
}

// Runs LayoutStore over the pool. Three fetching threads race one writer that upserts versions 2
// to 150 of the same layout, and every fetch must return exactly one row equal to the version it
// names.
TEST(DatabasePoolStores, FetchesFromOtherThreadsNeverSeeHalfAnUpsert) {
    testing::TemporaryFolder folder;
    AppDatabase database(folder.path() / "app.db");
    LayoutStore store(database);
    const Layout base = testing::sampleLayout("A", 1, 10, 3);
    // Every field carries the version it was written with.
    const auto versioned = [&](int version) {
        // Each version gives distinct fields. Version 12, for example, has frames starting at 12,
        // 2 window-order entries and 5 z-order slots, so a row mixing fields from two upserts
        // would not equal versioned of its own name.
        Layout layout = base;
        layout.name = std::to_string(version);
        for (auto& [bundleID, frames] : layout.positions) {
            frames.assign(3, {static_cast<float>(version), 0, 1, 1});
        }
        layout.windowOrder.resize(static_cast<std::size_t>(version) % 10, "com.example.app");
        layout.zOrder.resize(static_cast<std::size_t>(version) % 7, ZSlot{"com.example.app", 0});
        layout.createdAt = testing::secondsSinceEpoch(version);
        return layout;
    };
    store.upsert(versioned(1));

    constexpr int versions = 150;
    std::atomic<bool> writing = true;
    std::atomic<int> torn = 0;
    std::vector<std::thread> threads;
    for (int reader = 0; reader < 3; ++reader) {
        threads.emplace_back([&] {
            for (int round = 0; writing || round < 10; ++round) {
                const std::vector<Layout> fetched = store.fetch("A");
                // A fetch that sees no row, or more than one, counts as torn. Upsert deletes and
                // then re-inserts the row, so an empty result would mean a fetch landed between
                // the two.
                const int version = fetched.size() == 1 ? std::stoi(fetched.front().name.value_or("0")) : 0;
                torn += version > 0 && fetched.front() == versioned(version) ? 0 : 1;
            }
        });
    }
    std::thread writer([&] {
        for (int version = 2; version <= versions; ++version) {
            store.upsert(versioned(version));
        }
        writing = false;
    });
    writer.join();
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(store.fetch("A"), std::vector<Layout>{versioned(versions)});
}

}  // namespace
}  // namespace varonel
