// The sweep's parts in the test process: the grid's exact points, the workers' arithmetic,
// and the table's independence of the number of workers.
#include "programs/sweep/sweep.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "common/test_support.h"
#include "core/arithmetic.h"
#include "core/sizing.h"
#include "core/sweep/grid.h"
#include "core/sweep/progress.h"
#include "core/sweep/table.h"
#include "core/value_conversion.h"
#include "runtime/deck_file.h"

namespace korv::sweep {
namespace {

// The axis of a --vary text the test knows good (a refusal throws, failing the test).
Axis axisOf(std::string_view option) {
    return std::get<Axis>(Axis::parse(option));
}

// The grid of axes the test knows good.
Grid gridOf(std::vector<Axis> axes) {
    return std::get<Grid>(Grid::of(std::move(axes)));
}

class StringSink : public ByteSink {
  public:
    int write(std::string_view bytes) override {
        text.append(bytes);
        return 0;
    }
    std::string text;
};

const DesignInputs kWorked{15.0f, 5000.0f,   0.25f,   0.18f,   4,     5.0f, 120.0f,
                           4.0f,  101325.0f, 1700.0f, 1025.0f, 9.81f, 0.2f};

// Each input name reaches its own field of the deck's values and no other, both ways: a
// varied input written into the wrong field would sweep another input than the one named.
TEST(Grid, EachInputNameSetsAndReadsItsOwnField) {
    using Member = float DesignInputs::*;
    const std::pair<const char*, Member> reals[] = {
        {"Vs", &DesignInputs::Vs},   {"Pe", &DesignInputs::Pe}, {"w", &DesignInputs::w},
        {"t", &DesignInputs::t},     {"D", &DesignInputs::D},   {"N", &DesignInputs::N},
        {"Ds", &DesignInputs::Ds},   {"Pa", &DesignInputs::Pa}, {"Pv", &DesignInputs::Pv},
        {"RHO", &DesignInputs::RHO}, {"G", &DesignInputs::G},   {"k", &DesignInputs::k}};
    auto distinct = [&] {
        DesignInputs in;
        float v = 1.0f;
        for (const auto& [name, member] : reals) in.*member = v++;
        in.Z = 40;
        return in;
    };
    for (const auto& [name, member] : reals) {
        SCOPED_TRACE(name);
        const std::optional<Input> input = inputByName(name);
        ASSERT_TRUE(input.has_value());
        EXPECT_EQ(inputName(*input), name);
        DesignInputs in = distinct();
        DesignInputs expected = distinct();
        setInput(in, *input, InputValue{100.5f, 77});
        expected.*member = 100.5f;
        for (const auto& [other, otherMember] : reals) {
            EXPECT_EQ(in.*otherMember, expected.*otherMember) << other;
        }
        EXPECT_EQ(in.Z, 40);
        EXPECT_EQ(inputAsDouble(in, *input), 100.5);
    }
    DesignInputs in = distinct();
    setInput(in, Input::Z, InputValue{100.5f, 77});
    EXPECT_EQ(in.Z, 77);
    EXPECT_EQ(inputAsDouble(in, Input::Z), 77.0);
    for (const auto& [name, member] : reals) {
        EXPECT_EQ(in.*member, distinct().*member) << name;
    }
    EXPECT_FALSE(inputByName("VS").has_value());
    EXPECT_FALSE(inputByName("").has_value());
}

struct RangeCase {
    const char* option;
    std::vector<std::string> texts;  // every point's decimal text, in order
};

// Points are exact decimals: a loop in double would give 0.30000000000000004 > 0.3 and drop
// the last point, or 4.999999 for 5.
TEST(Grid, RangePointsAreExactDecimalsConvertedByTheDeckRules) {
    const RangeCase cases[] = {
        {"D=4:5:0.1", {"4", "4.1", "4.2", "4.3", "4.4", "4.5", "4.6", "4.7", "4.8", "4.9", "5"}},
        {"w=0.1:0.3:0.1", {"0.1", "0.2", "0.3"}},
        {"t=-0.2:0.2:0.1", {"-0.2", "-0.1", "0", "0.1", "0.2"}},
        {"N=1e2:1.25E2:.1e2", {"100", "110", "120"}},
        {"Pv=+0.0017e3:1.7:1", {"1.7"}},
        {"k=1e-3:0.0031:0.001", {"0.001", "0.002", "0.003"}},
        {"Z=3:6:1", {"3", "4", "5", "6"}},
        {"Z=-2:2:2.0", {"-2", "0", "2"}},
        {"D=4.5,5,6e0", {"4.5", "5", "6e0"}},
        {"Z=3,16#A", {"3", "16#A"}},
        // A zero end fits the scale of the other numbers, however small they are.
        {"w=0:1e-37:1e-37", {"0", "0.0000000000000000000000000000000000001"}},
        {"w=-1e-37:0:1e-37", {"-0.0000000000000000000000000000000000001", "0"}},
        {"w=0:2e-40:1e-40",
         {"0", "0.0000000000000000000000000000000000000001",
          "0.0000000000000000000000000000000000000002"}},
        {"Pe=0:1e35:1e35", {"0", "100000000000000000000000000000000000"}},
    };
    for (const auto& c : cases) {
        Axis axis = axisOf(c.option);
        ASSERT_EQ(axis.size(), c.texts.size()) << c.option;
        for (std::uint64_t i = 0; i < axis.size(); ++i) {
            EXPECT_EQ(axis.text(i), c.texts[i]) << c.option << " point " << i;
            InputValue v = axis.value(i);
            if (axis.input() == Input::Z) {
                std::int32_t want = 0;
                ASSERT_EQ(convertInteger(c.texts[i], want), 0);
                EXPECT_EQ(v.integer, want) << c.option << " point " << i;
            } else {
                float want = 0.0f;
                ASSERT_EQ(convertReal(c.texts[i], want), 0);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(v.real), std::bit_cast<std::uint32_t>(want))
                    << c.option << " point " << i;
            }
        }
    }
    // A range far longer than memory could hold is counted, not listed.
    EXPECT_EQ(axisOf("D=0:1:1e-17").size(), 100000000000000001u);
    EXPECT_EQ(axisOf("w=0:1e-30:1e-40").size(), 10000000001u);
}

TEST(Grid, BadVaryTextsAreUsageErrorsNamingTheCause) {
    const std::pair<const char*, const char*> cases[] = {
        {"D", "expected NAME="},
        {"Q=1", "unknown input name 'Q'"},
        {"d=1", "unknown input name 'd'"},
        {"D=1:2", "FROM:TO:STEP"},
        {"D=1:2:3:4", "FROM:TO:STEP"},
        {"D=a:2:1", "FROM 'a'"},
        {"D=1:2:1x", "STEP '1x'"},
        {"D=1:2:1e", "STEP '1e'"},
        {"D=1:2:0", "STEP must be greater than 0"},
        {"D=1:2:-1", "STEP must be greater than 0"},
        {"D=2:1:1", "FROM must not exceed TO"},
        {"D=1:1e40:1e-40", "more than 36 digits"},
        {"D=1,,2", "empty value"},
        {"D=", "empty value"},
        {"Pe=1e39", "'1e39' is refused by the deck rules (6104"},
        {"Pe=1e38:1e39:1e38", "'1000000000000000000000000000000000000000' is refused"},
        {"D=1,x", "'x' is refused by the deck rules (6103"},
        {"Z=3.5", "'3.5' is refused by the deck rules (6101"},
        {"Z=3:6:1.5", "'4.5' is refused"},
        {"Z=0:3000000000:1", "(6100"},
    };
    for (const auto& [option, message] : cases) {
        std::variant<Axis, UsageError> parsed = Axis::parse(option);
        const UsageError* e = std::get_if<UsageError>(&parsed);
        if (e == nullptr) {
            ADD_FAILURE() << option << " was accepted";
            continue;
        }
        EXPECT_NE(e->message.find(message), std::string::npos) << option << ": " << e->message;
        EXPECT_EQ(e->message.find('\n'), std::string::npos) << option;
    }
    std::vector<Axis> twice{axisOf("D=1"), axisOf("N=1"), axisOf("D=2")};
    std::variant<Grid, UsageError> made = Grid::of(std::move(twice));
    const UsageError* e = std::get_if<UsageError>(&made);
    ASSERT_NE(e, nullptr) << "D varied twice was accepted";
    EXPECT_EQ(e->message, "--vary: the input D is varied twice");
    // From the texts: the first refused text is the error, and good texts make the axes in order.
    made = sweep::gridOf(std::vector<std::string>{"N=1,2", "Q=1", "D=x"});
    e = std::get_if<UsageError>(&made);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->message.find("'Q'"), std::string::npos) << e->message;
    made = sweep::gridOf(std::vector<std::string>{"N=1,2", "D=1", "N=3"});
    ASSERT_NE(std::get_if<UsageError>(&made), nullptr) << "N varied twice was accepted";
    made = sweep::gridOf(std::vector<std::string>{"N=1,2", "D=1:3:1"});
    const Grid* grid = std::get_if<Grid>(&made);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->axes().size(), 2u);
    EXPECT_EQ(grid->axes()[0].input(), Input::N);
    EXPECT_EQ(grid->size(), 6u);
}

