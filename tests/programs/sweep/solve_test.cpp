// Design limits: the options read into values, the ordered single-precision values, and whole
// runs of korventapsilum-sweep --solve: every limit found is checked by computing both of its
// neighbours through the plain sweep and the real korventapsilum, the rows are the same for
// any number of workers, and the chart of the admissible region carries the table's limits.
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "common/svg_tools.h"
#include "common/test_support.h"
#include "core/input_deck.h"
#include "core/report_layout.h"
#include "core/sweep/region_chart.h"
#include "core/text_input_file.h"
#include "programs/sweep/solve_run.h"

namespace korv::sweep {
namespace {

// ---- The options.

struct OptionCase {
    std::vector<std::string> args;  // --solve, --for, --scan and --vary with their values
    std::string message;            // a part of the usage error's message; empty when accepted
};

const OptionCase kOptionCases[] = {
    {{"--solve", "D=3:8", "--for", "PD>=0.9"}, ""},
    {{"--solve", "N=90:150.5", "--for", "AeAo<=0.7", "--for", "PD>=-1e3", "--scan", "2"}, ""},
    {{"--solve", "Vs=-1:1", "--for", "Rt<=1000000", "--scan", "3"}, ""},
    {{"--solve", "Z=3:5", "--for", "PD>=0.9"}, "--solve Z=3:5: the number of blades Z cannot"},
    {{"--solve", "D=3:8", "--for", "PD>=0.9", "--vary", "N=100,120", "--vary", "D=4,5"},
     "--solve D=3:8: the input D is also varied"},
    {{"--solve", "D=8:3", "--for", "PD>=0.9"}, "FROM must be less than TO"},
    {{"--solve", "D=5:5.000", "--for", "PD>=0.9"}, "FROM must be less than TO"},
    {{"--solve", "D=5", "--for", "PD>=0.9"}, "a range is FROM:TO"},
    {{"--solve", "D=3:5:1", "--for", "PD>=0.9"}, "a range is FROM:TO"},
    {{"--solve", "D3:5", "--for", "PD>=0.9"}, "expected NAME=FROM:TO"},
    {{"--solve", "Q=3:5", "--for", "PD>=0.9"}, "unknown input name 'Q'"},
    {{"--solve", "D=x:5", "--for", "PD>=0.9"}, "FROM 'x' is not a plain decimal"},
    {{"--solve", "D=0:1e39", "--for", "PD>=0.9"}, "TO is refused by the deck rules"},
    // A value no deck could hold is refused as such, before the range's digits are counted.
    {{"--solve", "D=3:1e40", "--for", "PD>=0.9"}, "TO is refused by the deck rules (6104"},
    {{"--solve", "D=-1e39:3", "--for", "PD>=0.9"}, "FROM is refused by the deck rules (6104"},
    // From the larger end's first digit to the finer end's last place: at most 36 digits.
    {{"--solve", "D=3:1e36", "--for", "PD>=0.9"}, "FROM and TO span more than 36 digits"},
    {{"--solve", "D=3:1e35", "--for", "PD>=0.9"}, ""},
    {{"--solve", "Pe=0:3e38", "--for", "PD>=0.9"}, ""},
    {{"--solve", "D=3:8", "--for", "PD=0.9"}, "--for PD=0.9: expected RESULT>=VALUE"},
    {{"--solve", "D=3:8", "--for", "PD>0.9"}, "--for PD>0.9: expected RESULT>=VALUE"},
    {{"--solve", "D=3:8", "--for", "P>=0.9"}, "unknown result name 'P' (one of Rt T AeAo"},
    {{"--solve", "D=3:8", "--for", "PD>=0.9x"}, "VALUE '0.9x' is not a plain decimal"},
    {{"--solve", "D=3:8", "--for", "PD>=1e39"}, "VALUE '1e39' is refused by the deck rules (6104"},
    {{"--solve", "D=3:8", "--for", "PD>=1e"}, "VALUE '1e' is not a plain decimal"},
    {{"--solve", "D=3:8", "--for", "PD>=1D3"}, "VALUE '1D3' is not a plain decimal"},
    {{"--solve", "D=3:8", "--for", "PD>=."}, "VALUE '.' is not a plain decimal"},
    // A plain decimal of any length, rounded to single precision as a deck's value is.
    {{"--solve", "D=3:8", "--for", "PD>=0." + std::string(200, '9')}, ""},
    {{"--solve", "D=3:8", "--for", "PD>=-1.5E-3"}, ""},
    {{"--solve", "D=3:8", "--for", "PD>=0.9", "--scan", "1"}, "--scan 1: M is a decimal"},
    {{"--solve", "D=3:8", "--for", "PD>=0.9", "--scan", "10000001"}, "--scan 10000001: M is"},
    {{"--solve", "D=3:8", "--for", "PD>=0.9", "--scan", "+5"}, "--scan +5: M is"},
    {{"--solve", "D=3:8"}, "--solve D=3:8: needs at least one --for"},
    {{"--for", "PD>=0.9"}, "--for needs --solve"},
    {{"--scan", "100"}, "--scan needs --solve"},
};

// makeSolve as the command line reaches it.
std::variant<std::optional<Solve>, UsageError> solveOf(const std::vector<std::string>& args) {
    SolveOptions options;
    std::vector<Axis> axes;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--solve")
            options.solve = args[i + 1];
        else if (args[i] == "--for")
            options.conditions.push_back(args[i + 1]);
        else if (args[i] == "--scan")
            options.scan = args[i + 1];
        else
            axes.push_back(std::get<Axis>(Axis::parse(args[i + 1])));
    }
    return makeSolve(options, std::get<Grid>(Grid::of(std::move(axes))));
}

TEST(SolveOptions, ReadIntoValuesOrOneUsageError) {
    for (const OptionCase& c : kOptionCases) {
        auto made = solveOf(c.args);
        const UsageError* error = std::get_if<UsageError>(&made);
        if (c.message.empty()) {
            EXPECT_EQ(error, nullptr) << c.args[1] << ": " << error->message;
        } else {
            ASSERT_NE(error, nullptr) << c.message;
            EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
            EXPECT_EQ(error->message.find('\n'), std::string::npos);
        }
    }
}

TEST(SolveOptions, ScanFromTwoToTenMillion) {
    for (const char* good :
         {"2", "1000", "10000000", "0000010", "0000000005", "000000000010000000"}) {
        EXPECT_TRUE(std::holds_alternative<std::uint64_t>(parseScan(good))) << good;
    }
    for (const char* bad : {"", "0", "1", "10000001", "99999999999999999999", "-5", "1e3", " 5"}) {
        EXPECT_TRUE(std::holds_alternative<UsageError>(parseScan(bad))) << bad;
    }
}

TEST(SolveOptions, ConditionsAndScanPoints) {
    auto made = solveOf({"--solve", "D=3:8", "--for", "AeAo<=0.7", "--for", "PD>=0.9"});
    const Solve& solve = *std::get<std::optional<Solve>>(made);
    ASSERT_EQ(solve.conditions.size(), 2u);
    EXPECT_EQ(solve.conditions[0].result, ResultLine::AeAoKeller);
    EXPECT_FALSE(solve.conditions[0].atLeast);
    EXPECT_EQ(solve.conditions[0].value, 0.7f);
    EXPECT_TRUE(solve.conditions[1].atLeast);
    EXPECT_EQ(solve.conditions[1].value, 0.9f);
    // A VALUE of any length rounds to single precision as a deck's value does.
    auto nines = solveOf({"--solve", "D=3:8", "--for", "PD>=0." + std::string(200, '9')});
    EXPECT_EQ(std::get<std::optional<Solve>>(nines)->conditions[0].value, 1.0f);
    // The default 1000 points from 3 to 8 in steps of 5/999: FROM and TO themselves, and a
    // point in between as its decimal converts.
    ASSERT_EQ(solve.scanKeys.size(), 1000u);
    EXPECT_EQ(fromOrderedKey(solve.scanKeys.front()), 3.0f);
    EXPECT_EQ(fromOrderedKey(solve.scanKeys.back()), 8.0f);
    EXPECT_EQ(fromOrderedKey(solve.scanKeys[1]), 3.0050050f);
    // More scan points than values: each value once.
    auto dense = solveOf({"--solve", "D=1:1.000001", "--for", "PD>=0.9", "--scan", "100000"});
    const Solve& few = *std::get<std::optional<Solve>>(dense);
    EXPECT_EQ(few.scanKeys.size(),
              static_cast<std::size_t>(orderedKey(1.000001f) - orderedKey(1.0f) + 1));
}

// The scan's calculations are counted for the progress line as they are made: exactly one for
// each scan point, whether the count falls on a batch's edge or not.
TEST(SolveOptions, ScanCalculationsCountedOncePerScanPoint) {
    for (const char* scan : {"2", "1023", "1024", "1025", "2048", "4097"}) {
        auto made = solveOf({"--solve", "D=3:8", "--for", "PD>=0.9", "--scan", scan});
        const Solve& solve = *std::get<std::optional<Solve>>(made);
        const std::string deck = test::workedDeckWith({}, "SCAN COUNT");
        MemorySource source(deck);
        DeckReading reading = readDeckFrom(source, kDeckName);
        std::atomic<std::uint64_t> scanned{7};
        (void)solvePoint(solve, reading.inputs, &scanned);
        EXPECT_EQ(scanned.load(), 7u + solve.scanKeys.size()) << scan;
    }
}

// ---- The single-precision values in order.

TEST(OrderedKey, AdjacentValuesAreAdjacentNumbers) {
    std::mt19937 random(18);
    const float special[] = {0.0f,
                             -0.0f,
                             std::numeric_limits<float>::denorm_min(),
                             -std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             1.0f,
                             -1.0f};
    std::vector<float> values(std::begin(special), std::end(special));
    std::uniform_int_distribution<std::uint32_t> bits;
    while (values.size() < 20000) {
        const float f = std::bit_cast<float>(bits(random));
        if (std::isfinite(f))
            values.push_back(f);
    }
    for (float f : values) {
        const float up = std::nextafter(f, std::numeric_limits<float>::infinity());
        EXPECT_EQ(orderedKey(up), orderedKey(f) + 1) << f;
        EXPECT_EQ(fromOrderedKey(orderedKey(f)), f);
        EXPECT_EQ(fromOrderedKey(orderedKey(f) + 1), up) << f;
    }
    EXPECT_EQ(orderedKey(-0.0f), orderedKey(0.0f));
}

// ---- Whole runs.

using test::splitFields;
using test::splitLines;

const std::vector<std::string> kColumns =
    splitFields(solveHeader().substr(0, solveHeader().size() - 2));

std::size_t columnOf(const std::string& name) {
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        if (kColumns[i] == name)
            return i;
    ADD_FAILURE() << name;
    return 0;
}

float parseFloat(const std::string& text) {
    float v = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return v;
}

std::string shortest(float v) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// The worked deck's values, with the case's own.
std::string deckWith(std::map<std::string, std::string> texts,
                     const std::string& title = "SOLVE CHECK") {
    return test::workedDeckWith(std::move(texts), title);
}

// Whether a plain sweep's row (exact fields) is admissible under the conditions.
bool rowAdmissible(const std::vector<std::string>& row, const std::vector<std::string>& fors) {
    if (row[columnOf("status")] != "ok")
        return false;
    for (const std::string& condition : fors) {
        const std::size_t at = condition.find_first_of("<>");
        const float value = parseFloat(row[columnOf(condition.substr(0, at))]);
        const float bound = parseFloat(condition.substr(at + 2));
        if (!(condition[at] == '>' ? value >= bound : value <= bound))
            return false;
    }
    return true;
}

struct RunCase {
    std::string what;
    std::map<std::string, std::string> deck;
    std::vector<std::string> varies;
    std::string solve;
    std::vector<std::string> fors;
    // For each grid point, its limits in order ("lower", "upper", or "all"/"none").
    std::vector<std::vector<std::string>> limits;
};

const RunCase kRunCases[] = {
    {"everywhere", {}, {}, "D=3:8", {"Rt>=1"}, {{"all"}}},
    {"nowhere", {}, {}, "D=3:8", {"Rt>=1000000"}, {{"none"}}},
    {"the worked example",
     {},
     {"N=100:140:20"},
     "D=3:8",
     {"PD>=0.9"},
     {{"lower"}, {"lower"}, {"lower"}}},
    {"a band of two conditions", {}, {}, "D=3:20", {"PD>=0.9", "PD<=1.1"}, {{"lower", "upper"}}},
    // Rt = Pe/Vs: negative below zero, a fault at and near zero, huge just above it.
    {"across a fault", {}, {}, "Vs=-1:1", {"Rt<=1000000"}, {{"upper", "lower"}}},
    {"three conditions over two inputs",
     {},
     {"Z=3,5", "D=5.5,6.5"},
     "N=60:200.5",
     {"AeAo<=0.7", "PD>=0.8", "Sigma>=0.3"},
     {{"lower", "upper"}, {"lower", "upper"}, {"none"}, {"lower", "upper"}}},
};

// The limits of each grid point, in the table's order.
std::vector<std::vector<std::string>> limitsOf(const std::vector<std::string>& lines,
                                               std::size_t solved) {
    std::vector<std::vector<std::string>> limits;
    std::string point;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> row = splitFields(lines[i]);
        // A grid point is known by its inputs other than the solved one: rows of one point
        // follow each other.
        std::string key;
        for (std::size_t c = 1; c <= 13; ++c)
            if (c != solved)
                key += row[c] + ",";
        if (limits.empty() || key != point || row.back() == "all" || row.back() == "none")
            limits.emplace_back();
        point = key;
        limits.back().push_back(row.back());
    }
    return limits;
}

