#pragma once

#include <string>

#include "Storage/StoreFailure.h"

namespace varonel {

// A stored row whose column holds NULL where a value is required, or a value of a kind the reader
// cannot take (text where a number is needed, a number where a document is needed).
class ColumnError : public StoreFailure {
public:
    ColumnError(std::string column, const std::string& needed, const std::string& found);

    const std::string& column() const noexcept { return column_; }

private:
    std::string column_;
};

}  // namespace varonel
