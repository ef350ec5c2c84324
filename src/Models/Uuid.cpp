/*
 * Wraps the uuid library: random fills the 16 bytes, parse accepts only 36-character text, and
 * toString writes upper-case hexadecimal.
 */
#include "Models/Uuid.h"

#include <uuid/uuid.h>

namespace varonel {

Uuid Uuid::random() {
    Uuid result;
    uuid_generate_random(result.bytes_.data());
    return result;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    // The library reads a null-terminated string, which a string_view need not be.
    const std::string terminated(text);
    Uuid result;
    if (uuid_parse(terminated.c_str(), result.bytes_.data()) != 0) {
        return std::nullopt;
    }
    return result;
}

std::string Uuid::toString() const {
    char text[37] = {};
    uuid_unparse_upper(bytes_.data(), text);
    return std::string(text, 36);
}

}  // namespace varonel