TEST(SolveRun, EveryLimitLiesBetweenNeighboursOnOppositeSides) {
    test::TempDir dir;
    std::size_t limitsChecked = 0;
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.what);
        test::writeFile(dir.file("deck.tsk"), deckWith(c.deck));
        std::vector<std::string> args = {"--solve", c.solve, "deck.tsk"};
        for (const std::string& v : c.varies) args.insert(args.end(), {"--vary", v});
        for (const std::string& f : c.fors) args.insert(args.end(), {"--for", f});
        std::vector<std::string> one = args, two = args;
        one.insert(one.end(), {"--jobs", "1"});
        two.insert(two.end(), {"--jobs", "2"});
        test::ProgramResult a = test::runSweep(dir.path(), one);
        test::ProgramResult b = test::runSweep(dir.path(), two);
        ASSERT_EQ(a.status, 0) << a.err;
        // The notes on the deck's values over the grid, as the plain sweep over the same grid
        // writes them.
        std::vector<std::string> sweep = {"deck.tsk"};
        for (const std::string& v : c.varies) sweep.insert(sweep.end(), {"--vary", v});
        EXPECT_EQ(a.err, test::runSweep(dir.path(), sweep).err);
        EXPECT_EQ(b.err, a.err);
        EXPECT_TRUE(a.out == b.out);
        const std::vector<std::string> lines = splitLines(a.out);
        ASSERT_EQ(lines[0] + "\r\n", solveHeader());
        if (!c.limits.empty()) {
            EXPECT_EQ(limitsOf(lines, columnOf(c.solve.substr(0, c.solve.find('=')))), c.limits);
        }
        const std::string name = c.solve.substr(0, c.solve.find('='));
        const std::size_t column = columnOf(name);
        float previous = -std::numeric_limits<float>::infinity();
        std::string previousPoint;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> row = splitFields(lines[i]);
            ASSERT_EQ(row.size(), kColumns.size());
            const std::string limit = row.back();
            if (limit == "all" || limit == "none") {
                EXPECT_EQ(row[column], "");
                for (std::size_t r = columnOf("Rt"); r < row.size() - 1; ++r) EXPECT_EQ(row[r], "");
                continue;
            }
            ASSERT_TRUE(limit == "lower" || limit == "upper") << limit;
            const float value = parseFloat(row[column]);
            const float outside =
                std::nextafter(value, limit == "lower" ? -std::numeric_limits<float>::infinity()
                                                       : std::numeric_limits<float>::infinity());
            // The two neighbours through the plain sweep: the row found is the sweep's own row,
            // admissible, and the value beside it on the other side is not.
            std::vector<std::string> plain = {
                "--vary", name + "=" + shortest(value) + "," + shortest(outside), "deck.tsk"};
            for (std::size_t v = 0; v < c.varies.size(); ++v) {
                const std::string varied = c.varies[v].substr(0, c.varies[v].find('='));
                plain.insert(plain.end(), {"--vary", varied + "=" + row[columnOf(varied)]});
            }
            test::ProgramResult p = test::runSweep(dir.path(), plain);
            ASSERT_EQ(p.status, 0) << p.err;
            std::vector<std::string> neighbours = splitLines(p.out);
            ASSERT_EQ(neighbours.size(), 3u);
            EXPECT_EQ(neighbours[1] + "," + limit, lines[i]);
            EXPECT_TRUE(rowAdmissible(splitFields(neighbours[1]), c.fors)) << neighbours[1];
            EXPECT_FALSE(rowAdmissible(splitFields(neighbours[2]), c.fors)) << neighbours[2];
            // Limits of one point in increasing order.
            std::string key;
            for (std::size_t v = 1; v <= 13; ++v)
                if (v != column)
                    key += row[v] + ",";
            if (key == previousPoint) {
                EXPECT_LT(previous, value);
            }
            previous = value;
            previousPoint = key;
            ++limitsChecked;
        }
    }
    EXPECT_GE(limitsChecked, 10u);
}

