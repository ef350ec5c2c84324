/*
 * Formats the message as "column NAME holds FOUND where NEEDED is needed" and keeps the column's
 * name.
 */
#include "Storage/ColumnError.h"

namespace varonel {

ColumnError::ColumnError(std::string column, const std::string& needed, const std::string& found)
    : StoreFailure("column " + column + " holds " + found + " where " + needed + " is needed"),
      column_(std::move(column)) {}

}  // namespace varonel
