#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/Layout.h"

// The readers of the window order and the stacking order and the reading of a number as a 32-bit
// float, as they were before the refresh shared the list it read, and the reading of a document
// column as a copy of its bytes, as the stores then made it. Kept unchanged for the copying refresh (CopyingMenuRefresh.cpp) alone, so
// that the reference goes on doing the work it did while the stores' own readers get faster.

namespace SQLite {
class Statement;
}

namespace varonel::bench::landed {

std::optional<std::vector<std::string>> readWindowOrder(std::string_view data);
std::vector<std::string> windowOrderOrEmpty(const std::optional<std::string>& document);
std::optional<std::vector<ZSlot>> readZOrder(std::string_view data);

// BLOB, or TEXT taken as its bytes, copied.
std::string bytes(SQLite::Statement& row, const char* column);
std::optional<std::string> optionalBytes(SQLite::Statement& row, const char* column);

namespace JsonFloat {

// The float nearest to the number as written, for the common short numbers: when the digits
// without the point make an integer below 2^24 and the decimal exponent is at most 10 either way,
// both are exact floats and one multiplication or division rounds correctly. Nothing otherwise.
inline std::optional<float> shortNumber(std::string_view text) {
    const char* next = text.data();
    const char* const end = next + text.size();
    const bool negative = *next == '-';
    next += negative ? 1 : 0;
    std::uint32_t digits = 0;
    int exponent = 0;
    bool point = false;
    for (; next != end; ++next) {
        if (*next == '.') {
            point = true;
        } else if (*next >= '0' && *next <= '9') {
            digits = digits * 10 + static_cast<std::uint32_t>(*next - '0');
            exponent -= point ? 1 : 0;
            if (digits >= (1u << 24)) {
                return std::nullopt;
            }
        } else {
            break;  // the exponent part
        }
    }
    if (next != end) {
        ++next;  // 'e' or 'E'
        const bool negativeExponent = *next == '-';
        next += *next == '-' || *next == '+' ? 1 : 0;
        if (end - next > 2) {
            return std::nullopt;
        }
        int written = 0;
        for (; next != end; ++next) {
            written = written * 10 + (*next - '0');
        }
        exponent += negativeExponent ? -written : written;
    }
    static constexpr float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    if (exponent < -10 || exponent > 10) {
        return std::nullopt;
    }
    const float magnitude = exponent < 0 ? static_cast<float>(digits) / powers[-exponent]
                                         : static_cast<float>(digits) * powers[exponent];
    return negative ? -magnitude : magnitude;
}

// The float nearest to the number as written; nothing for a number beyond the finite 32-bit range.
// `integer`: written without fraction or exponent, so that a zero has no sign. Inline: it runs once
// for every number of every positions document.
inline std::optional<float> read(std::string_view text, bool integer) {
    if (const std::optional<float> single = shortNumber(text)) {
        // An integer is read as an integer first, and an integer zero has no sign.
        return integer && *single == 0 ? 0.0f : *single;
    }
    float single = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), single);
    if (error == std::errc() && end == text.data() + text.size()) {
        // An integer is read as an integer first, and an integer zero has no sign.
        return integer && single == 0 ? 0.0f : single;
    }
    // Beyond the float range: what the number is as a double decides. Rare, so the copy that
    // strtod needs does not matter.
    const double value = std::strtod(std::string(text).c_str(), nullptr);
    if (!std::isfinite(value) || std::fabs(value) >= 1) {
        return std::nullopt;  // rounds to infinity
    }
    // Too small even for a subnormal float: narrowing gives the nearest value, a zero.
    return static_cast<float>(value);
}

}  // namespace JsonFloat
}  // namespace varonel::bench::landed
