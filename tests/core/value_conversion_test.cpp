#include "core/value_conversion.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "common/exact_rounding.h"

namespace korv {
namespace {

using test::nearestDouble;

struct RealCase {
    std::string text;
    int error;     // 0 when the text converts
    double value;  // the double whose nearest single is expected
};

TEST(ConvertReal, TableOfCases) {
    const RealCase cases[] = {
        {"15", 0, 15.0},
        {"15.", 0, 15.0},
        {".5", 0, 0.5},
        {"0.25", 0, 0.25},
        {"+0.25", 0, 0.25},
        {"-0.25", 0, -0.25},
        {"1.5E3", 0, 1500.0},
        {"1.5e3", 0, 1500.0},
        {"1.5D3", 0, 1500.0},
        {"1.5d3", 0, 1500.0},
        {"1.5E-3", 0, 1.5e-3},
        {"1.5E+3", 0, 1500.0},
        {"1.5+3", 0, 1500.0},
        {"1.5-3", 0, 1.5e-3},
        {"1.01325E5", 0, 101325.0},
        {"5000", 0, 5000.0},
        {"1E-50", 0, 0.0},
        {"1E-400", 0, 0.0},
        {"1E-99999999999999999999", 0, 0.0},
        {"-1E-50", 0, -0.0},
        {"1E39", 6104, 0},
        {"-1E39", 6104, 0},
        {"1E400", 6102, 0},
        {"1E99999999999999999999", 6102, 0},
        {"3.402823466385289E38", 0, 3.402823466385289E38},
        {"3.4028234663852891E38", 0, 3.402823466385289E38},  // rounds to that very double
        {"3.4028234663852894E38", 6104, 0},                  // the next double up
        {"3.4028235E38", 6104, 0},
        {"1.5Q3", 6103, 0},
        {"abc", 6103, 0},
        {".", 6103, 0},
        {"+", 6103, 0},
        {"-", 6103, 0},
        {"1.2.3", 6103, 0},
        {"1.5E", 6103, 0},
        {"1.5E+", 6103, 0},
        {"1.5+", 6103, 0},
        {"15.0knots", 6103, 0},
        {"1,5", 6103, 0},
        {"inf", 6103, 0},
        {"nan", 6103, 0},
        {"0x10", 6103, 0},
        {"1e5x", 6103, 0},
        {"E5", 6103, 0},
        {"--1", 6103, 0},
        {std::string("4\x1a", 2), 6103, 0},
        // Through the double first: the nearest double, then the nearest single. Directly to
        // single this text would round up; the double lies exactly on the single tie and
        // rounds to even, down.
        {"1.00000005960464477539062500000000001", 0, 1.0},
        {"9.81", 0, 9.81},
        {"0.18", 0, 0.18},
    };
    for (const auto& c : cases) {
        float out = -123.0f;
        int error = convertReal(c.text, out);
        EXPECT_EQ(error, c.error) << c.text;
        if (c.error == 0) {
            float expected = static_cast<float>(c.value);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(out), std::bit_cast<std::uint32_t>(expected))
                << c.text;
        } else {
            EXPECT_EQ(out, -123.0f) << c.text;
        }
    }
}

// The exact value of a decimal text (sign, digits with a point, exponent) by GMP.
mpq_class exactValue(const std::string& mantissa, long exponent) {
    std::string digits;
    long scale = 0;
    bool afterPoint = false;
    for (char c : mantissa) {
        if (c == '.') {
            afterPoint = true;
        } else {
            digits += c;
            if (afterPoint) {
                --scale;
            }
        }
    }
    mpq_class v(mpz_class(digits, 10), 1);
    long e = exponent + scale;
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(e)));
    if (e >= 0) {
        v *= p;
    } else {
        v /= p;
    }
    return v;
}

