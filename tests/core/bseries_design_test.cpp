// The propeller selection: the thrust identity met at the chosen member, its efficiency the
// highest a dense brute-force scan finds, the three problems on the worked example.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <variant>

#include "common/worked_example.h"
#include "core/arithmetic.h"
#include "core/bseries/design.h"
#include "core/bseries/design_chart.h"
#include "core/bseries/design_command.h"
#include "core/input_deck.h"

namespace korv::bseries {
namespace {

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
    const DesignInputs worked = test::workedExampleInputs();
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
    const DesignInputs worked = test::workedExampleInputs();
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
    const DesignInputs deck = test::workedExampleInputs();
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

// Far outside the series (two blades with Ae/Ao 2.25), the torque polynomial falls towards 0 and
// the efficiency it gives passes 1: such a member is no propeller and is never chosen.
TEST(BSeriesDesign, AnEfficiencyOfOneOrMoreIsNoMember) {
    ArithmeticScope arithmetic;
    const DesignInputs worked = test::workedExampleInputs();
    int leftOut = 0;
    for (Given given : {Given::diameter, Given::revolutions, Given::both}) {
        for (float pe : {2000.0f, 9000.0f, 30000.0f}) {
            DesignInputs deck = worked;
            deck.Pe = pe;
            DesignOptions o;
            o.given = given;
            o.area = AreaRule::fixed;
            o.fixedAeAo = 2.25;
            const auto made = designPropeller(deck, 2, o);
            if (const auto* d = std::get_if<Design>(&made)) {
                EXPECT_LT(d->best.eta0, 1.0);
                for (const Candidate& c : d->scan) {
                    EXPECT_TRUE(!c.delivers || c.eta0 < 1.0);
                    leftOut += c.j > 0.0 && !(c.eta0 < 1.0) ? 1 : 0;
                }
            } else {
                const std::string& why = std::get<DesignFailure>(made).message;
                leftOut += why.find("efficiency") != std::string::npos ? 1 : 0;
            }
        }
    }
    EXPECT_GT(leftOut, 0);  // the case arises here, so the rule was put to the test
}

TEST(BSeriesDesign, DeckValuesTheSeriesCannotWorkWith) {
    ArithmeticScope arithmetic;
    const DesignInputs worked = test::workedExampleInputs();
    EXPECT_TRUE(std::holds_alternative<DesignFailure>(designPropeller(worked, 8, {})));
    EXPECT_TRUE(std::holds_alternative<DesignFailure>(designPropeller(worked, 1, {})));
    DesignInputs w = worked;
    w.w = 1.0f;
    EXPECT_TRUE(std::holds_alternative<DesignFailure>(designPropeller(w, 4, {})));
    DesignInputs noThrust = worked;
    noThrust.Pe = -5.0f;
    EXPECT_TRUE(std::holds_alternative<DesignFailure>(designPropeller(noThrust, 4, {})));
}

DesignCommand commandOf(const DesignTexts& texts, unsigned defaultJobs = 1) {
    auto made = makeDesignCommand(texts, defaultJobs);
    if (const auto* refused = std::get_if<sweep::UsageError>(&made)) {
        ADD_FAILURE() << refused->message;
        return {};
    }
    return std::get<DesignCommand>(made);
}

// What the files, the grid and the threads make of the command: where the table and the diagram
// go, or the one refusal.
TEST(DesignCommandFiles, WhereTheTableAndTheDiagramGoOrWhyNot) {
    struct Case {
        const char* what;
        DesignTexts texts;
        const char* refusal;  // null: accepted
        DesignOutput output;
        const char* csvPath;
        const char* svgPath;
        std::uint64_t gridPoints;  // 0: no grid
        unsigned jobs;
    };
    auto texts = [](auto change) {
        DesignTexts t;
        change(t);
        return t;
    };
    const Case cases[] = {
        {"none", {}, nullptr, DesignOutput::report, "", "", 0, 5},
        {"csv -", texts([](DesignTexts& t) { t.csv = "-"; }), nullptr, DesignOutput::table, "", "",
         0, 5},
        {"csv FILE", texts([](DesignTexts& t) { t.csv = "t.csv"; }), nullptr, DesignOutput::report,
         "t.csv", "", 0, 5},
        {"svg FILE", texts([](DesignTexts& t) { t.svg = "d.svg"; }), nullptr, DesignOutput::report,
         "", "d.svg", 0, 5},
        {"svg with candidates", texts([](DesignTexts& t) {
             t.svg = "d.svg";
             t.candidates = true;
         }),
         nullptr, DesignOutput::candidates, "", "d.svg", 0, 5},
        {"vary", texts([](DesignTexts& t) {
             t.varies = {"D=4:5:0.5", "Vs=14,15"};
         }),
         nullptr, DesignOutput::table, "", "", 6, 5},
        {"vary into a file", texts([](DesignTexts& t) {
             t.varies = {"N=100,120"};
             t.csv = "g.csv";
             t.jobs = "3";
         }),
         nullptr, DesignOutput::table, "g.csv", "", 2, 3},
        {"jobs", texts([](DesignTexts& t) { t.jobs = "1024"; }), nullptr, DesignOutput::report, "",
         "", 0, 1024},
        {"empty csv", texts([](DesignTexts& t) { t.csv = ""; }), "--csv: the file name is empty"},
        {"empty svg", texts([](DesignTexts& t) { t.svg = ""; }), "--svg: the file name is empty"},
        {"svg -", texts([](DesignTexts& t) { t.svg = "-"; }),
         "--svg -: the diagram is written to a file, not standard output"},
        {"svg with vary", texts([](DesignTexts& t) {
             t.svg = "d.svg";
             t.varies = {"D=4,5"};
         }),
         "--svg: the diagram of one choice, not with --vary"},
        {"candidates with vary", texts([](DesignTexts& t) {
             t.candidates = true;
             t.varies = {"D=4,5"};
         }),
         "--candidates: the scan of one design, not with --vary"},
        {"candidates with csv", texts([](DesignTexts& t) {
             t.candidates = true;
             t.csv = "t.csv";
         }),
         "--candidates: the scan of one design, without --csv and with one blade count"},
        {"jobs 0", texts([](DesignTexts& t) { t.jobs = "0"; }),
         "--jobs 0: N is a decimal whole number from 1 to 1024"},
        {"jobs 1025", texts([](DesignTexts& t) { t.jobs = "1025"; }),
         "--jobs 1025: N is a decimal whole number from 1 to 1024"},
        {"vary twice", texts([](DesignTexts& t) {
             t.varies = {"D=4,5", "D=6"};
         }),
         "--vary: the input D is varied twice"},
    };
    for (const Case& c : cases) {
        auto made = makeDesignCommand(c.texts, 5);
        if (c.refusal != nullptr) {
            ASSERT_TRUE(std::holds_alternative<sweep::UsageError>(made)) << c.what;
            EXPECT_EQ(std::get<sweep::UsageError>(made).message, c.refusal) << c.what;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<DesignCommand>(made))
            << c.what << ": " << std::get<sweep::UsageError>(made).message;
        const DesignCommand& command = std::get<DesignCommand>(made);
        EXPECT_EQ(command.output, c.output) << c.what;
        EXPECT_EQ(command.csvPath, c.csvPath) << c.what;
        EXPECT_EQ(command.svgPath, c.svgPath) << c.what;
        EXPECT_EQ(command.grid ? command.grid->size() : 0, c.gridPoints) << c.what;
        EXPECT_EQ(command.jobs, c.jobs) << c.what;
    }
}

// The rows of each grid point are the table rows of a single run on a deck holding that point's
// values, with the values after the deck's name; a point whose check faults has the fault as the
// status of each blade count's row. The points computed in any order give the same rows.
TEST(DesignGrid, EachPointsRowsAreTheSingleRunsOnItsValues) {
    ArithmeticScope arithmetic;
    const DeckReading reading = test::workedExampleReading();
    DesignTexts texts;
    texts.varies = {"D=4.5:5.5:0.5", "Vs=0,15"};
    texts.blades = "3,4";
    const DesignCommand command = commandOf(texts);
    ASSERT_TRUE(command.grid);
    const DesignRun run = runDesign(reading, "ship.tsk", command);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.table.empty());
    std::string expected =
        "deck,D,Vs,Z,given,area,PD,D,N,J,AeAo,Rn,KT,KQ,eta0,flatPDFrom,flatPDTo,T,Q,PDelivered,"
        "etaH,etaD,PePD,largestPD,within,neededAeAo,status\r\n";
    EXPECT_EQ(designGridHeader(*command.grid), expected);
    DesignTexts single;
    single.csv = "-";
    single.blades = "3,4";
    const DesignCommand one = commandOf(single);
    const std::string header = designTableHeader();
    int faults = 0;
    for (const char* d : {"4.5", "5", "5.5"}) {
        for (const char* vs : {"0", "15"}) {
            DeckReading point = reading;
            point.inputs.D = std::stof(d);
            point.inputs.Vs = std::stof(vs);
            const DesignRun alone = runDesign(point, "ship.tsk", one);
            if (alone.status == 1) {  // the check faults on the deck's values: no table
                ++faults;
                for (const char* z : {"3", "4"}) {
                    expected += std::string("ship.tsk,") + d + "," + vs + "," + z +
                                ",D,burrill,,,,,,,,,,,,,,,,,,,,,M6103 divide by zero\r\n";
                }
                continue;
            }
            ASSERT_EQ(alone.out.substr(0, header.size()), header);
            std::string rows = alone.out.substr(header.size());
            for (std::size_t at = 0; at < rows.size(); at = rows.find('\n', at) + 1) {
                rows.insert(at + std::string("ship.tsk,").size(), std::string(d) + "," + vs + ",");
            }
            expected += rows;
        }
    }
    EXPECT_EQ(faults, 3);
    EXPECT_EQ(run.out, expected);
    std::vector<std::string> backwards(command.grid->size());
    for (std::uint64_t p = command.grid->size(); p-- > 0;) {
        backwards[p] = designPointRows(reading.inputs, "ship.tsk", *command.grid, p, command).rows;
    }
    std::string joined = designGridHeader(*command.grid);
    for (const std::string& rows : backwards) {
        joined += rows;
    }
    EXPECT_EQ(joined, run.out);
}

// The diagram is of the blade count of the highest efficiency among those that found a
// propeller, titled by the deck's heading; none, and a message, when none found one. The table
// for --csv FILE is the table --csv - writes, the report staying on standard output.
TEST(DesignChartRun, TheBestOfTheBladeCountsIsDrawnAndTheTableGoesBesideTheReport) {
    ArithmeticScope arithmetic;
    const DeckReading reading = test::workedExampleReading();
    struct Case {
        const char* blades;
        const char* dRange;
        int status;
        int drawn;  // the blade count drawn, 0 for none
    };
    const Case cases[] = {
        {"3,4,5,6", nullptr, 0, 3}, {"6,5,4", nullptr, 0, 4}, {"2,7", "0.5:2", 0, 0},
        {nullptr, "0.5:2", 1, 0},   {nullptr, nullptr, 0, 4},
    };
    for (const Case& c : cases) {
        DesignTexts texts;
        texts.given = "N";
        texts.svg = "d.svg";
        texts.csv = "t.csv";
        if (c.blades) {
            texts.blades = c.blades;
        }
        if (c.dRange) {
            texts.dRange = c.dRange;
        }
        const DesignCommand command = commandOf(texts);
        const DesignRun run = runDesign(reading, kDeckName, command);
        EXPECT_EQ(run.status, c.status) << c.blades;
        DesignTexts plain = texts;
        plain.svg.reset();
        plain.csv.reset();
        const DesignRun report = runDesign(reading, kDeckName, commandOf(plain));
        EXPECT_EQ(run.out, report.out) << c.blades;
        plain.csv = "-";
        EXPECT_EQ(run.table, runDesign(reading, kDeckName, commandOf(plain)).out) << c.blades;
        if (c.drawn == 0) {
            EXPECT_EQ(run.svg, "") << c.blades;
            EXPECT_NE(run.err.find("korventapsilum-design: no diagram for --svg d.svg: no design "
                                   "found a propeller\n"),
                      std::string::npos)
                << run.err;
            continue;
        }
        const auto design = designPropeller(reading.inputs, c.drawn, command.options);
        ASSERT_TRUE(std::holds_alternative<Design>(design));
        const Design& d = std::get<Design>(design);
        DesignChartTexts chart;
        chart.title = reading.heading;
        const bool ownZ = c.blades == nullptr;
        char subtitle[200];
        std::snprintf(subtitle, sizeof subtitle,
                      "Given %sN = 120.00 RPM; chosen %sD = %.3f m, P/D = %.4f, Ae/Ao = %.4f, "
                      "\xCE\xB7"
                      "0 = %.4f",
                      ownZ ? "Z = 4, " : "",
                      ownZ ? "" : ("Z = " + std::to_string(c.drawn) + ", ").c_str(), d.best.d,
                      d.best.pd, d.best.aeao, d.best.eta0);
        chart.subtitle = subtitle;
        EXPECT_EQ(run.svg, renderDesignChart(chart, d, command.options)) << c.blades;
    }
}

}  // namespace
}  // namespace korv::bseries
