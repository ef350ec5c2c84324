#include "Storage/LayoutStore.h"

#include <SQLiteCpp/Statement.h>

#include "Storage/AppDatabase.h"
#include "Storage/ColumnReader.h"
#include "Storage/PositionsCodec.h"
#include "Storage/StatementArguments.h"
#include "Storage/StoredDocuments.h"

namespace varonel {

using StatementArguments::bindDocument;
using StatementArguments::bindOptionalText;

namespace {

constexpr const char* upsertStatement =
    "    INSERT OR REPLACE INTO layouts\n"
    "    (id, name, positionsData, monitorBucket, windowOrderData, focusedBundleID, createdAt, lastUsedAt, zOrderData)\n"
    "    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* fetchAllStatement = "SELECT * FROM layouts ORDER BY createdAt ASC";
constexpr const char* fetchMatchingStatement = "SELECT * FROM layouts WHERE monitorBucket = ? ORDER BY createdAt ASC";
// Ids are read in either letter case, so they are matched without regard to it: a row whose id was
// written in lower case is reached like any other. The ids are compared in the primary key's index,
// which holds nothing else, rather than in every row with its documents.
constexpr const char* deleteStatement =
    "DELETE FROM layouts WHERE rowid IN (SELECT rowid FROM layouts WHERE id = ? COLLATE NOCASE)";

double secondsSinceEpoch(TimePoint time) { return time.time_since_epoch().count(); }

TimePoint timeFromSeconds(double seconds) { return TimePoint(std::chrono::duration<double>(seconds)); }

}  // namespace

void LayoutStore::upsert(const Layout& layout) {
    // Written before the transaction starts: a value without a JSON form fails the call with
    // nothing executed.
    const std::string positions = StoredDocuments::writePositions(layout.positions);
    const std::string windowOrder = StoredDocuments::writeWindowOrder(layout.windowOrder);
    const std::string zOrder = StoredDocuments::writeZOrder(layout.zOrder);
    const std::string id = layout.id.toString();

    db_.pool().write([&](SQLite::Database& db) {
        // The row of this id in another letter case goes first, so that the layout keeps one row.
        deleteRow(db, id);
        SQLite::Statement statement(db, upsertStatement);
        statement.bindNoCopy(1, id);
        bindOptionalText(statement, 2, layout.name);
        bindDocument(statement, 3, positions);
        statement.bindNoCopy(4, layout.monitorBucket);
        bindDocument(statement, 5, windowOrder);
        bindOptionalText(statement, 6, layout.focusedBundleID);
        statement.bind(7, secondsSinceEpoch(layout.createdAt));
        statement.bind(8, secondsSinceEpoch(layout.lastUsedAt));
        bindDocument(statement, 9, zOrder);
        statement.exec();
    });
}

std::vector<Layout> LayoutStore::fetchAll() {
    return db_.pool().read([](SQLite::Database& db) {
        SQLite::Statement query(db, fetchAllStatement);
        return decodeAll(query);
    });
}

std::vector<Layout> LayoutStore::fetch(const std::string& signature) {
    return db_.pool().read([&](SQLite::Database& db) {
        SQLite::Statement query(db, fetchMatchingStatement);
        query.bindNoCopy(1, signature);
        return decodeAll(query);
    });
}

void LayoutStore::remove(const Uuid& id) {
    const std::string text = id.toString();
    db_.pool().write([&](SQLite::Database& db) { deleteRow(db, text); });
}

void LayoutStore::deleteRow(SQLite::Database& db, const std::string& id) {
    SQLite::Statement statement(db, deleteStatement);
    statement.bindNoCopy(1, id);
    statement.exec();
}

std::vector<Layout> LayoutStore::decodeAll(SQLite::Statement& query) {
    std::vector<Layout> layouts;
    while (query.executeStep()) {
        layouts.push_back(decode(query));
    }
    return layouts;
}

Layout LayoutStore::decode(SQLite::Statement& row) {
    PositionsMap positions = PositionsCodec::decode(ColumnReader::bytes(row, "positionsData"));

    std::vector<std::string> windowOrder =
        StoredDocuments::windowOrderOrEmpty(ColumnReader::optionalBytes(row, "windowOrderData"));
    std::vector<ZSlot> zOrder;
    if (const auto document = ColumnReader::optionalBytes(row, "zOrderData")) {
        zOrder = StoredDocuments::readZOrder(*document).value_or(std::vector<ZSlot>{});
    }
    // A row whose id is not a UUID is still listed, under an id made up for this read only.
    std::optional<Uuid> id = Uuid::parse(ColumnReader::text(row, "id"));
    if (!id) {
        id = Uuid::random();
    }

    return Layout{
        .id = *id,
        .name = ColumnReader::optionalText(row, "name"),
        .monitorBucket = ColumnReader::text(row, "monitorBucket"),
        .positions = std::move(positions),
        .windowOrder = std::move(windowOrder),
        .focusedBundleID = ColumnReader::optionalText(row, "focusedBundleID"),
        .zOrder = std::move(zOrder),
        .createdAt = timeFromSeconds(ColumnReader::real(row, "createdAt")),
        .lastUsedAt = timeFromSeconds(ColumnReader::real(row, "lastUsedAt")),
    };
}

}  // namespace varonel
