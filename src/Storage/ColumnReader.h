#pragma once

#include <optional>
#include <string>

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

// BLOB, or TEXT taken as its bytes.
std::string bytes(SQLite::Statement& row, const char* column);
std::optional<std::string> optionalBytes(SQLite::Statement& row, const char* column);

}  // namespace ColumnReader
}  // namespace varonel
