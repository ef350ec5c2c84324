#pragma once

#include <optional>
#include <string_view>

namespace varonel {

// The number text of a JSON document read as a 32-bit float.
namespace JsonFloat {

// The float nearest to the number as written; nothing for a number beyond the finite 32-bit range.
// `integer`: written without fraction or exponent, so that a zero has no sign.
std::optional<float> read(std::string_view text, bool integer);

}  // namespace JsonFloat
}  // namespace varonel
