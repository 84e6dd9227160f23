// The propeller selection: the thrust identity met at the chosen member, its efficiency the
// highest a dense brute-force scan finds, the three problems on the worked example.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <variant>

#include "common/test_support.h"
#include "core/arithmetic.h"
#include "core/bseries/design.h"
#include "core/input_deck.h"
#include "core/text_input_file.h"

namespace korv::bseries {
namespace {

DesignInputs workedInputs() {
    const std::string deck =
        test::readFile(test::sourceDir() + "/examples/worked/KORVENTAPSILUM.TSK");
    MemorySource source(deck);
    DeckReading reading = readDeckFrom(source, kDeckName);
    EXPECT_FALSE(reading.failure);
    return reading.inputs;
}

// KT rho n^2 D^4 against the thrust, at the chosen member.
double thrustResidual(const Design& d, const DesignOptions& o, double rho) {
    const double rps = d.best.n / 60.0;
    const double delivered = d.best.c.kt * rho * rps * rps * std::pow(d.best.d, 4.0);
    (void)o;
    return std::fabs(delivered / (d.powering.thrust * 1000.0) - 1.0);
}

// The best efficiency a dense scan finds for D given: P/D every 0.002, J every 0.0005 up to the
// first J that falls short of the thrust, the area fixed.
double bruteForceBest(const DesignInputs& deck, int z, double aeao, double thrust, double va) {
    double best = 0.0;
    for (int i = 0; i <= 450; ++i) {
        const double pd = 0.5 + i / 500.0;
        const Propeller p{z, aeao, pd};
        double last = -1.0;
        for (int k = 1; k <= 4000; ++k) {
            const double j = k * 0.0005;
            const Coefficients c = openWater(p, j);
            const double needed = thrust * j * j / (deck.RHO * va * va * deck.D * deck.D);
            if (c.kt < needed)
                break;
            last = efficiency(j, c);
        }
        best = std::max(best, last);
    }
    return best;
}

TEST(BSeriesDesign, DiameterGivenMeetsTheThrustAndBeatsADenseScan) {
    ArithmeticScope arithmetic;
    const DesignInputs worked = workedInputs();
    for (int z : {3, 4, 5}) {
        for (double aeao : {0.55, 0.8}) {
            for (float pe : {2000.0f, 5000.0f, 9000.0f}) {
                DesignInputs deck = worked;
                deck.Pe = pe;
                DesignOptions o;
                o.area = AreaRule::fixed;
                o.fixedAeAo = aeao;
                o.reynolds = false;
                const auto made = designPropeller(deck, z, o);
                ASSERT_TRUE(std::holds_alternative<Design>(made))
                    << std::get<DesignFailure>(made).message;
                const Design& d = std::get<Design>(made);
                EXPECT_LT(thrustResidual(d, o, deck.RHO), 1e-9) << z << " " << aeao << " " << pe;
                const Calculation check = calculate(deck);
                const double brute =
                    bruteForceBest(deck, z, aeao, check.results.T * 1000.0, check.results.Va);
                EXPECT_GE(d.best.eta0, brute - 1e-4) << z << " " << aeao << " " << pe;
                std::printf(
                    "Z %d Ae/Ao %.2f Pe %5.0f: P/D %.4f J %.4f N %.2f eta0 %.5f "
                    "(dense scan %.5f), %llu evaluations\n",
                    z, aeao, pe, d.best.pd, d.best.j, d.best.n, d.best.eta0, brute,
                    static_cast<unsigned long long>(d.evaluations));
            }
        }
    }
}

// Every pitch ratio scanned ends with J and the next double up on either side of the thrust:
// the J found delivers it, the one after does not. The area fixed and the series at its own
// Reynolds number, the thrust excess here is the design's to the bit.
TEST(BSeriesDesign, EachRootIsAPairOfAdjacentDoubles) {
    ArithmeticScope arithmetic;
    const DesignInputs worked = workedInputs();
    int roots = 0;
    for (int z : {3, 4, 5}) {
        for (float pe : {2000.0f, 9000.0f}) {
            DesignInputs deck = worked;
            deck.Pe = pe;
            DesignOptions o;
            o.area = AreaRule::fixed;
            o.fixedAeAo = 0.6;
            o.reynolds = false;
            const auto made = designPropeller(deck, z, o);
            ASSERT_TRUE(std::holds_alternative<Design>(made));
            const Calculation check = calculate(deck);
            const double thrust = check.results.T * 1000.0;
            const double va = check.results.Va;
            const double rho = deck.RHO;
            const double d = deck.D;
            auto excess = [&](double pd, double j) {
                const double kt = evaluate(thrustTerms(), j, Propeller{z, 0.6, pd});
                return kt - thrust * j * j / (rho * va * va * d * d);
            };
            for (const Candidate& c : std::get<Design>(made).scan) {
                if (c.j == 0.0) {
                    continue;
                }
                ++roots;
                EXPECT_GT(excess(c.pd, c.j), 0.0) << z << " " << pe << " P/D " << c.pd;
                EXPECT_LE(excess(c.pd, std::nextafter(c.j, 3.0)), 0.0)
                    << z << " " << pe << " P/D " << c.pd;
            }
        }
    }
    EXPECT_GT(roots, 400);
}

TEST(BSeriesDesign, TheThreeProblemsOnTheWorkedExample) {
    ArithmeticScope arithmetic;
    const DesignInputs deck = workedInputs();
    for (Given given : {Given::diameter, Given::revolutions, Given::both}) {
        DesignOptions o;
        o.given = given;
        const auto made = designPropeller(deck, deck.Z, o);
        if (const auto* failure = std::get_if<DesignFailure>(&made)) {
            std::printf("given %d: %s\n", static_cast<int>(given), failure->message.c_str());
            continue;
        }
        const Design& d = std::get<Design>(made);
        EXPECT_LT(thrustResidual(d, o, deck.RHO), 1e-6);
        std::printf(
            "given %d: P/D %.4f J %.4f D %.3f N %.2f Ae/Ao %.4f Rn %.3g eta0 %.4f "
            "PD %.1f kW etaD %.4f within %d (largest %.4f) warnings %x, %llu evaluations\n",
            static_cast<int>(given), d.best.pd, d.best.j, d.best.d, d.best.n, d.best.aeao,
            d.best.rn, d.best.eta0, d.powering.deliveredPower, d.powering.etaD,
            d.verdict ? d.verdict->within : -1, d.verdict ? d.verdict->largestPd : 0.0f, d.warnings,
            static_cast<unsigned long long>(d.evaluations));
    }
}

TEST(BSeriesDesign, DeckValuesTheSeriesCannotWorkWith) {
    ArithmeticScope arithmetic;
    const DesignInputs worked = workedInputs();
    EXPECT_TRUE(std::holds_alternative<DesignFailure>(designPropeller(worked, 8, {})));
    EXPECT_TRUE(std::holds_alternative<DesignFailure>(designPropeller(worked, 1, {})));
    DesignInputs w = worked;
    w.w = 1.0f;
    EXPECT_TRUE(std::holds_alternative<DesignFailure>(designPropeller(w, 4, {})));
    DesignInputs noThrust = worked;
    noThrust.Pe = -5.0f;
    EXPECT_TRUE(std::holds_alternative<DesignFailure>(designPropeller(noThrust, 4, {})));
}

}  // namespace
}  // namespace korv::bseries
