// The steps of the sizing calculation, over the arithmetic of its powers: the program's own
// exact arithmetic (sizing.cpp), or another one to compare it with.
#pragma once

#include "core/arithmetic.h"
#include "core/design.h"

namespace korv::sizing_steps {

// The constants, each the single-precision value nearest to the decimal written.
constexpr float kMetresPerSecondPerKnot = 0.5144f;
constexpr float kOne = 1.0f;
constexpr float kBladeFactor = 0.3f;
constexpr float kBladeConstant = 1.3f;
constexpr float kNewtonsPerKilonewton = 1000.0f;
constexpr float kPi = 3.1415927f;
constexpr float kSecondsPerMinute = 60.0f;
constexpr float kReferenceRadius = 0.7f;
constexpr float kSquare = 2.0f;
constexpr float kCube = 3.0f;
constexpr float kHalf = 0.5f;
constexpr float kBurrill3 = 0.056f;
constexpr float kBurrill2 = 0.1968f;
constexpr float kBurrill1 = 0.382f;
constexpr float kBurrill0 = 0.0331f;
constexpr float kFour = 4.0f;
constexpr float kAreaConstant = 1.067f;
constexpr float kAreaSlope = 0.229f;

// Every step runs in double from left to right as written; its result is stored in single
// precision. A denominator (and the square root's argument) goes to the next step unrounded.
inline double d(float x) {
    return static_cast<double>(x);
}

// The steps of one line; a fault is left in f. The powers and the operations that round them
// come from the arithmetic a: power(base, exponent, f), sum(p, q) and product(c, p).
template <class Arithmetic>
float computeLine(const DesignInputs& in, CavitationResults& r, ResultLine line, FaultRecord& f,
                  Arithmetic& a) {
    switch (line) {
        case ResultLine::Rt:
            r.Rt =
                storeSingle(checkedDivide(d(in.Pe), d(in.Vs) * d(kMetresPerSecondPerKnot), f), f);
            return r.Rt;
        case ResultLine::T:
            r.T = storeSingle(checkedDivide(d(r.Rt), d(kOne) - d(in.t), f), f);
            return r.T;
        case ResultLine::AeAoKeller: {
            r.KellerLoad =
                storeSingle((static_cast<double>(in.Z) * d(kBladeFactor) + d(kBladeConstant)) *
                                d(r.T) * d(kNewtonsPerKilonewton),
                            f);
            double head =
                (d(in.Ds) * d(in.G) * d(in.RHO) + d(in.Pa) - d(in.Pv)) * d(in.D) * d(in.D);
            r.KellerHead = storeSingle(head, f);
            r.AeAoKeller = storeSingle(checkedDivide(d(r.KellerLoad), head, f) + d(in.k), f);
            return r.AeAoKeller;
        }
        case ResultLine::Va:
            r.Va = storeSingle((d(kOne) - d(in.w)) * d(in.Vs) * d(kMetresPerSecondPerKnot), f);
            return r.Va;
        case ResultLine::Vr: {
            double rotation =
                d(in.N) * d(kPi) / d(kSecondsPerMinute) * d(in.D) * d(kReferenceRadius);
            double vr2 = a.sum(a.power(rotation, d(kSquare), f), a.power(d(r.Va), d(kSquare), f));
            r.Vr2 = storeSingle(vr2, f);
            r.Vr = storeSingle(realSquareRoot(vr2, f), f);
            return r.Vr;
        }
        case ResultLine::Sigma: {
            r.StaticHead = storeSingle(d(in.Ds) * d(in.G) * d(in.RHO) + d(in.Pa), f);
            double dynamic = d(r.Vr2) * d(in.RHO) * d(kHalf);
            r.SigmaDynamic = storeSingle(dynamic, f);
            r.Sigma = storeSingle(checkedDivide(d(r.StaticHead), dynamic, f), f);
            return r.Sigma;
        }
        case ResultLine::TauC: {
            double s = d(r.Sigma);
            double cubic = a.product(d(kBurrill3), a.power(s, d(kCube), f));
            double square = a.product(d(kBurrill2), a.power(s, d(kSquare), f));
            r.TauC = storeSingle(((cubic - square) + d(kBurrill1) * s) + d(kBurrill0), f);
            return r.TauC;
        }
        case ResultLine::Ap: {
            r.ThrustNewtons = storeSingle(d(r.T) * d(kNewtonsPerKilonewton), f);
            double dynamic = d(r.Vr2) * d(in.RHO) * d(r.TauC) * d(kHalf);
            r.BurrillDynamic = storeSingle(dynamic, f);
            r.Ap = storeSingle(checkedDivide(d(r.ThrustNewtons), dynamic, f), f);
            return r.Ap;
        }
        case ResultLine::Ao:
            r.Ao = storeSingle(
                checkedDivide(a.product(d(kPi), a.power(d(in.D), d(kSquare), f)), d(kFour), f), f);
            return r.Ao;
        case ResultLine::Ae:
            r.Ae = storeSingle(d(r.AeAoKeller) * d(r.Ao), f);
            return r.Ae;
        case ResultLine::PD:
            r.PD = storeSingle(-checkedDivide(checkedDivide(d(r.Ap), d(r.Ae), f) - d(kAreaConstant),
                                              d(kAreaSlope), f),
                               f);
            return r.PD;
    }
    return 0.0f;
}

}  // namespace korv::sizing_steps
