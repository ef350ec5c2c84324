/*
 * Compares two position maps for exact equality. It checks the sizes, then walks both maps in
 * step, so matching keys must sit at the same place in each. Each frame's numbers are then
 * compared by their 32-bit patterns.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "Models/Layout.h"

namespace varonel::testing {

// Equal down to the bits of every number, so that -0 and 0 or two NaN payloads count as different.
inline bool sameBits(const PositionsMap& left, const PositionsMap& right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
        if (l->first != r->first || l->second.size() != r->second.size()) {
            return false;
        }
        for (std::size_t frame = 0; frame < l->second.size(); ++frame) {
            const NormalizedFrame& a = l->second[frame];
            const NormalizedFrame& b = r->second[frame];
            if (a.size() != b.size()) {
                return false;
            }
            for (std::size_t index = 0; index < a.size(); ++index) {
                // Unlike ==, a NaN equals a NaN with the same payload here; the bit_cast compiles
                // only for 4-byte elements.
                if (std::bit_cast<std::uint32_t>(a[index]) != std::bit_cast<std::uint32_t>(b[index])) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace varonel::testing
