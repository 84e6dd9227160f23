// A real with a 64-bit significand: the power's result on its way into the operation that
// rounds it once to double.
#pragma once

#include <cstdint>

namespace korv {

// The value (-1)^negative * significand * 2^exponent. The significand's top bit is set, or
// the significand is 0 and the value is zero (of the sign negative).
struct Extended {
    bool negative = false;
    std::uint64_t significand = 0;
    int exponent = 0;

    bool isZero() const { return significand == 0; }
    friend bool operator==(const Extended&, const Extended&) = default;
};

}  // namespace korv
