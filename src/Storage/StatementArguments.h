#pragma once

#include <optional>
#include <string>

namespace SQLite {
class Statement;
}

namespace varonel {

// Binds the positional arguments the stores' statements share in kind. The statement refers to the
// bound text without copying it, so the text must outlive the statement's execution.
namespace StatementArguments {

// A stored document, as a BLOB.
void bindDocument(SQLite::Statement& statement, int index, const std::string& document);
// Text, or NULL when absent.
void bindOptionalText(SQLite::Statement& statement, int index, const std::optional<std::string>& text);

}  // namespace StatementArguments

}  // namespace varonel
