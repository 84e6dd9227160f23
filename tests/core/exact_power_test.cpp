// The exact power against MPFR: both correctly rounded steps, by both routes.
#include "core/exact_power.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "common/mpfr_power.h"
#include "core/exact_power_rounding.h"

namespace korv {
namespace {

std::string describe(double base, double exponent) {
    char text[96];
    std::snprintf(text, sizeof text, "base %a exponent %a", base, exponent);
    return text;
}

std::string describe(const Extended& x) {
    char text[96];
    std::snprintf(text, sizeof text, "%s%016llx * 2^%d", x.negative ? "-" : "",
                  static_cast<unsigned long long>(x.significand), x.exponent);
    return text;
}

// The whole power as the program takes it, and its first step, against MPFR.
void expectReference(double base, double exponent) {
    Extended want = test::referencePower(base, exponent);
    PowerMagnitude got = powerMagnitude(base, exponent);
    ASSERT_EQ(got.range, PowerRange::inRange) << describe(base, exponent);
    ASSERT_EQ(got.value, want) << describe(base, exponent) << ": got " << describe(got.value)
                               << ", want " << describe(want);
}

// A spread of single-precision bases, as Va, Sigma and D are: random bit patterns over every
// binade and both signs.
// The fast route rounds only a value that lies farther than its error bound from the midpoint
// between two 64-bit results; nearer, it leaves the rounding to the slow route. No reachable
// base comes near enough to the bound to try that decision, so it is tried here directly:
// values at the bound and one unit inside it are left undecided, one unit outside it are
// rounded, on both sides of the midpoint and for both a small and a large error.
TEST(ExactPower, FastRoundingDecidesOnlyOutsideItsErrorBound) {
    using exact_power_detail::roundFixed;
    constexpr std::uint64_t kSignificand = 0xb504f333f9de6484u;
    constexpr int kDrop = 60;
    const uint128 base = static_cast<uint128>(kSignificand) << kDrop;
    const uint128 half = uint128{1} << (kDrop - 1);
    struct Case {
        uint128 error;
        bool above;            // the value lies above the midpoint, else below
        uint128 fromMidpoint;  // its distance from the midpoint
        bool decided;
    };
    const uint128 small = 1;
    const uint128 large = uint128{1} << 52;
    const Case cases[] = {
        {small, true, small - 1, false},
        {small, true, small, false},
        {small, true, small + 1, true},
        {small, false, small, false},
        {small, false, small + 1, true},
        {large, true, large - 1, false},
        {large, true, large, false},
        {large, true, large + 1, true},
        {large, false, large - 1, false},
        {large, false, large, false},
        {large, false, large + 1, true},
        {0, true, 0, false},
        {0, true, 1, true},
        {0, false, 1, true},
    };
    for (const Case& c : cases) {
        const uint128 v = c.above ? base + half + c.fromMidpoint : base + half - c.fromMidpoint;
        std::uint64_t significand = 0;
        int drop = 0;
        const bool decided = roundFixed(v, c.error, 8, significand, drop);
        const std::string what = std::string(c.above ? "above" : "below") + " by " +
                                 std::to_string(static_cast<std::uint64_t>(c.fromMidpoint)) +
                                 " with error " +
                                 std::to_string(static_cast<std::uint64_t>(c.error));
        ASSERT_EQ(decided, c.decided) << what;
        if (decided) {
            EXPECT_EQ(drop, kDrop) << what;
            EXPECT_EQ(significand, c.above ? kSignificand + 1 : kSignificand) << what;
        }
    }
}

// A value that rounds up out of 64 bits carries into the next power of two; one with fewer
// bits below its 64 than the least drop is left to the slow route.
TEST(ExactPower, FastRoundingCarriesAndKeepsItsLeastDrop) {
    using exact_power_detail::kTop;
    using exact_power_detail::roundFixed;
    std::uint64_t significand = 0;
    int drop = 0;
    const uint128 allOnes = (static_cast<uint128>(~std::uint64_t{0}) << 20) | 0xc0000u;
    ASSERT_TRUE(roundFixed(allOnes, 1, 8, significand, drop));
    EXPECT_EQ(significand, kTop);
    EXPECT_EQ(drop, 21);
    EXPECT_FALSE(roundFixed(static_cast<uint128>(kTop) << 7, 0, 8, significand, drop));
    EXPECT_TRUE(roundFixed((static_cast<uint128>(kTop) << 8) | 1, 0, 8, significand, drop));
    EXPECT_EQ(significand, kTop);
    EXPECT_EQ(drop, 8);
}

TEST(ExactPower, SinglesSquaredAndCubedAgainstMpfr) {
    std::mt19937 rng(15);
    int checked = 0;
    while (checked < 150000) {
        float x = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (!std::isfinite(x) || x == 0.0f) {
            continue;
        }
        for (double e : {2.0, 3.0}) {
            expectReference(static_cast<double>(x), e);
        }
        ++checked;
    }
}

// The rotational term is any double: random bit patterns, and a realistic range.
TEST(ExactPower, DoublesSquaredAgainstMpfr) {
    std::mt19937_64 rng(16);
    std::uniform_real_distribution<double> realistic(0.5, 120.0);
    for (int i = 0; i < 60000; ++i) {
        double x = std::bit_cast<double>(rng());
        if (!std::isfinite(x) || x == 0.0) {
            continue;
        }
        expectReference(x, 2.0);
        expectReference(realistic(rng), 2.0);
    }
}

// The edges: the smallest and largest doubles, the neighbours of powers of two and of 1 (where
// the logarithm is tiny), the table's cell edges and the reduction's switch at 1.5.
TEST(ExactPower, BoundaryDoublesAgainstMpfr) {
    std::vector<double> bases = {std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::max(),
                                 1.5,
                                 0.75,
                                 std::sqrt(2.0),
                                 3.0,
                                 10.0,
                                 0.1};
    for (int k = -1074; k <= 1023; k += 7) {
        double p = std::ldexp(1.0, k);
        bases.push_back(p);
        bases.push_back(std::nextafter(p, 0.0));
        bases.push_back(std::nextafter(p, INFINITY));
    }
    for (int j = 1; j <= 60; ++j) {  // 1 +- j ulps and 1 +- 2^-j
        bases.push_back(1.0 + j * 0x1p-52);
        bases.push_back(1.0 - j * 0x1p-53);
        bases.push_back(1.0 + std::ldexp(1.0, -j));
        bases.push_back(1.0 - std::ldexp(1.0, -j - 1));
    }
    for (int i = 192; i <= 384; ++i) {  // the first table step's cell edges, +- an ulp
        double edge = i / 256.0;
        bases.push_back(edge);
        bases.push_back(std::nextafter(edge, 0.0));
        bases.push_back(std::nextafter(edge, INFINITY));
    }
    for (double b : bases) {
        if (b == 0.0) {
            continue;  // below the smallest subnormal
        }
        for (double e : {1.0, 2.0, 3.0}) {
            expectReference(b, e);
        }
    }
}

// Other exponents take the slow route for both steps.
TEST(ExactPower, OtherExponentsAgainstMpfr) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> base(0.01, 100.0), exponent(-8.0, 8.0);
    for (int i = 0; i < 1500; ++i) {
        expectReference(base(rng), exponent(rng));
    }
    for (double e : {0.5, -1.0, -2.0, 4.0, 0.25, 1.0 / 3.0, 2.5, 1e-10, -0.5}) {
        for (double b : {2.0, 0.5, 3.0, 1.0 + 0x1p-52, 1e-300, 1e300, 7.0}) {
            expectReference(b, e);
        }
    }
}

// The slow route on its own agrees with the fast one wherever the fast one decides.
TEST(ExactPower, SlowRouteAgreesWithTheFastRoute) {
    std::mt19937_64 rng(18);
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        double x = std::bit_cast<double>(rng());
        if (!std::isfinite(x) || x == 0.0) {
            continue;
        }
        for (double e : {2.0, 3.0}) {
            std::optional<Extended> fast = fastPowerMagnitude(x, e);
            if (!fast) {
                continue;
            }
            PowerMagnitude slow = slowPowerMagnitude(x, e);
            ASSERT_EQ(slow.range, PowerRange::inRange) << describe(x, e);
            ASSERT_EQ(slow.value, *fast) << describe(x, e);
            ++compared;
        }
    }
    EXPECT_GT(compared, 4000);
}

