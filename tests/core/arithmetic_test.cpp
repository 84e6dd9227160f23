#include "core/arithmetic.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "common/exact_rounding.h"
#include "common/test_support.h"

namespace korv {
namespace {

using test::nearestDouble;

// An Extended as an exact rational.
mpq_class exact(const Extended& x) {
    mpz_class z;
    mpz_import(z.get_mpz_t(), 1, -1, sizeof x.significand, 0, 0, &x.significand);
    mpq_class q(z, 1);
    if (x.exponent >= 0) {
        q *= mpq_class(mpz_class(1) << x.exponent, 1);
    } else {
        q /= mpq_class(mpz_class(1) << -x.exponent, 1);
    }
    return x.negative ? mpq_class(-q) : q;
}

// The nearest double to an exact rational, ties to even, infinity from (2^53 - 1/2) 2^971 on.
double nearestOrInfinity(const mpq_class& v) {
    mpq_class limit(mpz_class(1) << 1024, 1);
    limit -= mpq_class(mpz_class(1) << 970, 1);
    if (abs(v) >= limit) {
        return v < 0 ? -INFINITY : INFINITY;
    }
    return nearestDouble(v);
}

// A random Extended: a 64-bit significand (top bit set) times 2^exponent.
Extended randomExtended(std::mt19937_64& rng, int lowest, int highest) {
    Extended x;
    x.negative = (rng() & 1) != 0;
    x.significand = rng() | (1ULL << 63);
    if ((rng() & 3) == 0) {
        x.significand &= ~((1ULL << (rng() % 40)) - 1);  // short significands: more ties
    }
    x.exponent =
        lowest + static_cast<int>(rng() % static_cast<std::uint64_t>(highest - lowest + 1));
    return x;
}

std::string describe(const Extended& x) {
    char text[96];
    std::snprintf(text, sizeof text, "%s%016llx*2^%d", x.negative ? "-" : "",
                  static_cast<unsigned long long>(x.significand), x.exponent);
    return text;
}

// Sums and products at every scale the calculation meets and well beyond, against one rounding
// of the exact value.
TEST(RoundedOperations, SumAndProductRoundOnceAgainstExactArithmetic) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        Extended a = randomExtended(rng, -120, 40);
        Extended b = randomExtended(rng, -120, 40);
        if (i % 3 == 0) {
            b.exponent = a.exponent + static_cast<int>(rng() % 140) - 70;  // close scales
        }
        double c = std::ldexp(unit(rng), static_cast<int>(rng() % 60) - 30);
        std::string where = describe(a) + " " + describe(b);
        ASSERT_EQ(roundedSum(a, b), nearestDouble(exact(a) + exact(b))) << where;
        ASSERT_EQ(roundedProduct(c, b), nearestDouble(mpq_class(c) * exact(b))) << where;
    }
}

