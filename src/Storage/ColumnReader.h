#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace SQLite {
class Statement;
}

namespace varonel {

// Reads the current row of a query by column name, checking the stored kind. NULL where a value is
// required, or a value of another kind, fails with ColumnError naming the column.
namespace ColumnReader {

// TEXT.
std::string text(SQLite::Statement& row, const char* column);
std::optional<std::string> optionalText(SQLite::Statement& row, const char* column);

// REAL, or INTEGER taken as its nearest 64-bit float.
double real(SQLite::Statement& row, const char* column);

// BLOB, or TEXT taken as its bytes: a view of the row's own bytes, not copied, valid until the
// query steps on or this column is read again in another kind.
std::string_view bytes(SQLite::Statement& row, const char* column);
std::optional<std::string_view> optionalBytes(SQLite::Statement& row, const char* column);

}  // namespace ColumnReader
}  // namespace varonel