std::vector<std::string> fieldsOf(const std::string& row);

// Every input written to the table reads back through the deck rules to the same value,
// the largest and smallest magnitudes included; the results are the shortest texts.
TEST(Table, InputsReadBackThroughTheDeckRules) {
    const float max = std::numeric_limits<float>::max();
    const float values[] = {max,
                            -max,
                            std::nextafter(max, 0.0f),
                            std::nextafter(-max, 0.0f),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(),
                            0.1f,
                            -0.0f,
                            16777217.0f,
                            1e-37f};
    for (float value : values) {
        SCOPED_TRACE(value);
        DesignInputs in{value, value, value, value, 4,     value, value,
                        value, value, value, value, value, value};
        Calculation c = calculate(kWorked);
        std::string row;
        appendRow(row, "d,", in, c, Fields::exact);
        std::vector<std::string> f = fieldsOf(row.substr(0, row.size() - 2));
        ASSERT_EQ(f.size(), 26u);
        for (std::size_t i = 1; i <= 13; ++i) {
            if (i == 5) {
                continue;  // the blade number
            }
            float back = 0.0f;
            ASSERT_EQ(convertReal(f[i], back), 0) << f[i];
            EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value))
                << f[i];
        }
    }
}

Grid testGrid() {
    std::vector<Axis> axes{axisOf("Vs=-2:10:1"), axisOf("t=0.1:1:0.3"), axisOf("Z=3,4"),
                           axisOf("D=4:5:0.01")};
    return gridOf(std::move(axes));
}

