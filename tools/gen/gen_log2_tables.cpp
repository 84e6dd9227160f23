// Writes src/core/log2_tables.h: the reduction steps of the exact power's base-2 logarithm.
//
// A significand m in [0.75, 1.5) is brought towards 1 by three multiplications with short
// reciprocals r1, r2, r3 (exact in integers), so log2 m = log2(m r1 r2 r3) - log2 r1 - log2 r2
// - log2 r3 where m r1 r2 r3 = 1 + t with |t| < 2^-23.9. Each table entry holds a reciprocal
// and -log2 of it rounded to the nearest multiple of 2^-125. The cells around 1 take the
// reciprocal 1 exactly, so that a value near 1 keeps its full relative accuracy.
//
// The program checks, in exact rational arithmetic, the bound on t that each step leaves for
// the next one (the next step's index range depends on it) and prints the bounds into the
// header. Run: gen_log2_tables > src/core/log2_tables.h
#include <gmpxx.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Entry {
    mpz_class reciprocal;  // r * 2^fractionBits
    mpz_class minusLog;    // -log2 r * 2^125, nearest
};

struct Level {
    const char* name;
    int fractionBits;
    std::vector<Entry> entries;
    mpq_class bound;  // max |t| after this step
};

mpq_class power2(int e) {
    mpq_class q(1);
    if (e >= 0)
        q.get_num() <<= e;
    else
        q.get_den() <<= -e;
    q.canonicalize();
    return q;
}

mpz_class nearestInteger(const mpq_class& q) {
    mpq_class shifted = q + mpq_class(1, 2);
    mpz_class f;
    mpz_fdiv_q(f.get_mpz_t(), shifted.get_num_mpz_t(), shifted.get_den_mpz_t());
    return f;
}

mpz_class minusLog2Scaled(const mpz_class& reciprocal, int fractionBits) {
    mpfr_t r, l;
    mpfr_inits2(400, r, l, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_z(r, reciprocal.get_mpz_t(), MPFR_RNDN);  // exact: fewer than 400 bits
    mpfr_div_2si(r, r, fractionBits, MPFR_RNDN);       // exact
    mpfr_log2(l, r, MPFR_RNDN);
    mpfr_neg(l, l, MPFR_RNDN);
    mpfr_mul_2si(l, l, 125, MPFR_RNDN);
    mpz_class z;
    mpfr_get_z(z.get_mpz_t(), l, MPFR_RNDN);  // 400 bits: no double-rounding tie possible
    mpfr_clears(r, l, static_cast<mpfr_ptr>(nullptr));
    return z;
}

// One entry for the cell [lo, hi) of values v (v = 1 + t of the previous step) whose centre
// is centre; the reciprocal is 1 exactly when exactOne.
Entry makeEntry(const mpq_class& lo, const mpq_class& hi, const mpq_class& centre, bool exactOne,
                int fractionBits, mpq_class& bound) {
    Entry e;
    mpz_class one = mpz_class(1) << fractionBits;
    e.reciprocal = exactOne ? one : nearestInteger(power2(fractionBits) / centre);
    mpq_class r(e.reciprocal, one);
    r.canonicalize();
    for (const mpq_class& v : {lo, hi}) {
        mpq_class t = abs(v * r - 1);
        if (t > bound)
            bound = t;
    }
    e.minusLog = minusLog2Scaled(e.reciprocal, fractionBits);
    return e;
}

double log2Of(const mpq_class& q) {
    mpfr_t x;
    mpfr_init2(x, 64);
    mpfr_set_q(x, q.get_mpq_t(), MPFR_RNDN);
    mpfr_log2(x, x, MPFR_RNDN);
    double d = mpfr_get_d(x, MPFR_RNDN);
    mpfr_clear(x);
    return d;
}

void printWord(const mpz_class& v, bool isSigned) {
    // Two 64-bit halves of the two's complement.
    mpz_class m = v;
    if (m < 0)
        m += mpz_class(1) << 128;
    mpz_class hi = m >> 64;
    mpz_class lo = m - (hi << 64);
    if (isSigned) {
        mpz_class shi = hi >= (mpz_class(1) << 63) ? mpz_class(hi - (mpz_class(1) << 64)) : hi;
        if (shi == mpz_class(-1) * (mpz_class(1) << 63))
            std::printf("INT64_MIN, ");
        else
            std::printf("%sLL, ", shi.get_str().c_str());
    } else {
        std::printf("0x%sULL, ", hi.get_str(16).c_str());
    }
    std::printf("0x%sULL", lo.get_str(16).c_str());
}

}  // namespace

