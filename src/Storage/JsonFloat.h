#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace varonel {

// The number text of a JSON document read as a 32-bit float.
namespace JsonFloat {

// The float nearest to the number as written, for the common numbers: when the digits without the
// point make an integer below 2^53 and the decimal exponent is at most 22 either way, both are exact
// doubles and one multiplication or division rounds their value correctly to a double. Rounding is
// monotonic, so that double rounds to the float nearest to the number itself, unless it lies exactly
// halfway between two floats, where the number may lie on either side. Nothing then, nor otherwise.
inline std::optional<float> shortNumber(std::string_view text) {
    const char* next = text.data();
    const char* const end = next + text.size();
    const bool negative = *next == '-';
    next += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int exponent = 0;
    bool point = false;
    for (; next != end; ++next) {
        if (*next == '.') {
            point = true;
        } else if (*next >= '0' && *next <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(*next - '0');
            exponent -= point ? 1 : 0;
            if (digits >= (std::uint64_t{1} << 53)) {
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
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (exponent < -22 || exponent > 22) {
        return std::nullopt;
    }
    const double magnitude =
        exponent < 0 ? static_cast<double>(digits) / powers[-exponent] : static_cast<double>(digits) * powers[exponent];
    // Between 1e-22 and 2^53 * 1e22 every float is normal, with 29 fewer significand bits than a
    // double: a double halfway between two floats has exactly the highest of those bits set.
    constexpr std::uint64_t belowFloat = (std::uint64_t{1} << 29) - 1;
    if ((std::bit_cast<std::uint64_t>(magnitude) & belowFloat) == (std::uint64_t{1} << 28)) {
        return std::nullopt;
    }
    const auto single = static_cast<float>(magnitude);
    return negative ? -single : single;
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
}  // namespace varonel