// The ends of the double range: results that are subnormal, that round to the smallest
// subnormal or to zero, and that round to the largest double or overflow to infinity.
TEST(RoundedOperations, SubnormalAndOverflowEdges) {
    std::mt19937_64 rng(6);
    for (int i = 0; i < 100000; ++i) {
        bool low = (i & 1) != 0;
        Extended a = low ? randomExtended(rng, -1150, -1070) : randomExtended(rng, 955, 962);
        Extended b = randomExtended(rng, a.exponent - 70, a.exponent + 2);
        double c =
            std::bit_cast<double>((rng() & 0x000fffffffffffffULL) |
                                  (static_cast<std::uint64_t>(1023 - 20 + rng() % 40) << 52));
        std::string where = describe(a) + " " + describe(b);
        ASSERT_EQ(roundedSum(a, b), nearestOrInfinity(exact(a) + exact(b))) << where;
        ASSERT_EQ(roundedProduct(c, a), nearestOrInfinity(mpq_class(c) * exact(a))) << where;
        double tiny = std::ldexp(1.0 + std::ldexp(static_cast<double>(rng() >> 12), -52),
                                 -1074 + static_cast<int>(rng() % 60));
        ASSERT_EQ(roundedProduct(tiny, b), nearestOrInfinity(mpq_class(tiny) * exact(b))) << where;
    }
    // Exactly half the smallest subnormal rounds to zero (even); a hair more to the subnormal.
    Extended half{false, 1ULL << 63, -1075 - 63};
    EXPECT_EQ(roundedSum(half, Extended{}), 0.0);
    Extended more{false, (1ULL << 63) | 1, -1075 - 63};
    EXPECT_EQ(roundedSum(more, Extended{}), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(roundedSum(half, Extended{false, 1ULL << 63, -1200}),
              std::numeric_limits<double>::denorm_min());
    // (2^53 - 1/2) 2^971 overflows; one bit less rounds to the largest double.
    Extended edge{false, ((1ULL << 53) - 1) << 11 | (1ULL << 10), 960};
    EXPECT_EQ(roundedSum(edge, Extended{}), INFINITY);
    Extended below{false, edge.significand - 1, 960};
    EXPECT_EQ(roundedSum(below, Extended{}), std::numeric_limits<double>::max());
    EXPECT_EQ(roundedSum(below, Extended{false, 1ULL << 63, 897}), INFINITY);  // to the tie
    // Signed zeros as IEEE addition and multiplication give them.
    Extended minusZero{true, 0, 0};
    EXPECT_TRUE(std::signbit(roundedSum(minusZero, minusZero)));
    EXPECT_FALSE(std::signbit(roundedSum(minusZero, Extended{})));
    EXPECT_TRUE(std::signbit(roundedProduct(-2.0, Extended{})));
    Extended one{false, 1ULL << 63, -63};
    Extended minusOne{true, 1ULL << 63, -63};
    EXPECT_FALSE(std::signbit(roundedSum(one, minusOne)));
}

// The cases where rounding the 64-bit value first would go wrong: it lands exactly halfway
// between two doubles and the other operand's lost bits decide.
TEST(RoundedOperations, HalfwayCasesFollowTheLostBits) {
    std::mt19937_64 rng(9);
    for (int i = 0; i < 10000; ++i) {
        std::uint64_t d = (1ULL << 52) | (rng() >> 12);
        Extended mid{false, (d << 11) | (1ULL << 10), -63};  // halfway above d * 2^-52
        Extended tiny{(rng() & 1) != 0, 1ULL << 63, -70 - 63 - static_cast<int>(rng() % 100)};
        ASSERT_EQ(roundedSum(mid, tiny), nearestDouble(exact(mid) + exact(tiny)));
        ASSERT_EQ(roundedSum(mid, Extended{}), nearestDouble(exact(mid)));
    }
}

// Products whose exact value lies a hair from halfway between two doubles.
TEST(RoundedOperations, HalfwayProductsFollowTheExactValue) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        double a = 1.0 + std::ldexp(static_cast<double>(rng() >> 12), -52);
        std::uint64_t d = (1ULL << 52) | (rng() >> 12);
        mpq_class mid = mpq_class(mpz_class(2 * d + 1), 1) / mpq_class(mpz_class(1) << 53, 1);
        // b = mid / a rounded to 64 bits, so a * b is within a hair of mid.
        mpq_class q = mid / mpq_class(a);
        mpz_class scaled = q.get_num() * (mpz_class(1) << 63) / q.get_den();
        Extended b{false, static_cast<std::uint64_t>(mpz_get_ui(scaled.get_mpz_t())), -63};
        if (b.significand < (1ULL << 63)) {
            b.significand = static_cast<std::uint64_t>(mpz_get_ui(
                mpz_class(q.get_num() * (mpz_class(1) << 64) / q.get_den()).get_mpz_t()));
            b.exponent = -64;
        }
        ASSERT_EQ(roundedProduct(a, b), nearestDouble(mpq_class(a) * exact(b))) << a;
    }
}

// The power keeps far more than 53 good bits for the squares and cubes of the calculation.
TEST(RealPower, SquaresAndCubesAgainstExactPowers) {
    std::mt19937 rng(1);
    FaultRecord f;
    for (int i = 0; i < 100000; ++i) {
        float x = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (!std::isfinite(x) || x == 0.0f)
            continue;
        for (int n : {2, 3}) {
            mpq_class want = 1;
            for (int k = 0; k < n; ++k) want *= mpq_class(static_cast<double>(x));
            Extended power = realPower(static_cast<double>(x), n, f);
            mpq_class got = exact(power);
            mpq_class relative = abs((got - want) / want);
            ASSERT_LT(relative, mpq_class(1, 1) / mpq_class(mpz_class(1) << 54, 1))
                << x << "^" << n;
            ASSERT_EQ(power.negative, x < 0 && n == 3) << x << "^" << n;
        }
    }
    EXPECT_EQ(realPower(0.0, 2.0, f), Extended{});
    EXPECT_EQ(realPower(-0.0, 3.0, f), Extended{});
    EXPECT_EQ(realPower(-2.0, 2.0, f), (Extended{false, 1ULL << 63, 2 - 63}));
    EXPECT_EQ(realPower(-2.0, 3.0, f), (Extended{true, 1ULL << 63, 3 - 63}));
    EXPECT_FALSE(f.faulted());
}