// A solve notes what the plain sweep over the same grid notes (w or t outside [0, 1), a
// negative T or Ap, Sigma outside the fitted range, Ap > Ae), once for each deck, after its
// rows; an unreadable deck gives its report and no notes.
TEST(SolveRun, NotesAsThePlainSweepOverTheSameGrid) {
    test::TempDir dir;
    test::writeFile(dir.file("deck.tsk"), deckWith({}));
    test::writeFile(dir.file("other.tsk"), deckWith({{"Pa", "1000"}}));
    const std::vector<std::vector<std::string>> grids = {
        {"--vary", "w=2,0.25", "--vary", "t=-1"},
        {"--vary", "N=60:200:20"},
        {"--vary", "Pa=1000,101325"},
        {},
    };
    for (const std::vector<std::string>& grid : grids) {
        std::vector<std::string> plain = grid;
        plain.insert(plain.end(), {"deck.tsk", "missing.tsk", "other.tsk"});
        std::vector<std::string> solve = plain;
        solve.insert(solve.end(), {"--solve", "D=3:8", "--for", "PD>=0.9"});
        const test::ProgramResult swept = test::runSweep(dir.path(), plain);
        const test::ProgramResult solved = test::runSweep(dir.path(), solve);
        std::string what;
        for (const std::string& g : grid) what += g + " ";
        EXPECT_EQ(solved.status, 1) << what;
        EXPECT_NE(swept.err.find("note: "), std::string::npos) << what;
        EXPECT_EQ(solved.err, swept.err) << what;
    }
}

