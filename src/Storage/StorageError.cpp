/*
 * Builds the failure from its message, keeping SQLite's extended result code.
 */
#include "Storage/StorageError.h"

namespace varonel {

StorageError::StorageError(const std::string& message, int extendedResultCode)
    : StoreFailure(message), extendedResultCode_(extendedResultCode) {}

}  // namespace varonel