std::string chunkBytes(const Grid& grid) {
    DeckJob job;
    job.grid = &grid;
    job.base = kWorked;
    job.deckField = "deck,";
    std::string text;
    ArithmeticScope arithmetic;
    computeChunk(job, 0, grid.size(), text, nullptr);
    return text;
}

// A worker sets up its own arithmetic: started from a thread left rounding upward with
// subnormals flushed, it writes the same bytes.
// Rows that share their input columns' text read exactly as rows written afresh, whichever
// inputs change from one row to the next (a zero's sign and Z included).
TEST(Table, SharedInputColumnsMatchFreshRows) {
    std::mt19937 rng(3);
    DesignInputs in{15, 5000, 0.25f, 0.18f, 4, 3, 120, 4, 101325, 1700, 1025, 9.81f, 0.2f};
    Calculation c = calculate(in);
    InputColumns columns;
    const float values[] = {0.0f, -0.0f, 1.5f, 1e-45f, -3.4028235e38f, 0.1f};
    for (int row = 0; row < 3000; ++row) {
        float* reals[] = {&in.Vs, &in.Pe, &in.w,  &in.t,   &in.D, &in.N,
                          &in.Ds, &in.Pa, &in.Pv, &in.RHO, &in.G, &in.k};
        for (int change = static_cast<int>(rng() % 3); change > 0; --change) {
            std::uint32_t which = rng() % 13;
            if (which == 12) {
                in.Z = static_cast<std::int32_t>(rng() % 7) - 3;
            } else {
                *reals[which] = values[rng() % 6];
            }
        }
        std::string shared, fresh;
        appendRow(shared, "d,", in, c, Fields::exact, columns);
        appendRow(fresh, "d,", in, c, Fields::exact);
        ASSERT_EQ(shared, fresh) << "row " << row;
    }
}

