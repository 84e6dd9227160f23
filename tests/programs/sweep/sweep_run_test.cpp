// Whole runs of korventapsilum-sweep: its rows checked against the real korventapsilum run on
// decks holding the same values, faults, row order, several decks, usage errors, failed
// writes, the number of workers and the progress line.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/sanitizer.h"
#include "common/test_support.h"
#include "core/design.h"
#include "core/field_editing.h"
#include "core/report_layout.h"
#include "core/value_conversion.h"
#include "runtime/allocation_failure.h"

namespace korv {
namespace {

const std::vector<std::string> kInputNames = {"Vs", "Pe", "w",  "t",   "Z", "D", "N",
                                              "Ds", "Pa", "Pv", "RHO", "G", "k"};

std::string deckWith(std::map<std::string, std::string> texts,
                     const std::string& title = "SWEEP CHECK") {
    return test::workedDeckWith(std::move(texts), title);
}

using test::splitFields;
using test::splitLines;

// Standard error without the notes on implausible values that a sweep writes once per deck
// (tested on their own below): what is left are the errors.
std::string withoutNotes(const std::string& err) {
    std::string kept;
    std::size_t start = 0;
    while (start < err.size()) {
        std::size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        const std::string line = err.substr(start, end - start);
        const bool note = line.rfind("korventapsilum-sweep: ", 0) == 0 &&
                          line.find(": note: ") != std::string::npos && line.ends_with("\n");
        if (!note) {
            kept += line;
        }
        start = end;
    }
    return kept;
}

// What the real program prints for a deck: each result line's field text without its
// leading blanks, up to a fault, and the status the sweep must give.
struct Oracle {
    std::vector<std::string> fields;  // 11 entries, empty from the faulted line on
    std::string status;
};

Oracle runMainProgram(const std::string& deck) {
    test::MainProgramFields printed = test::mainProgramFields(deck);
    const test::ProgramResult& run = printed.run;
    Oracle oracle;
    oracle.fields = std::move(printed.fields);
    if (run.status == 0) {
        oracle.status = "ok";
    } else {
        std::size_t at = run.err.find("run-time error M");
        EXPECT_NE(at, std::string::npos) << run.err;
        std::string number = run.err.substr(at + 15, 5);
        std::size_t word = run.err.find("floating-point error: ") + 22;
        oracle.status = number + " " + run.err.substr(word, run.err.find('\r', word) - word);
    }
    return oracle;
}

struct Check {
    std::size_t row;                           // 0-based data row
    std::map<std::string, std::string> texts;  // the deck texts of the varied inputs
};
struct SweepCase {
    std::vector<std::string> varies;
    std::size_t rows;
    std::vector<Check> checks;
    std::map<std::string, std::string> deck;  // deck values other than the worked ones
};

float parseFloat(const std::string& text) {
    float v = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return v;
}

TEST(SweepAgainstProgram, RowsMatchTheReportOfADeckHoldingThoseValues) {
    const SweepCase cases[] = {
        {{"D=4:5:0.1"}, 11, {{0, {{"D", "4"}}}, {3, {{"D", "4.3"}}}, {10, {{"D", "5.0"}}}}},
        {{"N=100:140:20", "Z=3:5:1"},
         9,
         {{4, {{"N", "120"}, {"Z", "4"}}}, {8, {{"N", "140"}, {"Z", "5"}}}}},
        // Vs crossing zero, and t = 1 with Pe nonzero and zero.
        {{"Vs=-1:1:1", "t=0.5,1"},
         6,
         {{0, {{"Vs", "-1"}, {"t", "0.5"}}},
          {1, {{"Vs", "-1"}, {"t", "1"}}},
          {2, {{"Vs", "0"}, {"t", "0.5"}}},
          {5, {{"Vs", "1"}, {"t", "1"}}}}},
        {{"Pe=0,5000", "t=1"},
         2,
         {{0, {{"Pe", "0"}, {"t", "1"}}}, {1, {{"Pe", "5000"}, {"t", "1"}}}}},
        // Overflow, fields too narrow for the value (asterisks), a negative cavitation number.
        {{"Pe=3e38,1e9", "Vs=0.001,15"},
         4,
         {{0, {{"Pe", "3e38"}, {"Vs", "0.001"}}}, {3, {{"Pe", "1e9"}, {"Vs", "15"}}}}},
        {{"Pa=-500000"}, 1, {{0, {{"Pa", "-500000"}}}}},
        {{"w=0.1:0.3:0.1"}, 3, {{2, {{"w", "0.3"}}}}},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        std::string what = c.varies[0] + (c.varies.size() > 1 ? " " + c.varies[1] : "");
        test::writeFile(dir.file("deck.tsk"), deckWith(c.deck));
        std::vector<std::string> args;
        for (const auto& v : c.varies) {
            args.push_back("--vary");
            args.push_back(v);
        }
        args.push_back("deck.tsk");
        std::vector<std::string> reportArgs = args;
        reportArgs.push_back("--fields");
        reportArgs.push_back("report");
        test::ProgramResult exact = test::runSweep(dir.path(), args);
        test::ProgramResult report = test::runSweep(dir.path(), reportArgs);
        ASSERT_EQ(exact.status, 0) << what << exact.err;
        ASSERT_EQ(report.status, 0) << what << report.err;
        std::vector<std::string> exactRows = splitLines(exact.out);
        std::vector<std::string> reportRows = splitLines(report.out);
        ASSERT_EQ(exactRows.size(), c.rows + 1) << what;
        ASSERT_EQ(reportRows.size(), c.rows + 1) << what;
        for (const Check& check : c.checks) {
            std::map<std::string, std::string> texts = c.deck;
            for (const auto& [n, t] : check.texts) texts[n] = t;
            Oracle oracle = runMainProgram(deckWith(texts));
            std::vector<std::string> e = splitFields(exactRows[check.row + 1]);
            std::vector<std::string> r = splitFields(reportRows[check.row + 1]);
            ASSERT_EQ(e.size(), 26u) << what;
            ASSERT_EQ(r.size(), 26u) << what;
            std::string where = what + " row " + std::to_string(check.row);
            EXPECT_EQ(r[25], oracle.status) << where;
            EXPECT_EQ(e[25], oracle.status) << where;
            for (std::size_t i = 0; i < 13; ++i) {
                std::map<std::string, std::string> all = test::workedDeckTexts();
                for (const auto& [n, t] : texts) all[n] = t;
                const std::string& deckText = all.at(kInputNames[i]);
                EXPECT_EQ(e[1 + i], r[1 + i]) << where;
                if (kInputNames[i] == "Z") {
                    std::int32_t want = 0;
                    ASSERT_EQ(convertInteger(deckText, want), 0);
                    EXPECT_EQ(e[1 + i], std::to_string(want)) << where;
                } else {
                    float want = 0.0f;
                    ASSERT_EQ(convertReal(deckText, want), 0);
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(parseFloat(e[1 + i])),
                              std::bit_cast<std::uint32_t>(want))
                        << where << " " << kInputNames[i];
                }
            }
            for (std::size_t k = 0; k < 11; ++k) {
                EXPECT_EQ(r[14 + k], oracle.fields[k]) << where << " result " << k;
                if (oracle.fields[k].empty()) {
                    EXPECT_EQ(e[14 + k], "") << where << " result " << k;
                    continue;
                }
                // The exact value is the single-precision value the report edited.
                float value = parseFloat(e[14 + k]);
                const LayoutItem& field = resultLineLayout(kResultLines[k])[1];
                std::string edited = editFixed(value, field.width, field.decimals);
                edited.erase(0, edited.find_first_not_of(' '));
                EXPECT_EQ(edited, oracle.fields[k]) << where << " result " << k;
                char shortest[32];
                auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
                EXPECT_EQ(std::string(shortest, end), e[14 + k]) << where << " result " << k;
            }
        }
    }
}

TEST(SweepRun, RowOrderDeckOrderAndAnUnreadableDeck) {
    test::TempDir dir;
    test::writeFile(dir.file("a.tsk"), deckWith({}));
    test::writeFile(dir.file("b,\"2\".tsk"), deckWith({{"Pe", "6000."}}));
    test::writeFile(dir.file("cut.tsk"), deckWith({}).substr(0, 200));
    test::ProgramResult run = test::runSweep(
        dir.path(),
        {"--vary", "D=4,5", "--vary", "Z=3:4:1", "a.tsk", "missing.tsk", "b,\"2\".tsk", "cut.tsk"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(withoutNotes(run.err),
              "\r\nrun-time error F6416: OPEN(missing.tsk)\r\n- file or directory not found\r\n"
              "\r\nrun-time error F6501: READ(cut.tsk)\r\n- end of file\r\n");
    std::vector<std::string> rows = splitLines(run.out);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0],
              "deck,Vs,Pe,w,t,Z,D,N,Ds,Pa,Pv,RHO,G,k,Rt,T,AeAo,Va,Vr,Sigma,TauC,Ap,Ao,Ae,"
              "PD,status");
    const char* prefixes[] = {"a.tsk,15,5000,0.25,0.18,3,4,",
                              "a.tsk,15,5000,0.25,0.18,4,4,",
                              "a.tsk,15,5000,0.25,0.18,3,5,",
                              "a.tsk,15,5000,0.25,0.18,4,5,",
                              "\"b,\"\"2\"\".tsk\",15,6000,0.25,0.18,3,4,",
                              "\"b,\"\"2\"\".tsk\",15,6000,0.25,0.18,4,4,",
                              "\"b,\"\"2\"\".tsk\",15,6000,0.25,0.18,3,5,",
                              "\"b,\"\"2\"\".tsk\",15,6000,0.25,0.18,4,5,"};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rows[i + 1].rfind(prefixes[i], 0), 0u) << rows[i + 1];
    }
    EXPECT_FALSE(test::fileExists(dir.file("missing.tsk")));  // never created
    // Without --vary, one row per deck; the default deck is the program's own.
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    test::ProgramResult batch = test::runSweep(dir.path(), {});
    EXPECT_EQ(batch.status, 0);
    ASSERT_EQ(splitLines(batch.out).size(), 2u);
    EXPECT_EQ(splitLines(batch.out)[1],
              "KORVENTAPSILUM.TSK,15,5000,0.25,0.18,4,5,120,4,101325,1700,1025,9.81,0.2,648.00415,"
              "790.24896,0.7650851,5.787,22.739832,0.53410816,0.18952037,15.734017,19.634954,"
              "15.022411,0.08572229,ok");
}