// The real program on decks holding the worked example's limit and the value below it prints
// what the plain sweep's report fields say, on both sides of P/D 0.9 as the exact values are.
TEST(SolveRun, TheWorkedLimitAndItsNeighbourThroughTheMainProgram) {
    test::TempDir dir;
    test::writeFile(dir.file("deck.tsk"), deckWith({}));
    test::ProgramResult solved =
        test::runSweep(dir.path(), {"--solve", "D=3:8", "--for", "PD>=0.9", "deck.tsk"});
    ASSERT_EQ(solved.status, 0) << solved.err;
    const std::vector<std::string> row = splitFields(splitLines(solved.out)[1]);
    const float limit = parseFloat(row[columnOf("D")]);
    const float below = std::nextafter(limit, 0.0f);
    for (float d : {limit, below}) {
        const std::string text = shortest(d);
        test::ProgramResult report =
            test::runSweep(dir.path(), {"--vary", "D=" + text, "--fields", "report", "deck.tsk"});
        test::ProgramResult exact = test::runSweep(dir.path(), {"--vary", "D=" + text, "deck.tsk"});
        const std::vector<std::string> reportRow = splitFields(splitLines(report.out)[1]);
        const std::vector<std::string> fields =
            test::mainProgramFields(deckWith({{"D", text}})).fields;
        for (std::size_t r = 0; r < 11; ++r)
            EXPECT_EQ(fields[r], reportRow[columnOf("Rt") + r]) << text;
        const float pd = parseFloat(splitFields(splitLines(exact.out)[1])[columnOf("PD")]);
        EXPECT_EQ(pd >= 0.9f, d == limit) << text << " " << pd;
    }
}

