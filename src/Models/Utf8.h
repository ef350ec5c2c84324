#pragma once

#include <cstddef>
#include <optional>

namespace varonel::Utf8 {

// How a well-formed UTF-8 sequence goes on after its lead byte: how many continuation bytes follow,
// and the range the first of them must lie in (later ones lie in 0x80..0xBF). These ranges leave out
// overlong forms, surrogates and values past U+10FFFF. None for an ASCII byte or a byte that cannot
// lead a sequence.
struct Shape {
    std::size_t continuations;
    unsigned firstLow;
    unsigned firstHigh;
};

constexpr unsigned continuationLow = 0x80;
constexpr unsigned continuationHigh = 0xBF;

constexpr std::optional<Shape> shapeAfter(unsigned lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return Shape{1, continuationLow, continuationHigh};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return Shape{2, lead == 0xE0 ? 0xA0u : continuationLow, lead == 0xED ? 0x9Fu : continuationHigh};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return Shape{3, lead == 0xF0 ? 0x90u : continuationLow, lead == 0xF4 ? 0x8Fu : continuationHigh};
    }
    return std::nullopt;
}

}  // namespace varonel::Utf8
