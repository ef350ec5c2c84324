#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "Models/Layout.h"
#include "Platform/Sim/TemporaryFolder.h"
#include "Storage/DatabaseMigrator.h"
#include "Storage/DatabasePool.h"
#include "Support/TestFiles.h"

namespace varonel::testing {

using sim::TemporaryFolder;

// A connection of the test's own to the database file, to plant rows the system would not write
// and to look at what it did write.
class DirectConnection {
public:
    explicit DirectConnection(const std::filesystem::path& path)
        : db_(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {}

    SQLite::Database& db() { return db_; }
    void exec(const std::string& sql) { db_.exec(sql); }

    // The first row's columns as text, NULL shown as "NULL" and everything else through SQLite's own
    // conversion to text, preceded by its storage class ("blob:[]", "text:abc", "real:1.5").
    std::vector<std::string> row(const std::string& sql) {
        SQLite::Statement query(db_, sql);
        std::vector<std::string> values;
        if (!query.executeStep()) {
            return values;
        }
        for (int index = 0; index < query.getColumnCount(); ++index) {
            const SQLite::Column column = query.getColumn(index);
            switch (column.getType()) {
            case SQLITE_NULL: values.push_back("NULL"); break;
            case SQLITE_BLOB: values.push_back("blob:" + column.getString()); break;
            case SQLITE_TEXT: values.push_back("text:" + column.getString()); break;
            case SQLITE_FLOAT: values.push_back("real:" + column.getString()); break;
            default: values.push_back("integer:" + column.getString()); break;
            }
        }
        return values;
    }

    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        SQLite::Statement query(db_, sql);
        std::vector<std::vector<std::string>> result;
        while (query.executeStep()) {
            std::vector<std::string> values;
            for (int index = 0; index < query.getColumnCount(); ++index) {
                values.push_back(query.getColumn(index).isNull() ? "NULL" : query.getColumn(index).getString());
            }
            result.push_back(std::move(values));
        }
        return result;
    }

private:
    SQLite::Database db_;
};

// Makes a closed database file look like one of the version before layouts had a stacking order:
// the last migration undone and its record removed, so that the next opening applies it again.
inline void undoLayoutStackingOrderMigration(const std::filesystem::path& path) {
    DirectConnection connection(path);
    connection.exec(std::string("DELETE FROM ") + DatabaseMigrator::bookkeepingTable +
                    " WHERE identifier = 'v3_add_layout_zorder'");
    connection.exec("ALTER TABLE layouts DROP COLUMN zOrderData");
}

// Records the text of every statement a connection runs, for as long as it lives. The connection
// must outlive it and must not be used by another thread meanwhile.
class StatementTrace {
public:
    explicit StatementTrace(SQLite::Database& connection) : handle_(connection.getHandle()) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementTrace::record, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    std::vector<std::string> take() { return std::exchange(statements_, {}); }

private:
    static int record(unsigned, void* context, void*, void* text) {
        static_cast<StatementTrace*>(context)->statements_.emplace_back(static_cast<const char*>(text));
        return 0;
    }

    sqlite3* handle_;
    std::vector<std::string> statements_;
};

// Traces of the pool's writer and of its reader, for a test that reads and writes on one thread
// only (so the same reader connection serves every read).
class PoolTrace {
public:
    explicit PoolTrace(DatabasePool& pool) {
        pool.write([&](SQLite::Database& db) { writes_.emplace(db); });
        pool.read([&](SQLite::Database& db) { reads_.emplace(db); });
        writes_->take();
        reads_->take();
    }
    std::vector<std::string> takeWrites() { return writes_->take(); }
    std::vector<std::string> takeReads() { return reads_->take(); }

private:
    std::optional<StatementTrace> writes_;
    std::optional<StatementTrace> reads_;
};

inline TimePoint secondsSinceEpoch(double seconds) { return TimePoint(std::chrono::duration<double>(seconds)); }

// A layout with every field set and `applications` applications of `windows` windows each.
inline Layout sampleLayout(const std::string& signature, double createdAt, int applications = 2, int windows = 2) {
    Layout layout{
        .id = Uuid::random(),
        .name = "Desk",
        .monitorBucket = signature,
        .positions = {},
        .windowOrder = {},
        .focusedBundleID = "com.example.app0",
        .zOrder = {},
        .createdAt = secondsSinceEpoch(createdAt),
        .lastUsedAt = secondsSinceEpoch(createdAt + 0.125),
    };
    for (int application = 0; application < applications; ++application) {
        const std::string bundleID = "com.example.app" + std::to_string(application);
        auto& frames = layout.positions[bundleID];
        for (int window = 0; window < windows; ++window) {
            const float offset = static_cast<float>(application * windows + window) / 97.0f;
            frames.push_back({0.1f + offset, 0.2f - offset / 3, 0.5f, 1.0f / 3.0f});
            layout.zOrder.push_back(ZSlot{bundleID, window});
        }
        layout.windowOrder.push_back(bundleID);
    }
    return layout;
}

}  // namespace varonel::testing
