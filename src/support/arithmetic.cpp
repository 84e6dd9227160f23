#include "support/arithmetic.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace korv {

// Faults are found by testing operands and results, not by unmasking the processor's traps:
// the compiler treats floating-point operations as free of side effects, so at higher
// optimisation levels it may hoist, fold or drop a trapping division, and a trap taken inside
// libm or the editing code would end the run in the wrong place. An explicit test before each
// division and after each store happens exactly where the calculation says, at every level.
void setUpArithmetic() {
    std::fesetenv(FE_DFL_ENV);  // round to nearest even, all traps masked, x87 at 64 bits
    std::feclearexcept(FE_ALL_EXCEPT);
}

bool arithmeticIsSetUp() {
#if defined(__x86_64__) || defined(__i386__)
    // The SSE unit rounds every double and single operation: nearest even, subnormals kept
    // (neither flush-to-zero, bit 15, nor denormals-are-zero, bit 6).
    unsigned csr = _mm_getcsr();
    if ((csr & 0x6000u) != 0 || (csr & 0x8040u) != 0) {
        return false;
    }
    // The x87 unit rounds realPower: nearest even (bits 10-11 clear) with the 64-bit
    // significand (bits 8-9 set).
    unsigned short cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return (cw & 0x0C00u) == 0 && (cw & 0x0300u) == 0x0300u;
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

long double realPower(double base, double exponent, FaultRecord& faults) {
    if (base == 0.0) {
        return 0.0L;
    }
    long double z =
        static_cast<long double>(exponent) * std::log2(std::fabs(static_cast<long double>(base)));
    long double n = std::rint(z);  // the same value as nearbyint, without saving the flags
    long double magnitude = std::ldexp(std::exp2(z - n), static_cast<int>(n));
    if (base < 0.0) {
        double whole = std::rint(exponent);
        if (whole != exponent) {
            faults.note(MathFault::invalid);  // a negative base has no real fractional power
            return 0.0L;
        }
        if (std::fmod(whole, 2.0) != 0.0) {
            magnitude = -magnitude;
        }
    }
    return magnitude;
}

double realSquareRoot(double x, FaultRecord& faults) {
    if (x < 0.0) {
        faults.note(MathFault::invalid);
        return 0.0;
    }
    return std::sqrt(x);
}

namespace {

// Rounds hi + lo to double once, where hi + lo is exact and |lo| is at most half a unit in
// the last place of hi's 64-bit significand. Only when hi lies exactly halfway between two
// doubles can lo change the outcome.
double roundOnce(long double hi, long double lo) {
    double d = static_cast<double>(hi);
    if (lo == 0.0L || static_cast<long double>(d) == hi) {
        return d;
    }
    double other = std::nextafter(d, hi > d ? HUGE_VAL : -HUGE_VAL);
    long double mid = (static_cast<long double>(d) + static_cast<long double>(other)) / 2.0L;
    if (hi != mid) {
        return d;
    }
    bool up = lo > 0.0L;
    double lower = d < other ? d : other;
    double upper = d < other ? other : d;
    return up ? upper : lower;
}

}  // namespace

double roundedSum(long double a, long double b) {
    long double s = a + b;
    long double bb = s - a;
    long double err = (a - (s - bb)) + (b - bb);
    return roundOnce(s, err);
}

namespace {

// Splits x exactly into hi + lo of 32 significant bits each (Veltkamp), so that products of
// the halves are exact in the 64-bit significand. |x| stays far below the overflow limit.
void splitHalves(long double x, long double& hi, long double& lo) {
    constexpr long double kSplitter = 4294967297.0L;  // 2^32 + 1
    long double c = kSplitter * x;
    hi = c - (c - x);
    lo = x - hi;
}

}  // namespace

double roundedProduct(double a, long double b) {
    // The product and its exact error by Dekker's method: the library's long double fma is
    // emulated in software and saves and restores the environment on every call.
    long double x = static_cast<long double>(a);
    long double p = x * b;
    long double xh, xl, bh, bl;
    splitHalves(x, xh, xl);
    splitHalves(b, bh, bl);
    long double err = (((xh * bh - p) + xh * bl) + xl * bh) + xl * bl;
    return roundOnce(p, err);
}

}  // namespace korv
