#include "core/decimal_form.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/platform_contract.h"
#include "core/powers_of_ten.h"

namespace korv {

namespace {

using u64 = std::uint64_t;
using u128 = uint128;

// 5^0 .. 5^27, each below 2^64.
constexpr auto kPowersOfFive = [] {
    std::array<u64, 28> table{};
    u64 v = 1;
    for (auto& t : table) {
        t = v;
        v *= 5;
    }
    return table;
}();

// floor(m * 2^q * 10^s) for a result known to be at least 10^17 and below 10^19.
[[gnu::always_inline]] inline u64 scaledFloor(std::uint32_t m, int q, int s) {
    if (s < 0) {
        // Only values of 10^18 and more come here. They are whole, m * 2^q with q >= 36 while
        // -s <= 21, so the division by 10^-s is one by 5^-s of m * 2^(q+s), a 64-bit divisor.
        u128 n = static_cast<u128>(m) << (q + s);
        return static_cast<u64>(n / kPowersOfFive[static_cast<std::size_t>(-s)]);
    }
    if (q >= 0) {
        // A whole value below 10^19: exact in 64 bits.
        return m * tables::kSmallPowersOfTen[static_cast<std::size_t>(s)] << q;
    }
    if (s < static_cast<int>(kPowersOfFive.size())) {
        // m * 10^s * 2^q = m * 5^s * 2^(q+s), and m * 5^s < 2^24 * 2^64 fits 128 bits.
        u128 n = static_cast<u128>(m) * kPowersOfFive[static_cast<std::size_t>(s)];
        int shift = q + s;
        return static_cast<u64>(shift >= 0 ? n << shift : n >> -shift);
    }
    // The smallest values: m * 10^s in 256 bits, shifted right by -q.
    const auto& ten = tables::kPowersOfTen[static_cast<std::size_t>(s)];
    u64 product[5] = {};
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
        u128 t = static_cast<u128>(ten[static_cast<std::size_t>(i)]) * m + carry;
        product[i] = static_cast<u64>(t);
        carry = t >> 64;
    }
    product[4] = static_cast<u64>(carry);
    int shift = -q;
    int limb = shift / 64;
    int bits = shift % 64;
    u64 lo = product[limb];
    u64 hi = limb + 1 < 5 ? product[limb + 1] : 0;
    return bits == 0 ? lo : (lo >> bits) | (hi << (64 - bits));
}

static_assert(std::endian::native == std::endian::little,
              "the digit words are stored with their first digit in the lowest byte");

// The eight decimal digits of v < 10^8 as eight bytes from 0 to 9, the first digit in the
// lowest byte (the first in memory). Each step splits every lane of the word in two at once:
// 10^4 by a division, then /100 and /10 by multiplying with a scaled reciprocal that is exact
// for the lane's range (below 10^4 and below 100), lanes being wide enough for the products.
[[gnu::always_inline]] inline u64 eightDigits(std::uint32_t v) {
    u64 fours = (v / 10000u) | (static_cast<u64>(v % 10000u) << 32);
    u64 hundreds = ((fours * 10486u) >> 20) & 0x0000007F0000007Full;
    u64 twos = hundreds | ((fours - hundreds * 100u) << 16);
    u64 tens = ((twos * 103u) >> 10) & 0x000F000F000F000Full;
    return tens | ((twos - tens * 10u) << 8);
}

// The number of zero digits at the end of a word from eightDigits, for a nonzero word.
int trailingZeroDigits(u64 digits) {
    return std::countl_zero(digits) / 8;
}

// The seventeen-digit significand r (10^16 <= r < 10^17) and exponent: value = r * 10^(e-17)
// after the rounding. r is 0 for a zero.
struct Significand {
    bool negative = false;
    int exponent = 0;
    u64 r = 0;
};

[[gnu::always_inline]] inline Significand seventeenDigits(float value) {
    Significand out;
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    std::uint32_t biased = (bits >> 23) & 0xFFu;
    std::uint32_t m = bits & 0x7FFFFFu;
    if (biased == 0 && m == 0) {
        return out;  // zero of either sign: no sign
    }
    int q;
    if (biased == 0) {
        q = -149;
    } else {
        m |= 0x800000u;
        q = static_cast<int>(biased) - 150;
    }
    out.negative = (bits >> 31) != 0;

    // 2^p <= |value| < 2^(p+1); the decimal exponent is floor(p*log10(2)) + 1 or one more.
    int p = q + 31 - std::countl_zero(m);
    int e = ((p * 78913) >> 18) + 1;
    u64 y = scaledFloor(m, q, 18 - e);
    while (y < tables::kSmallPowersOfTen[17]) {  // not reached: the estimate is never high
        --e;
        y = scaledFloor(m, q, 18 - e);
    }
    if (y >= tables::kSmallPowersOfTen[18]) {
        ++e;
        y /= 10;
    }
    // y holds the first 18 significant digits; round half up on the 18th.
    u64 r = y / 10 + (y % 10 >= 5 ? 1 : 0);
    if (r == tables::kSmallPowersOfTen[17]) {
        ++e;
        r = tables::kSmallPowersOfTen[16];
    }
    out.exponent = e;
    out.r = r;
    return out;
}

constexpr u64 kZeros = 0x3030303030303030ull;  // '0' in every byte

}  // namespace

DecimalForm decimalForm(float value) {
    DecimalForm form;
    Significand s = seventeenDigits(value);
    if (s.r == 0) {
        return form;  // "0", exponent 0, no sign
    }
    // Seventeen digits: the first from r / 10^16 (never 0), then two words of eight.
    auto first = static_cast<std::uint32_t>(s.r / tables::kSmallPowersOfTen[16]);
    u64 rest = s.r % tables::kSmallPowersOfTen[16];
    u64 high = eightDigits(static_cast<std::uint32_t>(rest / 100000000u));
    u64 low = eightDigits(static_cast<std::uint32_t>(rest % 100000000u));
    u64 highText = high + kZeros, lowText = low + kZeros;
    form.digits[0] = static_cast<char>('0' + first);
    std::memcpy(form.digits + 1, &highText, 8);
    std::memcpy(form.digits + 9, &lowText, 8);
    form.count = low != 0    ? 17 - trailingZeroDigits(low)
                 : high != 0 ? 9 - trailingZeroDigits(high)
                             : 1;
    form.negative = s.negative;
    form.exponent = s.exponent;
    return form;
}

DecimalForm leadingDecimalForm(float value) {
    DecimalForm form;
    Significand s = seventeenDigits(value);
    if (s.r == 0) {
        return form;
    }
    // The first eight digits; any digit after them that is not zero makes the count eight.
    auto leading = static_cast<std::uint32_t>(s.r / 1000000000u);
    u64 word = eightDigits(leading);
    u64 text = word + kZeros;
    std::memcpy(form.digits, &text, 8);
    form.count = s.r % 1000000000u != 0 ? 8 : 8 - trailingZeroDigits(word);
    form.negative = s.negative;
    form.exponent = s.exponent;
    return form;
}

}  // namespace korv
