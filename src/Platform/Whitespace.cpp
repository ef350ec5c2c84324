#include "Platform/Whitespace.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "Models/Utf8.h"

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
    if (lead < 0x80) {
        return Decoded{lead, 1};
    }
    const auto shape = Utf8::shapeAfter(lead);
    if (!shape || at + shape->continuations >= text.size()) {
        return std::nullopt;
    }
    // The lead keeps the bits below its length marker: 5 for two bytes, 4 for three, 3 for four.
    char32_t character = lead & (0x3Fu >> shape->continuations);
    unsigned low = shape->firstLow;
    unsigned high = shape->firstHigh;
    for (std::size_t i = 1; i <= shape->continuations; ++i) {
        if (byte(at + i) < low || byte(at + i) > high) {
            return std::nullopt;
        }
        character = (character << 6) | (byte(at + i) & 0x3F);
        low = Utf8::continuationLow;
        high = Utf8::continuationHigh;
    }
    return Decoded{character, shape->continuations + 1};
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
