#include "Storage/StorageError.h"

namespace varonel {

StorageError::StorageError(const std::string& message, int extendedResultCode)
    : std::runtime_error(message), extendedResultCode_(extendedResultCode) {}

}  // namespace varonel
