// Searches single-precision bases for the hardest cases of the exact power: those whose exact
// exponent * log2|base| or exact 2^z (z the first step's 64-bit result) lies nearest a 64-bit
// rounding midpoint. MPFR at 192 bits; prints the closest of each kind as table lines for the
// tests (tests/core/exact_power_hard_cases.inc).
//
//   korv_search_hard_powers FIRST_BITS COUNT [KEEP]
//
// scans the COUNT floats whose bit patterns follow FIRST_BITS (e.g. 0x3f800000 for 1.0).
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Candidate {
    double distance;  // from the midpoint, in units of the last place
    float base;
    double exponent;
};

// |fraction of x / ulp64(x) - 1/2| for a nonzero x.
double midpointDistance(mpfr_t x, mpfr_t scratch) {
    mpfr_exp_t e = mpfr_get_exp(x);  // x = 0.m * 2^e: the 64th bit is worth 2^(e - 64)
    mpfr_abs(scratch, x, MPFR_RNDN);
    mpfr_mul_2si(scratch, scratch, 64 - e, MPFR_RNDN);
    mpfr_frac(scratch, scratch, MPFR_RNDN);
    return std::fabs(mpfr_get_d(scratch, MPFR_RNDN) - 0.5);
}

void keep(std::vector<Candidate>& best, Candidate c, std::size_t count) {
    best.push_back(c);
    std::sort(best.begin(), best.end(),
              [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    if (best.size() > count) {
        best.pop_back();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: korv_search_hard_powers FIRST_BITS COUNT [KEEP]\n");
        return 2;
    }
    auto first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 0));
    std::uint64_t count = std::strtoull(argv[2], nullptr, 0);
    std::size_t keepCount = argc > 3 ? std::strtoul(argv[3], nullptr, 0) : 8;
    mpfr_t x, y, z, p, scratch;
    mpfr_inits2(192, x, y, p, scratch, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(z, 64);
    std::vector<Candidate> logBest, expBest;
    for (std::uint64_t i = 0; i < count; ++i) {
        float base = std::bit_cast<float>(static_cast<std::uint32_t>(first + i));
        if (!std::isfinite(base) || base == 0.0f) {
            continue;
        }
        for (double e : {2.0, 3.0}) {
            mpfr_set_flt(x, std::fabs(base), MPFR_RNDN);
            mpfr_log2(y, x, MPFR_RNDN);
            if (mpfr_zero_p(y)) {
                continue;
            }
            mpfr_mul_d(y, y, e, MPFR_RNDN);
            keep(logBest, {midpointDistance(y, scratch), base, e}, keepCount);
            mpfr_set(z, y, MPFR_RNDN);
            mpfr_exp2(p, z, MPFR_RNDN);
            keep(expBest, {midpointDistance(p, scratch), base, e}, keepCount);
        }
    }
    for (const auto* list : {&logBest, &expBest}) {
        for (const Candidate& c : *list) {
            std::printf("{%a, %.1f},  // %s within 2^%.1f units of a 64-bit midpoint\n",
                        static_cast<double>(c.base), c.exponent,
                        list == &logBest ? "e*log2|x|" : "2^z", std::log2(c.distance));
        }
    }
    mpfr_clears(x, y, z, p, scratch, static_cast<mpfr_ptr>(nullptr));
    return 0;
}