struct FaultCase {
    const char* name;
    double (*operation)(FaultRecord&);
    MathFault fault;
};

TEST(ArithmeticFaults, DivisionStoreAndRootRecordTheirFault) {
    const FaultCase cases[] = {
        {"1/0", [](FaultRecord& f) { return checkedDivide(1.0, 0.0, f); }, MathFault::divideByZero},
        {"-1/-0", [](FaultRecord& f) { return checkedDivide(-1.0, -0.0, f); },
         MathFault::divideByZero},
        {"0/0", [](FaultRecord& f) { return checkedDivide(0.0, 0.0, f); }, MathFault::invalid},
        {"store 1e39", [](FaultRecord& f) { return static_cast<double>(storeSingle(1e39, f)); },
         MathFault::overflow},
        {"store -1e39", [](FaultRecord& f) { return static_cast<double>(storeSingle(-1e39, f)); },
         MathFault::overflow},
        // Exactly halfway between the largest single and 2^128: rounds up, so it overflows.
        {"store tie",
         [](FaultRecord& f) {
             return static_cast<double>(storeSingle(std::ldexp(0x1.ffffffp0, 127), f));
         },
         MathFault::overflow},
        {"sqrt -1", [](FaultRecord& f) { return realSquareRoot(-1.0, f); }, MathFault::invalid},
        {"(-2)^0.5", [](FaultRecord& f) { return roundedSum(realPower(-2.0, 0.5, f), {}); },
         MathFault::invalid},
        {"10^1e12", [](FaultRecord& f) { return roundedSum(realPower(10.0, 1e12, f), {}); },
         MathFault::overflow},
    };
    for (const auto& c : cases) {
        FaultRecord faults;
        double value = c.operation(faults);
        ASSERT_TRUE(faults.faulted()) << c.name;
        EXPECT_EQ(faults.fault(), c.fault) << c.name;
        EXPECT_EQ(value, 0.0) << c.name;  // the harmless value, never an infinity or NaN
        // A later fault never replaces the first.
        FaultRecord first;
        first.note(MathFault::overflow);
        c.operation(first);
        EXPECT_EQ(first.fault(), MathFault::overflow) << c.name;
    }
}

TEST(ArithmeticFaults, NoFaultBelowTheLimits) {
    FaultRecord f;
    EXPECT_EQ(storeSingle(std::ldexp(0x1.fffffefp0, 127), f), FLT_MAX);  // rounds down
    EXPECT_EQ(storeSingle(1e-50, f), 0.0f);                              // underflow is silent
    EXPECT_GT(storeSingle(1e-40, f), 0.0f);                              // subnormal
    EXPECT_EQ(checkedDivide(0.0, 5.0, f), 0.0);
    EXPECT_FALSE(f.faulted());
}

TEST(ArithmeticFaults, EachFaultIsReportedByItsNumber) {
    const std::pair<MathFault, int> cases[] = {
        {MathFault::invalid, 6101}, {MathFault::divideByZero, 6103}, {MathFault::overflow, 6104}};
    for (const auto& [fault, number] : cases) {
        RunTimeError e = mathError(fault);
        EXPECT_EQ(e.number, number);
        EXPECT_EQ(e.letter, 'M');
    }
}

TEST(RunTimeErrorReport, BytesOfEachForm) {
    RunTimeError math{'M', 6103, kLabelMath, "", "floating-point error: divide by zero"};
    EXPECT_EQ(formatRunTimeError(math),
              "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
    RunTimeError read{'F', 6501, kLabelRead, "KORVENTAPSILUM.TSK", "end of file"};
    EXPECT_EQ(formatRunTimeError(read),
              "\r\nrun-time error F6501: READ(KORVENTAPSILUM.TSK)\r\n- end of file\r\n");
    RunTimeError empty{'F', 6422, kLabelClose, "KORVENTAPSILUM.SON", ""};
    EXPECT_EQ(formatRunTimeError(empty),
              "\r\nrun-time error F6422: CLOSE(KORVENTAPSILUM.SON)\r\n\r\n");
}

}  // namespace
}  // namespace korv
