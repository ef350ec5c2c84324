/*
 * Keeps settings for each monitor signature in the table `setups`: a name, a default layout id,
 * the last used layout id, and one automatic capture made of positions, window order, focused
 * bundle and z-order. Every read goes through readSetupRow, which runs one query and gives absent
 * when the signature has no row. Every write goes through runWrite, which binds the signature as
 * parameter 1 and upserts, so whichever setter runs first creates the row. Rows created by setters
 * other than setName get an empty name, which name() reports as absent. Documents are serialised
 * before any write starts, and undecodable positions throw CodecError.
 */
#include "Storage/SetupStore.h"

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

constexpr const char* nameQuery = "SELECT name FROM setups WHERE signature = ?";
// On conflict only the name is updated, so the other columns of an existing setup keep their
// values.
constexpr const char* setNameStatement = "    INSERT INTO setups (signature, name)\n"
                                         "    VALUES (?, ?)\n"
                                         "    ON CONFLICT(signature) DO UPDATE SET name = excluded.name";
constexpr const char* defaultLayoutIDQuery = "SELECT defaultLayoutID FROM setups WHERE signature = ?";
// A new row gets an empty name, so setting a default layout does not give the setup a visible
// name.
constexpr const char* setDefaultLayoutIDStatement =
    "    INSERT INTO setups (signature, name, defaultLayoutID)\n"
    "    VALUES (?, '', ?)\n"
    "    ON CONFLICT(signature) DO UPDATE SET defaultLayoutID = excluded.defaultLayoutID";
constexpr const char* lastUsedLayoutQuery = "SELECT lastUsedLayout FROM setups WHERE signature = ?";
constexpr const char* setLastUsedLayoutStatement =
    "    INSERT INTO setups (signature, name, lastUsedLayout)\n"
    "    VALUES (?, '', ?)\n"
    "    ON CONFLICT(signature) DO UPDATE SET lastUsedLayout = excluded.lastUsedLayout";
// The four capture columns are replaced together, so a new capture never keeps the order, focus or
// z-order of an earlier one.
constexpr const char* setAutoRememberStatement =
    "    INSERT INTO setups (signature, name, autoRememberData, autoRememberOrder, autoRememberFocus, "
    "autoRememberZOrder)\n"
    "    VALUES (?, '', ?, ?, ?, ?)\n"
    "    ON CONFLICT(signature) DO UPDATE SET\n"
    "        autoRememberData = excluded.autoRememberData,\n"
    "        autoRememberOrder = excluded.autoRememberOrder,\n"
    "        autoRememberFocus = excluded.autoRememberFocus,\n"
    "        autoRememberZOrder = excluded.autoRememberZOrder";
// The z-order column is not selected, which is why autoRememberLayout builds its layout with an
// empty z-order.
constexpr const char* autoRememberLayoutQuery =
    "SELECT autoRememberData, autoRememberOrder, autoRememberFocus FROM setups WHERE signature = ?";
constexpr const char* autoRememberZOrderQuery = "SELECT autoRememberZOrder FROM setups WHERE signature = ?";
constexpr const char* autoRememberPositionsQuery = "SELECT autoRememberData FROM setups WHERE signature = ?";

// Runs one of the single-statement writes: the signature first, then whatever `bindRest` binds.
template <typename BindRest>
void runWrite(AppDatabase& database, const char* sql, const std::string& signature, BindRest bindRest) {
    database.pool().write([&](SQLite::Database& db) {
        SQLite::Statement statement(db, sql);
        // Every write statement above takes the signature as its first parameter, so each bindRest
        // starts binding at 2.
        statement.bindNoCopy(1, signature);
        bindRest(statement);
        statement.exec();
    });
}

// Runs a query of one setup's row; no row gives absent, otherwise `readRow` reads it.
template <typename ReadRow>
auto readSetupRow(AppDatabase& database, const char* sql, const std::string& signature, ReadRow readRow)
    -> std::invoke_result_t<ReadRow&, SQLite::Statement&> {
    // The return type is written out so that the nullopt branch and readRow's result become the
    // same type; readRow must therefore return a std::optional.
    return database.pool().read([&](SQLite::Database& db) -> std::invoke_result_t<ReadRow&, SQLite::Statement&> {
        SQLite::Statement query(db, sql);
        query.bindNoCopy(1, signature);
        // Only the first row is read; ON CONFLICT(signature) in the writes implies one row per
        // signature.
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return readRow(query);
    });
}

// A layout id column: NULL or text that is not a UUID gives absent.
std::optional<Uuid> readLayoutID(AppDatabase& database, const char* sql, const char* column,
                                 const std::string& signature) {
    return readSetupRow(database, sql, signature, [&](SQLite::Statement& row) -> std::optional<Uuid> {
        const std::optional<std::string> text = ColumnReader::optionalText(row, column);
        // Text that Uuid::parse rejects gives absent, just as NULL does, instead of failing the
        // read.
        return text ? Uuid::parse(*text) : std::nullopt;
    });
}

