#pragma once

#include <optional>
#include <stdexcept>

namespace varonel {

// Whatever a store reports when a read or a write cannot be done: the database itself failing, a
// stored value of the wrong kind, stored positions in no known form, a value with no JSON form.
// Callers that treat a failed read as absent or drop a failed write catch this one type.
class StoreFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a store read whose result may be absent; a read that fails counts as absent.
template <typename Read>
auto readOrAbsent(Read&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const StoreFailure&) {
        return std::nullopt;
    }
}

// Runs a store write; a write that fails is dropped. Returns whether it was done.
template <typename Write>
bool writeOrDrop(Write&& write) {
    try {
        write();
        return true;
    } catch (const StoreFailure&) {
        return false;
    }
}

}  // namespace varonel
