// The storage layer next to the same work done directly on the JSON and SQLite libraries, so the
// layer's own cost shows as the ratio of each pair.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "Storage/AppDatabase.h"
#include "Storage/LayoutStore.h"
#include "Storage/PositionsCodec.h"
#include "Storage/SetupStore.h"
#include "Storage/StoredDocuments.h"
#include "Storage/StorageTestSupport.h"

namespace varonel {
namespace {

using Json = nlohmann::json;

constexpr int applications = 40;
constexpr int windowsEach = 3;
constexpr int storedLayouts = 100;
const std::string signature = "37D8832A-2D66-02CA-B9F7-8F30A301B230|1F7C3B4E-8A0D-4E55-9A35-0C6B8F1E2D47";

Layout benchLayout(int index) {
    Layout layout{
        .id = Uuid::random(),
        .name = "Layout " + std::to_string(index),
        .monitorBucket = signature,
        .positions = {},
        .windowOrder = {},
        .focusedBundleID = "com.example.app0",
        .zOrder = {},
        .createdAt = TimePoint(std::chrono::duration<double>(1.7e9 + index)),
        .lastUsedAt = TimePoint(std::chrono::duration<double>(1.7e9 + index + 0.5)),
    };
    for (int application = 0; application < applications; ++application) {
        const std::string bundleID = "com.example.application" + std::to_string(application);
        for (int window = 0; window < windowsEach; ++window) {
            const float step = static_cast<float>(application * windowsEach + window + index) / 1013.0f;
            layout.positions[bundleID].push_back({step, 0.75f - step / 2, 0.3333333f + step / 7, 0.6f - step / 5});
            layout.zOrder.push_back(ZSlot{bundleID, window});
        }
        layout.windowOrder.push_back(bundleID);
    }
    return layout;
}

// A database file as the application keeps it, opened directly with the same settings.
class DirectDatabase {
public:
    explicit DirectDatabase(const std::filesystem::path& path) {
        { AppDatabase schema(path); }
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot open the database");
        }
        sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON",
                     nullptr, nullptr, nullptr);
    }
    ~DirectDatabase() { sqlite3_close_v2(db_); }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        return statement;
    }
    void run(sqlite3_stmt* statement) {
        if (sqlite3_step(statement) != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        sqlite3_reset(statement);
    }

private:
    sqlite3* db_ = nullptr;
};

Json zOrderJson(const std::vector<ZSlot>& zOrder) {
    Json entries = Json::array();
    for (const ZSlot& entry : zOrder) {
        entries.push_back(Json{{"bundleID", entry.bundleID}, {"slot", entry.slot}});
    }
    return entries;
}

void bindBlob(sqlite3_stmt* statement, int index, const std::string& bytes) {
    sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string columnBytes(sqlite3_stmt* statement, int index) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, index));
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

// Decoding a positions document.

void BM_PositionsCodecDecode(benchmark::State& state) {
    const std::string document = StoredDocuments::writePositions(benchLayout(0).positions);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PositionsCodec::decode(document));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(BM_PositionsCodecDecode);

void BM_DirectJsonParse(benchmark::State& state) {
    const std::string document = StoredDocuments::writePositions(benchLayout(0).positions);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Json::parse(document));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(BM_DirectJsonParse);

// Storing a layout: its three documents written and the row inserted or replaced.

void BM_LayoutStoreUpsert(benchmark::State& state) {
    testing::TemporaryFolder folder;
    AppDatabase database(folder.path() / "app.db");
    LayoutStore store(database);
    const Layout layout = benchLayout(0);
    for (auto _ : state) {
        store.upsert(layout);
    }
}
BENCHMARK(BM_LayoutStoreUpsert);

void BM_DirectUpsert(benchmark::State& state) {
    testing::TemporaryFolder folder;
    DirectDatabase db(folder.path() / "app.db");
    sqlite3_stmt* statement = db.prepare(
        "INSERT OR REPLACE INTO layouts (id, name, positionsData, monitorBucket, windowOrderData, focusedBundleID, "
        "createdAt, lastUsedAt, zOrderData) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const Layout layout = benchLayout(0);
    for (auto _ : state) {
        const std::string id = layout.id.toString();
        const std::string positions = Json(layout.positions).dump();
        const std::string windowOrder = Json(layout.windowOrder).dump();
        const std::string zOrder = zOrderJson(layout.zOrder).dump();
        bindText(statement, 1, id);
        bindText(statement, 2, *layout.name);
        bindBlob(statement, 3, positions);
        bindText(statement, 4, layout.monitorBucket);
        bindBlob(statement, 5, windowOrder);
        bindText(statement, 6, *layout.focusedBundleID);
        sqlite3_bind_double(statement, 7, layout.createdAt.time_since_epoch().count());
        sqlite3_bind_double(statement, 8, layout.lastUsedAt.time_since_epoch().count());
        bindBlob(statement, 9, zOrder);
        db.run(statement);
    }
    sqlite3_finalize(statement);
}
BENCHMARK(BM_DirectUpsert);

// Listing the layouts of one setup among 100 stored ones.

void BM_LayoutStoreFetchMatching(benchmark::State& state) {
    testing::TemporaryFolder folder;
    AppDatabase database(folder.path() / "app.db");
    LayoutStore store(database);
    for (int index = 0; index < storedLayouts; ++index) {
        store.upsert(benchLayout(index));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.fetch(signature));
    }
}
BENCHMARK(BM_LayoutStoreFetchMatching);

