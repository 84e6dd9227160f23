#include "common/fast_fixed_reference.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace korv::test {

namespace {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;

// 10^0 .. 10^19.
constexpr auto kPow10 = [] {
    std::array<u64, 20> table{};
    u64 v = 1;
    for (auto& t : table) {
        t = v;
        v *= 10;
    }
    return table;
}();

// At most seven significant digits are shown.
constexpr u64 kSevenDigits = 10000000ull;  // 10^7

int digitCount(u64 n) {
    int count = 1;
    while (count < 20 && n >= kPow10[static_cast<std::size_t>(count)]) {
        ++count;
    }
    return count;
}

ShownText tooLong(int limit) {
    ShownText text;
    text.length = limit + 1;
    return text;
}

}  // namespace

// With t = |value| * 10^d, the shown text is the integer `shown`, a count of 10^-d, written
// with d decimals. The rounding place is 10^-d unless the value has more than seven
// significant digits before it: 10^(E-1) <= |value| < 10^E with E > 7 - d, which is exactly
// t >= 10^7. Then t has D = E + d integer digits and it is rounded at 10^(D-7) of its own
// units: the first seven digits are kept and the half of 10^(D-7) decides, which is a whole
// number (D - 7 >= 1), so the fraction of t cannot change the decision and only floor(t) is
// needed. Below 10^7 the rounding is at t's own units: floor(t), plus one when the fraction
// is one half or more.
//
// A text is too long for a limit L when floor(t) >= 10^L: rounding to a multiple of a power
// of ten that divides 10^(D-1) never falls below 10^(D-1), so the shown value keeps D > L
// digits and the text (digits, point, decimals) has at least D + 1 > L characters.
ShownText shownText(float value, int d, int limit) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    std::uint32_t biased = (bits >> 23) & 0xFFu;
    u64 m = bits & 0x7FFFFFu;
    bool negative = (bits >> 31) != 0;
    u64 shown = 0;
    if (biased != 0 || m != 0) {
        if (biased >= 127 + 64) {
            return tooLong(limit);  // t >= |value| >= 2^64 > 10^19 >= 10^limit
        }
        int q = biased == 0 ? -149 : static_cast<int>(biased) - 150;
        if (biased != 0) {
            m |= 0x800000u;
        }
        // value = m * 2^q, so t = a * 2^q with a = m * 10^d < 2^24 * 10^9 < 2^54.
        u64 a = m * kPow10[static_cast<std::size_t>(d)];
        u64 whole;
        bool halfOrMore;
        if (q >= 0) {
            // q <= 40 here (|value| < 2^64), so a * 2^q < 2^94.
            u128 t = static_cast<u128>(a) << q;
            if (t >= kPow10[static_cast<std::size_t>(limit)]) {
                return tooLong(limit);
            }
            whole = static_cast<u64>(t);
            halfOrMore = false;
        } else if (-q < 64) {
            // The fraction is (a mod 2^-q) / 2^-q: one half or more exactly when bit -q-1 is set.
            whole = a >> -q;
            halfOrMore = ((a >> (-q - 1)) & 1u) != 0;
            if (whole >= kPow10[static_cast<std::size_t>(limit)]) {
                return tooLong(limit);
            }
        } else {
            whole = 0;  // a < 2^54 <= 2^(-q-10): t is below 2^-10
            halfOrMore = false;
        }
        if (whole < kSevenDigits) {
            shown = whole + (halfOrMore ? 1u : 0u);
        } else {
            u64 step = kPow10[static_cast<std::size_t>(digitCount(whole) - 7)];
            u64 kept = whole / step;
            if (whole % step >= step / 2) {
                ++kept;
            }
            shown = kept * step;  // at most 10^19, which fits
        }
    }
    ShownText text;
    std::memset(text.field, ' ', sizeof text.field);
    char* end = text.field + sizeof text.field;
    if (shown == 0) {
        // No sign for a shown zero; a lone zero before the point only without decimals.
        text.length = d == 0 ? 2 : d + 1;
        if (text.length > limit) {
            return tooLong(limit);
        }
        char* out = end - text.length;
        if (d == 0) {
            *out++ = '0';
        }
        *out++ = '.';
        std::memset(out, '0', static_cast<std::size_t>(d));
        return text;
    }
    // The digits of shown from the last: d decimals, the point, then the integer digits.
    int digits = digitCount(shown);
    int integerDigits = digits > d ? digits - d : 0;
    text.length = (negative ? 1 : 0) + integerDigits + 1 + d;
    if (text.length > limit) {
        return tooLong(limit);
    }
    char* out = end;
    for (int i = 0; i < d; ++i) {
        *--out = static_cast<char>('0' + shown % 10);
        shown /= 10;
    }
    *--out = '.';
    for (int i = 0; i < integerDigits; ++i) {
        *--out = static_cast<char>('0' + shown % 10);
        shown /= 10;
    }
    if (negative) {
        *--out = '-';
    }
    return text;
}

void fitShownText(const ShownText& text, int w, char* out) {
    if (text.length > w) {
        std::memset(out, '*', static_cast<std::size_t>(w));
        return;
    }
    std::memcpy(out, text.field + sizeof text.field - w, static_cast<std::size_t>(w));
}

std::string fastReferenceFixed(float value, int w, int d) {
    std::string field(static_cast<std::size_t>(w), ' ');
    fitShownText(shownText(value, d, w), w, field.data());
    return field;
}

}  // namespace korv::test
