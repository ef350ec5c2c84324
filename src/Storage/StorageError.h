#pragma once

#include <string>

#include "Storage/StoreFailure.h"

namespace varonel {

// A failure of the database itself: a file that cannot be opened as a database, a locked database,
// a full disk, a statement that SQLite refuses. Carries SQLite's result code so callers and tests
// can tell these apart without depending on the database library.
class StorageError : public StoreFailure {
public:
    StorageError(const std::string& message, int extendedResultCode);

    // The primary result code (SQLITE_BUSY, SQLITE_FULL, SQLITE_NOTADB, ...).
    int resultCode() const noexcept { return extendedResultCode_ & 0xff; }
    int extendedResultCode() const noexcept { return extendedResultCode_; }

private:
    int extendedResultCode_;
};

}  // namespace varonel
