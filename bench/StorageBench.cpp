// The storage layer next to the same work done directly on the JSON and SQLite libraries, so the
// layer's own cost shows as the ratio of each pair. Each pair writes the same bytes, builds the same
// result, prepares its statement once per call inside a transaction of its own, and works on a file in
// the same state; a pair whose two sides would not write or read the same thing stops with an error.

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
#include "Storage/StorageTestSupport.h"
#include "Storage/StoredDocuments.h"

namespace varonel {
namespace {

// The JSON library with 32-bit floats as its numbers: it writes each position with the fewest digits
// that read back as the same float, as the stores do, and reads each number straight into a float.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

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
            // Never a whole number: the library would write 1 as "1.0", the stores as "1".
            const float step = static_cast<float>(application * windowsEach + window + index + 1) / 1013.0f;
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
        exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON");
    }
    ~DirectDatabase() { sqlite3_close_v2(db_); }

    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        return statement;
    }
    // One statement, prepared for this call, in a transaction of its own, as the stores run theirs.
    template <typename Bind>
    void write(const char* sql, Bind bind) {
        exec("BEGIN IMMEDIATE");
        run(sql, bind);
        exec("COMMIT");
    }
    // One statement, prepared for this call, in the transaction the caller began.
    template <typename Bind>
    void run(const char* sql, Bind bind) {
        sqlite3_stmt* statement = prepare(sql);
        bind(statement);
        const int result = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
    }

private:
    sqlite3* db_ = nullptr;
};

// The statements exactly as the stores run them.
constexpr const char* deleteStatement =
    "DELETE FROM layouts WHERE rowid IN (SELECT rowid FROM layouts WHERE id = ? COLLATE NOCASE)";
constexpr const char* upsertStatement =
    "    INSERT OR REPLACE INTO layouts\n"
    "    (id, name, positionsData, monitorBucket, windowOrderData, focusedBundleID, createdAt, lastUsedAt, zOrderData)\n"
    "    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* fetchMatchingStatement = "SELECT * FROM layouts WHERE monitorBucket = ? ORDER BY createdAt ASC";
constexpr const char* setAutoRememberStatement =
    "    INSERT INTO setups (signature, name, autoRememberData, autoRememberOrder, autoRememberFocus, "
    "autoRememberZOrder)\n"
    "    VALUES (?, '', ?, ?, ?, ?)\n"
    "    ON CONFLICT(signature) DO UPDATE SET\n"
    "        autoRememberData = excluded.autoRememberData,\n"
    "        autoRememberOrder = excluded.autoRememberOrder,\n"
    "        autoRememberFocus = excluded.autoRememberFocus,\n"
    "        autoRememberZOrder = excluded.autoRememberZOrder";

// The three documents written with the JSON library.
struct DirectDocuments {
    std::string positions;
    std::string windowOrder;
    std::string zOrder;
};

DirectDocuments writeDirectly(const Layout& layout) {
    Json entries = Json::array();
    for (const ZSlot& entry : layout.zOrder) {
        entries.push_back(Json{{"bundleID", entry.bundleID}, {"slot", entry.slot}});
    }
    return {Json(layout.positions).dump(), Json(layout.windowOrder).dump(), entries.dump()};
}

// Both sides of a pair write the same bytes.
bool sameDocuments(const Layout& layout) {
    const DirectDocuments direct = writeDirectly(layout);
    return direct.positions == StoredDocuments::writePositions(layout.positions) &&
           direct.windowOrder == StoredDocuments::writeWindowOrder(layout.windowOrder) &&
           direct.zOrder == StoredDocuments::writeZOrder(layout.zOrder);
}

PositionsMap readPositionsDirectly(const std::string& document) { return Json::parse(document).get<PositionsMap>(); }