void BM_DirectFetchMatching(benchmark::State& state) {
    testing::TemporaryFolder folder;
    {
        AppDatabase database(folder.path() / "app.db");
        LayoutStore store(database);
        for (int index = 0; index < storedLayouts; ++index) {
            store.upsert(benchLayout(index));
        }
    }
    DirectDatabase db(folder.path() / "app.db");
    sqlite3_stmt* query = db.prepare(
        "SELECT id, name, positionsData, monitorBucket, windowOrderData, focusedBundleID, createdAt, lastUsedAt, "
        "zOrderData FROM layouts WHERE monitorBucket = ? ORDER BY createdAt ASC");
    for (auto _ : state) {
        std::vector<Layout> layouts;
        bindText(query, 1, signature);
        while (sqlite3_step(query) == SQLITE_ROW) {
            std::vector<ZSlot> zOrder;
            for (const Json& entry : Json::parse(columnBytes(query, 8))) {
                zOrder.push_back(ZSlot{entry.at("bundleID").get<std::string>(), entry.at("slot").get<std::int64_t>()});
            }
            layouts.push_back(Layout{
                .id = *Uuid::parse(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))),
                .name = std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 1))),
                .monitorBucket = std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 3))),
                .positions = Json::parse(columnBytes(query, 2)).get<PositionsMap>(),
                .windowOrder = Json::parse(columnBytes(query, 4)).get<std::vector<std::string>>(),
                .focusedBundleID = std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 5))),
                .zOrder = std::move(zOrder),
                .createdAt = TimePoint(std::chrono::duration<double>(sqlite3_column_double(query, 6))),
                .lastUsedAt = TimePoint(std::chrono::duration<double>(sqlite3_column_double(query, 7))),
            });
        }
        sqlite3_reset(query);
        benchmark::DoNotOptimize(layouts);
    }
    sqlite3_finalize(query);
}
BENCHMARK(BM_DirectFetchMatching);

// Storing a setup's captured arrangement.

void BM_SetupStoreSetAutoRemember(benchmark::State& state) {
    testing::TemporaryFolder folder;
    AppDatabase database(folder.path() / "app.db");
    SetupStore store(database, [] { return TimePoint(); });
    const Layout layout = benchLayout(0);
    for (auto _ : state) {
        store.setAutoRemember(layout.positions, layout.windowOrder, layout.focusedBundleID, layout.zOrder, signature);
    }
}
BENCHMARK(BM_SetupStoreSetAutoRemember);

void BM_DirectSetAutoRemember(benchmark::State& state) {
    testing::TemporaryFolder folder;
    DirectDatabase db(folder.path() / "app.db");
    sqlite3_stmt* statement = db.prepare(
        "INSERT INTO setups (signature, name, autoRememberData, autoRememberOrder, autoRememberFocus, "
        "autoRememberZOrder) VALUES (?, '', ?, ?, ?, ?) ON CONFLICT(signature) DO UPDATE SET autoRememberData = "
        "excluded.autoRememberData, autoRememberOrder = excluded.autoRememberOrder, autoRememberFocus = "
        "excluded.autoRememberFocus, autoRememberZOrder = excluded.autoRememberZOrder");
    const Layout layout = benchLayout(0);
    for (auto _ : state) {
        const std::string positions = Json(layout.positions).dump();
        const std::string windowOrder = Json(layout.windowOrder).dump();
        const std::string zOrder = zOrderJson(layout.zOrder).dump();
        bindText(statement, 1, signature);
        bindBlob(statement, 2, positions);
        bindBlob(statement, 3, windowOrder);
        bindText(statement, 4, *layout.focusedBundleID);
        bindBlob(statement, 5, zOrder);
        db.run(statement);
    }
    sqlite3_finalize(statement);
}
BENCHMARK(BM_DirectSetAutoRemember);

}  // namespace
}  // namespace varonel