// Long texts, far beyond 259 characters, convert exactly: GMP finds the nearest double, then
// the nearest single follows by the language's own rounding of that double.
TEST(ConvertReal, LongTextsAgainstExactArithmetic) {
    std::mt19937 rng(42);
    for (int i = 0; i < 3000; ++i) {
        int intDigits = static_cast<int>(rng() % 40);
        int fracDigits = static_cast<int>(rng() % 600);
        std::string mantissa;
        for (int k = 0; k < intDigits; ++k) mantissa += static_cast<char>('0' + rng() % 10);
        mantissa += '.';
        for (int k = 0; k < fracDigits; ++k) mantissa += static_cast<char>('0' + rng() % 10);
        if (intDigits + fracDigits == 0)
            mantissa += '7';
        long exponent = static_cast<long>(rng() % 61) - 30;
        std::string text = mantissa + "E" + std::to_string(exponent);
        mpq_class exact = exactValue(mantissa, exponent);
        float out = 0.0f;
        double nearest = exact == 0 ? 0.0 : nearestDouble(exact);
        if (nearest > kLargestSingleText) {
            ASSERT_EQ(convertReal(text, out), 6104) << text;
            continue;
        }
        ASSERT_EQ(convertReal(text, out), 0) << text;
        float expected = static_cast<float>(nearest);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(out), std::bit_cast<std::uint32_t>(expected))
            << text;
    }
}

// Texts near halfway between two singles, where going straight to single would differ.
TEST(ConvertReal, DoubleThenSingleNearTies) {
    std::mt19937 rng(3);
    int differing = 0;
    for (int i = 0; i < 2000; ++i) {
        float f = std::bit_cast<float>(0x3f800000u + static_cast<std::uint32_t>(rng() % 0x800000u));
        mpq_class tie = (mpq_class(f) + mpq_class(std::nextafter(f, 2.0f))) / 2;
        // A hair above the tie: 40 decimals of it, then a digit that nudges it up.
        mpf_class t(tie, 400);
        mp_exp_t e;
        std::string digits = t.get_str(e, 10, 60);
        std::string text = "0." + digits + "1E" + std::to_string(e);
        mpq_class exact = exactValue("0." + digits + "1", e);
        float out = 0.0f;
        ASSERT_EQ(convertReal(text, out), 0);
        float viaDouble = static_cast<float>(nearestDouble(exact));
        ASSERT_EQ(out, viaDouble) << text;
        float direct = exact > tie ? std::nextafter(f, 2.0f) : f;
        differing += direct != viaDouble;
    }
    EXPECT_GT(differing, 0);  // the two routes really do differ on some of these texts
}

struct IntegerCase {
    std::string text;
    int error;
    std::int32_t value;
};

TEST(ConvertInteger, TableOfCases) {
    const IntegerCase cases[] = {
        {"4", 0, 4},
        {"+4", 0, 4},
        {"-4", 0, -4},
        {"0", 0, 0},
        {"007", 0, 7},
        {"-2147483648", 0, -2147483647 - 1},
        {"2147483647", 0, 2147483647},
        {"2147483648", 6100, 0},
        {"-2147483649", 6100, 0},
        {"99999999999999999999999", 6100, 0},
        {"16#1F", 0, 31},
        {"16#FF", 0, 255},
        {"16#ff", 0, 255},
        {"2#101", 0, 5},
        {"#FF", 0, 255},
        {"0#FF", 0, 255},
        {"36#Z", 0, 35},
        {"16#FFFFFFFF", 0, -1},
        {"16#80000000", 0, -2147483647 - 1},
        {"-16#1", 0, -1},
        {"-#10", 0, -16},
        {"16#100000000", 6100, 0},
        {"10#2147483648", 6100, 0},
        {"-10#2147483648", 0, -2147483647 - 1},
        {"8#777", 0, 511},
        {"16#F#F", 6302, 0},
        {"16##", 6302, 0},
        {"1#1", 6303, 0},
        {"37#1", 6303, 0},
        {"99999999999999#1", 6303, 0},
        {"4.0", 6101, 0},
        {"4.", 6101, 0},
        {"4E0", 6101, 0},
        {"x", 6101, 0},
        {"2#2", 6101, 0},
        {"16#G", 6101, 0},
        {"16#", 6101, 0},
        {"#", 6101, 0},
        {"1x#1", 6101, 0},
        {"16#-1", 6101, 0},
        {"4 ", 6101, 0},
        // The two laxities: a lone sign reads as 0; byte 26 ends decimal digits.
        {"+", 0, 0},
        {"-", 0, 0},
        {std::string("4\x1a", 2), 0, 4},
        {std::string("4\x1a"
                     "abc",
                     5),
         0, 4},
        {std::string("-12\x1a"
                     "9",
                     5),
         0, -12},
    };
    for (const auto& c : cases) {
        std::int32_t out = 12345;
        int error = convertInteger(c.text, out);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(out, c.error == 0 ? c.value : 12345) << c.text;
    }
}

