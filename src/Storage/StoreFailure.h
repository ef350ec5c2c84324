#pragma once

#include <stdexcept>

namespace varonel {

// Whatever a store reports when a read or a write cannot be done: the database itself failing, a
// stored value of the wrong kind, stored positions in no known form, a value with no JSON form.
// Callers that treat a failed read as absent or drop a failed write catch this one type.
class StoreFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace varonel
