#pragma once

#include <array>
#include <cstdint>

namespace varonel::platform {

// The keyboard's virtual key codes of the keys the program takes as hot keys. A code names a key's
// place on the ANSI layout, not its character, so the digits' codes are not ascending.
inline constexpr std::uint32_t kVK_ANSI_S = 0x01;
inline constexpr std::uint32_t kVK_ANSI_R = 0x0F;
inline constexpr std::uint32_t kVK_ANSI_1 = 0x12;
inline constexpr std::uint32_t kVK_ANSI_2 = 0x13;
inline constexpr std::uint32_t kVK_ANSI_3 = 0x14;
inline constexpr std::uint32_t kVK_ANSI_4 = 0x15;
inline constexpr std::uint32_t kVK_ANSI_6 = 0x16;
inline constexpr std::uint32_t kVK_ANSI_5 = 0x17;
inline constexpr std::uint32_t kVK_ANSI_9 = 0x19;
inline constexpr std::uint32_t kVK_ANSI_7 = 0x1A;
inline constexpr std::uint32_t kVK_ANSI_8 = 0x1C;
inline constexpr std::uint32_t kVK_ANSI_U = 0x20;

// The digit keys 1 to 9, in digit order.
inline constexpr std::array<std::uint32_t, 9> ansiDigitKeys{kVK_ANSI_1, kVK_ANSI_2, kVK_ANSI_3, kVK_ANSI_4, kVK_ANSI_5,
                                                            kVK_ANSI_6, kVK_ANSI_7, kVK_ANSI_8, kVK_ANSI_9};

}  // namespace varonel::platform
