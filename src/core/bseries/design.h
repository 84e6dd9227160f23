// Choosing a B-series propeller: of the members that deliver the thrust the check computes
// (its T at its advance speed Va), the one of the highest open-water efficiency, for a given
// diameter, given revolutions, or both given (then the pitch ratio that delivers the thrust).
// The blade area is fixed, Keller's minimum, or the larger of Keller's and what Burrill's limit
// needs at the candidate's pitch ratio, recomputed with the Reynolds number at every candidate.
//
// The search is fixed: a scan of the pitch ratio over the series' range in steps of 0.01, the
// thrust identity solved for J at each (secant steps kept in a bracket) down to adjacent
// doubles, then every local maximum of the efficiency refined by a golden-section search of
// fixed length. The same bits on every machine, and a count of the polynomial evaluations it
// made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/bseries/open_water.h"
#include "core/design.h"
#include "core/sizing.h"
#include "core/verdict.h"

namespace korv::bseries {

enum class Given { diameter, revolutions, both };
enum class AreaRule { fixed, keller, kellerAndBurrill };

// The kinematic viscosity of sea water at 15 C, m^2/s (ITTC Recommended Procedure 7.5-02-01-03,
// Fresh water and seawater properties, 2011: 1.18831e-6).
inline constexpr double kSeaWaterViscosity = 1.18831e-6;

struct DesignOptions {
    Given given = Given::diameter;
    AreaRule area = AreaRule::kellerAndBurrill;
    double fixedAeAo = 0.0;  // with AreaRule::fixed
    double viscosity = kSeaWaterViscosity;
    bool reynolds = true;  // the correction for Rn above 2*10^6
    // The search's bounds on the revolutions (RPM) and the diameter (m), where they are free.
    double nMin = 20.0, nMax = 1000.0;
    double dMin = 0.3, dMax = 12.0;
    double etaR = 1.0;  // the relative rotative efficiency
};

// One member tried: the pitch ratio, the J that delivers the thrust, the revolutions and the
// diameter that J means, the blade area and the coefficients there.
struct Candidate {
    double pd = 0.0;
    double j = 0.0;
    double n = 0.0;  // RPM
    double d = 0.0;  // m
    double aeao = 0.0;
    double rn = 0.0;  // Reynolds number at 0.75R
    Coefficients c;   // with the correction where it applies
    double eta0 = 0.0;
    bool delivers = false;  // a J in the series' range delivers the thrust, within the bounds
};

// Why no member delivers the thrust, or which result holds only with a warning.
enum class Warning : std::uint32_t {
    outsidePd = 1u << 0,           // the pitch ratio outside 0.5 to 1.4
    outsideArea = 1u << 1,         // Ae/Ao outside the series' range for the blade count
    pinned = 1u << 2,              // the optimum lies at a bound of the search
    severalMaxima = 1u << 3,       // more than one local maximum of the efficiency
    sigmaOutside = 1u << 4,        // Burrill's sigma outside the fitted 0.1 to 1.0
    twoBlades = 1u << 5,           // the series' two-bladed members are few
    beyondRnCorrection = 1u << 6,  // Rn above 2*10^9, where the correction was not fitted
};

struct Powering {
    double thrust = 0.0;           // kN, the check's T
    double torque = 0.0;           // kN m, open water
    double deliveredPower = 0.0;   // kW
    double etaH = 0.0;             // (1 - t) / (1 - w)
    double etaD = 0.0;             // eta0 etaH etaR
    double quasiPropulsive = 0.0;  // Pe / PD
};

struct Design {
    int z = 0;
    Candidate best;
    std::vector<Candidate> scan;          // the pitch ratios scanned, in increasing order
    double flatFrom = 0.0, flatTo = 0.0;  // P/D within 0.5 % of the best efficiency
    std::uint32_t warnings = 0;
    std::uint64_t evaluations = 0;  // KT and KQ polynomial evaluations
    Powering powering;
    Calculation check;               // the check on the chosen propeller
    std::optional<Verdict> verdict;  // its pitch ratio held to the check's largest admissible
};

// What stops a design: the deck's values the series cannot work with, or no member that
// delivers the thrust within the bounds (limit says which).
struct DesignFailure {
    std::string message;
};

// The design for blade count z (2 to 7) from the deck's values. The calling thread's
// arithmetic must be set up (the check runs inside).
std::variant<Design, DesignFailure> designPropeller(const DesignInputs& deck, int z,
                                                    const DesignOptions& options);

// The series' range of Ae/Ao for a blade count, as its models were made.
std::pair<double, double> areaRange(int z);

}  // namespace korv::bseries