TEST(SweepRun, UsageErrorsExitTwoWithOneLineAndNoTable) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--vary", "Q=1:2:1"},
        {"--vary", "D=1", "--vary", "D=2"},
        {"--vary", "D=2:1:1"},
        {"--vary", "D=1:2:0"},
        {"--vary", "D=1:x:1"},
        {"--vary", "Pe=1e39"},
        {"--vary", "Z=4.5"},
        {"--jobs", "0"},
        {"--jobs", "x"},
        {"--fields", "round"},
        {"--vary"},
        {"--svg", "c.svg"},
        {"--svg", "c.svg", "--vary", "D=1,2", "--vary", "N=1,2", "--vary", "Z=3,4"},
        {"--svg", "c.svg", "--vary", "D=0:100000:1"},
        {"--vary", "D=1,2", "--csv", "KORVENTAPSILUM.TSK"},
        {"--vary", "D=1,2", "--svg", "./KORVENTAPSILUM.TSK"},
        {"--target-pd", "0", "--vary", "D=1,2", "--svg", "c.svg"},
        {"--target-pd", "4.01", "--vary", "D=1,2", "--svg", "c.svg"},
        {"--target-pd", "1e-1", "--vary", "D=1,2", "--svg", "c.svg"},
        {"--target-pd", "0,8", "--vary", "D=1,2", "--svg", "c.svg"},
        {"--target-pd", ".", "--vary", "D=1,2", "--svg", "c.svg"},
        {"--target-pd", "0.8.1", "--vary", "D=1,2", "--svg", "c.svg"},
        {"--target-pd", "", "--vary", "D=1,2", "--svg", "c.svg"},
        {"--target-pd", "0.8", "--vary", "D=1,2"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> withCsv = args;
        withCsv.push_back("--csv");
        withCsv.push_back("t.csv");
        test::ProgramResult run = test::runSweep(dir.path(), withCsv);
        std::string what = args[0] + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err.rfind("korventapsilum-sweep: ", 0), 0u) << what << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << ": " << run.err;
        EXPECT_FALSE(test::fileExists(dir.file("t.csv"))) << what;
        EXPECT_FALSE(test::fileExists(dir.file("c.svg"))) << what;
        EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.TSK")), deckWith({})) << what;
    }
    test::ProgramResult help = test::runSweep(dir.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--vary"), std::string::npos);
    test::ProgramResult version = test::runSweep(dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("korventapsilum-sweep ", 0), 0u);
}