TEST(SolveRun, UsageErrorsExitTwoWithOneLineAndNoTable) {
    test::TempDir dir;
    test::writeFile(dir.file("deck.tsk"), deckWith({}));
    std::vector<std::vector<std::string>> cases;
    for (const OptionCase& c : kOptionCases)
        if (!c.message.empty())
            cases.push_back(c.args);
    cases.push_back({"--solve", "D=3:8", "--for", "PD>=0.9", "--shard", "1/2"});
    cases.push_back({"--solve", "D=3:8", "--for", "PD>=0.9", "--vary", "N=100,120", "--vary",
                     "Z=3,4", "--svg", "chart.svg"});
    cases.push_back({"--solve", "D=3:8", "--for", "PD>=0.9", "--vary", "N=100,120", "--svg",
                     "chart.svg", "--target-pd", "0.8"});
    for (std::vector<std::string> args : cases) {
        args.push_back("deck.tsk");
        test::ProgramResult run = test::runSweep(dir.path(), args);
        EXPECT_EQ(run.status, 2) << args[1];
        EXPECT_EQ(run.out, "") << args[1];
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(run.err.rfind("korventapsilum-sweep: ", 0), 0u) << run.err;
        EXPECT_FALSE(test::fileExists(dir.file("chart.svg")));
    }
}

