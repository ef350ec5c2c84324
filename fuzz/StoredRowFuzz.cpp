// One stored layout row and one setup row whose columns hold values of any kind, read through both
// stores. Only the column and codec errors may come out; what the layout store reads, it writes and
// reads back unchanged.
//
// Input: one letter per column giving its kind (n NULL, i INTEGER, r REAL, t TEXT, anything else
// BLOB), nine for the layout row and then seven for the setup row (all but its signature), followed
// by the values in the same order, separated by 0x1f. INTEGER and REAL values are written as decimal
// text ("inf" and "nan" included).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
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

constexpr std::size_t layoutColumns = 9;
constexpr std::size_t setupColumns = 7;
constexpr const char* signature = "S";

struct Storage {
    sim::TemporaryFolder folder{"varonel-fuzz"};
    AppDatabase database{folder.path() / "app.db"};
    LayoutStore layouts{database};
    SetupStore setups{database, [] { return TimePoint(std::chrono::duration<double>(1'700'000'000.0)); }};
};

Storage& storage() {
    static Storage instance;
    return instance;
}

std::vector<std::string_view> splitValues(std::string_view text) {
    std::vector<std::string_view> values;
    while (true) {
        const std::size_t end = text.find('\x1f');
        values.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return values;
        }
        text.remove_prefix(end + 1);
    }
}

template <typename Number>
Number numberFrom(std::string_view text) {
    Number value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void bindValue(SQLite::Statement& statement, int index, char kind, std::string_view value) {
    switch (kind) {
    case 'n': statement.bind(index); break;
    case 'i': statement.bind(index, numberFrom<std::int64_t>(value)); break;
    case 'r': statement.bind(index, numberFrom<double>(value)); break;
    case 't': statement.bind(index, std::string(value)); break;
    default: statement.bind(index, static_cast<const void*>(value.data()), static_cast<int>(value.size())); break;
    }
}

// Replaces both tables' contents with the two rows; false when SQLite refuses them (a NULL where the
// schema forbids it).
bool plantRows(std::string_view kinds, const std::vector<std::string_view>& values) {
    const auto valueAt = [&](std::size_t index) { return index < values.size() ? values[index] : std::string_view{}; };
    try {
        storage().database.pool().write([&](SQLite::Database& db) {
            db.exec("DELETE FROM layouts");
            db.exec("DELETE FROM setups");
            SQLite::Statement layout(db,
                                     "INSERT INTO layouts (id, name, positionsData, monitorBucket, windowOrderData, "
                                     "focusedBundleID, createdAt, lastUsedAt, zOrderData) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (std::size_t column = 0; column < layoutColumns; ++column) {
                bindValue(layout, static_cast<int>(column + 1), kinds[column], valueAt(column));
            }
            layout.exec();
            SQLite::Statement setup(db, "INSERT INTO setups (signature, name, defaultLayoutID, lastUsedLayout, "
                                        "autoRememberData, autoRememberOrder, autoRememberFocus, autoRememberZOrder) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            setup.bind(1, signature);
            for (std::size_t column = 0; column < setupColumns; ++column) {
                const std::size_t index = layoutColumns + column;
                bindValue(setup, static_cast<int>(column + 2), kinds[index], valueAt(index));
            }
            setup.exec();
        });
        return true;
    } catch (const StorageError&) {
        return false;
    }
}

void readLayouts() {
    LayoutStore& layouts = storage().layouts;
    std::vector<Layout> all;
    try {
        all = layouts.fetchAll();
        layouts.fetch(signature);
    } catch (const ColumnError&) {
        return;
    } catch (const PositionsCodec::CodecError&) {
        return;
    }
    if (all.size() != 1) {
        fuzz::fail("the planted layout row was not listed once");
    }
    storage().database.pool().write([](SQLite::Database& db) { db.exec("DELETE FROM layouts"); });
    layouts.upsert(all.front());
    if (layouts.fetchAll() != all) {
        fuzz::fail("a layout changed on write and read back");
    }
}

template <typename Read>
void readSetupColumn(Read read) {
    try {
        read();
    } catch (const ColumnError&) {
    } catch (const PositionsCodec::CodecError&) {
    }
}

void readSetup() {
    SetupStore& setups = storage().setups;
    readSetupColumn([&] { setups.name(signature); });
    readSetupColumn([&] { setups.defaultLayoutID(signature); });
    readSetupColumn([&] { setups.lastUsedLayout(signature); });
    readSetupColumn([&] { setups.autoRememberZOrder(signature); });
    std::optional<Layout> captured;
    readSetupColumn([&] { captured = setups.autoRememberLayout(signature); });
    std::optional<PositionsMap> positions;
    readSetupColumn([&] { positions = setups.autoRememberPositions(signature); });
    // Read alone, the positions fail only where they fail in the whole arrangement, and are the same.
    if (captured && (!positions || !fuzz::sameBits(*positions, captured->positions))) {
        fuzz::fail("the captured positions read alone differ from those of the arrangement");
    }
    if (!captured) {
        return;
    }
    setups.setAutoRemember(captured->positions, captured->windowOrder, captured->focusedBundleID, {}, signature);
    const std::optional<Layout> again = setups.autoRememberLayout(signature);
    if (!again || !fuzz::sameBits(again->positions, captured->positions) ||
        again->windowOrder != captured->windowOrder || again->focusedBundleID != captured->focusedBundleID) {
        fuzz::fail("a captured arrangement changed on write and read back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::bytesOf(data, size);
    if (input.size() < layoutColumns + setupColumns) {
        return 0;
    }
    const std::string_view kinds = input.substr(0, layoutColumns + setupColumns);
    input.remove_prefix(kinds.size());
    if (!plantRows(kinds, splitValues(input))) {
        return 0;
    }
    readLayouts();
    readSetup();
    return 0;
}
