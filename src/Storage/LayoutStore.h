#pragma once

#include <string>
#include <vector>

#include "Models/Layout.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace varonel {

class AppDatabase;

// The saved layouts, one row of the table `layouts` each. Every operation is one statement in one
// transaction of the database pool; failures are thrown to the caller (StorageError, ColumnError,
// PositionsCodec::CodecError, StoredDocuments::WriteError) and nothing is logged. Callable from any
// thread.
class LayoutStore {
public:
    explicit LayoutStore(AppDatabase& db) : db_(db) {}

    // Stores the layout under its id, replacing the whole row of that id when there is one. Ids are
    // matched in either letter case; the row is written with the id's upper-case text.
    void upsert(const Layout& layout);
    // Every saved layout, oldest first. One unreadable row fails the whole list.
    std::vector<Layout> fetchAll();
    // The layouts whose monitor signature is exactly `signature`, oldest first.
    std::vector<Layout> fetch(const std::string& signature);
    // Deletes the row with that id, in either letter case; an id without a row is no error.
    void remove(const Uuid& id);

private:
    static void deleteRow(SQLite::Database& db, const std::string& id);
    static std::vector<Layout> decodeAll(SQLite::Statement& query);
    static Layout decode(SQLite::Statement& row);

    AppDatabase& db_;
};

}  // namespace varonel