// The captured positions of the current row: NULL gives absent; a document in no known form or a
// value that is not bytes fails.
std::optional<PositionsMap> readCapturedPositions(SQLite::Statement& row) {
    const std::optional<std::string_view> data = ColumnReader::optionalBytes(row, "autoRememberData");
    if (!data) {
        return std::nullopt;
    }
    // Throws when the document is in neither positions form, so a damaged capture fails the read
    // rather than reading as absent.
    return PositionsCodec::decode(*data);
}

}  // namespace

std::optional<std::string> SetupStore::name(const std::string& signature) {
    return readSetupRow(db_, nameQuery, signature, [](SQLite::Statement& row) -> std::optional<std::string> {
        std::optional<std::string> name = ColumnReader::optionalText(row, "name");
        // The empty name that other setters write into new rows reads as no name.
        if (name && name->empty()) {
            return std::nullopt;
        }
        return name;
    });
}

void SetupStore::setName(const std::string& name, const std::string& signature) {
    runWrite(db_, setNameStatement, signature, [&](SQLite::Statement& statement) { statement.bindNoCopy(2, name); });
}

std::optional<Uuid> SetupStore::defaultLayoutID(const std::string& signature) {
    return readLayoutID(db_, defaultLayoutIDQuery, "defaultLayoutID", signature);
}

void SetupStore::setDefaultLayoutID(const std::optional<Uuid>& id, const std::string& signature) {
    // An absent id reaches bindOptionalText as absent text.
    const std::optional<std::string> text = id ? std::optional(id->toString()) : std::nullopt;
    runWrite(db_, setDefaultLayoutIDStatement, signature,
             [&](SQLite::Statement& statement) { bindOptionalText(statement, 2, text); });
}

std::optional<Uuid> SetupStore::lastUsedLayout(const std::string& signature) {
    return readLayoutID(db_, lastUsedLayoutQuery, "lastUsedLayout", signature);
}

void SetupStore::setLastUsedLayout(const Uuid& id, const std::string& signature) {
    // Held in a local because bindNoCopy keeps only a reference, which must stay valid until the
    // statement has run.
    const std::string text = id.toString();
    runWrite(db_, setLastUsedLayoutStatement, signature,
             [&](SQLite::Statement& statement) { statement.bindNoCopy(2, text); });
}

void SetupStore::setAutoRemember(const PositionsMap& positions, const std::vector<std::string>& windowOrder,
                                 const std::optional<std::string>& focusedBundleID, const std::vector<ZSlot>& zOrder,
                                 const std::string& signature) {
    // A value without a JSON form fails the call before the transaction starts.
    const std::string positionsDocument = StoredDocuments::writePositions(positions);
    const std::string windowOrderDocument = StoredDocuments::writeWindowOrder(windowOrder);
    const std::string zOrderDocument = StoredDocuments::writeZOrder(zOrder);

    runWrite(db_, setAutoRememberStatement, signature, [&](SQLite::Statement& statement) {
        bindDocument(statement, 2, positionsDocument);
        bindDocument(statement, 3, windowOrderDocument);
        bindOptionalText(statement, 4, focusedBundleID);
        bindDocument(statement, 5, zOrderDocument);
    });
}

std::optional<Layout> SetupStore::autoRememberLayout(const std::string& signature) {
    return readSetupRow(db_, autoRememberLayoutQuery, signature, [&](SQLite::Statement& row) -> std::optional<Layout> {
        std::optional<PositionsMap> positions = readCapturedPositions(row);
        // A capture with no members counts as no capture at all.
        if (!positions || positions->empty()) {
            return std::nullopt;
        }
        std::vector<std::string> windowOrder =
            StoredDocuments::windowOrderOrEmpty(ColumnReader::optionalBytes(row, "autoRememberOrder"));
        // Both timestamps are the time of this read, and the id is new on each call, so two reads
        // of the same capture give different ids.
        const TimePoint now = now_();
        return Layout{
            .id = Uuid::random(),
            .name = std::nullopt,
            .monitorBucket = signature,
            .positions = std::move(*positions),
            .windowOrder = std::move(windowOrder),
            .focusedBundleID = ColumnReader::optionalText(row, "autoRememberFocus"),
            .zOrder = {},
            .createdAt = now,
            .lastUsedAt = now,
        };
    });
}

PositionsMap SetupStore::autoRememberPositions(const std::string& signature) {
    // No row and a NULL column both give an empty map; a document in no known form still throws.
    return readSetupRow(db_, autoRememberPositionsQuery, signature, readCapturedPositions).value_or(PositionsMap{});
}

std::optional<std::vector<ZSlot>> SetupStore::autoRememberZOrder(const std::string& signature) {
    return readSetupRow(
        db_, autoRememberZOrderQuery, signature, [](SQLite::Statement& row) -> std::optional<std::vector<ZSlot>> {
            const std::optional<std::string_view> document = ColumnReader::optionalBytes(row, "autoRememberZOrder");
            if (!document) {
                return std::nullopt;
            }
            // readZOrder's result is returned as it is, so a document it cannot read gives absent,
            // just as NULL does.
            return StoredDocuments::readZOrder(*document);
        });
}

}  // namespace varonel
