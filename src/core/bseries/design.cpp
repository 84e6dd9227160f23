#include "core/bseries/design.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <variant>

#include "core/decimal_log.h"
#include "core/sizing_steps.h"

namespace korv::bseries {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kPdSteps = 90;       // P/D 0.50, 0.51, ... 1.40
constexpr int kJSteps = 40;        // J 0.05, 0.10, ... 2.00, where the root is bracketed
constexpr int kGoldenSteps = 30;   // the refinement of a local maximum
constexpr double kSeriesRn = 2e6;  // the polynomials' own Reynolds number
constexpr double kFittedRn = 2e9;  // the highest the correction was fitted to
constexpr double kFlatShare = 0.995;

// The shortest text that reads back to the same value, for messages.
std::string shortest(double x) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

double pdAt(int i) {
    return static_cast<double>(50 + i) / 100.0;
}

// The check's areas for a member, kept by its diameter and revolutions as the check reads them
// (in single precision): the bisection's last steps and the same J at every pitch ratio ask for
// the same member again and again, and the check is a pure function of its inputs, so a kept
// result is the same bits as a new one.
class CheckMemo {
  public:
    struct Areas {
        bool fault = true;
        float keller = 0.0f;
        float ap = 0.0f;
        float ao = 0.0f;
    };
    const Areas& of(const DesignInputs& deck, int z, float d, float n) {
        const std::uint64_t key = (std::uint64_t{std::bit_cast<std::uint32_t>(d)} << 32) |
                                  std::bit_cast<std::uint32_t>(n);
        Slot& slot = slots_[(key ^ (key >> 29) ^ (key >> 43)) % slots_.size()];
        if (!slot.used || slot.key != key) {
            DesignInputs inputs = deck;
            inputs.Z = z;
            inputs.D = d;
            inputs.N = n;
            const Calculation c = calculate(inputs);
            slot.used = true;
            slot.key = key;
            slot.areas =
                c.fault ? Areas{} : Areas{false, c.results.AeAoKeller, c.results.Ap, c.results.Ao};
        }
        return slot.areas;
    }