std::vector<std::string> directoryEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Usage errors found before anything is created or read: the options as given (no --csv is
// added), the directory left exactly as it was.
TEST(SweepRun, UsageErrorsBeforeAnyFileIsCreated) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    ASSERT_EQ(::symlink("t.csv", dir.file("link.csv").c_str()), 0);
    const std::vector<std::vector<std::string>> cases = {
        // An unknown option whatever else is given.
        {"--version", "--bogus"},
        {"--bogus", "--version"},
        {"--help", "--bogus"},
        // N of --jobs is decimal only.
        {"--vary", "D=1,2", "--jobs", "0x10"},
        {"--vary", "D=1,2", "--jobs", "+4"},
        {"--vary", "D=1,2", "--jobs", "-1"},
        {"--vary", "D=1,2", "--jobs", "1025"},
        {"--vary", "D=1,2", "--jobs", "99999999999999999999"},
        {"--vary", "D=1,2", "--jobs", ""},
        // Empty file names.
        {"--vary", "D=1,2", "--csv", ""},
        {"--vary", "D=1,2", "--svg", ""},
        // The table and the chart in one file, under one name or two.
        {"--vary", "D=1,2", "--csv", "same.out", "--svg", "same.out"},
        {"--vary", "D=1,2", "--csv", "same.out", "--svg", "./same.out"},
        {"--vary", "D=1,2", "--csv", "t.csv", "--svg", "link.csv"},
        {"--vary", "D=1,2", "--csv", "KORVENTAPSILUM.TSK", "--svg", "KORVENTAPSILUM.TSK"},
        // --shard K/N with 1 <= K <= N, and not for a chart.
        {"--vary", "D=1,2", "--shard", "0/3"},
        {"--vary", "D=1,2", "--shard", "4/3"},
        {"--vary", "D=1,2", "--shard", "1/0"},
        {"--vary", "D=1,2", "--shard", "1"},
        {"--vary", "D=1,2", "--shard", "1/3/4"},
        {"--vary", "D=1,2", "--shard", "-1/3"},
        {"--vary", "D=1,2", "--shard", "1/99999999999999999999"},
        {"--vary", "D=1,2", "--shard", "1/2", "--svg", "c.svg"},
        // A table named like a deck that does not exist yet.
        {"--csv", "new.csv", "new.csv"},
        {"--svg", "new.svg", "--vary", "D=1,2", "./new.svg"},
    };
    const std::vector<std::string> before = directoryEntries(dir.path());
    for (const auto& args : cases) {
        std::string what;
        for (const auto& a : args) what += a + " ";
        test::ProgramResult run = test::runSweep(dir.path(), args);
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err.rfind("korventapsilum-sweep: ", 0), 0u) << what << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << ": " << run.err;
        EXPECT_EQ(directoryEntries(dir.path()), before) << what;
        EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.TSK")), deckWith({})) << what;
    }
    // N is decimal: 010 is ten workers, not eight, and runs.
    test::ProgramResult ten = test::runSweep(dir.path(), {"--vary", "D=1,2", "--jobs", "010"});
    EXPECT_EQ(ten.status, 0) << ten.err;
}

// An option given an empty value joined by "=" is refused as the same option given an empty
// argument: it never takes the next argument for its value (--csv= --vary D=4 once wrote the
// table into a file named --vary and read D=4 as a deck).
TEST(SweepRun, AnEmptyJoinedValueIsRefusedAsAnEmptyValue) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    const std::vector<std::string> before = directoryEntries(dir.path());
    for (const char* option : {"--csv", "--svg", "--vary", "--fields", "--shard", "--target-pd",
                               "--solve", "--for", "--scan", "--jobs"}) {
        test::ProgramResult joined =
            test::runSweep(dir.path(), {std::string(option) + "=", "--vary", "D=4"});
        test::ProgramResult apart = test::runSweep(dir.path(), {option, "", "--vary", "D=4"});
        EXPECT_EQ(joined.status, 2) << option;
        EXPECT_EQ(joined.out, "") << option;
        EXPECT_EQ(joined.err, apart.err) << option;
        EXPECT_EQ(apart.status, 2) << option;
        EXPECT_EQ(directoryEntries(dir.path()), before) << option;
    }
    // After "--" a word ending in "=" is a deck's name.
    test::ProgramResult deck = test::runSweep(dir.path(), {"--", "--csv="});
    EXPECT_EQ(deck.status, 1);
    EXPECT_NE(deck.err.find("--csv="), std::string::npos) << deck.err;
}