// ---- The chart of the admissible region.

// The attribute values of every boundary marker, in document order: "x y limit".
std::vector<std::string> markers(const std::string& svg) {
    std::vector<std::string> found;
    auto attribute = [&](std::size_t at, const std::string& name) {
        std::size_t start = svg.find(name + "=\"", at) + name.size() + 2;
        return svg.substr(start, svg.find('"', start) - start);
    };
    for (std::size_t at = svg.find("<circle class=\"boundary\""); at != std::string::npos;
         at = svg.find("<circle class=\"boundary\"", at + 1))
        found.push_back(attribute(at, "data-x") + " " + attribute(at, "data-y") + " " +
                        attribute(at, "data-limit"));
    return found;
}

TEST(SolveChart, WellFormedDrawnAndItsPointsAreTheTablesLimits) {
    test::TempDir dir;
    test::writeFile(dir.file("deck.tsk"), deckWith({}, "LIMITS <&> \"D\" \x01 OVER N"));
    const std::vector<std::vector<std::string>> runs = {
        {"--vary", "N=100:140:5", "--solve", "D=3:20", "--for", "PD>=0.9", "--for", "PD<=1.1"},
        {"--solve", "Vs=-1:1", "--for", "Rt<=1000000"},
        {"--solve", "D=3:8", "--for", "Rt>=1"},
    };
    for (std::vector<std::string> args : runs) {
        SCOPED_TRACE(args[1]);
        args.insert(args.end(), {"--svg", "chart.svg", "deck.tsk"});
        test::ProgramResult run = test::runSweep(dir.path(), args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string svg = test::readFile(dir.file("chart.svg"));
        test::expectFileWellFormedAndDrawable(dir.file("chart.svg"));
        EXPECT_NE(svg.find("LIMITS &lt;&amp;&gt; &quot;D&quot; \xEF\xBF\xBD OVER N"),
                  std::string::npos);
        // The markers are the table's limits, in its order.
        std::vector<std::string> expected;
        const bool overN = args[0] == "--vary";
        const std::size_t solved = columnOf(overN ? "D" : args[1].substr(0, args[1].find('=')));
        const std::vector<std::string> lines = splitLines(run.out);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> row = splitFields(lines[i]);
            if (row.back() == "lower" || row.back() == "upper")
                expected.push_back((overN ? row[columnOf("N")] : "") + " " + row[solved] + " " +
                                   row.back());
        }
        EXPECT_EQ(markers(svg), expected);
        if (args[1] == "D=3:8") {
            EXPECT_TRUE(expected.empty());
        }
        EXPECT_NE(svg.find("<g class=\"admissible\""), std::string::npos);
    }
}