  private:
    struct Slot {
        bool used = false;
        std::uint64_t key = 0;
        Areas areas;
    };
    std::array<Slot, 251> slots_{};
};

struct Search {
    const DesignInputs& deck;
    const DesignOptions& options;
    int z;
    double thrust;  // N
    double va;      // m/s
    double rho;
    std::uint64_t evaluations = 0;
    bool beyondIdeal = false;  // a member was left out for an efficiency of 1 or more
    CheckMemo checks = {};
};

// The blade area for a member of diameter d (m), revolutions n (RPM) and pitch ratio pd: fixed,
// Keller's minimum as the check computes it for that member, or the larger of that and what
// Burrill's limit needs at pd. None where the check faults for the member.
std::optional<double> areaFor(Search& s, double d, double n, double pd) {
    if (s.options.area == AreaRule::fixed) {
        return s.options.fixedAeAo;
    }
    const CheckMemo::Areas& c =
        s.checks.of(s.deck, s.z, static_cast<float>(d), static_cast<float>(n));
    if (c.fault) {
        return std::nullopt;
    }
    const double keller = c.keller;
    if (s.options.area == AreaRule::keller) {
        return keller;
    }
    return std::max(keller, burrillAreaRatio(c.ap, c.ao, pd));
}

// The diameter and the revolutions a J means for the given one.
struct Member {
    double d = 0.0;  // m
    double n = 0.0;  // RPM
};
Member memberAt(const Search& s, double j) {
    if (s.options.given == Given::revolutions) {
        const double rps = s.deck.N / 60.0;
        return {s.va / (rps * j), s.deck.N};
    }
    return {s.deck.D, 60.0 * s.va / (j * s.deck.D)};
}

// The coefficients of the member at j: the area, the Reynolds number at 0.75R from the series'
// chord there (2.073 Ae/Ao D / Z), and KT (and KQ when asked) with the correction above 2*10^6.
struct Point {
    double aeao = 0.0;
    double rn = 0.0;
    Coefficients c;
    bool ok = false;
};
Point pointAt(Search& s, double pd, double j, const Member& m, bool withTorque) {
    Point p;
    const std::optional<double> area = areaFor(s, m.d, m.n, pd);
    if (!area) {
        return p;
    }
    p.aeao = *area;
    const Propeller prop{s.z, p.aeao, pd};
    const double rps = m.n / 60.0;
    const double rotation = 0.75 * kPi * rps * m.d;
    const double chord = 2.073 * p.aeao * m.d / s.z;
    p.rn = chord * std::sqrt(s.va * s.va + rotation * rotation) / s.options.viscosity;
    p.c.kt = evaluate(thrustTerms(), j, prop);
    ++s.evaluations;
    if (withTorque) {
        p.c.kq = evaluate(torqueTerms(), j, prop);
        ++s.evaluations;
    }
    if (s.options.reynolds && p.rn > kSeriesRn) {
        const double x = *decimalLog(p.rn) - 0.301;
        p.c.kt = p.c.kt + evaluate(thrustCorrectionTerms(), j, prop, x);
        ++s.evaluations;
        if (withTorque) {
            p.c.kq = p.c.kq + evaluate(torqueCorrectionTerms(), j, prop, x);
            ++s.evaluations;
        }
    }
    p.ok = true;
    return p;
}

// The thrust identity at j: the series' KT less the KT the thrust needs there (positive while
// the member delivers more than the thrust).
double thrustExcess(Search& s, double pd, double j) {
    const Member m = memberAt(s, j);
    const Point p = pointAt(s, pd, j, m, false);
    if (!p.ok) {
        return -1.0;
    }
    double needed = 0.0;
    if (s.options.given == Given::revolutions) {
        const double rps = s.deck.N / 60.0;
        needed = s.thrust * rps * rps * j * j * j * j / (s.rho * s.va * s.va * s.va * s.va);
    } else {
        const double d = s.deck.D;
        needed = s.thrust * j * j / (s.rho * s.va * s.va * d * d);
    }
    return p.c.kt - needed;
}

// The member of pitch ratio pd that delivers the thrust: J bracketed on a fixed grid, then the
// bracket narrowed down to two adjacent doubles. Each step tries the secant through the ends,
// with the Illinois rule (the value kept at an end that stays is halved, so that it moves
// too); a step that does not at least halve the bracket of two steps before is followed by a
// bisection, and a secant that falls on or outside an end is replaced by one. The bracket
// always holds a change of sign, so the end is the same pair of adjacent doubles bisection
// alone would find where the thrust excess falls monotonically, in a few evaluations instead
// of some fifty.
Candidate solveAt(Search& s, double pd) {
    Candidate c;
    c.pd = pd;
    double lo = 0.0;
    double hi = 0.0;
    double fLo = 0.0;
    double fHi = 0.0;
    bool bracketed = false;
    for (int k = 1; k <= kJSteps; ++k) {
        const double j = static_cast<double>(k) / 20.0;
        const double f = thrustExcess(s, pd, j);
        if (f <= 0.0) {
            hi = j;
            fHi = f;
            bracketed = k > 1;
            break;
        }
        lo = j;
        fLo = f;
    }
    if (!bracketed) {
        return c;  // no J up to 2 delivers the thrust, or even the smallest J falls short
    }
    int kept = 0;  // +1: lo moved last, -1: hi moved last
    double widthBefore = hi - lo;
    double width = hi - lo;
    bool bisect = false;
    for (;;) {
        const double mid = lo + (hi - lo) / 2.0;
        if (!(mid > lo && mid < hi)) {
            break;  // adjacent doubles
        }
        double x = mid;
        if (!bisect) {
            // fLo > 0 >= fHi, so the denominator is below 0 and the secant within [lo, hi].
            const double secant = hi - fHi * (hi - lo) / (fHi - fLo);
            if (secant > lo && secant < hi) {
                x = secant;
            }
        }
        const double f = thrustExcess(s, pd, x);
        if (f > 0.0) {
            lo = x;
            fLo = f;
            if (kept == 1) {
                fHi = fHi / 2.0;
            }
            kept = 1;
        } else {
            hi = x;
            fHi = f;
            if (kept == -1) {
                fLo = fLo / 2.0;
            }
            kept = -1;
        }
        bisect = !bisect && hi - lo > widthBefore / 2.0;
        widthBefore = width;
        width = hi - lo;
    }
    c.j = lo;  // the largest J found to deliver the thrust
    const Member m = memberAt(s, c.j);
    c.d = m.d;
    c.n = m.n;
    const Point p = pointAt(s, pd, c.j, m, true);
    if (!p.ok || !(p.c.kq > 0.0)) {
        return c;
    }
    c.aeao = p.aeao;
    c.rn = p.rn;
    c.c = p.c;
    c.eta0 = efficiency(c.j, c.c);
    // No propeller converts all its power into thrust: an efficiency of 1 or more comes only
    // from the polynomials extrapolated far outside the series (KQ near 0), and is no member.
    if (!(c.eta0 < 1.0)) {
        s.beyondIdeal = true;
        return c;
    }
    c.delivers = s.options.given == Given::revolutions
                     ? c.d >= s.options.dMin && c.d <= s.options.dMax
                     : c.n >= s.options.nMin && c.n <= s.options.nMax;
    return c;
}

// Both given: the pitch ratio whose KT at the fixed J meets the thrust, by bisection over the
// series' range.
std::variant<Candidate, DesignFailure> solveBoth(Search& s) {
    const double d = s.deck.D;
    const double n = s.deck.N;
    const double rps = n / 60.0;
    const double j = s.va / (rps * d);
    const double needed = s.thrust / (s.rho * rps * rps * d * d * d * d);
    auto excess = [&](double pd) {
        const Point p = pointAt(s, pd, j, {d, n}, false);
        return p.ok ? p.c.kt - needed : -1.0;
    };
    double lo = pdAt(0);
    double hi = pdAt(kPdSteps);
    if (excess(hi) < 0.0) {
        return DesignFailure{
            "no member of the series delivers the thrust at D and N given: even "
            "P/D 1.4, the series' largest, gives too little KT at J = " +
            shortest(j)};
    }
    if (excess(lo) > 0.0) {
        return DesignFailure{
            "no member of the series delivers just the thrust at D and N given: "
            "even P/D 0.5, the series' smallest, gives more KT than needed at "
            "J = " +
            shortest(j) +
            " (a smaller diameter or fewer "
            "revolutions would do)"};
    }
    for (;;) {
        const double mid = lo + (hi - lo) / 2.0;
        if (!(mid > lo && mid < hi)) {
            break;
        }
        if (excess(mid) < 0.0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    Candidate c;
    c.pd = hi;  // the smallest pitch ratio found to deliver the thrust
    c.j = j;
    c.d = d;
    c.n = n;
    const Point p = pointAt(s, hi, j, {d, n}, true);
    c.aeao = p.aeao;
    c.rn = p.rn;
    c.c = p.c;
    c.eta0 = efficiency(j, p.c);
    c.delivers = p.ok && p.c.kq > 0.0;
    if (c.delivers && !(c.eta0 < 1.0)) {
        return DesignFailure{
            "the member that delivers the thrust at D and N given has an extrapolated "
            "efficiency of " +
            shortest(c.eta0) + ": the series' polynomials do not describe it"};
    }
    return c;
}

// A golden-section search for the largest efficiency between a and b, of fixed length.
Candidate refine(Search& s, double a, double b) {
    constexpr double kInverseGolden = 0.6180339887498949;
    double x1 = b - kInverseGolden * (b - a);
    double x2 = a + kInverseGolden * (b - a);
    Candidate c1 = solveAt(s, x1);
    Candidate c2 = solveAt(s, x2);
    auto value = [](const Candidate& c) { return c.delivers ? c.eta0 : -1.0; };
    for (int i = 0; i < kGoldenSteps; ++i) {
        if (value(c1) >= value(c2)) {
            b = x2;
            x2 = x1;
            c2 = c1;
            x1 = b - kInverseGolden * (b - a);
            c1 = solveAt(s, x1);
        } else {
            a = x1;
            x1 = x2;
            c1 = c2;
            x2 = a + kInverseGolden * (b - a);
            c2 = solveAt(s, x2);
        }
    }
    return value(c1) >= value(c2) ? c1 : c2;
}

}  // namespace

std::pair<double, double> areaRange(int z) {
    switch (z) {
        case 2:
            return {0.30, 0.38};
        case 3:
            return {0.35, 0.80};
        case 4:
            return {0.40, 1.00};
        case 5:
            return {0.45, 1.05};
        case 6:
            return {0.50, 0.80};
        case 7:
            return {0.55, 0.85};
        default:
            return {0.0, 0.0};
    }
}

std::variant<Design, DesignFailure> designPropeller(const DesignInputs& deck, int z,
                                                    const DesignOptions& options) {
    if (z < 2 || z > 7) {
        return DesignFailure{"the B-series has no member of " + std::to_string(z) +
                             " blades: it has 2 to 7"};
    }
    if (!(deck.w < 1.0f)) {
        return DesignFailure{"w must be below 1: the propeller would meet no water"};
    }
    const Calculation base = calculate(deck);
    if (base.fault) {
        return DesignFailure{"the check of the deck faults: see its report"};
    }
    Search s{deck, options, z, base.results.T * 1000.0, base.results.Va, deck.RHO};
    if (!(s.thrust > 0.0)) {
        return DesignFailure{"the thrust T must be above 0: no propeller is needed"};
    }
    if (!(s.va > 0.0)) {
        return DesignFailure{"the advance speed Va must be above 0"};
    }
    Design design;
    design.z = z;
    if (options.given == Given::both) {
        auto solved = solveBoth(s);
        if (auto* failure = std::get_if<DesignFailure>(&solved)) {
            return *failure;
        }
        design.best = std::get<Candidate>(solved);
        design.scan.push_back(design.best);
    } else {
        for (int i = 0; i <= kPdSteps; ++i) {
            design.scan.push_back(solveAt(s, pdAt(i)));
        }
        auto value = [&](int i) {
            return i < 0 || i > kPdSteps || !design.scan[static_cast<std::size_t>(i)].delivers
                       ? -1.0
                       : design.scan[static_cast<std::size_t>(i)].eta0;
        };
        int maxima = 0;
        bool found = false;
        for (int i = 0; i <= kPdSteps; ++i) {
            if (value(i) < 0.0 || value(i) < value(i - 1) || value(i) <= value(i + 1)) {
                continue;
            }
            ++maxima;
            const Candidate c =
                refine(s, pdAt(std::max(i - 1, 0)), pdAt(std::min(i + 1, kPdSteps)));
            const Candidate& best =
                c.delivers && c.eta0 >= value(i) ? c : design.scan[static_cast<std::size_t>(i)];
            if (!found || best.eta0 > design.best.eta0) {
                design.best = best;
                found = true;
            }
        }
        if (!found) {
            std::string message =
                options.given == Given::revolutions
                    ? "no member of the series delivers the thrust at the revolutions given with "
                      "a diameter from " +
                          shortest(options.dMin) + " to " + shortest(options.dMax) + " m"
                    : "no member of the series delivers the thrust at the diameter given with "
                      "revolutions from " +
                          shortest(options.nMin) + " to " + shortest(options.nMax) + " RPM";
            if (s.beyondIdeal) {
                message += " (members whose extrapolated efficiency reached 1 or more left out)";
            }
            return DesignFailure{message};
        }
        if (maxima > 1) {
            design.warnings |= static_cast<std::uint32_t>(Warning::severalMaxima);
        }
        design.flatFrom = design.flatTo = design.best.pd;
        for (const Candidate& c : design.scan) {
            if (c.delivers && c.eta0 >= kFlatShare * design.best.eta0) {
                design.flatFrom = std::min(design.flatFrom, c.pd);
                design.flatTo = std::max(design.flatTo, c.pd);
            }
        }
        const bool atEnd = design.best.pd <= pdAt(0) || design.best.pd >= pdAt(kPdSteps);
        const bool nearBound =
            std::any_of(design.scan.begin(), design.scan.end(), [&](const Candidate& c) {
                return !c.delivers && c.j > 0.0 && std::fabs(c.pd - design.best.pd) <= 0.011;
            });
        if (atEnd || nearBound) {
            design.warnings |= static_cast<std::uint32_t>(Warning::pinned);
        }
    }
    const Candidate& best = design.best;
    const auto [areaLow, areaHigh] = areaRange(z);
    if (best.aeao < areaLow || best.aeao > areaHigh) {
        design.warnings |= static_cast<std::uint32_t>(Warning::outsideArea);
    }
    if (best.pd < 0.5 || best.pd > 1.4) {
        design.warnings |= static_cast<std::uint32_t>(Warning::outsidePd);
    }
    if (z == 2) {
        design.warnings |= static_cast<std::uint32_t>(Warning::twoBlades);
    }
    if (best.rn > kFittedRn && options.reynolds) {
        design.warnings |= static_cast<std::uint32_t>(Warning::beyondRnCorrection);
    }
    // The powering of the chosen member.
    const double rps = best.n / 60.0;
    const double torque =
        best.c.kq * s.rho * rps * rps * best.d * best.d * best.d * best.d * best.d;
    Powering& pw = design.powering;
    pw.thrust = base.results.T;
    pw.torque = torque / 1000.0;
    pw.deliveredPower = 2.0 * kPi * rps * torque / options.etaR / 1000.0;
    pw.etaH = (1.0 - static_cast<double>(deck.t)) / (1.0 - static_cast<double>(deck.w));
    pw.etaD = best.eta0 * pw.etaH * options.etaR;
    pw.quasiPropulsive = deck.Pe / pw.deliveredPower;
    // The check on the chosen propeller, and the verdict on its pitch ratio.
    DesignInputs chosen = deck;
    chosen.Z = z;
    chosen.D = static_cast<float>(best.d);
    chosen.N = static_cast<float>(best.n);
    design.check = calculate(chosen);
    if (!design.check.fault &&
        (design.check.results.Sigma < 0.1f || design.check.results.Sigma > 1.0f)) {
        design.warnings |= static_cast<std::uint32_t>(Warning::sigmaOutside);
    }
    design.verdict = verdictOf(design.check, DesignPd{best.pd, static_cast<float>(best.pd)});
    design.evaluations = s.evaluations;
    return design;
}

}  // namespace korv::bseries