// The first step alone: z = round64(exponent * log2|base|).
TEST(ExactPower, ExponentTimesLog2AgainstMpfr) {
    std::mt19937_64 rng(19);
    for (int i = 0; i < 3000; ++i) {
        double x = std::bit_cast<double>(rng());
        if (!std::isfinite(x) || x == 0.0) {
            continue;
        }
        for (double e : {2.0, 3.0, -0.75}) {
            ASSERT_EQ(roundedExponentTimesLog2(x, e), test::referenceExponentLog2(x, e))
                << describe(x, e);
        }
    }
    EXPECT_EQ(roundedExponentTimesLog2(1.0, 3.0), Extended{});
    EXPECT_EQ(roundedExponentTimesLog2(5.0, 0.0), Extended{});
}

// Inputs found on purpose whose exact z or 2^z lies extremely close to a 64-bit rounding
// boundary (the comment of each says how close), and bases whose logarithm is too small for
// the fast route's fixed point: each must still round correctly, by either route.
struct HardCase {
    double base;
    double exponent;
};
const HardCase kHardCases[] = {
    {1.0 + 0x1p-52, 2.0}, {1.0 - 0x1p-53, 2.0}, {1.0 + 0x1p-52, 3.0},
    {1.0 - 0x1p-53, 3.0}, {1.0 + 0x1p-40, 2.0}, {1.0 + 0x3p-51, 3.0},
#include "core/exact_power_hard_cases.inc"
};