// Standard output that is one of the decks (opened for writing without emptying it) would
// overwrite it with the table.
TEST(SweepRun, StandardOutputThatIsADeckIsRefused) {
    test::TempDir dir;
    const std::string deck = deckWith({});
    test::writeFile(dir.file("a.tsk"), deck);
    test::writeFile(dir.file("b.tsk"), deck);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"a.tsk"}, {"b.tsk", "./a.tsk"}, {"--vary", "D=1,2", "a.tsk"}}) {
        test::RunOptions options;
        options.stdoutPath = dir.file("a.tsk");
        test::ProgramResult r = test::runSweep(dir.path(), args, options);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.err, "korventapsilum-sweep: standard output is the deck " + args.back() +
                             ", which the sweep never overwrites (see --help)\n");
        EXPECT_EQ(test::readFile(dir.file("a.tsk")), deck);
    }
    // Another file as standard output is written as ever.
    test::writeFile(dir.file("out.csv"), "");
    test::RunOptions toFile;
    toFile.stdoutPath = dir.file("out.csv");
    test::ProgramResult r = test::runSweep(dir.path(), {"a.tsk"}, toFile);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(splitLines(test::readFile(dir.file("out.csv"))).size(), 2u);
}

// A huge or unprintable --vary text is quoted in part, its control bytes escaped.
TEST(SweepRun, UsageMessagesQuoteAShortEscapedPartOfALongText) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    const std::string huge = "D=1:\x01\x1b[2J:" + std::string(130000, '1');
    const std::string list = "D=" + std::string(100, '\x7f') + "," + std::string(130000, '2');
    for (const std::string& vary : {huge, list, "Q\n\t" + std::string(130000, 'x') + "=1"}) {
        test::ProgramResult r = test::runSweep(dir.path(), {"--vary", vary});
        EXPECT_EQ(r.status, 2);
        EXPECT_LT(r.err.size(), 700u) << r.err;
        EXPECT_NE(r.err.find("..."), std::string::npos) << r.err;
        for (std::size_t i = 0; i + 1 < r.err.size(); ++i) {
            auto byte = static_cast<unsigned char>(r.err[i]);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << "byte " << i << ": " << r.err;
        }
    }
    test::ProgramResult r = test::runSweep(dir.path(), {"--vary", huge});
    EXPECT_EQ(r.err, "korventapsilum-sweep: --vary D=1:\\x01\\x1b[2J:" + std::string(50, '1') +
                         "...: TO '\\x01\\x1b[2J' is not a plain decimal of at most 36 digits (see "
                         "--help)\n");
}

// Starts the sweep in dir with its output and error on the null device; the caller waits.
pid_t startSweep(const std::string& dir, const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // A signal that dumps core leaves no core file among the directory's entries.
        struct rlimit noCore {};
        ::setrlimit(RLIMIT_CORE, &noCore);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        std::string program = test::sweepProgramPath();
        std::vector<std::string> copy = args;
        std::vector<char*> argv{program.data()};
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// A table or chart file is written under a temporary name and renamed when whole: a run that
// fails or is killed leaves the name as it was (absent, or the old file), and an interrupted
// one removes its temporary file.
TEST(SweepRun, ATableFileIsAlwaysWhole) {
    const std::string bigGrid = "N=0:99999999:1";
    struct Kill {
        int signal;
        bool temporaryRemoved;
    };
    // Every signal whose default ends the process removes the temporary file; SIGKILL, which
    // cannot be caught, leaves it (and the old table).
    const std::vector<Kill> kills = {
        {SIGTERM, true}, {SIGINT, true},  {SIGHUP, true},    {SIGQUIT, true}, {SIGUSR1, true},
        {SIGUSR2, true}, {SIGALRM, true}, {SIGVTALRM, true}, {SIGPROF, true}, {SIGXCPU, true},
        {SIGABRT, true}, {SIGIO, true},   {SIGKILL, false}};
    for (const Kill& kill : kills) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::to_string(kill.signal) + (existing ? " existing" : " new"));
            test::TempDir dir;
            test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
            if (existing) {
                test::writeFile(dir.file("t.csv"), "old\n");
            }
            const std::vector<std::string> before = directoryEntries(dir.path());
            pid_t pid = startSweep(dir.path(), {"--vary", bigGrid, "--csv", "t.csv"});
            // Wait until rows are being written under the temporary name.
            std::string temporary;
            for (int i = 0; i < 3000 && temporary.empty(); ++i) {
                for (const std::string& name : directoryEntries(dir.path())) {
                    struct stat st {};
                    if (name.rfind("t.csv.", 0) == 0 && ::stat(dir.file(name).c_str(), &st) == 0 &&
                        st.st_size > 100000) {
                        temporary = name;
                    }
                }
                ::usleep(10000);
            }
            EXPECT_FALSE(temporary.empty());
            if (existing) {
                EXPECT_EQ(test::readFile(dir.file("t.csv")), "old\n");
            } else {
                EXPECT_FALSE(test::fileExists(dir.file("t.csv")));
            }
            ::kill(pid, kill.signal);
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), kill.signal);
            if (existing) {
                EXPECT_EQ(test::readFile(dir.file("t.csv")), "old\n");
            } else {
                EXPECT_FALSE(test::fileExists(dir.file("t.csv")));
            }
            if (kill.temporaryRemoved) {
                EXPECT_EQ(directoryEntries(dir.path()), before);
            }
        }
    }
}

