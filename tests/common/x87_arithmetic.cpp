#include "common/x87_arithmetic.h"

#include <cmath>
#include <cstdint>

namespace korv::x87 {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the comparison path needs the x87 extended format");

long double realPower(double base, double exponent, FaultRecord& faults) {
    if (base == 0.0) {
        return 0.0L;
    }
    long double z =
        static_cast<long double>(exponent) * std::log2(std::fabs(static_cast<long double>(base)));
    long double n = std::rint(z);
    long double magnitude = std::ldexp(std::exp2(z - n), static_cast<int>(n));
    if (base < 0.0) {
        double whole = std::rint(exponent);
        if (whole != exponent) {
            faults.note(MathFault::invalid);
            return 0.0L;
        }
        if (std::fmod(whole, 2.0) != 0.0) {
            magnitude = -magnitude;
        }
    }
    return magnitude;
}

namespace {

// Rounds hi + lo to double once, where hi + lo is exact and |lo| is at most half a unit in
// the last place of hi's 64-bit significand.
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

void splitHalves(long double x, long double& hi, long double& lo) {
    constexpr long double kSplitter = 4294967297.0L;  // 2^32 + 1
    long double c = kSplitter * x;
    hi = c - (c - x);
    lo = x - hi;
}

}  // namespace

double roundedSum(long double a, long double b) {
    long double s = a + b;
    long double bb = s - a;
    long double err = (a - (s - bb)) + (b - bb);
    return roundOnce(s, err);
}

double roundedProduct(double a, long double b) {
    long double x = static_cast<long double>(a);
    long double p = x * b;
    long double xh, xl, bh, bl;
    splitHalves(x, xh, xl);
    splitHalves(b, bh, bl);
    long double err = (((xh * bh - p) + xh * bl) + xl * bh) + xl * bl;
    return roundOnce(p, err);
}

Extended toExtended(long double x) {
    Extended r;
    r.negative = std::signbit(x);
    if (x == 0.0L) {
        return r;
    }
    int e = 0;
    long double m = std::frexp(std::fabs(x), &e);  // [0.5, 1)
    r.significand = static_cast<std::uint64_t>(std::ldexp(m, 64));
    r.exponent = e - 64;
    return r;
}

}  // namespace korv::x87