// Doubles near 1 whose rounding the fast route's test cannot decide (its error interval holds
// a midpoint), found by trying 1 + k 2^-52 and 1 - k 2^-53 for k < 2^22: the slow route
// decides them.
const HardCase kFastRouteUndecided[] = {
    {0x1.fffffffffffbp-1, 3.0}, {0x1.fffffffffe6e2p-1, 2.0}, {0x1.fffffffe0a0aep-1, 2.0}};

// Bases whose logarithm's reduction ends just past |t| = 2^-24 (at the edge of a third-step
// cell with a reciprocal rounded up), where t^2 reaches 2^77 units: found as the results that
// changed when the series stopped taking 64 leading bits of t^2 that did not fit in 64 bits.
const HardCase kReductionEdges[] = {
    {-0x1.78fcc81e29cb4p+980, 2.0}, {0x1.1e23577b7dbf8p+28, 2.0},  {-0x1.c4a242fb54953p-545, 3.0},
    {-0x1.825496b53193dp+863, 3.0}, {0x1.ec398a47ae061p+84, 2.0},  {-0x1.d7c51e8b67c04p+948, 2.0},
    {-0x1.f3f9617c0dff1p-96, 2.0},  {0x1.febd10dd54808p-348, 3.0}, {-0x1.2fabb6p-88, 3.0},
    {-0x1.462552p+112, 3.0},        {0x1.07e72p+4, 2.0},           {-0x1.d1fd486d81195p-429, 2.0},
};

TEST(ExactPower, ReductionEdgesAgainstMpfr) {
    for (const HardCase& c : kReductionEdges) {
        expectReference(c.base, c.exponent);
    }
}

TEST(ExactPower, HardCasesAgainstMpfr) {
    for (const HardCase& c : kHardCases) {
        expectReference(c.base, c.exponent);
        PowerMagnitude slow = slowPowerMagnitude(c.base, c.exponent);
        ASSERT_EQ(slow.value, test::referencePower(c.base, c.exponent))
            << describe(c.base, c.exponent);
    }
    for (const HardCase& c : kFastRouteUndecided) {
        EXPECT_FALSE(fastPowerMagnitude(c.base, c.exponent)) << describe(c.base, c.exponent);
        expectReference(c.base, c.exponent);
    }
}

TEST(ExactPower, OutOfRangeExponents) {
    EXPECT_EQ(powerMagnitude(10.0, 1e12).range, PowerRange::tooLarge);
    EXPECT_EQ(powerMagnitude(10.0, -1e12).range, PowerRange::tooSmall);
    EXPECT_EQ(powerMagnitude(0.1, 1e12).range, PowerRange::tooSmall);
    // A power of two keeps its exact whole exponent.
    EXPECT_EQ(powerMagnitude(0x1p-1074, 3.0).value, (Extended{false, 1ULL << 63, -3222 - 63}));
}

}  // namespace
}  // namespace korv