TEST(Workers, SameBytesFromAThreadInAnotherRoundingMode) {
    Grid grid = testGrid();
    std::string plain;
    std::thread([&] { plain = chunkBytes(grid); }).join();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::string other;
        std::thread([&] {
            std::fesetround(mode);
            other = chunkBytes(grid);
        }).join();
        EXPECT_TRUE(other == plain) << "rounding mode " << mode;
    }
}

// The calculation's contract is checked where it starts: outside round-to-nearest it stops
// the process instead of giving other bits.
TEST(WorkersDeathTest, CalculationRefusesAnotherRoundingMode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::fesetround(FE_UPWARD);
            (void)calculate(kWorked);
        },
        "round-to-nearest");
}

TEST(Workers, TableIsTheSameForEveryNumberOfWorkers) {
    Grid grid = testGrid();
    test::TempDir dir;
    test::writeFile(dir.file("a.tsk"),
                    test::readFile(test::sourceDir() + "/examples/worked/KORVENTAPSILUM.TSK"));
    std::string first;
    for (unsigned jobs : {1u, 2u, 3u, 8u, 1024u}) {
        SweepSettings settings;
        settings.grid = &grid;
        settings.decks = {dir.file("a.tsk"), dir.file("a.tsk")};
        settings.jobs = jobs;
        settings.keepChart = true;
        StringSink table, errors;
        SweepOutcome outcome = runSweep(settings, table, errors);
        ASSERT_FALSE(outcome.deckFailed);
        ASSERT_EQ(outcome.chart.size(), 2 * grid.size());
        if (jobs == 1) {
            first = table.text;
            EXPECT_EQ(std::count(first.begin(), first.end(), '\n'),
                      static_cast<long>(2 * grid.size() + 1));
        } else {
            EXPECT_TRUE(table.text == first) << jobs << " workers";
        }
    }
}

// One pool of workers serves all decks, reading each as its first chunk comes up: many small
// decks, unreadable ones among them, give the same table and the same reports in the same
// order for every number of workers.
TEST(Workers, ManyDecksInOnePool) {
    Grid grid = gridOf({axisOf("D=4,5,6")});
    test::TempDir dir;
    const std::string worked =
        test::readFile(test::sourceDir() + "/examples/worked/KORVENTAPSILUM.TSK");
    std::vector<std::string> decks;
    for (int d = 0; d < 60; ++d) {
        std::string name = dir.file("d" + std::to_string(d) + ".tsk");
        if (d % 7 != 3) {
            test::writeFile(name, worked);
        }
        decks.push_back(name);
    }
    std::string firstTable, firstErrors;
    for (unsigned jobs : {1u, 3u, 16u}) {
        SweepSettings settings;
        settings.grid = &grid;
        settings.decks = decks;
        settings.jobs = jobs;
        StringSink table, errors;
        SweepOutcome outcome = runSweep(settings, table, errors);
        EXPECT_TRUE(outcome.deckFailed);
        if (jobs == 1) {
            firstTable = table.text;
            firstErrors = errors.text;
            EXPECT_EQ(std::count(firstTable.begin(), firstTable.end(), '\n'), 1 + 51 * 3);
            std::size_t reports = 0;
            for (std::size_t at = 0;
                 (at = firstErrors.find("run-time error F", at)) != std::string::npos; ++at)
                ++reports;
            EXPECT_EQ(reports, 9u);
            EXPECT_LT(firstErrors.find("d3.tsk"), firstErrors.find("d10.tsk"));
        } else {
            EXPECT_TRUE(table.text == firstTable) << jobs << " workers";
            EXPECT_EQ(errors.text, firstErrors) << jobs << " workers";
        }
    }
}