// A failed write leaves an existing file as it was; a complete one takes its place with the
// old file's permissions, through a link to it; a new file gets the usual ones.
TEST(SweepRun, AFailedTableLeavesTheOldFileAndAWholeOneReplacesIt) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    test::writeFile(dir.file("t.csv"), "old\n");
    ASSERT_EQ(::chmod(dir.file("t.csv").c_str(), 0604), 0);
    ASSERT_EQ(::symlink("t.csv", dir.file("link.csv").c_str()), 0);
    const std::vector<std::string> before = directoryEntries(dir.path());
    test::RunOptions smallFiles;
    smallFiles.fileSizeLimit = 1024;
    for (const char* name : {"t.csv", "link.csv"}) {
        test::ProgramResult cut =
            test::runSweep(dir.path(), {"--vary", "N=1:10000:1", "--csv", name}, smallFiles);
        EXPECT_EQ(cut.status, 1);
        EXPECT_EQ(cut.err,
                  std::string("korventapsilum-sweep: cannot write ") + name + ": File too large\n");
        EXPECT_EQ(test::readFile(dir.file("t.csv")), "old\n");
        EXPECT_EQ(directoryEntries(dir.path()), before);
    }
    test::ProgramResult whole =
        test::runSweep(dir.path(), {"--vary", "D=4,5", "--csv", "link.csv"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(splitLines(test::readFile(dir.file("t.csv"))).size(), 3u);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("link.csv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(dir.file("t.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    test::ProgramResult fresh =
        test::runSweep(dir.path(), {"--vary", "D=4,5", "--csv", "new.csv", "--svg", "new.svg"});
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    mode_t mask = ::umask(0);
    ::umask(mask);
    for (const char* name : {"new.csv", "new.svg"}) {
        ASSERT_EQ(::stat(dir.file(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << name;
    }
    std::vector<std::string> after = before;
    after.insert(after.end(), {"new.csv", "new.svg"});
    std::sort(after.begin(), after.end());
    EXPECT_EQ(directoryEntries(dir.path()), after);
}

// The parts of --shard K/N for K = 1 .. N, one after the other, are the whole table, for any
// N (uneven, and more parts than rows), over several decks, an unreadable one among them.
TEST(SweepRun, ShardsConcatenatedAreTheWholeTable) {
    test::TempDir dir;
    test::writeFile(dir.file("a.tsk"), deckWith({}));
    test::writeFile(dir.file("b.tsk"), deckWith({{"Pe", "6000."}}));
    const std::vector<std::string> grid = {"--vary", "D=4:6:0.5",   "--vary", "Vs=0,15,-1",
                                           "a.tsk",  "missing.tsk", "b.tsk",  "a.tsk"};
    test::ProgramResult whole = test::runSweep(dir.path(), grid);
    ASSERT_EQ(whole.status, 1);
    ASSERT_EQ(splitLines(whole.out).size(), 1u + 3 * 15);
    for (int n : {1, 2, 3, 4, 7, 16, 59, 64}) {
        std::string joined;
        std::size_t reports = 0;
        for (int k = 1; k <= n; ++k) {
            std::vector<std::string> args = grid;
            args.insert(args.end(), {"--shard", std::to_string(k) + "/" + std::to_string(n),
                                     "--jobs", std::to_string(1 + k % 3)});
            test::ProgramResult part = test::runSweep(dir.path(), args);
            joined += part.out;
            bool reported = !withoutNotes(part.err).empty();
            reports += reported;
            EXPECT_EQ(part.status, reported ? 1 : 0) << k << "/" << n << part.err;
            if (k > 1) {
                EXPECT_EQ(part.out.find("deck,"), std::string::npos) << k << "/" << n;
            }
        }
        EXPECT_TRUE(joined == whole.out) << n << " parts";
        // The unreadable deck is read, and reported, only by the parts its rows fall in.
        EXPECT_GE(reports, 1u) << n;
        EXPECT_LE(reports, static_cast<std::size_t>(std::min(n, 15))) << n;
    }
}

// The rows computed ahead of the writer are bounded in all, not per worker: the most workers
// keep the program's peak memory as small as a few.
TEST(SweepRun, PeakMemoryStaysSmallForTheMostWorkers) {
    if (test::kAddressSanitizer || test::kThreadSanitizer) {
        GTEST_SKIP() << "a sanitizer keeps memory of its own for every thread";
    }
    if (test::kEmulated) {
        GTEST_SKIP() << "the emulator's own memory is counted with the sweep's";
    }
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    pid_t pid = startSweep(dir.path(), {"--vary", "N=0:299999:1", "--jobs", "1024"});
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(usage.ru_maxrss, 32 * 1024) << "KiB";
}

// A table file that may be written in a directory that may not: written in place, as before
// tables were written whole by renaming.
TEST(SweepRun, AWritableTableInAReadOnlyDirectoryIsWrittenInPlace) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    test::writeFile(dir.file("t.csv"), "old\n");
    ASSERT_EQ(::chmod(dir.file("t.csv").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.file("KORVENTAPSILUM.TSK").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    test::RunOptions options;
    if (::geteuid() == 0) {
        options.runAs = test::kUnprivilegedUser;  // root may write any directory
    }
    test::ProgramResult r =
        test::runSweep(dir.path(), {"--vary", "D=4,5", "--csv", "t.csv"}, options);
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(splitLines(test::readFile(dir.file("t.csv"))).size(), 3u);
    EXPECT_EQ(directoryEntries(dir.path()),
              (std::vector<std::string>{"KORVENTAPSILUM.TSK", "t.csv"}));
}

// A reader that goes away: the sweep does not die of the signal, it says so.
TEST(SweepRun, AReaderThatGoesAwayExitsOne) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);  // as a shell would start it, not ignored as here
        ::dup2(fds[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        if (::chdir(dir.path().c_str()) != 0)
            ::_exit(126);
        std::string program = test::sweepProgramPath();
        ::execl(program.c_str(), program.c_str(), "--vary", "D=1:2:0.01", nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The robustness runs of the check, where they apply to the sweep: standard output or error
// closed or on a full device, a table or chart file that may not be written, a table on a full
// device or in no directory, a file-size limit, a deck that is a directory. Each ends with a
// clear message and status 1, and the deck is never touched.
TEST(SweepRun, FailedWritesClosedOutputAndADirectoryDeck) {
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        test::RunOptions options;
        std::function<void(const test::TempDir&)> prepare;
        int status;
        std::string err;  // the whole of standard error
        std::function<void(const test::TempDir&)> verify = nullptr;
    };
    auto readOnly = [](const std::string& name) {
        return [name](const test::TempDir& d) {
            test::writeFile(d.file(name), "old\n");
            ::chmod(d.file(name).c_str(), 0444);
        };
    };
    test::RunOptions closed;
    closed.stdoutClosed = true;
    test::RunOptions toFull;
    toFull.stdoutPath = "/dev/full";
    test::RunOptions errClosed;
    errClosed.stderrClosed = true;
    test::RunOptions smallFiles;
    smallFiles.fileSizeLimit = 1024;
    test::RunOptions unprivileged;
    if (::geteuid() == 0) {
        unprivileged.runAs = test::kUnprivilegedUser;  // root may write anything
    }
    const Case cases[] = {
        {"table file on a full device",
         {"--vary", "D=1:2:0.001", "--csv", "/dev/full"},
         {},
         nullptr,
         1,
         "korventapsilum-sweep: cannot write /dev/full: No space left on device\n"},
        {"standard output on a full device",
         {"--vary", "D=1,2"},
         toFull,
         nullptr,
         1,
         "korventapsilum-sweep: cannot write standard output: No space left on device\n"},
        {"table file in a directory that does not exist",
         {"--csv", "no/such/t.csv"},
         {},
         nullptr,
         1,
         "korventapsilum-sweep: cannot write no/such/t.csv: No such file or directory\n"},
        {"standard output closed",
         {"--vary", "D=1,2"},
         closed,
         nullptr,
         1,
         "korventapsilum-sweep: cannot write standard output: Bad file descriptor\n"},
        {"table file that may only be read",
         {"--vary", "D=1,2", "--csv", "t.csv"},
         unprivileged,
         readOnly("t.csv"),
         1,
         "korventapsilum-sweep: cannot write t.csv: Permission denied\n"},
        {"chart file that may only be read",
         {"--vary", "D=1,2", "--csv", "t.csv", "--svg", "c.svg"},
         unprivileged,
         readOnly("c.svg"),
         1,
         "korventapsilum-sweep: cannot write c.svg: Permission denied\n"},
        {"deck that is a directory",
         {"deckdir"},
         {},
         [](const test::TempDir& d) { ::mkdir(d.file("deckdir").c_str(), 0755); },
         1,
         "\r\nrun-time error F6414: OPEN(deckdir)\r\n- access to the file refused\r\n"},
        {"standard error closed: a deck's report never lands in the table",
         {"--vary", "D=4,5", "missing.tsk", "KORVENTAPSILUM.TSK", "--csv", "t.csv"},
         errClosed,
         nullptr,
         1,
         "",
         [](const test::TempDir& d) {
             std::vector<std::string> rows = splitLines(test::readFile(d.file("t.csv")));
             ASSERT_EQ(rows.size(), 3u);
             EXPECT_EQ(rows[1].rfind("KORVENTAPSILUM.TSK,15,5000,0.25,0.18,4,4,", 0), 0u);
             EXPECT_EQ(rows[2].rfind("KORVENTAPSILUM.TSK,15,5000,0.25,0.18,4,5,", 0), 0u);
         }},
        {"table beyond the file-size limit",
         {"--vary", "N=1:10000:1", "--csv", "big.csv"},
         smallFiles,
         nullptr,
         1,
         "korventapsilum-sweep: cannot write big.csv: File too large\n"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string deck = deckWith({});
        test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deck);
        if (c.prepare) {
            c.prepare(dir);
        }
        test::ProgramResult r = test::runSweep(dir.path(), c.arguments, c.options);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(withoutNotes(r.err), c.err) << c.name;
        EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.TSK")), deck) << c.name;
        if (c.verify) {
            SCOPED_TRACE(c.name);
            c.verify(dir);
        }
    }
}

// Too little address space for every worker's stack: the threads the system refuses end the
// sweep with a message and status 1, never an abort.
TEST(SweepRun, RefusedWorkerThreadsEndWithAMessage) {
    if (test::kAddressSanitizer || test::kThreadSanitizer) {
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under the limit";
    }
    if (test::kEmulated) {
        GTEST_SKIP() << "the emulator does not pass an address-space limit on to the program";
    }
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    test::RunOptions limited;
    limited.addressSpaceLimit = 200000ull * 1024;
    test::ProgramResult r = test::runSweep(
        dir.path(), {"--vary", "N=0:999999:1", "--jobs", "30", "--csv", "t.csv"}, limited);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    // Which comes first, a refused stack or a refused allocation in a started worker, depends on
    // the timing; both are reported.
    EXPECT_TRUE(r.err ==
                    "korventapsilum-sweep: cannot start a worker thread: Resource temporarily "
                    "unavailable\n" ||
                r.err == kOutOfMemoryReport)
        << r.err;
}

// The chart through the program: --svg writes it beside an unchanged table, the deck's
// heading escaped in its title, the same bytes for every number of workers.
TEST(SweepRun, ChartFileBesideTheTable) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}, "A<B & \"C\""));
    const std::vector<std::string> grid = {"--vary", "D=4:6:0.5", "--vary", "N=100,120"};
    test::ProgramResult plain = test::runSweep(dir.path(), grid);
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::string svg[2];
    for (int jobs = 1; jobs <= 2; ++jobs) {
        std::vector<std::string> args = grid;
        args.insert(args.end(), {"--svg", "c.svg", "--jobs", std::to_string(jobs)});
        test::ProgramResult r = test::runSweep(dir.path(), args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(withoutNotes(r.err), "");
        EXPECT_EQ(r.out, plain.out);
        svg[jobs - 1] = test::readFile(dir.file("c.svg"));
    }
    EXPECT_EQ(svg[0].rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_NE(svg[0].find(">A&lt;B &amp; &quot;C&quot;</text>"), std::string::npos);
    EXPECT_NE(svg[0].find(">120</text>"), std::string::npos) << "the legend names each curve";
    EXPECT_EQ(svg[0].substr(svg[0].size() - 7), "</svg>\n");
    EXPECT_TRUE(svg[0] == svg[1]);
}

// The chart of the worked deck with a target pitch ratio: the deck's fixed inputs under the
// title, the target's line, the area Burrill needs at it, and the deck's own point.
TEST(SweepRun, ChartWithATargetPitchRatio) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    for (const char* target : {"0.8", ".8", "4", "0.0001"}) {
        SCOPED_TRACE(target);
        test::ProgramResult r =
            test::runSweep(dir.path(), {"--vary", "D=4:6:0.5", "--vary", "N=100,120", "--svg",
                                        "c.svg", "--target-pd", target, "--csv", "t.csv"});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string svg = test::readFile(dir.file("c.svg"));
        EXPECT_NE(svg.find(">Vs = 15 knot, Pe = 5000 kW, Z = 4, w = 0.25, t = 0.18, Ds = 4 m, "
                           "Pa = 101325 Pa, Pv = 1700 Pa, RHO = 1025 kg/m\xc2\xb3, k = 0.2</text>"),
                  std::string::npos);
        EXPECT_NE(svg.find("class=\"target\""), std::string::npos);
        EXPECT_NE(svg.find("class=\"needed\" data-needed-curve=\"1\""), std::string::npos);
        // D = 5 and N = 120 are on the grid: P/D, Keller's and Burrill's Ae/Ao are ringed.
        std::size_t rings = 0;
        for (std::size_t at = 0; (at = svg.find(" r=\"5\"", at)) != std::string::npos; ++at)
            ++rings;
        EXPECT_EQ(rings, 3u);
        EXPECT_EQ(test::readFile(dir.file("t.csv")),
                  test::runSweep(dir.path(), {"--vary", "D=4:6:0.5", "--vary", "N=100,120"}).out);
    }
    // A deck whose value is varied away has it left out of the line.
    test::ProgramResult r = test::runSweep(
        dir.path(), {"--vary", "Pe=4000,5000", "--vary", "k=0.1,0.2", "--svg", "c.svg"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string svg = test::readFile(dir.file("c.svg"));
    EXPECT_NE(svg.find(">Vs = 15 knot, Z = 4, D = 5 m, N = 120 RPM, w = 0.25, t = 0.18, Ds = 4 m, "
                       "Pa = 101325 Pa, Pv = 1700 Pa, RHO = 1025 kg/m\xc2\xb3</text>"),
              std::string::npos)
        << svg.substr(0, 2000);
}

// Notes on values that are almost surely a mistake: once per deck on standard error, after
// its rows, each with its count over a grid; the table and the exit status are as without them.
TEST(SweepRun, NotesOnImplausibleValuesOncePerDeck) {
    const std::string prefix = "korventapsilum-sweep: KORVENTAPSILUM.TSK: note: ";
    const std::string fractions = "w or t outside [0, 1), almost surely a mistake";
    const std::string negative =
        "a negative thrust T or projected area Ap: check the signs and the decimal points";
    const std::string sigma =
        "Sigma outside 0.1 to 1.0, where the cubic no longer follows Burrill's line";
    const std::string noPitch =
        "Ap > Ae: Keller's area is too small for Burrill's limit at any pitch";
    struct Case {
        const char* name;
        std::map<std::string, std::string> deck;
        std::vector<std::string> arguments;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"the worked deck: Ap 15.73 > Ae 15.02", {}, {}, prefix + noPitch + "\n"},
        {"a 6 m propeller: nothing to note", {{"D", "6"}}, {}, ""},
        {"a wake fraction above 1", {{"D", "6"}, {"w", "1.2"}}, {}, prefix + fractions + "\n"},
        {"a negative thrust deduction", {{"D", "6"}, {"t", "-0.1"}}, {}, prefix + fractions + "\n"},
        {"decimal commas: w = 0, t = 25",
         {{"D", "6"}, {"w", "0,25"}, {"t", "0,18"}},
         {},
         prefix + fractions + "\n" + prefix + negative + "\n"},
        {"a faulted thrust: t = 1", {{"D", "6"}, {"t", "1"}}, {}, prefix + fractions + "\n"},
        {"a negative speed", {{"D", "6"}, {"Vs", "-15"}}, {}, prefix + negative + "\n"},
        {"a negative power", {{"D", "6"}, {"Pe", "-5000"}}, {}, prefix + negative + "\n"},
        {"slow revolutions: Sigma 2.49",
         {{"D", "6"}, {"N", "40"}},
         {},
         prefix + sigma + "\n" + prefix + noPitch + "\n"},
        {"no static pressure: Sigma 0",
         {{"D", "6"}, {"Pa", "0"}, {"Ds", "0"}},
         {},
         prefix + sigma + "\n" + prefix + noPitch + "\n"},
        {"counted over a grid", {}, {"--vary", "D=5,6"}, prefix + noPitch + " (1 of 2 points)\n"},
        {"counted over a grid, each once",
         {},
         {"--vary", "D=4:6:0.5", "--vary", "N=40,120"},
         // From the table: Sigma above 1 at every 40 RPM point; Ap > Ae at 4, 4.5 and 5 m for
         // 120 RPM, and at 5, 5.5 and 6 m for 40 RPM, where the cubic's high TauC makes Ap small.
         prefix + sigma + " (5 of 10 points)\n" + prefix + noPitch + " (6 of 10 points)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith(c.deck));
        test::ProgramResult r = test::runSweep(dir.path(), c.arguments);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        // The table is the same with standard error closed.
        test::RunOptions closed;
        closed.stderrClosed = true;
        EXPECT_TRUE(test::runSweep(dir.path(), c.arguments, closed).out == r.out);
        EXPECT_EQ(r.out.find("note"), std::string::npos);
    }
    // Several decks: each deck's notes after its rows, a deck that cannot be read reported
    // as before, the exit status that of the unreadable deck alone.
    test::TempDir dir;
    test::writeFile(dir.file("a.tsk"), deckWith({}));
    test::writeFile(dir.file("b.tsk"), deckWith({{"D", "6"}, {"w", "1.2"}}));
    test::ProgramResult r = test::runSweep(dir.path(), {"a.tsk", "missing.tsk", "b.tsk", "a.tsk"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korventapsilum-sweep: a.tsk: note: " + noPitch +
                         "\n\r\nrun-time error F6416: OPEN(missing.tsk)\r\n- file or directory "
                         "not found\r\nkorventapsilum-sweep: b.tsk: note: " +
                         fractions + "\nkorventapsilum-sweep: a.tsk: note: " + noPitch + "\n");
}

TEST(SweepRun, SameBytesForOneAndTwoWorkers) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    const std::vector<std::string> grid = {"--vary",       "Vs=-1:14:1", "--vary",
                                           "t=0.5:1:0.25", "--vary",     "D=3:6:0.002"};
    for (const char* fields : {"exact", "report"}) {
        std::vector<std::string> one = grid, two = grid;
        one.insert(one.end(), {"--fields", fields, "--jobs", "1"});
        two.insert(two.end(), {"--fields", fields, "--jobs", "2"});
        test::ProgramResult a = test::runSweep(dir.path(), one);
        test::ProgramResult b = test::runSweep(dir.path(), two);
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(splitLines(a.out).size(), 16u * 3u * 1501u + 1u);
        EXPECT_TRUE(a.out == b.out) << fields;
    }
}

// Runs the sweep with standard error on a terminal (a pseudo-terminal) and returns what the
// terminal showed. The table goes to the same terminal when tableOnTerminal; interruptAfter
// sends SIGINT once that much has been shown.
std::string terminalOutput(const std::string& dir, const std::vector<std::string>& args,
                           bool tableOnTerminal = false, std::size_t interruptAfter = 0) {
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (!tableOnTerminal) {
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
        }
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        std::string program = test::sweepProgramPath();
        std::vector<char*> argv{program.data()};
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    std::string shown;
    char buffer[4096];
    bool interrupted = false;
    for (;;) {
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;  // EIO once the child has closed the terminal
        shown.append(buffer, static_cast<std::size_t>(n));
        if (interruptAfter > 0 && !interrupted && shown.size() >= interruptAfter) {
            ::kill(pid, SIGINT);
            interrupted = true;
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    if (interruptAfter > 0) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return shown;
}

// The table on the progress line's terminal: the line is cleared before rows are written,
// so no row follows its text; an interrupt clears it too.
TEST(SweepRun, ProgressLineClearedBeforeRowsOnItsTerminalAndOnInterrupt) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    std::string shown =
        terminalOutput(dir.path(), {"--vary", "D=1:100:0.0002", "--jobs", "1"}, true);
    std::size_t lines = 0;
    for (std::size_t at = shown.find(" left "); at != std::string::npos;
         at = shown.find(" left ", at + 1)) {
        ++lines;
        ASSERT_LT(at + 6, shown.size());
        EXPECT_EQ(shown[at + 6], '\r') << shown.substr(at, 80);
    }
    EXPECT_GT(lines, 0u);
    // Interrupted while the line shows: the terminal's last bytes blank it.
    std::string cut =
        terminalOutput(dir.path(), {"--vary", "D=1:1000:0.0001", "--jobs", "1"}, false, 60);
    ASSERT_NE(cut.find("% done, "), std::string::npos) << cut;
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut.back(), '\r');
    std::size_t lastReturn = cut.rfind('\r', cut.size() - 2);
    ASSERT_NE(lastReturn, std::string::npos);
    EXPECT_EQ(cut.find_first_not_of(' ', lastReturn + 1), cut.size() - 1) << cut;
    EXPECT_FALSE(test::fileExists(dir.file("t.csv")));
}

TEST(SweepRun, ProgressLineOnlyOnATerminalAndClearedAtTheEnd) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deckWith({}));
    // Long enough to pass half a second on any machine (a million points: half of that
    // ends near half a second on a fast one); over Keller's constant, so that no
    // point gives a note, which would follow the cleared line.
    const std::vector<std::string> args = {"--vary", "k=1:200:0.0002", "--jobs", "1"};
    std::string shown = terminalOutput(dir.path(), args);
    EXPECT_NE(shown.find("% done, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" points/s, "), std::string::npos) << shown;
    ASSERT_GE(shown.size(), 2u);
    // The last thing written blanks the line and returns to its start.
    std::size_t lastReturn = shown.rfind('\r', shown.size() - 2);
    ASSERT_NE(lastReturn, std::string::npos);
    EXPECT_EQ(shown.back(), '\r');
    EXPECT_EQ(shown.find_first_not_of(' ', lastReturn + 1), shown.size() - 1) << shown;
    // Not a terminal: nothing on standard error.
    test::ProgramResult piped = test::runSweep(dir.path(), args);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace korv