int main() {
    std::vector<Level> levels(3);

    // Step 1: m in [0.75, 1.5), cells of 2^-8 indexed by m * 256 (192 to 383); r1 has 16
    // fraction bits. The two cells next to 1 take r1 = 1.
    Level& l1 = levels[0];
    l1.name = "kLog2Step1";
    l1.fractionBits = 16;
    for (int i = 192; i < 384; ++i) {
        mpq_class lo(i, 256), hi(i + 1, 256), centre(2 * i + 1, 512);
        lo.canonicalize(), hi.canonicalize(), centre.canonicalize();
        l1.entries.push_back(makeEntry(lo, hi, centre, i == 255 || i == 256, 16, l1.bound));
    }
    // Step 2: t in [-2^-7 - 2^-16, 2^-7 + 2^-16), cells of 2^-15 centred on j 2^-15 - 2^-7;
    // r2 has 24 fraction bits; the middle cell (j = 256) is centred on 0 and takes r2 = 1.
    // Step 3 the same one level down: cells of 2^-23 centred on j 2^-23 - 2^-15, 32 bits.
    const int widths[2] = {15, 23}, spans[2] = {7, 15}, bits[2] = {24, 32};
    for (int s = 0; s < 2; ++s) {
        Level& l = levels[1 + s];
        l.name = s == 0 ? "kLog2Step2" : "kLog2Step3";
        l.fractionBits = bits[s];
        for (int j = 0; j <= 512; ++j) {
            mpq_class centre = mpq_class(j) * power2(-widths[s]) - power2(-spans[s]);
            mpq_class half = power2(-widths[s] - 1);
            l.entries.push_back(makeEntry(1 + centre - half, 1 + centre + half, 1 + centre,
                                          j == 256, bits[s], l.bound));
        }
    }
    // The next step's index must stay inside its table.
    if (!(levels[0].bound < power2(-7)) || !(levels[1].bound < power2(-15)) ||
        !(levels[2].bound < mpq_class(1, 16000000))) {
        std::fprintf(stderr, "a reduction bound does not hold\n");
        return 1;
    }

    std::printf(
        "// Generated by tools/gen/gen_log2_tables.cpp: do not edit. The reduction steps of the\n"
        "// exact power's base-2 logarithm: each entry is a reciprocal r (an integer over 2^bits)\n"
        "// and -log2 r rounded to the nearest multiple of 2^-125 (two's complement halves).\n"
        "// After step 1 |t| <= 2^%.4f, after step 2 |t| <= 2^%.4f, after step 3 |t| <= 2^%.4f,\n"
        "// bounds checked by the generator in exact rational arithmetic.\n"
        "#pragma once\n\n#include <cstdint>\n\nnamespace korv::log2_tables {\n\n"
        "struct Step {\n    std::uint64_t reciprocal;\n    std::int64_t minusLogHigh;\n"
        "    std::uint64_t minusLogLow;\n};\n\n",
        log2Of(levels[0].bound), log2Of(levels[1].bound), log2Of(levels[2].bound));
    for (const Level& l : levels) {
        std::printf("// %d fraction bits.\ninline constexpr Step %s[%zu] = {\n", l.fractionBits,
                    l.name, l.entries.size());
        for (const Entry& e : l.entries) {
            std::printf("    {%sULL, ", e.reciprocal.get_str().c_str());
            printWord(e.minusLog, true);
            std::printf("},\n");
        }
        std::printf("};\n\n");
    }
    // 1/ln 2 to 2^-126 and ln 2 to 2^-64, nearest.
    mpfr_t c;
    mpfr_init2(c, 400);
    mpfr_const_log2(c, MPFR_RNDN);
    mpfr_ui_div(c, 1, c, MPFR_RNDN);
    mpfr_mul_2si(c, c, 126, MPFR_RNDN);
    mpz_class inverse;
    mpfr_get_z(inverse.get_mpz_t(), c, MPFR_RNDN);
    mpfr_const_log2(c, MPFR_RNDN);
    mpfr_mul_2si(c, c, 64, MPFR_RNDN);
    mpz_class ln2;
    mpfr_get_z(ln2.get_mpz_t(), c, MPFR_RNDN);
    mpfr_clear(c);
    std::printf(
        "// 1/ln 2 times 2^126, nearest, as high and low halves.\n"
        "inline constexpr std::uint64_t kInverseLn2[2] = {");
    printWord(inverse, false);
    std::printf(
        "};\n\n// ln 2 times 2^64, nearest.\ninline constexpr std::uint64_t kLn2 = 0x%sULL;\n\n",
        ln2.get_str(16).c_str());
    std::printf("}  // namespace korv::log2_tables\n");
    return 0;
}
