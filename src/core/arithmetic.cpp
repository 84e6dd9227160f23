#include "core/arithmetic.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "core/exact_power.h"
#include "core/uint128.h"

namespace korv {

// Faults are found by testing operands and results, not by unmasking the processor's traps:
// the compiler treats floating-point operations as free of side effects, so at higher
// optimisation levels it may hoist, fold or drop a trapping division, and a trap taken inside
// libm or the editing code would end the run in the wrong place. An explicit test before each
// division and after each store happens exactly where the calculation says, at every level.
void setUpArithmetic() {
    std::fesetenv(FE_DFL_ENV);  // round to nearest even, all traps masked
    std::feclearexcept(FE_ALL_EXCEPT);
}

ArithmeticScope::ArithmeticScope() {
    std::fegetenv(&saved_);
    setUpArithmetic();
}

ArithmeticScope::~ArithmeticScope() {
    std::fesetenv(&saved_);
}

bool arithmeticIsSetUp() {
#if defined(__x86_64__)
    // The SSE unit rounds every double and single operation: nearest even, subnormals kept
    // (neither flush-to-zero, bit 15, nor denormals-are-zero, bit 6).
    unsigned csr = _mm_getcsr();
    return (csr & 0x6000u) == 0 && (csr & 0x8040u) == 0;
#else
    return std::fegetround() == FE_TONEAREST;
#endif
}

void requireArithmeticSetUp() {
    if (!arithmeticIsSetUp()) {
        constexpr std::string_view message =
            "korventapsilum: calculation started outside round-to-nearest arithmetic\n";
        (void)std::fwrite(message.data(), 1, message.size(), stderr);
        std::abort();
    }
}

double checkedDivide(double dividend, double divisor, FaultRecord& faults) {
    if (divisor == 0.0) {
        faults.note(dividend == 0.0 || std::isnan(dividend) ? MathFault::invalid
                                                            : MathFault::divideByZero);
        return 0.0;
    }
    double q = dividend / divisor;
    if (std::isnan(q)) {
        faults.note(MathFault::invalid);
        return 0.0;
    }
    return q;
}

float storeSingle(double value, FaultRecord& faults) {
    if (std::isnan(value)) {
        faults.note(MathFault::invalid);
        return 0.0f;
    }
    float f = static_cast<float>(value);
    if (std::isinf(f)) {
        faults.note(MathFault::overflow);
        return 0.0f;
    }
    return f;
}

Extended realPower(double base, double exponent, FaultRecord& faults) {
    if (base == 0.0) {
        return Extended{};
    }
    // The calculation's bases are finite (single-precision data and their products), and so
    // are its exponents; anything else has no power here.
    if (!std::isfinite(base) || !std::isfinite(exponent)) {
        faults.note(MathFault::invalid);
        return Extended{};
    }
    PowerMagnitude magnitude = powerMagnitude(base, exponent);
    Extended result = magnitude.value;
    if (base < 0.0) {
        double whole = std::rint(exponent);
        if (whole != exponent) {
            faults.note(MathFault::invalid);  // a negative base has no real fractional power
            return Extended{};
        }
        if (std::fmod(whole, 2.0) != 0.0) {
            result.negative = true;
        }
    }
    // Beyond 2^(2^30) no later operation could use the power; below 2^-(2^30) it is zero.
    if (magnitude.range == PowerRange::tooLarge) {
        faults.note(MathFault::overflow);
        return Extended{};
    }
    if (magnitude.range == PowerRange::tooSmall) {
        return Extended{result.negative, 0, 0};
    }
    return result;
}

double realSquareRoot(double x, FaultRecord& faults) {
    if (x < 0.0) {
        faults.note(MathFault::invalid);
        return 0.0;
    }
    return std::sqrt(x);
}

namespace {

// Rounds (s + rho) * 2^scale to the nearest double, ties to even, where rho is 0, or lies
// strictly between 0 and 1 when sticky: the one rounding of an exact sum or product.
double roundToDouble(bool negative, uint128 s, bool sticky, int scale) {
    if (s == 0) {
        return negative ? -0.0 : 0.0;
    }
    int length = bitLength(s);
    int ulp = length - 53 + scale;  // the exponent of the last place kept
    if (ulp < -1074) {
        ulp = -1074;  // subnormal: fewer bits
    }
    int drop = ulp - scale;
    std::uint64_t q = 0;
    if (drop <= 0) {
        q = static_cast<std::uint64_t>(s << -drop);  // exact, below 2^53
    } else if (drop > length) {
        q = 0;  // below half the smallest subnormal
    } else {
        uint128 rest = s & ((uint128{1} << drop) - 1);
        uint128 half = uint128{1} << (drop - 1);
        q = static_cast<std::uint64_t>(s >> drop);
        if (rest > half || (rest == half && (sticky || (q & 1u) != 0))) {
            ++q;  // at most 2^53, still exact in a double
        }
    }
    // q * 2^ulp as a double's fields: q below 2^53 (2^53 itself carries into the exponent),
    // below 2^52 only for a subnormal; infinity past the largest double.
    if (q == (std::uint64_t{1} << 53)) {
        q >>= 1;
        ++ulp;
    }
    std::uint64_t bits = 0;
    if (q >= (std::uint64_t{1} << 52)) {
        int biased = ulp + 52 + 1023;
        bits = biased >= 2047 ? std::uint64_t{0x7ff} << 52
                              : (static_cast<std::uint64_t>(biased) << 52) |
                                    (q & ((std::uint64_t{1} << 52) - 1));
    } else {
        bits = q;  // subnormal or zero: ulp is -1074
    }
    if (negative) {
        bits |= std::uint64_t{1} << 63;
    }
    return std::bit_cast<double>(bits);
}

}  // namespace

double roundedSum(Extended a, Extended b) {
    if (a.isZero() && b.isZero()) {
        return a.negative && b.negative ? -0.0 : 0.0;
    }
    if (b.isZero()) {
        return roundToDouble(a.negative, a.significand, false, a.exponent);
    }
    if (a.isZero()) {
        return roundToDouble(b.negative, b.significand, false, b.exponent);
    }
    if (a.exponent < b.exponent) {
        std::swap(a, b);
    }
    // Both on a's scale with 62 bits below its significand: b exactly while it is within 62
    // places of a, else its lost bits as a sticky fraction (a is then at least 2^125 units,
    // far above b's remains).
    long long difference = static_cast<long long>(a.exponent) - b.exponent;
    uint128 large = static_cast<uint128>(a.significand) << 62;
    uint128 small = 0;
    bool sticky = false;
    if (difference <= 62) {
        small = static_cast<uint128>(b.significand) << (62 - difference);
    } else if (difference < 62 + 64) {
        int shift = static_cast<int>(difference - 62);
        small = b.significand >> shift;
        sticky = (b.significand & ((std::uint64_t{1} << shift) - 1)) != 0;
    } else {
        sticky = true;
    }
    int scale = a.exponent - 62;
    uint128 s = 0;
    bool negative = a.negative;
    if (a.negative == b.negative) {
        s = large + small;
    } else if (sticky) {
        s = large - small - 1;  // large - (small + rho) = (large - small - 1) + (1 - rho)
    } else if (large >= small) {
        s = large - small;
        if (s == 0) {
            return 0.0;  // an exact cancellation is +0 when rounding to nearest
        }
    } else {
        s = small - large;
        negative = b.negative;
    }
    return roundToDouble(negative, s, sticky, scale);
}

double roundedProduct(double a, Extended b) {
    bool negative = std::signbit(a) != b.negative;
    if (a == 0.0 || b.isZero()) {
        return negative ? -0.0 : 0.0;
    }
    // a as significand * 2^exponent, exactly.
    auto bits = std::bit_cast<std::uint64_t>(a);
    auto field = static_cast<int>((bits >> 52) & 0x7ffu);
    std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (field != 0) {
        significand |= std::uint64_t{1} << 52;
        exponent = field - 1075;
    }
    uint128 product = static_cast<uint128>(significand) * b.significand;  // exact, 117 bits
    return roundToDouble(negative, product, false, exponent + b.exponent);
}

}  // namespace korv
