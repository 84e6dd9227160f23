// The compiler's 128-bit integers, named once (they are an extension of the language).
#pragma once

#include <bit>
#include <cstdint>

namespace korv {
__extension__ typedef unsigned __int128 uint128;
__extension__ typedef __int128 int128;

// The number of significant bits of v (0 for 0). Inline: the exact power's fast route rounds
// with it on every call.
inline int bitLength(uint128 v) {
    auto high = static_cast<std::uint64_t>(v >> 64);
    if (high != 0) {
        return 128 - std::countl_zero(high);
    }
    return 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}
}  // namespace korv
