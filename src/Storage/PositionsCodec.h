#pragma once

#include <string_view>

#include "Models/Layout.h"
#include "Storage/StoreFailure.h"

namespace varonel {

// Reads a stored positions document. Two forms are accepted: the current one, an object mapping each
// bundle identifier to an array of frames, and the older one, which mapped each bundle identifier
// to a single frame.
namespace PositionsCodec {

class CodecError : public StoreFailure {
public:
    enum class Kind {
        unrecognizedFormat,  // the data is in neither positions form
    };
    static constexpr Kind unrecognizedFormat = Kind::unrecognizedFormat;

    explicit CodecError(Kind kind);
    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

// Numbers are read as the nearest 32-bit float; one beyond the finite 32-bit range, a non-number
// where a number belongs, or anything but an object at the top fails the form. Frames of any length
// are taken as they are.
PositionsMap decode(std::string_view data);

}  // namespace PositionsCodec
}  // namespace varonel
