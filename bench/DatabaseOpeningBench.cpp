// Opening the database as start-up does, on files of 50, 5 000 and 20 000 stored layouts of 40
// applications with three windows each. The opening reads the file's header, runs SQLite's
// integrity check over every page and every index and looks at the applied migrations before
// anything is written; the check's own share is measured beside it: the same statement on a fresh
// connection to the same file, as the opening runs it. Both read a file whose log was checkpointed
// when the program that filled it closed it. The largest file takes long to fill, so its runs are
// given a fixed number of iterations instead of filling it again for each estimate.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Storage/AppDatabase.h"
#include "Storage/LayoutStore.h"
#include "Storage/StorageTestSupport.h"

namespace varonel {
namespace {

const std::string openingSignature = "37D8832A-2D66-02CA-B9F7-8F30A301B230";

std::filesystem::path fileWithLayouts(const testing::TemporaryFolder& folder, std::int64_t count) {
    const std::filesystem::path path = folder.path() / "app.db";
    AppDatabase database(path);
    LayoutStore store(database);
    for (std::int64_t index = 0; index < count; ++index) {
        store.upsert(testing::sampleLayout(openingSignature, 1.7e9 + static_cast<double>(index), 40, 3));
    }
    return path;
}

void BM_OpenDatabase(benchmark::State& state) {
    testing::TemporaryFolder folder;
    const std::filesystem::path path = fileWithLayouts(folder, state.range(0));
    std::optional<AppDatabase> database;
    for (auto _ : state) {
        database.emplace(path);
        // Closing is not part of start-up: the program keeps the database open until it ends.
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_OpenDatabase)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDatabase)->Arg(20000)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_DirectIntegrityCheck(benchmark::State& state) {
    testing::TemporaryFolder folder;
    const std::filesystem::path path = fileWithLayouts(folder, state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // A connection opened as the opening opens its writer, its page cache empty.
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        state.ResumeTiming();
        const int result = sqlite3_step(check);
        state.PauseTiming();
        const bool sound =
            result == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        sqlite3_close_v2(db);
        state.ResumeTiming();
        if (!sound) {
            state.SkipWithError("the check did not find the file sound");
            break;
        }
    }
}
BENCHMARK(BM_DirectIntegrityCheck)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectIntegrityCheck)->Arg(20000)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varonel
