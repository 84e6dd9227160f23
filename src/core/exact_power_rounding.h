// The exact power's rounding of a 128-bit fixed-point value known within an error bound: an
// internal header of exact_power.cpp, kept apart so that its tests can give it values inside
// and just outside the bound, which no reachable base comes near enough to try.
#pragma once

#include <cstdint>

#include "core/uint128.h"

namespace korv::exact_power_detail {

inline constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// Rounds the magnitude v, known within error units, to 64 significant bits when every value
// within the error rounds alike: sets significand and the bits dropped (at least minimumDrop,
// which keeps the error below a quarter unit of the last place, so a value that lies across a
// power of two from v still rounds to the same result).
[[gnu::always_inline]] inline bool roundFixed(uint128 v, uint128 error, int minimumDrop,
                                              std::uint64_t& significand, int& drop) {
    drop = bitLength(v) - 64;
    if (drop < minimumDrop) {
        return false;
    }
    uint128 rest = v & ((uint128{1} << drop) - 1);
    uint128 half = uint128{1} << (drop - 1);
    uint128 distance = rest > half ? rest - half : half - rest;
    if (distance <= error) {
        return false;
    }
    significand = static_cast<std::uint64_t>(v >> drop) + (rest > half ? 1 : 0);
    if (significand == 0) {  // carried out of 64 bits
        significand = kTop;
        ++drop;
    }
    return true;
}

}  // namespace korv::exact_power_detail