std::vector<ZSlot> readZOrderDirectly(const std::string& document) {
    std::vector<ZSlot> zOrder;
    for (const Json& entry : Json::parse(document)) {
        zOrder.push_back(ZSlot{entry.at("bundleID").get<std::string>(), entry.at("slot").get<std::int64_t>()});
    }
    return zOrder;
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

std::string columnText(sqlite3_stmt* statement, int index) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

// Decoding a positions document into the positions map.

void BM_PositionsCodecDecode(benchmark::State& state) {
    const std::string document = StoredDocuments::writePositions(benchLayout(0).positions);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PositionsCodec::decode(document));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(BM_PositionsCodecDecode);

void BM_DirectPositionsDecode(benchmark::State& state) {
    const std::string document = StoredDocuments::writePositions(benchLayout(0).positions);
    if (readPositionsDirectly(document) != PositionsCodec::decode(document)) {
        state.SkipWithError("the direct decode builds another map");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(readPositionsDirectly(document));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(BM_DirectPositionsDecode);

// Reading and writing a stacking-order document of 120 entries.

void BM_ZOrderRead(benchmark::State& state) {
    const std::string document = StoredDocuments::writeZOrder(benchLayout(0).zOrder);
    for (auto _ : state) {
        benchmark::DoNotOptimize(StoredDocuments::readZOrder(document));
    }
}
BENCHMARK(BM_ZOrderRead);

void BM_DirectZOrderRead(benchmark::State& state) {
    const std::string document = StoredDocuments::writeZOrder(benchLayout(0).zOrder);
    if (readZOrderDirectly(document) != StoredDocuments::readZOrder(document)) {
        state.SkipWithError("the direct read builds another list");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(readZOrderDirectly(document));
    }
}
BENCHMARK(BM_DirectZOrderRead);

void BM_ZOrderWrite(benchmark::State& state) {
    const Layout layout = benchLayout(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(StoredDocuments::writeZOrder(layout.zOrder));
    }
}
BENCHMARK(BM_ZOrderWrite);

void BM_DirectZOrderWrite(benchmark::State& state) {
    const Layout layout = benchLayout(0);
    if (writeDirectly(layout).zOrder != StoredDocuments::writeZOrder(layout.zOrder)) {
        state.SkipWithError("the direct write gives other bytes");
        return;
    }
    for (auto _ : state) {
        Json entries = Json::array();
        for (const ZSlot& entry : layout.zOrder) {
            entries.push_back(Json{{"bundleID", entry.bundleID}, {"slot", entry.slot}});
        }
        benchmark::DoNotOptimize(entries.dump());
    }
}
BENCHMARK(BM_DirectZOrderWrite);

// Storing a layout: its three documents written, a row of the same id in another letter case removed,
// and the row inserted or replaced.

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
    const Layout layout = benchLayout(0);
    if (!sameDocuments(layout)) {
        state.SkipWithError("the direct documents differ from the stored ones");
        return;
    }
    for (auto _ : state) {
        const DirectDocuments documents = writeDirectly(layout);
        const std::string id = layout.id.toString();
        // The row of the same id in another letter case first, then the row itself, in one transaction.
        db.exec("BEGIN IMMEDIATE");
        db.run(deleteStatement, [&](sqlite3_stmt* statement) { bindText(statement, 1, id); });
        db.run(upsertStatement, [&](sqlite3_stmt* statement) {
            bindText(statement, 1, id);
            bindText(statement, 2, *layout.name);
            bindBlob(statement, 3, documents.positions);
            bindText(statement, 4, layout.monitorBucket);
            bindBlob(statement, 5, documents.windowOrder);
            bindText(statement, 6, *layout.focusedBundleID);
            sqlite3_bind_double(statement, 7, layout.createdAt.time_since_epoch().count());
            sqlite3_bind_double(statement, 8, layout.lastUsedAt.time_since_epoch().count());
            bindBlob(statement, 9, documents.zOrder);
        });
        db.exec("COMMIT");
    }
}
BENCHMARK(BM_DirectUpsert);

// Listing the layouts of one setup among 100 stored ones, from a file whose log was checkpointed
// when the application that wrote them closed it.

std::filesystem::path storedLayoutsFile(const testing::TemporaryFolder& folder) {
    const std::filesystem::path path = folder.path() / "app.db";
    AppDatabase database(path);
    LayoutStore store(database);
    for (int index = 0; index < storedLayouts; ++index) {
        store.upsert(benchLayout(index));
    }
    return path;
}

void BM_LayoutStoreFetchMatching(benchmark::State& state) {
    testing::TemporaryFolder folder;
    const std::filesystem::path path = storedLayoutsFile(folder);
    AppDatabase database(path);
    LayoutStore store(database);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.fetch(signature));
    }
}
BENCHMARK(BM_LayoutStoreFetchMatching)->Unit(benchmark::kMicrosecond);

std::vector<Layout> fetchDirectly(sqlite3* db) {
    std::vector<Layout> layouts;
    sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, fetchMatchingStatement, -1, &query, nullptr);
    bindText(query, 1, signature);
    while (sqlite3_step(query) == SQLITE_ROW) {
        layouts.push_back(Layout{
            .id = *Uuid::parse(columnText(query, 0)),
            .name = columnText(query, 1),
            .monitorBucket = columnText(query, 3),
            .positions = readPositionsDirectly(columnBytes(query, 2)),
            .windowOrder = Json::parse(columnBytes(query, 4)).get<std::vector<std::string>>(),
            .focusedBundleID = columnText(query, 5),
            .zOrder = readZOrderDirectly(columnBytes(query, 8)),
            .createdAt = TimePoint(std::chrono::duration<double>(sqlite3_column_double(query, 6))),
            .lastUsedAt = TimePoint(std::chrono::duration<double>(sqlite3_column_double(query, 7))),
        });
    }
    sqlite3_finalize(query);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return layouts;
}

void BM_DirectFetchMatching(benchmark::State& state) {
    testing::TemporaryFolder folder;
    const std::filesystem::path path = storedLayoutsFile(folder);
    // A read-only connection, as the pool reads on.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    {
        AppDatabase database(path);
        LayoutStore store(database);
        if (fetchDirectly(db) != store.fetch(signature)) {
            state.SkipWithError("the direct fetch builds other layouts");
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(fetchDirectly(db));
    }
    sqlite3_close_v2(db);
}
BENCHMARK(BM_DirectFetchMatching)->Unit(benchmark::kMicrosecond);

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
    const Layout layout = benchLayout(0);
    if (!sameDocuments(layout)) {
        state.SkipWithError("the direct documents differ from the stored ones");
        return;
    }
    for (auto _ : state) {
        const DirectDocuments documents = writeDirectly(layout);
        db.write(setAutoRememberStatement, [&](sqlite3_stmt* statement) {
            bindText(statement, 1, signature);
            bindBlob(statement, 2, documents.positions);
            bindBlob(statement, 3, documents.windowOrder);
            bindText(statement, 4, *layout.focusedBundleID);
            bindBlob(statement, 5, documents.zOrder);
        });
    }
}
BENCHMARK(BM_DirectSetAutoRemember);

}  // namespace
}  // namespace varonel