bool samePoints(const std::vector<ChartPoint>& a, const std::vector<ChartPoint>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& p, const auto& q) {
        return p.x == q.x && p.curve == q.curve && p.pd == q.pd && p.aeao == q.aeao &&
               p.deck == q.deck;
    });
}

// The sweep on the calling thread alone (where there are no threads) writes the workers'
// table, reports and chart, byte for byte: decks that cannot be read among those that can,
// several chunks to a deck, and the parts of a sharded table.
TEST(Workers, OneThreadAloneGivesTheWorkersSweep) {
    Grid grid = gridOf({axisOf("D=4:5:0.001"), axisOf("Vs=0,-3,15")});
    test::TempDir dir;
    const std::string worked =
        test::readFile(test::sourceDir() + "/examples/worked/KORVENTAPSILUM.TSK");
    std::vector<std::string> decks;
    for (int d = 0; d < 5; ++d) {
        std::string name = dir.file("d" + std::to_string(d) + ".tsk");
        if (d != 1) {
            test::writeFile(name, d == 3 ? "broken\n" : worked);
        }
        decks.push_back(name);
    }
    for (std::uint64_t shards : {1u, 3u}) {
        for (std::uint64_t shard = 1; shard <= shards; ++shard) {
            SCOPED_TRACE(std::to_string(shard) + "/" + std::to_string(shards));
            SweepSettings settings;
            settings.grid = &grid;
            settings.decks = decks;
            settings.jobs = 3;
            settings.keepChart = true;
            settings.shard = shard;
            settings.shards = shards;
            StringSink workersTable, workersErrors, table, errors;
            SweepOutcome workers = runSweep(settings, workersTable, workersErrors);
            int reads = 0;
            SweepOutcome alone = runSweepAlone(
                settings,
                [&](std::size_t d) {
                    ++reads;
                    return readDeck(decks[d], MissingDeck::refuse);
                },
                table, errors);
            EXPECT_TRUE(table.text == workersTable.text);
            EXPECT_EQ(errors.text, workersErrors.text);
            EXPECT_TRUE(samePoints(alone.chart, workers.chart));
            EXPECT_EQ(alone.title, workers.title);
            EXPECT_EQ(alone.curveLabels, workers.curveLabels);
            EXPECT_EQ(alone.deckFailed, workers.deckFailed);
            EXPECT_LE(reads, 5);  // each deck read once at most, however many chunks it has
            if (shards == 1) {
                EXPECT_EQ(std::count(table.text.begin(), table.text.end(), '\n'),
                          static_cast<long>(1 + 3 * grid.size()));
                EXPECT_EQ(reads, 5);
                EXPECT_TRUE(alone.deckFailed);
            }
        }
    }
}

// A worker thread the system refuses after others have started: those are stopped and joined
// (an unjoined one would abort the process), and the outcome says why, whichever start fails.
TEST(Workers, ARefusedThreadStopsTheSweepWithItsReason) {
    std::vector<Axis> axes{axisOf("N=0:99999:1")};
    Grid grid = gridOf(std::move(axes));
    test::TempDir dir;
    test::writeFile(dir.file("a.tsk"),
                    test::readFile(test::sourceDir() + "/examples/worked/KORVENTAPSILUM.TSK"));
    for (int refusedStart : {1, 2, 4}) {
        SCOPED_TRACE(refusedStart);
        int started = 0;
        SweepSettings settings;
        settings.grid = &grid;
        settings.decks = {dir.file("a.tsk")};
        settings.jobs = 4;
        settings.startThread = [&](std::function<void()> work) {
            if (++started == refusedStart) {
                throw std::system_error(EAGAIN, std::generic_category(), "thread");
            }
            return std::thread(std::move(work));
        };
        StringSink table, errors;
        SweepOutcome outcome = runSweep(settings, table, errors);
        EXPECT_EQ(outcome.refused,
                  "cannot start a worker thread: Resource temporarily unavailable");
        EXPECT_EQ(table.text, tableHeader());
        EXPECT_EQ(errors.text, "");
    }
}

