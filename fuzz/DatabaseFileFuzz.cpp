// The database file's raw bytes, opened as at start-up and read through both stores. A damaged file
// may fail with the database's, a column's or the codec's error, and with nothing else.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "FuzzSupport.h"
#include "Platform/Sim/TemporaryFolder.h"
#include "Storage/AppDatabase.h"
#include "Storage/ColumnError.h"
#include "Storage/LayoutStore.h"
#include "Storage/PositionsCodec.h"
#include "Storage/SetupStore.h"
#include "Storage/StorageError.h"

using namespace varonel;

namespace {

// Beyond this many setups a damaged file only repeats the same reads.
constexpr int setupsRead = 8;

const sim::TemporaryFolder& folder() {
    // One per process, so that parallel fuzzing jobs do not share database files.
    static sim::TemporaryFolder instance("varonel-fuzz");
    return instance;
}

void replaceFile(const std::filesystem::path& file, std::string_view contents) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::remove(file.string() + suffix);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

template <typename Read>
void guarded(Read read) {
    try {
        read();
    } catch (const StorageError&) {
    } catch (const ColumnError&) {
    } catch (const PositionsCodec::CodecError&) {
    }
}

void readEverything(AppDatabase& database) {
    LayoutStore layouts(database);
    SetupStore setups(database, [] { return TimePoint(std::chrono::duration<double>(0.0)); });

    guarded([&] { layouts.fetchAll(); });
    std::vector<std::string> signatures;
    guarded([&] {
        signatures = database.pool().read([](SQLite::Database& db) {
            std::vector<std::string> found;
            SQLite::Statement query(db,
                                    "SELECT CAST(signature AS TEXT) FROM setups LIMIT " + std::to_string(setupsRead));
            while (query.executeStep()) {
                found.push_back(query.getColumn(0).getString());
            }
            return found;
        });
    });
    for (const std::string& signature : signatures) {
        guarded([&] { layouts.fetch(signature); });
        guarded([&] { setups.name(signature); });
        guarded([&] { setups.defaultLayoutID(signature); });
        guarded([&] { setups.lastUsedLayout(signature); });
        guarded([&] { setups.autoRememberLayout(signature); });
        guarded([&] { setups.autoRememberPositions(signature); });
        guarded([&] { setups.autoRememberZOrder(signature); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = folder().path() / "app.db";
    replaceFile(file, fuzz::bytesOf(data, size));
    std::optional<AppDatabase> database;
    try {
        database.emplace(file);
    } catch (const StorageError&) {
        return 0;
    }
    readEverything(*database);
    return 0;
}
