/*
 * Binds a document as a BLOB of its raw bytes, and optional text as text or NULL, without copying
 * either.
 */
#include "Storage/StatementArguments.h"

#include <SQLiteCpp/Statement.h>

namespace varonel::StatementArguments {

void bindDocument(SQLite::Statement& statement, int index, const std::string& document) {
    statement.bindNoCopy(index, static_cast<const void*>(document.data()), static_cast<int>(document.size()));
}

void bindOptionalText(SQLite::Statement& statement, int index, const std::optional<std::string>& text) {
    if (text) {
        statement.bindNoCopy(index, *text);
    } else {
        // Binding an index with no value binds NULL.
        statement.bind(index);
    }
}

}  // namespace varonel::StatementArguments
