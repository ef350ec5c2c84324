#include "Platform/Whitespace.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace varonel::platform::Whitespace {

namespace {

struct Decoded {
    char32_t character;
    std::size_t length;  // in bytes
};

// The well-formed UTF-8 sequence starting at `at`, if there is one.
std::optional<Decoded> decodeAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t character = 0;
    if (lead < 0x80) {
        return Decoded{lead, 1};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        character = (character << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not characters.
    const bool overlong = (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
    if (overlong || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
        return std::nullopt;
    }
    return Decoded{character, length};
}

// The start of the last character of `text[0, end)`, stepping back over continuation bytes.
std::size_t lastCharacterStart(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    return start;
}

}  // namespace

bool contains(char32_t c) {
    return c == U'\t' || c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto decoded = decodeAt(text, begin);
        if (!decoded || !contains(decoded->character)) {
            break;
        }
        begin += decoded->length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = std::max(lastCharacterStart(text, end), begin);
        const auto decoded = decodeAt(text, start);
        if (!decoded || start + decoded->length != end || !contains(decoded->character)) {
            break;
        }
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

}  // namespace varonel::platform::Whitespace
