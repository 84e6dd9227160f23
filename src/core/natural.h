// Whole numbers of any size, for the exact power's slow route: multi-word fixed point where
// the 128-bit fast route cannot decide a rounding. Simple schoolbook arithmetic: the slow
// route is rare and its numbers are a few hundred bits.
#pragma once

#include <cstdint>
#include <vector>

#include "core/uint128.h"

namespace korv {

// An unsigned integer of any size, in 64-bit words from the least significant.
class Natural {
  public:
    Natural() = default;
    explicit Natural(uint128 v);
    static Natural power2(int n);

    bool isZero() const { return words_.empty(); }
    int bitLength() const;
    bool bit(int i) const;
    // The 64 bits from bit `from` up.
    std::uint64_t bits64(int from) const;
    // This modulo 2^n.
    Natural lowBits(int n) const;

    void shiftLeft(int n);
    void shiftRight(int n);
    void add(const Natural& b);
    // Requires b <= this.
    void subtract(const Natural& b);
    void multiplySmall(std::uint64_t m);
    // Truncating division by a nonzero word.
    void divideSmall(std::uint64_t d);

    // -1, 0 or 1 as a is less than, equal to or greater than b.
    friend int compare(const Natural& a, const Natural& b);
    friend Natural multiply(const Natural& a, const Natural& b);
    // floor(a / b), b nonzero, one bit at a time.
    friend Natural divide(const Natural& a, const Natural& b);

  private:
    void trim();
    std::vector<std::uint64_t> words_;
};

int compare(const Natural& a, const Natural& b);
Natural multiply(const Natural& a, const Natural& b);
Natural divide(const Natural& a, const Natural& b);

}  // namespace korv
