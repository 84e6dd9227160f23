// The independent reference of the exact power: MPFR's correctly rounded operations.
#pragma once

#include <gmpxx.h>
#include <mpfr.h>

#include <cstdint>

#include "core/extended.h"

namespace korv::test {

// An MPFR number of at most 64 significant bits as an Extended.
inline Extended toExtended(mpfr_srcptr x) {
    Extended r;
    if (mpfr_zero_p(x)) {
        r.negative = mpfr_signbit(x) != 0;
        return r;
    }
    mpz_class m;
    mpfr_exp_t e = mpfr_get_z_2exp(m.get_mpz_t(), x);
    r.negative = m < 0;
    m = abs(m);
    int bits = static_cast<int>(mpz_sizeinbase(m.get_mpz_t(), 2));
    m <<= 64 - bits;  // at most 64 bits: exact
    r.significand = static_cast<std::uint64_t>(mpz_get_ui(m.get_mpz_t()));
    if (sizeof(unsigned long) < 8) {
        r.significand = 0;  // not reached on the supported machines
    }
    r.exponent = static_cast<int>(e) - (64 - bits);
    return r;
}

// exponent * log2|base| rounded to 64 bits, nearest even: the exact product lies between the
// products of the logarithm rounded down and up at a high precision; the precision grows
// until both round to the same 64-bit value.
inline void roundedExponentLog2(mpfr_ptr z64, double base, double exponent) {
    for (mpfr_prec_t p = 160;; p *= 2) {
        mpfr_t lo, hi, e;
        mpfr_inits2(p, lo, hi, static_cast<mpfr_ptr>(nullptr));
        mpfr_init2(e, 64);
        mpfr_set_d(e, exponent, MPFR_RNDN);  // exact
        mpfr_set_d(lo, base, MPFR_RNDN);     // exact: p >= 53
        mpfr_abs(lo, lo, MPFR_RNDN);
        mpfr_set(hi, lo, MPFR_RNDN);
        mpfr_log2(lo, lo, MPFR_RNDD);
        mpfr_log2(hi, hi, MPFR_RNDU);
        mpfr_t plo, phi;
        mpfr_inits2(p + 64, plo, phi, static_cast<mpfr_ptr>(nullptr));
        mpfr_mul(plo, lo, e, MPFR_RNDN);  // exact: p + 53 bits at most
        mpfr_mul(phi, hi, e, MPFR_RNDN);
        mpfr_t a, b;
        mpfr_inits2(64, a, b, static_cast<mpfr_ptr>(nullptr));
        mpfr_set(a, plo, MPFR_RNDN);
        mpfr_set(b, phi, MPFR_RNDN);
        bool decided = mpfr_equal_p(a, b) != 0 || (mpfr_zero_p(a) && mpfr_zero_p(b));
        bool exact = mpfr_equal_p(lo, hi) != 0;  // log2 of a power of two
        if (decided || exact) {
            mpfr_set(z64, a, MPFR_RNDN);
        }
        mpfr_clears(lo, hi, e, plo, phi, a, b, static_cast<mpfr_ptr>(nullptr));
        if (decided || exact) {
            return;
        }
    }
}

// round64(2^(z - n)) * 2^n with z = round64(exponent * log2|base|), n nearest to z.
inline Extended referencePower(double base, double exponent) {
    mpfr_t z, n, f, r;
    mpfr_init2(z, 64);
    mpfr_inits2(4096, n, f, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(r, 64);
    roundedExponentLog2(z, base, exponent);
    mpfr_rint(n, z, MPFR_RNDN);
    mpfr_sub(f, z, n, MPFR_RNDN);  // exact at 4096 bits for the exponents tested
    mpfr_exp2(r, f, MPFR_RNDN);    // correctly rounded to 64 bits
    long whole = mpfr_get_si(n, MPFR_RNDN);
    mpfr_mul_2si(r, r, whole, MPFR_RNDN);
    Extended result = toExtended(r);
    mpfr_clears(z, n, f, r, static_cast<mpfr_ptr>(nullptr));
    return result;
}

inline Extended referenceExponentLog2(double base, double exponent) {
    mpfr_t z;
    mpfr_init2(z, 64);
    roundedExponentLog2(z, base, exponent);
    Extended result = toExtended(z);
    mpfr_clear(z);
    return result;
}

}  // namespace korv::test
