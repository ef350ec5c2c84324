#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varonel {

// A 128-bit universally unique identifier; written as 36 upper-case characters (8-4-4-4-12).
class Uuid {
public:
    static Uuid random();
    // Parses the 8-4-4-4-12 hexadecimal form in either letter case.
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace varonel