std::vector<std::string> fieldsOf(const std::string& row) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = row.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(row.substr(start, comma - start));
    fields.push_back(row.substr(start));
    return fields;
}

// The chart gets exactly the table's points: x the first varied input, the curve the second's
// index, P/D and Ae/Ao the table's values or empty where the row faulted before them.
TEST(Workers, ChartPointsAreTheTablesPoints) {
    std::vector<Axis> axes{axisOf("t=0.9:1.1:0.1"), axisOf("Vs=0,-3,15")};
    Grid grid = gridOf(std::move(axes));
    test::TempDir dir;
    test::writeFile(dir.file("a.tsk"),
                    test::readFile(test::sourceDir() + "/examples/worked/KORVENTAPSILUM.TSK"));
    SweepSettings settings;
    settings.grid = &grid;
    settings.decks = {dir.file("a.tsk")};
    settings.jobs = 2;
    settings.keepChart = true;
    StringSink table, errors;
    SweepOutcome outcome = runSweep(settings, table, errors);
    EXPECT_EQ(outcome.curveLabels, (std::vector<std::string>{"0", "-3", "15"}));
    EXPECT_EQ(outcome.title, "PROPELLER CAVITATION CHECK - INPUT DATA");
    std::vector<std::string> rows;
    for (std::size_t start = table.text.find("\r\n") + 2; start < table.text.size();) {
        std::size_t end = table.text.find("\r\n", start);
        rows.push_back(table.text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(rows.size(), 9u);
    ASSERT_EQ(outcome.chart.size(), 9u);
    int faulted = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string> f = fieldsOf(rows[i]);
        const ChartPoint& p = outcome.chart[i];
        EXPECT_EQ(p.x, static_cast<double>(std::stof(f[4]))) << rows[i];
        EXPECT_EQ(p.curve, i % 3) << rows[i];
        EXPECT_EQ(p.aeao.has_value(), !f[16].empty()) << rows[i];
        EXPECT_EQ(p.pd.has_value(), !f[24].empty()) << rows[i];
        if (p.aeao) {
            EXPECT_EQ(*p.aeao, std::stof(f[16])) << rows[i];
        }
        if (p.pd) {
            EXPECT_EQ(*p.pd, std::stof(f[24])) << rows[i];
        }
        faulted += f[25] != "ok";
    }
    EXPECT_GE(faulted, 4);  // Vs = 0 everywhere, and t = 1
}

// The progress line from a clock the test moves: the rate counts only points computed, the
// share also those of an unreadable deck, and the time left of the largest grid is shown
// without overflow.
TEST(Progress, RateShareAndTimeLeft) {
    using Clock = Progress::Clock;
    Clock::time_point now{};
    auto clock = [&] { return now; };
    StringSink line;
    Progress progress(&line, 1000, clock);
    now += std::chrono::milliseconds(100);
    progress.advance(10);
    EXPECT_EQ(line.text, "") << "not before half a second";
    progress.skip(500);
    now += std::chrono::milliseconds(900);
    progress.advance(90);
    EXPECT_EQ(line.text, "\r 60.0% done, 100 points/s, 0:04 left ");
    now += std::chrono::milliseconds(100);
    progress.advance(100);
    EXPECT_EQ(line.text, "\r 60.0% done, 100 points/s, 0:04 left ") << "redrawn at most 5/s";
    progress.clear();
    EXPECT_EQ(line.text.substr(line.text.size() - 40), "\r" + std::string(38, ' ') + "\r");
    progress.clear();
    EXPECT_EQ(line.text.size(), 38u + 40u) << "cleared once";

    StringSink huge;
    Progress slow(&huge, 3.0 * 9.2e18, clock);
    now += std::chrono::seconds(2);
    slow.advance(2);
    EXPECT_EQ(huge.text, "\r  0.0% done, 1 points/s, 460000000000000000:00 left ");

    Progress off(nullptr, 10, clock);
    now += std::chrono::seconds(2);
    off.advance(5);
    off.clear();
}

}  // namespace
}  // namespace korv::sweep
