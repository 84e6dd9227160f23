// Compares the exact power with MPFR on many bases: consecutive single-precision bit patterns
// (every binade's significands in turn) squared and cubed, and random double bit patterns
// squared. Prints every difference and the counts; exits 1 on any difference.
//
//   korv_compare_with_mpfr FIRST_BITS SINGLES DOUBLES [SEED]
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "common/mpfr_power.h"
#include "core/exact_power.h"

namespace {

bool same(double base, double exponent, std::uint64_t& fast) {
    korv::PowerMagnitude got = korv::powerMagnitude(base, exponent);
    korv::Extended want = korv::test::referencePower(base, exponent);
    if (korv::fastPowerMagnitude(base, exponent)) {
        ++fast;
    }
    if (got.range != korv::PowerRange::inRange || !(got.value == want)) {
        std::printf("differs: base %a exponent %.1f: %016" PRIx64 " * 2^%d, MPFR %016" PRIx64
                    " * 2^%d\n",
                    base, exponent, got.value.significand, got.value.exponent, want.significand,
                    want.exponent);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: korv_compare_with_mpfr FIRST_BITS SINGLES DOUBLES [SEED]\n");
        return 2;
    }
    auto first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 0));
    std::uint64_t singles = std::strtoull(argv[2], nullptr, 0);
    std::uint64_t doubles = std::strtoull(argv[3], nullptr, 0);
    std::mt19937_64 rng(argc > 4 ? std::strtoull(argv[4], nullptr, 0) : 15);
    std::uint64_t cases = 0, differing = 0, fast = 0;
    for (std::uint64_t i = 0; i < singles; ++i) {
        float x = std::bit_cast<float>(static_cast<std::uint32_t>(first + i));
        if (!std::isfinite(x) || x == 0.0f) {
            continue;
        }
        for (double e : {2.0, 3.0}) {
            ++cases;
            differing += same(static_cast<double>(x), e, fast) ? 0 : 1;
        }
    }
    for (std::uint64_t i = 0; i < doubles; ++i) {
        double x = std::bit_cast<double>(rng());
        if (!std::isfinite(x) || x == 0.0) {
            continue;
        }
        ++cases;
        differing += same(x, 2.0, fast) ? 0 : 1;
    }
    std::printf("cases %" PRIu64 " (fast route %" PRIu64 "), differing from MPFR %" PRIu64 "\n",
                cases, fast, differing);
    return differing == 0 ? 0 : 1;
}
