/*
 * Reads typed values from the current row by column name. Every reader goes through readColumn,
 * which turns NULL into nothing, hands an accepted storage kind to a converter and throws
 * ColumnError for any other kind; the required forms then turn nothing into a ColumnError
 * reporting NULL.
 */
#include "Storage/ColumnReader.h"

#include <sqlite3.h>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "Storage/ColumnError.h"

namespace varonel {
namespace {

// Names the storage kind for error messages; any type code outside the four value kinds is
// reported as NULL.
const char* kindName(int type) {
    switch (type) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real number";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "bytes";
    default: return "NULL";
    }
}

// The column's value when it is NULL or one of the accepted kinds; otherwise the column error.
template <typename Read>
auto readColumn(SQLite::Statement& row, const char* column, const char* needed, std::initializer_list<int> accepted,
                Read read) -> std::optional<decltype(read(std::declval<const SQLite::Column&>()))> {
    const SQLite::Column value = row.getColumn(column);
    const int type = value.getType();
    if (type == SQLITE_NULL) {
        return std::nullopt;
    }
    for (const int kind : accepted) {
        if (kind == type) {
            return read(value);
        }
    }
    // For example, text in a real column gives "column createdAt holds text where a real number is
    // needed".
    throw ColumnError(column, needed, kindName(type));
}

template <typename Value>
Value required(std::optional<Value> value, const char* column, const char* needed) {
    if (!value) {
        throw ColumnError(column, needed, "NULL");
    }
    return std::move(*value);
}

std::string stringOf(const SQLite::Column& value) { return value.getString(); }

// The blob is asked for before its size, as SQLite wants.
std::string_view bytesOf(const SQLite::Column& value) {
    const auto* const data = static_cast<const char*>(value.getBlob());
    return {data, static_cast<std::size_t>(value.getBytes())};
}

}  // namespace

std::optional<std::string> ColumnReader::optionalText(SQLite::Statement& row, const char* column) {
    return readColumn(row, column, "text", {SQLITE_TEXT}, stringOf);
}

std::string ColumnReader::text(SQLite::Statement& row, const char* column) {
    return required(optionalText(row, column), column, "text");
}

// INTEGER is accepted too, so a whole number stored without a fraction still reads, e.g. 42 as
// 42.0.
double ColumnReader::real(SQLite::Statement& row, const char* column) {
    return required(readColumn(row, column, "a real number", {SQLITE_FLOAT, SQLITE_INTEGER},
                               [](const SQLite::Column& value) { return value.getDouble(); }),
                    column, "a real number");
}

std::optional<std::string_view> ColumnReader::optionalBytes(SQLite::Statement& row, const char* column) {
    // TEXT is accepted and read as its raw bytes, so a document stored as text still reads; a
    // zero-length blob gives an empty view, not nothing.
    return readColumn(row, column, "bytes", {SQLITE_BLOB, SQLITE_TEXT}, bytesOf);
}

std::string_view ColumnReader::bytes(SQLite::Statement& row, const char* column) {
    return required(optionalBytes(row, column), column, "bytes");
}

}  // namespace varonel