// ---- Texts of any length ----

// The reference reading of a real text, independent of ValueText: the form checked in one
// pass over the whole text, the exact value by GMP, rounded once to double and then to single.
// Exponents stay small enough for GMP to raise ten to them; a larger one gives error -1.
struct Reading {
    int error = 0;
    float value = 0.0f;
};

// The exact value at which rounding to double overflows: halfway between the largest double
// and 2^1024, which rounds up (the largest double is odd).
mpq_class doubleOverflowPoint() {
    mpz_class two1024 = mpz_class(1) << 1024;
    mpz_class two970 = mpz_class(1) << 970;
    return mpq_class(two1024 - two970);
}

Reading referenceReal(const std::string& text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i++] == '-';
    }
    std::string mantissa;
    bool point = false;
    std::size_t digits = 0;
    for (; i < n; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        mantissa += c;
    }
    if (digits == 0) {
        return {6103};
    }
    long exponent = 0;
    if (i < n) {
        char c = text[i];
        bool negativeExponent = false;
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++i;
            if (i < n && (text[i] == '+' || text[i] == '-')) {
                negativeExponent = text[i++] == '-';
            }
        } else if (c == '+' || c == '-') {
            negativeExponent = text[i++] == '-';
        } else {
            return {6103};
        }
        std::size_t expDigits = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) {
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > 100000000L) {
                return {-1};  // beyond what the reference can raise ten to
            }
        }
        if (expDigits == 0 || i != n) {
            return {6103};
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    mpq_class exact = exactValue(mantissa, exponent);
    if (exact >= doubleOverflowPoint()) {
        return {6102};
    }
    // Between the largest double and the overflow point the text reads as the largest double.
    double d = abs(exact) > mpq_class(std::numeric_limits<double>::max())
                   ? std::numeric_limits<double>::max()
                   : nearestDouble(abs(exact));
    if (d > kLargestSingleText) {
        return {6104};
    }
    float f = static_cast<float>(d);
    return {0, negative ? -f : f};
}

// The reference rules for integers, written as one pass over the whole text.
int referenceInteger(const std::string& text, std::int32_t& out) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    auto digitOf = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'Z')
            return c - 'A' + 10;
        return 36;
    };
    std::size_t hash = text.find('#', i);
    std::uint64_t magnitude = 0;
    if (hash == std::string::npos) {
        for (; i < n && text[i] != 26; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return 6101;
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
            if (magnitude > 2147483648ull)
                return 6100;
        }
        if (!negative && magnitude > 2147483647ull)
            return 6100;
    } else {
        std::uint32_t base = 0;
        for (; i < hash; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return 6101;
            base = base * 10 + static_cast<std::uint32_t>(text[i] - '0');
            if (base > 36)
                return 6303;
        }
        if (base == 0)
            base = 16;
        if (base < 2)
            return 6303;
        std::uint64_t limit =
            base == 10 ? (negative ? 2147483648ull : 2147483647ull) : 0xFFFFFFFFull;
        std::size_t digits = 0;
        for (i = hash + 1; i < n; ++i, ++digits) {
            if (text[i] == '#')
                return 6302;
            int v = digitOf(text[i]);
            if (v >= static_cast<int>(base))
                return 6101;
            magnitude = magnitude * base + static_cast<std::uint64_t>(v);
            if (magnitude > limit)
                return 6100;
        }
        if (digits == 0)
            return 6101;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    out = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return 0;
}

// Converts the text fed to a ValueText byte by byte, as the free-form scan does for bytes
// that end or begin a run, rather than in runs of digits.
ValueText byteByByte(const std::string& text) {
    ValueText value;
    for (char c : text) {
        value.push_back(c);
    }
    return value;
}