TEST(SolveChart, AdmissibleIntervalsShadedBetweenTheLimits) {
    RegionTexts texts;
    texts.yName = "D";
    texts.from = 3.0f;
    texts.to = 20.0f;
    texts.conditions = {"PD>=0.9", "PD<=1.1"};
    RegionPoint band;
    band.boundaries = {{5.0f, true, "5"}, {6.0f, false, "6"}};
    RegionPoint outer;
    outer.admissibleAtFrom = true;
    outer.deck = 1;
    outer.boundaries = {{4.0f, false, "4"}, {11.5f, true, "11.5"}};
    const std::string svg = renderRegionChart(texts, {band, outer});
    // Three shaded intervals: 5 to 6 in the first band; 3 to 4 and 11.5 to 20 in the second.
    std::size_t rects = 0;
    for (std::size_t at = svg.find("stroke=\"none\"/>"); at != std::string::npos;
         at = svg.find("stroke=\"none\"/>", at + 1))
        ++rects;
    EXPECT_EQ(rects, 3u);
    EXPECT_EQ(markers(svg),
              (std::vector<std::string>{" 5 lower", " 6 upper", " 4 upper", " 11.5 lower"}));
}

// The legend keys only the kinds of limit drawn: none, lower only, upper only, both.
TEST(SolveChart, TheLegendNamesOnlyTheLimitsDrawn) {
    const std::string lowerKey = "lower limit: admissible above";
    const std::string upperKey = "upper limit: admissible below";
    RegionPoint lower;
    lower.boundaries = {{5.0f, true, "5"}};
    RegionPoint upper;
    upper.boundaries = {{6.0f, false, "6"}};
    RegionPoint none;
    const struct {
        std::vector<RegionPoint> points;
        bool lowerShown, upperShown;
    } cases[] = {
        {{none}, false, false},
        {{lower, none}, true, false},
        {{upper}, false, true},
        {{lower, upper}, true, true},
    };
    for (const auto& c : cases) {
        RegionTexts texts;
        texts.yName = "D";
        texts.from = 3.0f;
        texts.to = 20.0f;
        const std::string svg = renderRegionChart(texts, c.points);
        EXPECT_EQ(svg.find(lowerKey) != std::string::npos, c.lowerShown) << c.points.size();
        EXPECT_EQ(svg.find(upperKey) != std::string::npos, c.upperShown) << c.points.size();
    }
}

// The title is measured as the design chart's is: a long heading drawn smaller, one still too
// wide cut with an ellipsis, the document's own title always whole.
TEST(SolveChart, ALongTitleIsDrawnSmallerThenCut) {
    const std::string longHeading =
        "A VERY LONG HEADING LINE FOR A PROPELLER DESIGN DECK THAT GOES ON AND ON WWWWWWW";
    const struct {
        std::string heading;
        std::string size;
        std::string shown;
    } cases[] = {
        {"LIMITS", "16", "LIMITS"},
        {longHeading, "14", longHeading},
        {std::string(200, 'W') + "END", "10", std::string(74, 'W') + "\xe2\x80\xa6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        RegionTexts texts;
        texts.title = c.heading;
        texts.yName = "D";
        texts.from = 3.0f;
        texts.to = 20.0f;
        const std::string svg = renderRegionChart(texts, {});
        EXPECT_NE(svg.find("<title>" + c.heading + "</title>"), std::string::npos);
        EXPECT_NE(
            svg.find("font-weight=\"bold\" font-size=\"" + c.size + "\">" + c.shown + "</text>"),
            std::string::npos)
            << svg.substr(0, 600);
    }
}

}  // namespace
}  // namespace korv::sweep
