/*
 * Checks computeResult and calculate against an independent exact model of the cavitation sizing.
 * The model recomputes every result field with GMP rationals and rounds to double after each
 * operation. It narrows to float where a result is stored, and throws the same fault numbers on a
 * division by zero or a stored overflow. expectMatchesModel runs the real line-by-line calculation
 * through computeAll, then runs the model. It demands the same fault number and, with no fault,
 * bit-identical floats for every field. Random ordinary decks, arbitrary-bit decks, a worked deck,
 * fault cases with a fixed stopping line, and edge cases that must not fault drive that
 * comparison.
 */
#include "core/sizing.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>

#include "common/exact_rounding.h"
#include "common/test_support.h"

namespace korv {
namespace {

using test::nearestDouble;

// Reduces a fault to the number mathError gives it, so an outcome of computeResult and a Fault
// thrown by the model compare as plain ints.
int faultNumber(MathFault fault) {
    return mathError(fault).number;
}

// ---- An independent exact model: every operation exact in rational arithmetic, rounded to
// double where the calculation rounds to 53 bits, and to single where it stores.

struct Fault {
    // The number the model throws from div or st; expectMatchesModel compares it with faultNumber
    // of the real outcome.
    int number;
};

// Exact rational value of a double: every finite double is a dyadic rational, so nothing rounds
// here, and all rounding happens in nearestDouble.
mpq_class q(double x) {
    return mpq_class(x);
}
// Signed zeros follow the IEEE rules: a product or quotient takes the exclusive or of the
// signs; an exact zero sum is -0 only when both addends are -0.
double signedZero(bool negative) {
    return negative ? -0.0 : 0.0;
}
// Exact sum rounded once to the nearest double, so add matches a single IEEE addition. An exact
// zero takes its sign from the rule above, because the rational carries no sign: add(-0.0, -0.0)
// gives -0.0, add(1.0, -1.0) gives +0.0.
double add(double a, double b) {
    mpq_class s = q(a) + q(b);
    if (s == 0)
        return signedZero(std::signbit(a) && std::signbit(b));
    return nearestDouble(s);
}
// Negating a double is exact, so a - b as a + (-b) still rounds only once.
double sub(double a, double b) {
    return add(a, -b);
}
// Exact product rounded once; a zero product is negative when exactly one factor is, so mul(-0.0,
// 3.0) gives -0.0.
double mul(double a, double b) {
    mpq_class p = q(a) * q(b);
    if (p == 0)
        return signedZero(std::signbit(a) != std::signbit(b));
    return nearestDouble(p);
}
// Division by either zero throws instead of giving an infinity or NaN: 6101 when the dividend is
// zero too, 6103 otherwise, and the real calculation must report the same number. A zero dividend
// over a non-zero divisor gives a signed zero that the rational quotient would lose.
double div(double a, double b) {
    if (b == 0)
        throw Fault{a == 0 ? 6101 : 6103};
    if (a == 0)
        return signedZero(std::signbit(a) != std::signbit(b));
    return nearestDouble(q(a) / q(b));
}
// Storing narrows to float; a value beyond the float range becomes infinity in the cast and is
// reported as 6104 instead of being kept, so the first overflowing store ends the model.
float st(double x) {
    float f = static_cast<float>(x);
    if (std::isinf(f))
        throw Fault{6104};
    return f;
}
// x to the n with no rounding between factors; n of 0 gives 1. The model uses it for squares and
// cubes that it rounds only once, through nearestDouble.
mpq_class power(double x, int n) {
    mpq_class r = 1;
    for (int i = 0; i < n; ++i) r *= q(x);
    return r;
}

// Computes each field in turn from the inputs and stores through st wherever a result is stored,
// so the first throw marks where the calculation faults. The constants are float literals widened
// to double, so each is the float nearest the written decimal, not the decimal itself.
CavitationResults model(const DesignInputs& in) {
    const double K = 0.5144f, one = 1.0f, f03 = 0.3f, f13 = 1.3f, thousand = 1000.0f,
                 pi = 3.1415927f, sixty = 60.0f, radius = 0.7f, half = 0.5f, c3 = 0.056f,
                 c2 = 0.1968f, c1 = 0.382f, c0 = 0.0331f, four = 4.0f, a0 = 1.067f, a1 = 0.229f;
    CavitationResults r;
    r.Rt = st(div(in.Pe, mul(in.Vs, K)));
    r.T = st(div(r.Rt, sub(one, in.t)));
    r.KellerLoad = st(mul(mul(add(mul(static_cast<double>(in.Z), f03), f13), r.T), thousand));
    // head stays a double and is used unrounded as the divisor for AeAoKeller; only its stored
    // copy KellerHead is narrowed to float.
    double head = mul(mul(sub(add(mul(mul(in.Ds, in.G), in.RHO), in.Pa), in.Pv), in.D), in.D);
    r.KellerHead = st(head);
    r.AeAoKeller = st(add(div(r.KellerLoad, head), in.k));
    r.Va = st(mul(mul(sub(one, in.w), in.Vs), K));
    double rotation = mul(mul(div(mul(in.N, pi), sixty), in.D), radius);
    // The exact sum of the squares of the unrounded rotation term and the stored Va, rounded once.
    // With both at 3, vr2 is 18 and Vr is its square root, about 4.2426, before narrowing.
    double vr2 = nearestDouble(power(rotation, 2) + power(r.Va, 2));
    r.Vr2 = st(vr2);
    r.Vr = st(std::sqrt(vr2));  // IEEE square root: correctly rounded by definition
    r.StaticHead = st(add(mul(mul(in.Ds, in.G), in.RHO), in.Pa));
    // Uses the stored float Vr2, not the double vr2, so the narrowing above changes this result
    // and every later one built on it.
    double dynamic = mul(mul(r.Vr2, in.RHO), half);
    r.SigmaDynamic = st(dynamic);
    r.Sigma = st(div(r.StaticHead, dynamic));
    // The TauC cubic runs term by term: each power times its coefficient rounded once, then c3 s^3
    // - c2 s^2 + c1 s + c0 combined by rounded adds in that order.
    double cubic = nearestDouble(q(c3) * power(r.Sigma, 3));
    double square = nearestDouble(q(c2) * power(r.Sigma, 2));
    r.TauC = st(add(add(sub(cubic, square), mul(c1, r.Sigma)), c0));
    r.ThrustNewtons = st(mul(r.T, thousand));
    double burrill = mul(mul(mul(r.Vr2, in.RHO), r.TauC), half);
    r.BurrillDynamic = st(burrill);
    r.Ap = st(div(r.ThrustNewtons, burrill));
    // D squared times pi rounded once, then divided by four: D = 5 gives 25 pi / 4, about 19.635,
    // the value TheWorkedDeck checks.
    r.Ao = st(div(nearestDouble(power(in.D, 2) * q(pi)), four));
    r.Ae = st(mul(r.AeAoKeller, r.Ao));
    // Negation is exact, so PD = -((Ap/Ae - a0) / a1) rounds no further than its division.
    r.PD = st(-div(sub(div(r.Ap, r.Ae), a0), a1));
    return r;
}

// clang-format off
#define KORV_FIELDS(X)                                                                          \
    X(Rt) X(T) X(AeAoKeller) X(Va) X(Vr) X(Sigma) X(TauC) X(Ap) X(Ao) X(Ae) X(PD) X(KellerLoad) \
    X(KellerHead) X(Vr2) X(StaticHead) X(SigmaDynamic) X(ThrustNewtons) X(BurrillDynamic)
// clang-format on

std::string describe(const DesignInputs& in) {
    std::ostringstream s;
    // Nine significant digits are enough to reproduce any float, so a failing deck can be
    // re-entered from the message.
    s.precision(9);
    s << "Vs=" << in.Vs << " Pe=" << in.Pe << " w=" << in.w << " t=" << in.t << " Z=" << in.Z
      << " D=" << in.D << " N=" << in.N << " Ds=" << in.Ds << " Pa=" << in.Pa << " Pv=" << in.Pv
      << " RHO=" << in.RHO << " G=" << in.G << " k=" << in.k;
    return s.str();
}

// Runs every line in report order; the fault number that ended it, or 0.
int computeAll(const DesignInputs& in, CavitationResults& r) {
    for (ResultLine line : kResultLines) {
        // Each line reads earlier results from r, so the lines run in kResultLines order and the
        // first fault ends the run; later lines are not computed.
        LineOutcome outcome = computeResult(in, r, line);
        if (outcome.fault) {
            return faultNumber(*outcome.fault);
        }
    }
    return 0;
}

// Compares the bit patterns of the floats, so a result of -0 where +0 is expected fails; a
// tolerance would hide one wrong rounding. Only the fault number is compared here;
// FaultsStopAtTheirLine checks where the calculation stops.
void expectMatchesModel(const DesignInputs& in) {
    CavitationResults got;
    int fault = computeAll(in, got);
    CavitationResults want;
    int expectedFault = 0;
    try {
        want = model(in);
    } catch (const Fault& f) {
        expectedFault = f.number;
    }
    ASSERT_EQ(fault, expectedFault) << describe(in);
    // After a fault the fields are only partly computed, so there is nothing further to compare.
    if (fault != 0)
        return;
#define KORV_COMPARE(name)                                                                     \
    ASSERT_EQ(std::bit_cast<std::uint32_t>(got.name), std::bit_cast<std::uint32_t>(want.name)) \
        << #name << " " << got.name << " vs " << want.name << " for " << describe(in);
    KORV_FIELDS(KORV_COMPARE)
#undef KORV_COMPARE
}

// Scales centre by a factor drawn uniformly from 1/spread to spread: spread 2 around 15 gives
// values from 7.5 to 30.
float around(std::mt19937& rng, float centre, float spread) {
    std::uniform_real_distribution<float> u(1.0f / spread, spread);
    return centre * u(rng);
}

TEST(ComputeResult, MatchesTheExactModelOnOrdinaryDecks) {
    // A fixed seed makes the 20000 decks the same on every run, so a failure recurs.
    std::mt19937 rng(1211);
    for (int i = 0; i < 20000; ++i) {
        DesignInputs in;
        in.Vs = around(rng, 15.0f, 2.0f);
        in.Pe = around(rng, 5000.0f, 5.0f);
        in.w = around(rng, 0.25f, 2.0f);
        in.t = around(rng, 0.18f, 2.0f);
        // Blade counts from 2 to 7.
        in.Z = static_cast<std::int32_t>(rng() % 6) + 2;
        in.D = around(rng, 4.0f, 2.0f);
        in.N = around(rng, 130.0f, 2.0f);
        in.Ds = around(rng, 3.5f, 2.0f);
        in.Pa = around(rng, 101325.0f, 1.05f);
        in.Pv = around(rng, 2000.0f, 1.5f);
        in.RHO = around(rng, 1025.0f, 1.02f);
        in.G = around(rng, 9.81f, 1.01f);
        in.k = around(rng, 0.2f, 1.5f);
        expectMatchesModel(in);
    }
}

// Decks of any bit pattern the reader can produce, faults included: both agree on the fault.
TEST(ComputeResult, MatchesTheExactModelOnWildDecks) {
    // Fixed seed, as above.
    std::mt19937 rng(77);
    // Each float is a random bit pattern redrawn until finite, and one draw in eight becomes zero
    // so that the division faults are reached often.
    auto wild = [&]() {
        float x;
        do {
            x = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        } while (!std::isfinite(x));
        return (rng() % 8 == 0) ? 0.0f : x;
    };
    for (int i = 0; i < 20000; ++i) {
        // Z takes any 32-bit value here, negative ones included.
        DesignInputs in{wild(), wild(), wild(), wild(), static_cast<std::int32_t>(rng()),
                        wild(), wild(), wild(), wild(), wild(),
                        wild(), wild(), wild()};
        expectMatchesModel(in);
    }
}

TEST(ComputeResult, TheWorkedDeck) {
    // Vs 15, Pe 5000, t 0.18 and D 5 give Rt = 5000 / (15 * 0.5144), about 648.0, T = Rt / (1 -
    // 0.18), about 790.3, and Ao = 25 pi / 4.
    DesignInputs in{15.0f, 5000.0f,   0.25f,   0.18f,   4,     5.0f, 120.0f,
                    4.0f,  101325.0f, 1700.0f, 1025.0f, 9.81f, 0.2f};
    expectMatchesModel(in);
    CavitationResults r;
    ASSERT_EQ(computeAll(in, r), 0);
    EXPECT_NEAR(r.Rt, 5000.0 / (15.0 * 0.5144), 1e-3);
    EXPECT_NEAR(r.T, r.Rt / 0.82, 1e-3);
    EXPECT_NEAR(r.Ao, M_PI * 25.0 / 4.0, 1e-5);
}

// One deck that must fault, with the fault number and how many lines complete first.
struct FaultCase {
    const char* name;
    DesignInputs in;
    int fault;
    int linesDone;  // result lines computed before the fault
};

TEST(ComputeResult, FaultsStopAtTheirLine) {
    const DesignInputs base{15.0f, 5000.0f,   0.25f,   0.18f,   4,     5.0f, 120.0f,
                            4.0f,  101325.0f, 1700.0f, 1025.0f, 9.81f, 0.2f};
    // Copies the worked deck, which runs with no fault, and applies one change, so each case
    // isolates its cause.
    auto with = [&](auto change) {
        DesignInputs in = base;
        change(in);
        return in;
    };
    // Paired cases show that the dividend picks the number: zero over zero gives 6101, anything
    // else over zero gives 6103. Vs = 0 fails on the first line and t = 1 on the second, where 1 -
    // t is zero. Pe 3e38 over 1e-3 * 0.5144 is about 5.8e41, beyond float, so the first store
    // overflows with 6104 before any line completes.
    const FaultCase cases[] = {
        {"Vs = 0", with([](DesignInputs& d) { d.Vs = 0; }), 6103, 0},
        {"Vs = 0, Pe = 0", with([](DesignInputs& d) {
             d.Vs = 0;
             d.Pe = 0;
         }),
         6101, 0},
        {"t = 1", with([](DesignInputs& d) { d.t = 1; }), 6103, 1},
        {"t = 1, Pe = 0", with([](DesignInputs& d) {
             d.t = 1;
             d.Pe = 0;
         }),
         6101, 1},
        {"D = 0", with([](DesignInputs& d) { d.D = 0; }), 6103, 2},
        {"N = 0, w = 1", with([](DesignInputs& d) {
             d.N = 0;
             d.w = 1;
         }),
         6103, 5},
        {"Pe huge, Vs tiny", with([](DesignInputs& d) {
             d.Pe = 3e38f;
             d.Vs = 1e-3f;
         }),
         6104, 0},
        {"KellerHead overflow", with([](DesignInputs& d) {
             d.Ds = 1e20f;
             d.G = 1e20f;
         }),
         6104, 2},
        {"Vr2 overflow", with([](DesignInputs& d) { d.N = 1e30f; }), 6104, 4},
        {"Ao overflow", with([](DesignInputs& d) {
             d.D = 3e19f;
             d.N = 0;
             d.Pa = 0;
             d.Ds = 0;
             d.Pv = -1e-30f;
         }),
         6104, 8},
    };
    // Steps the lines by hand to count those that complete, then checks that calculate stops at
    // the same count with the same fault.
    for (const auto& c : cases) {
        CavitationResults r;
        int done = 0;
        int fault = 0;
        for (ResultLine line : kResultLines) {
            LineOutcome outcome = computeResult(c.in, r, line);
            if (outcome.fault) {
                fault = faultNumber(*outcome.fault);
                break;
            }
            ++done;
        }
        EXPECT_EQ(fault, c.fault) << c.name;
        EXPECT_EQ(done, c.linesDone) << c.name;
        // The whole calculation stops at the same line with the same fault.
        Calculation whole = calculate(c.in);
        EXPECT_EQ(whole.linesDone, static_cast<std::size_t>(c.linesDone)) << c.name;
        EXPECT_EQ(whole.fault ? faultNumber(*whole.fault) : 0, c.fault) << c.name;
    }
}

// Odd but finite inputs that divide by nothing zero. w above one makes Va negative while its
// square keeps Vr2 positive. A large negative Pa makes Sigma negative. A negative D squares to a
// positive Ao and head. w of one makes Va exactly zero, which is never a divisor, and with N at
// 120 the rotation term keeps Vr2 from zero.
TEST(ComputeResult, EdgesThatRaiseNoFault) {
    const DesignInputs base{15.0f, 5000.0f,   0.25f,   0.18f,   4,     5.0f, 120.0f,
                            4.0f,  101325.0f, 1700.0f, 1025.0f, 9.81f, 0.2f};
    CavitationResults r;
    DesignInputs wAboveOne = base;
    wAboveOne.w = 1.5f;
    ASSERT_EQ(computeAll(wAboveOne, r), 0);
    EXPECT_LT(r.Va, 0.0f);
    EXPECT_GT(r.Vr2, 0.0f);
    DesignInputs negativeHead = base;
    negativeHead.Pa = -500000.0f;
    ASSERT_EQ(computeAll(negativeHead, r), 0);
    EXPECT_LT(r.Sigma, 0.0f);
    DesignInputs negativeD = base;
    negativeD.D = -5.0f;
    ASSERT_EQ(computeAll(negativeD, r), 0);
    EXPECT_GT(r.Ao, 0.0f);
    EXPECT_GT(r.KellerHead, 0.0f);
    DesignInputs wOne = base;
    wOne.w = 1.0f;
    ASSERT_EQ(computeAll(wOne, r), 0);
    EXPECT_EQ(r.Va, 0.0f);
}

}  // namespace
}  // namespace korv