void expectReading(const std::string& text, const Reading& expected, const std::string& what) {
    std::string shown = text.size() > 120
                            ? text.substr(0, 60) + "..." + text.substr(text.size() - 60) + " (" +
                                  std::to_string(text.size()) + " bytes)"
                            : text;
    float bulk = -123.0f;
    float single = -123.0f;
    int bulkError = convertReal(text, bulk);
    int singleError = byteByByte(text).toReal(single);
    ASSERT_EQ(bulkError, expected.error) << what << ": " << shown;
    ASSERT_EQ(singleError, expected.error) << what << " (byte by byte): " << shown;
    if (expected.error == 0) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(bulk), std::bit_cast<std::uint32_t>(expected.value))
            << what << ": " << shown << " gave " << bulk << ", expected " << expected.value;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(single),
                  std::bit_cast<std::uint32_t>(expected.value))
            << what << " (byte by byte): " << shown;
    } else {
        ASSERT_EQ(bulk, -123.0f) << shown;
    }
}

// The exact decimal expansion of a dyadic rational n / 2^k (every double is one).
std::string exactDecimal(const mpq_class& v) {
    mpz_class num = v.get_num();
    mpz_class den = v.get_den();
    unsigned long k = mpz_sizeinbase(den.get_mpz_t(), 2) - 1;
    if (den != (mpz_class(1) << k)) {
        ADD_FAILURE() << "not dyadic";
        return "0";
    }
    mpz_class five;
    mpz_ui_pow_ui(five.get_mpz_t(), 5, k);
    std::string digits = mpz_class(num * five).get_str();
    if (digits.size() <= k) {
        digits.insert(0, k + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - k, ".");
    return digits;
}

// The decimal text just below a value written exactly: its last digit one less, then a
// million nines.
std::string justBelow(std::string exact, std::size_t nines = 1000000) {
    if (exact.find('.') == std::string::npos) {
        exact += '.';
    }
    if (exact.back() == '.') {
        exact += '0';
    }
    for (std::size_t i = exact.size(); i-- > 0;) {
        if (exact[i] == '.') {
            continue;
        }
        if (exact[i] == '0') {
            exact[i] = '9';
            continue;
        }
        --exact[i];
        break;
    }
    return exact + std::string(nines, '9');
}

// Halfway points between two singles are doubles; halfway points between the doubles around
// them decide which double a text reads as, and so which single. Each is written out exactly
// and then continued by a million digits that change which side of it the text lies on: a
// reader that loses a nonzero digit far out, or rounds to single directly, goes wrong.
TEST(ConvertRealLong, MidpointsFollowedByAMillionDigits) {
    std::mt19937 rng(11);
    int differing = 0;
    for (int i = 0; i < 40; ++i) {
        // A tail digits for the first few, enough beyond the kept ones for the rest.
        const std::size_t tailLength = i < 3 ? 1000000 : 1500 + rng() % 500;
        const std::string tail(tailLength, '0');
        // Subnormal, the top binade and random positions between.
        std::uint32_t bits = i == 0   ? 0x00000005u
                             : i == 1 ? 0x7F7FFFFDu
                                      : 1u + static_cast<std::uint32_t>(rng() % 0x7F7FFFFDu);
        float f = std::bit_cast<float>(bits);
        float next = std::nextafter(f, INFINITY);
        double tie = (static_cast<double>(f) + static_cast<double>(next)) / 2;  // exact
        double below = std::nextafter(tie, 0.0);
        double above = std::nextafter(tie, INFINITY);
        mpq_class halfUp = (mpq_class(tie) + mpq_class(above)) / 2;
        mpq_class halfDown = (mpq_class(tie) + mpq_class(below)) / 2;
        std::string up = exactDecimal(halfUp);
        std::string down = exactDecimal(halfDown);
        std::string atTie = exactDecimal(mpq_class(tie));
        float even = (bits & 1u) == 0 ? f : next;
        // The double halfway points round to the even double, the single tie: ties to even.
        const struct {
            std::string text;
            float expected;
        } cases[] = {
            {up + tail, even},
            {up + tail + "1", next},  // just above: the double above the tie
            {down + tail, even},
            {down + tail + "1", even},             // just above the lower halfway: the tie
            {atTie + tail + "1", even},            // a hair above the single tie: still the tie
            {justBelow(atTie, tailLength), even},  // a hair below it: the tie too
            {justBelow(up, tailLength), even},     // a hair below the upper halfway
            {"-" + up + tail + "1", -next},
        };
        for (const auto& c : cases) {
            expectReading(c.text, {0, c.expected}, "constructed");
            expectReading(c.text, referenceReal(c.text), "GMP");
        }
        differing += even != next;
    }
    EXPECT_GT(differing, 0);  // the cases really separate the two neighbours
}

// The edges of the double and single ranges, approached from either side by long texts.
TEST(ConvertRealLong, RangeEdgesWithLongTexts) {
    const std::string million(1000000, '0');
    std::string overflow = exactDecimal(doubleOverflowPoint());
    overflow.pop_back();  // the point at the end of an integer
    std::string singleEdge = exactDecimal(
        (mpq_class(static_cast<double>(kLargestSingleText)) +
         mpq_class(std::nextafter(kLargestSingleText, INFINITY))) /
        2);  // between the largest accepted double and the next: ties to the next (even)
    const struct {
        std::string text;
        int error;
    } cases[] = {
        {overflow, 6102},
        {overflow + "." + million + "1", 6102},
        {justBelow(overflow), 6104},  // rounds to the largest double
        {"-" + overflow + million + "E-1000000", 6102},
        {singleEdge + million, 6104},
        {singleEdge + million + "1", 6104},
        {justBelow(singleEdge),
         0},  // the largest accepted double, which reads as the largest single
        {"1" + million, 6102},
        {"0." + million + "1E1000310", 6102},
        {"0." + million + "1E1000309", 6104},
        {"0." + million + "1E1000040", 6104},
        {"0." + million + "1E1000039", 0},
    };
    for (const auto& c : cases) {
        expectReading(c.text, referenceReal(c.text), "GMP");
        float out = 0.0f;
        EXPECT_EQ(convertReal(c.text, out), c.error) << c.text.size();
    }
    float largest = 0.0f;
    ASSERT_EQ(convertReal(justBelow(singleEdge), largest), 0);
    EXPECT_EQ(largest, std::numeric_limits<float>::max());
}

// Long runs of zeros before and after the digits that matter, in the mantissa and in the
// exponent, and a sign that survives the run to zero.
TEST(ConvertRealLong, LongRunsOfZeros) {
    const std::string million(1000000, '0');
    const struct {
        std::string text;
        int error;
        float value;
    } cases[] = {
        {"15." + million, 0, 15.0f},
        {million + "15.5" + million, 0, 15.5f},
        {"0." + million + "25E1000000", 0, 0.25f},
        {"0." + million + "25E+1000001", 0, 2.5f},
        {"1" + million + "E-1000000", 0, 1.0f},
        {"1" + million + "-1000001", 0, 0.1f},
        {"-0." + million + "1", 0, -0.0f},
        {"0." + million, 0, 0.0f},
        {"-" + million + "." + million + "E99999999999999999999999", 0, -0.0f},
        {"1E" + million + "5", 0, 1e5f},
        {"1E-" + million + "50", 0, 0.0f},
        {"1E" + std::string(1000, '9'), 6102, 0},
        {"-1E-" + std::string(1000, '9'), 0, -0.0f},
        {"0." + million + "1E" + std::string(100000, '9'), 6102, 0},
        {million + "1.5" + million + "D" + million + "3", 0, 1500.0f},
    };
    for (const auto& c : cases) {
        expectReading(c.text, {c.error, c.value}, "table");
    }
}

// A fault anywhere in a long text refuses it whole.
TEST(ConvertRealLong, FormFaultsLateInLongTexts) {
    const std::string digits(1000000, '7');
    for (const std::string& text :
         {digits + "x", digits + "." + digits + ".", digits + "E", digits + "E+", digits + "-",
          "." + digits + "E5x", digits + "E5" + digits + ".", "+" + digits + "Q3",
          digits + std::string("\x1a", 1)}) {
        expectReading(text, {6103}, "fault");
    }
}

// Random texts of every shape, long and short, against the references: each real reading
// and each integer reading, fed in runs and byte by byte.
TEST(ConvertRealLong, RandomTextsAgainstTheReferences) {
    std::mt19937 rng(2024);
    auto run = [&](char c, std::size_t maxLength) {
        std::size_t length = rng() % 4 == 0 ? rng() % (maxLength + 1) : rng() % 6;
        return std::string(length, c);
    };
    auto randomDigits = [&](std::size_t maxLength) {
        std::size_t length = rng() % 4 == 0 ? rng() % (maxLength + 1) : rng() % 25;
        std::string s;
        for (std::size_t k = 0; k < length; ++k) {
            s += static_cast<char>('0' + rng() % 10);
        }
        return s;
    };
    const char* const oddBytes[] = {"x", "#", ".", "+", "-", "E", "d", "\x1a", "A", "f", "##"};
    for (int i = 0; i < 4000; ++i) {
        std::size_t longest = i % 100 == 0 ? 100000 : 3000;
        std::string text;
        if (rng() % 3 == 0)
            text += "+-"[rng() % 2];
        if (rng() % 4 == 0)
            text += std::to_string(rng() % 40) + "#";
        text += run('0', longest) + randomDigits(longest);
        if (rng() % 2 == 0)
            text += "." + run('0', longest) + randomDigits(longest) + run('0', longest);
        if (rng() % 2 == 0) {
            text += "EeDd+-"[rng() % 6];
            if (rng() % 2 == 0)
                text += "+-"[rng() % 2];
            text += run('0', longest) + std::to_string(rng() % 700);
        }
        if (rng() % 6 == 0) {
            std::size_t at = rng() % (text.size() + 1);
            text.insert(at, oddBytes[rng() % std::size(oddBytes)]);
        }
        if (text.empty())
            continue;

        Reading real = referenceReal(text);
        if (real.error < 0)
            continue;
        expectReading(text, real, "random");

        std::int32_t expected = 12345, bulk = 12345, single = 12345;
        int error = referenceInteger(text, expected);
        ASSERT_EQ(convertInteger(text, bulk), error) << text.substr(0, 200);
        ASSERT_EQ(byteByByte(text).toInteger(single), error) << text.substr(0, 200);
        ASSERT_EQ(bulk, error == 0 ? expected : 12345) << text.substr(0, 200);
        if (error == 0) {
            ASSERT_EQ(single, expected) << text.substr(0, 200);
        }
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Integers with long texts: leading zeros keep the value, a fault or the range decides in
// the order of the text, and a '#' far out still makes the based form apply.
TEST(ConvertIntegerLong, LongTexts) {
    const std::string zeros(1000000, '0');
    const std::string ones(1000000, '1');
    const IntegerCase cases[] = {
        {zeros + "42", 0, 42},
        {"-" + zeros + "2147483648", 0, -2147483647 - 1},
        {"+" + zeros + "2147483648", 6100, 0},
        {zeros + "#FF", 0, 255},
        {"16#" + zeros + "FF", 0, 255},
        {"2#" + zeros + std::string(32, '1'), 0, -1},
        {"2#" + std::string(33, '1'), 6100, 0},
        {ones, 6100, 0},
        {ones + "#1", 6303, 0},
        {std::string(1000000, '9') + "x", 6100, 0},
        {zeros + "x", 6101, 0},
        {"16#F" + zeros + "#", 6100, 0},
        {"#" + zeros + "#", 6302, 0},
        {"10#" + zeros + "2147483648", 6100, 0},
        {std::string("4\x1a", 2) + ones, 0, 4},
        {std::string("4\x1a", 2) + ones + "#", 6101, 0},
        {zeros, 0, 0},
        {"16#" + zeros, 0, 0},
    };
    for (const auto& c : cases) {
        std::int32_t expected = 12345, bulk = 12345, single = 12345;
        ASSERT_EQ(referenceInteger(c.text, expected), c.error) << c.text.substr(0, 80);
        EXPECT_EQ(convertInteger(c.text, bulk), c.error) << c.text.substr(0, 80);
        EXPECT_EQ(byteByByte(c.text).toInteger(single), c.error) << c.text.substr(0, 80);
        if (c.error == 0) {
            EXPECT_EQ(bulk, c.value) << c.text.substr(0, 80);
            EXPECT_EQ(single, c.value) << c.text.substr(0, 80);
        }
    }
}

}  // namespace
}  // namespace korv
