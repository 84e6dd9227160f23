// Whole runs of the real program in scratch directories: the bytes on standard output and
// standard error, the files left behind and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/sanitizer.h"
#include "common/test_support.h"
#include "runtime/allocation_failure.h"

namespace korv {
namespace {

std::string example(const std::string& name, const std::string& file) {
    return test::readFile(test::sourceDir() + "/examples/" + name + "/" + file);
}

// The worked deck with the value line n (1-based) replaced.
std::string workedDeckWith(std::size_t n, const std::string& line) {
    std::string deck = example("worked", "KORVENTAPSILUM.TSK");
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < deck.size()) {
        std::size_t end = deck.find("\r\n", start);
        if (end == std::string::npos)
            end = deck.size();
        lines.push_back(deck.substr(start, end - start));
        start = end + 2;
    }
    if (n > 0)
        lines[n - 1] = line;
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// The console bytes of the worked deck's heading block and results heading, with record 6 to
// 13 replaced where a case changes a value: the report's first 16 records as the console shows
// them (carriage control: no first character, CR LF before every record but the first).
std::string workedHeadingOnConsole(const std::vector<std::pair<int, std::string>>& replaced = {}) {
    std::vector<std::string> records = {
        "",
        "  KELLER ve BURRILL BAGINTILARINA GORE PERVANE KAVITASYON KONTROL PROGRAMI",
        "  Yazan:Korventapsilum project team <korventapsilum@example.org>",
        "",
        "  GIRILEN DEGERLER ******************************************",
        "  GEMI HIZI (knot) ..................................... Vs = 15.00",
        "  GEMI EFEKTIF GUCU (kW)................................ Pe =  5000.0",
        "  IZ ve EMME KATSAYILARI ............................. w, t =  .250, .180",
        "  PERV. KANAT SAYISI Z, CAPI D(m) ve DEVRI (RPM)....Z, D, N = 4,  5.000, 120.00",
        "  SAFT DERINLIGI (m) ................................... Ds =  4.00",
        "  ATMOSFER ve SU BUHAR BASINCLARI (Pa) ..............Pa, Pv =  101325., 1700.0",
        "  SU YOGUNLUGU (kg/m3) ve YERCEKIMI IVMESI (m/s2) .. RHO, G = 1025.0, 9.81000",
        "  KELLER BAGINTISI KATSAYISI ............................ k =  .200",
        "",
        "",
        "  HESAPLAR **************************************************",
    };
    for (const auto& [number, text] : replaced)
        records[static_cast<std::size_t>(number - 1)] = text;
    std::string out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += "\r\n";
        out += records[i].empty() ? "" : records[i].substr(1);
    }
    return out;
}

const std::string kRtLine =
    "\r\n GEMI DIRENCI (kN) ................. Rt = Pe / (Vs*0.5144) =    648.004";
const std::string kEnd =
    "\r\n\r\nBITIRMEK ICIN `ENTER`A BASIN\r\n\r\nStop - Program terminated.\r\n\r\n";

std::string mathReport(int number, const std::string& word) {
    return "\r\nrun-time error M" + std::to_string(number) +
           ": MATH\r\n- floating-point error: " + word + "\r\n";
}
std::string ioReport(int number, const std::string& label, const std::string& unit,
                     const std::string& message) {
    return "\r\nrun-time error F" + std::to_string(number) + ": " + label + "(" + unit + ")\r\n- " +
           message + "\r\n";
}

// ---- Complete runs --------------------------------------------------------------------------

TEST(WholeRun, ExampleDecksReproduceTheirReportAndConsole) {
    for (std::string name : {"worked", "design"}) {
        test::TempDir dir;
        test::writeFile(dir.file("KORVENTAPSILUM.TSK"), example(name, "KORVENTAPSILUM.TSK"));
        test::ProgramResult r =
            test::runProgram(dir.path(), {.stdinBytes = "\n", .arguments = {"ignored", "-x"}});
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.err, "") << name;
        EXPECT_EQ(r.out, example(name, "console.out")) << name;
        std::string report = test::readFile(dir.file("KORVENTAPSILUM.SON"));
        EXPECT_EQ(report, example(name, "KORVENTAPSILUM.SON")) << name;
        // 27 records, each with CR LF.
        std::size_t lines = 0;
        for (std::size_t p = 0; (p = report.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
        EXPECT_EQ(lines, 27u);
        EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
        // Both passes show the same numbers: the console shows each record without its first
        // character, CR LF between records.
        std::string console;
        std::size_t start = 0, index = 0;
        for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos;
             start = end + 2, ++index) {
            std::string record = report.substr(start, end - start);
            if (index > 0)
                console += "\r\n";
            if (!record.empty())
                console += record.substr(1);
        }
        EXPECT_EQ(r.out, console + kEnd) << name;
    }
}

TEST(WholeRun, ExistingLongerReportIsReplacedAndASecondRunLeavesOnlyItsOwn) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), example("worked", "KORVENTAPSILUM.TSK"));
    test::writeFile(dir.file("KORVENTAPSILUM.SON"), std::string(10000, '#'));
    for (int run = 0; run < 2; ++run) {
        test::ProgramResult r = test::runProgram(dir.path(), {.stdinBytes = "\n"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.SON")),
                  example("worked", "KORVENTAPSILUM.SON"));
    }
}

TEST(WholeRun, AReplyRunsACommandAndTheStopFollows) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), example("worked", "KORVENTAPSILUM.TSK"));
    test::ProgramResult r =
        test::runProgram(dir.path(), {.stdinBytes = "echo FROM-COMMAND; echo CMD-ERR >&2\n"});
    EXPECT_EQ(r.status, 0);
    std::string console = example("worked", "console.out");
    std::string beforeStop = console.substr(
        0, console.size() - std::string("\r\nStop - Program terminated.\r\n\r\n").size());
    EXPECT_EQ(r.out, beforeStop + "FROM-COMMAND\n\r\nStop - Program terminated.\r\n\r\n");
    EXPECT_EQ(r.err, "CMD-ERR\n");
}

// While the closing prompt waits, the report file is already complete on disk.
TEST(WholeRun, ReportFileIsCompleteWhileThePromptWaits) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), example("worked", "KORVENTAPSILUM.TSK"));
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid_t pid = test::startProgram(dir.path(), in[0], out[1], 2);
    ::close(in[0]);
    ::close(out[1]);
    std::string shown;
    const std::string prompt = "BITIRMEK ICIN `ENTER`A BASIN\r\n";
    while (shown.find(prompt) == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        ASSERT_GT(::poll(&p, 1, 20000), 0) << "no prompt";
        char buffer[4096];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.SON")),
              example("worked", "KORVENTAPSILUM.SON"));
    ASSERT_EQ(::write(in[1], "\n", 1), 1);
    ::close(in[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// At a terminal, a long reply ended with Ctrl-D instead of Enter: the run goes on at once, runs
// the first 126 characters as the command and stops. The reply is an echo whose output shows
// how much of it ran.
TEST(WholeRun, LongReplyEndedWithCtrlDAtATerminal) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), example("worked", "KORVENTAPSILUM.TSK"));
    int master, slave;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    termios mode{};
    ::tcgetattr(slave, &mode);
    mode.c_lflag |= ICANON;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    mode.c_cc[VEOF] = 4;
    ::tcsetattr(slave, TCSANOW, &mode);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid_t pid = test::startProgram(dir.path(), slave, out[1], 2);
    ::close(out[1]);

    // Everything the program writes, until it ends or the deadline passes.
    std::string shown;
    auto readUntil = [&](const std::string& wanted) {
        while (wanted.empty() || shown.find(wanted) == std::string::npos) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) {
                return false;
            }
            char buffer[4096];
            ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                return wanted.empty();
            }
            shown.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    };
    const bool prompted = readUntil("BITIRMEK ICIN `ENTER`A BASIN\r\n");
    EXPECT_TRUE(prompted) << "no prompt";
    const std::string kept = "echo " + std::string(121, 'X');  // 126 characters
    const std::string typed = kept + std::string(74, 'Y') + "\x04";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    const bool ended = prompted && readUntil("");
    if (!ended) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    ::close(slave);
    ::close(master);
    ASSERT_TRUE(ended) << "the program still waits after Ctrl-D";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string console = example("worked", "console.out");
    const std::string stop = "\r\nStop - Program terminated.\r\n\r\n";
    EXPECT_EQ(shown, console.substr(0, console.size() - stop.size()) + std::string(121, 'X') +
                         "\n" + stop);
}

// ---- Failures and the runs around them ------------------------------------------------------

struct FailureCase {
    std::string name;
    std::string deck;  // the deck's bytes; empty with noDeck
    bool noDeck = false;
    std::string stdinBytes = "\n";
    std::string out;  // standard output
    std::string err;  // standard error
    int status;
    std::optional<std::string> report;  // the report file after the run; nullopt: must not exist
    std::function<void(const test::TempDir&)> prepare = nullptr;
    std::optional<uid_t> runAs = std::nullopt;
};

void runCase(const FailureCase& c) {
    test::TempDir dir;
    if (!c.noDeck)
        test::writeFile(dir.file("KORVENTAPSILUM.TSK"), c.deck);
    if (c.prepare)
        c.prepare(dir);
    test::RunOptions options;
    options.stdinBytes = c.stdinBytes;
    options.runAs = c.runAs;
    test::ProgramResult r = test::runProgram(dir.path(), options);
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
    if (c.report) {
        std::string path = dir.file("KORVENTAPSILUM.SON");
        ASSERT_TRUE(test::fileExists(path)) << c.name;
        struct stat st {};
        ::stat(path.c_str(), &st);
        if (S_ISREG(st.st_mode)) {
            EXPECT_EQ(test::readFile(path), *c.report) << c.name;
        }
    } else {
        EXPECT_FALSE(test::fileExists(dir.file("KORVENTAPSILUM.SON"))) << c.name;
    }
    // The deck is never lost or changed (a missing one is left empty). A deck the case made
    // unreadable is made readable again to compare it (its owner may be the one running this).
    std::string deck = dir.file("KORVENTAPSILUM.TSK");
    struct stat deckStat {};
    if (::stat(deck.c_str(), &deckStat) == 0 && (deckStat.st_mode & S_IRUSR) == 0) {
        ::chmod(deck.c_str(), (deckStat.st_mode & 07777) | S_IRUSR);
    }
    EXPECT_EQ(test::readFile(deck), c.noDeck ? "" : c.deck) << c.name;
}

const std::string kVs0 = "  GEMI HIZI (knot) ..................................... Vs =   .00";
const std::string kPe0 = "  GEMI EFEKTIF GUCU (kW)................................ Pe =      .0";

TEST(FailingRuns, ArithmeticFaults) {
    const std::string worked = example("worked", "KORVENTAPSILUM.TSK");
    auto headingWithValues = [](std::vector<std::pair<int, std::string>> r) {
        return workedHeadingOnConsole(r);
    };
    const FailureCase cases[] = {
        {.name = "Vs = 0 with Pe nonzero",
         .deck = workedDeckWith(12, "0"),
         .out = headingWithValues({{6, kVs0}}) + "\r\n",
         .err = mathReport(6103, "divide by zero"),
         .status = 1,
         .report = ""},
        {.name = "Vs = 0 and Pe = 0",
         .deck =
             [] {
                 std::string d = workedDeckWith(12, "0");
                 return d.replace(d.find("\r\n5000.\r\n"), 9, "\r\n0\r\n");
             }(),
         .out = headingWithValues({{6, kVs0}, {7, kPe0}}) + "\r\n",
         .err = mathReport(6101, "invalid"),
         .status = 1,
         .report = ""},
        {.name = "t = 1 with Pe nonzero",
         .deck = workedDeckWith(16, "0.25 1"),
         .out =
             headingWithValues(
                 {{8,
                   "  IZ ve EMME KATSAYILARI ............................. w, t =  .250,1.000"}}) +
             kRtLine + "\r\n",
         .err = mathReport(6103, "divide by zero"),
         .status = 1,
         .report = ""},
        {.name = "t = 1 and Pe = 0",
         .deck =
             [] {
                 std::string d = workedDeckWith(16, "0.25 1");
                 return d.replace(d.find("\r\n5000.\r\n"), 9, "\r\n0\r\n");
             }(),
         .out =
             headingWithValues(
                 {{7, kPe0},
                  {8,
                   "  IZ ve EMME KATSAYILARI ............................. w, t =  .250,1.000"}}) +
             "\r\n GEMI DIRENCI (kN) ................. Rt = Pe / (Vs*0.5144) =       .000\r\n",
         .err = mathReport(6101, "invalid"),
         .status = 1,
         .report = ""},
        // KellerHead, an intermediate of the Ae/Ao line, overflows: that line is not begun.
        {.name = "overflow in an intermediate",
         .deck = workedDeckWith(20, "1E36"),
         .out = headingWithValues(
                    {{10, "  SAFT DERINLIGI (m) ................................... Ds =******"}}) +
                kRtLine +
                "\r\n PERVANE ITMESI (kN)..................... T = Rt / (1 - t) =    790.249\r\n",
         .err = mathReport(6104, "overflow"),
         .status = 1,
         .report = ""},
        // Rt itself overflows: its line is not begun either.
        {.name = "overflow in a printed result",
         .deck =
             [] {
                 std::string d = workedDeckWith(14, "3E38");
                 return d.replace(d.find("\r\n15.0\r\n"), 8, "\r\n.01\r\n");
             }(),
         .out =
             headingWithValues(
                 {{6, "  GEMI HIZI (knot) ..................................... Vs =   .01"},
                  {7, "  GEMI EFEKTIF GUCU (kW)................................ Pe =********"}}) +
             "\r\n",
         .err = mathReport(6104, "overflow"),
         .status = 1,
         .report = ""},
    };
    for (const auto& c : cases) runCase(c);
}

TEST(FailingRuns, ArithmeticFaultLeavesAnExistingReportUnchanged) {
    FailureCase c{.name = "existing report kept",
                  .deck = workedDeckWith(12, "0"),
                  .out = workedHeadingOnConsole({{6, kVs0}}) + "\r\n",
                  .err = mathReport(6103, "divide by zero"),
                  .status = 1,
                  .report = "an older report\r\n",
                  .prepare = [](const test::TempDir& d) {
                      test::writeFile(d.file("KORVENTAPSILUM.SON"), "an older report\r\n");
                  }};
    runCase(c);
}

TEST(FailingRuns, EdgesThatRunToTheEnd) {
    for (auto [line, text] :
         {std::pair<int, std::string>{22, "-500000. 1700."}, {16, "1.5 0.18"}}) {
        test::TempDir dir;
        std::string deck = workedDeckWith(static_cast<std::size_t>(line), text);
        test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deck);
        test::ProgramResult r = test::runProgram(dir.path(), {.stdinBytes = "\n"});
        EXPECT_EQ(r.status, 0) << text;
        EXPECT_EQ(r.err, "") << text;
        EXPECT_EQ(r.out.substr(r.out.size() - kEnd.size()), kEnd) << text;
    }
}

const std::string kDeckEnd = "end of file";

TEST(FailingRuns, DeckFailures) {
    auto read = [](int number, const std::string& message) {
        return ioReport(number, "READ", "KORVENTAPSILUM.TSK", message);
    };
    const FailureCase cases[] = {
        {.name = "missing deck",
         .noDeck = true,
         .out = "",
         .err = read(6501, kDeckEnd),
         .status = 1},
        {.name = "empty deck", .deck = "", .out = "", .err = read(6501, kDeckEnd), .status = 1},
        {.name = "deck ends before the last value",
         .deck = workedDeckWith(26, ""),
         .out = "",
         .err = read(6501, kDeckEnd),
         .status = 1},
        {.name = "6100",
         .deck = workedDeckWith(18, "2147483648 5.0 120."),
         .out = "",
         .err = read(6100, "integer value outside the range -2147483648 to 2147483647"),
         .status = 1},
        {.name = "6101",
         .deck = workedDeckWith(18, "4.0 5.0 120."),
         .out = "",
         .err = read(6101, "invalid integer value"),
         .status = 1},
        {.name = "6102",
         .deck = workedDeckWith(12, "1E400"),
         .out = "",
         .err = read(6102, "real value beyond the double-precision range"),
         .status = 1},
        {.name = "6103",
         .deck = workedDeckWith(16, "0.25"),
         .out = "",
         .err = read(6103, "invalid real value"),
         .status = 1},
        {.name = "6104",
         .deck = workedDeckWith(12, "1E39"),
         .out = "",
         .err = read(6104, "real value beyond the single-precision range"),
         .status = 1},
        {.name = "6302",
         .deck = workedDeckWith(18, "16#4#4 5.0 120."),
         .out = "",
         .err = read(6302, "second # in an integer value"),
         .status = 1},
        {.name = "6303",
         .deck = workedDeckWith(18, "37#4 5.0 120."),
         .out = "",
         .err = read(6303, "integer base outside 2 to 36"),
         .status = 1},
        {.name = "6502",
         .deck = workedDeckWith(12, "0*15.0"),
         .out = "",
         .err = read(6502, "repeat count below 1"),
         .status = 1},
        {.name = "6503",
         .deck = workedDeckWith(12, "2*3*15.0"),
         .out = "",
         .err = read(6503, "second repeat count for one value"),
         .status = 1},
        {.name = "6504",
         .deck = workedDeckWith(12, "'fifteen'"),
         .out = "",
         .err = read(6504, "character or complex constant for a numeric item"),
         .status = 1},
        {.name = "deck is a directory",
         .noDeck = true,
         .out = "",
         .err = ioReport(6414, "OPEN", "KORVENTAPSILUM.TSK", "access to the file refused"),
         .status = 1,
         .prepare =
             [](const test::TempDir& d) { ::mkdir(d.file("KORVENTAPSILUM.TSK").c_str(), 0777); }},
    };
    for (const auto& c : cases) {
        if (c.name == "deck is a directory") {
            test::TempDir dir;
            c.prepare(dir);
            test::ProgramResult r = test::runProgram(dir.path(), {.stdinBytes = "\n"});
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.status, 1);
            EXPECT_FALSE(test::fileExists(dir.file("KORVENTAPSILUM.SON")));
            continue;
        }
        runCase(c);
    }
}

TEST(FailingRuns, ReportFileAndConsoleFailures) {
    const std::string worked = example("worked", "KORVENTAPSILUM.TSK");
    const std::string fullConsole = example("worked", "console.out");
    const std::string consolePass = fullConsole.substr(0, fullConsole.find(kEnd));
    const FailureCase cases[] = {
        {.name = "report file name is a directory",
         .deck = worked,
         .out = "",
         .err = ioReport(6414, "OPEN", "KORVENTAPSILUM.SON", "access to the file refused"),
         .status = 1,
         .report = "",
         .prepare =
             [](const test::TempDir& d) { ::mkdir(d.file("KORVENTAPSILUM.SON").c_str(), 0777); }},
        {.name = "report file on a full device",
         .deck = worked,
         .out = consolePass + "\r\n",
         .err = ioReport(6422, "WRITE", "KORVENTAPSILUM.SON", "device full"),
         .status = 1,
         .report = "",
         .prepare =
             [](const test::TempDir& d) {
                 ::symlink("/dev/full", d.file("KORVENTAPSILUM.SON").c_str());
             }},
        {.name = "report file linked to the null device",
         .deck = worked,
         .out = fullConsole,
         .err = "",
         .status = 0,
         .report = "",
         .prepare =
             [](const test::TempDir& d) {
                 ::symlink("/dev/null", d.file("KORVENTAPSILUM.SON").c_str());
             }},
        // A report file name that leads to the deck is refused before anything is written: the
        // deck (which runCase also finds under the report file's name) stays as it was.
        {.name = "report file name a hard link to the deck",
         .deck = worked,
         .out = "",
         .err = ioReport(6414, "OPEN", "KORVENTAPSILUM.SON", "access to the file refused"),
         .status = 1,
         .report = worked,
         .prepare =
             [](const test::TempDir& d) {
                 ::link(d.file("KORVENTAPSILUM.TSK").c_str(), d.file("KORVENTAPSILUM.SON").c_str());
             }},
        {.name = "report file name a symbolic link to the deck",
         .deck = worked,
         .out = "",
         .err = ioReport(6414, "OPEN", "KORVENTAPSILUM.SON", "access to the file refused"),
         .status = 1,
         .report = worked,
         .prepare =
             [](const test::TempDir& d) {
                 ::symlink("KORVENTAPSILUM.TSK", d.file("KORVENTAPSILUM.SON").c_str());
             }},
        {.name = "empty standard input at the prompt",
         .deck = worked,
         .stdinBytes = "",
         .out = consolePass + "\r\n\r\nBITIRMEK ICIN `ENTER`A BASIN\r\n\r\n",
         .err = ioReport(6501, "WRITE", "CON", "end of file"),
         .status = 1,
         .report = example("worked", "KORVENTAPSILUM.SON")},
    };
    for (const auto& c : cases) runCase(c);
}

// A report file that may only be read: opened for reading, refused at its first write after
// the whole console pass; the old contents stay. Root may write anything, so as root the run
// drops to an ordinary user.
// A deck that may only be written: the read-write and read-only opens are refused, the
// write-only one succeeds, and the first read fails (6500). As root the run drops to an
// ordinary user so that the permissions apply.
TEST(FailingRuns, DeckThatMayOnlyBeWritten) {
    FailureCase c{.name = "write-only deck",
                  .deck = example("worked", "KORVENTAPSILUM.TSK"),
                  .out = "",
                  .err = ioReport(6500, "READ", "KORVENTAPSILUM.TSK", "read failed"),
                  .status = 1,
                  .report = std::nullopt,
                  .prepare = [](const test::TempDir& d) {
                      std::string deck = d.file("KORVENTAPSILUM.TSK");
                      if (::geteuid() == 0 && ::chown(deck.c_str(), test::kUnprivilegedUser,
                                                      test::kUnprivilegedUser) != 0) {
                          ADD_FAILURE() << "chown failed";
                      }
                      ::chmod(deck.c_str(), 0200);
                  }};
    if (::geteuid() == 0) {
        c.runAs = test::kUnprivilegedUser;
    }
    runCase(c);
}

TEST(FailingRuns, ReadOnlyReportFile) {
    const std::string fullConsole = example("worked", "console.out");
    FailureCase c{.name = "read-only report file",
                  .deck = example("worked", "KORVENTAPSILUM.TSK"),
                  .out = fullConsole.substr(0, fullConsole.find(kEnd)) + "\r\n",
                  .err = ioReport(6421, "WRITE", "KORVENTAPSILUM.SON", "write not permitted"),
                  .status = 1,
                  .report = "old contents\r\n",
                  .prepare = [](const test::TempDir& d) {
                      test::writeFile(d.file("KORVENTAPSILUM.SON"), "old contents\r\n");
                      ::chmod(d.file("KORVENTAPSILUM.SON").c_str(), 0444);
                      ::chmod(d.file("KORVENTAPSILUM.TSK").c_str(), 0444);
                  }};
    if (::geteuid() == 0)
        c.runAs = test::kUnprivilegedUser;
    runCase(c);
}

// Standard streams that are closed or full: each run ends with a clear report or runs
// correctly, and the deck is never touched.
TEST(Robustness, ClosedAndFullStandardStreams) {
    const std::string deck = example("worked", "KORVENTAPSILUM.TSK");
    const std::string report = example("worked", "KORVENTAPSILUM.SON");
    struct Case {
        std::string name;
        test::RunOptions options;
        std::string err;
        int status;
        std::string reportAfter;
        std::string out;
    };
    const std::string console = example("worked", "console.out");
    const std::string toPrompt =
        console.substr(0, console.find("BITIRMEK")) + "BITIRMEK ICIN `ENTER`A BASIN\r\n\r\n";
    const Case cases[] = {
        {"standard output on a full device",
         {.stdinBytes = "\n", .stdoutPath = "/dev/full"},
         ioReport(6422, "WRITE", "CON", "device full"),
         1,
         ""},
        {"standard output closed", {.stdinBytes = "\n", .stdoutClosed = true}, "", 0, report},
        {"standard input closed",
         {.stdinClosed = true},
         ioReport(6501, "WRITE", "CON", "end of file"),
         1,
         report,
         toPrompt},
    };
    for (const auto& c : cases) {
        if (test::kEmulated && c.options.stdinClosed) {
            // The emulator is handed the program as an open file, which then takes the closed
            // descriptor 0 before the program starts: the program would read itself.
            continue;
        }
        test::TempDir dir;
        test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deck);
        test::ProgramResult r = test::runProgram(dir.path(), c.options);
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.SON")), c.reportAfter) << c.name;
        EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.TSK")), deck) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

// A console that goes away in mid-run (the reading end of its pipe closed) is reported, and
// the report file written so far is kept.
TEST(Robustness, ConsolePipeClosedByTheReader) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), example("worked", "KORVENTAPSILUM.TSK"));
    int out[2], err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    // Nobody reads the console: the reading end is closed before the program starts, so its
    // first console write fails whatever the timing.
    ::close(out[0]);
    pid_t pid = test::startProgram(dir.path(), 0, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    std::string errors;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(err[0], buffer, sizeof buffer)) > 0)
        errors.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(errors, ioReport(6420, "WRITE", "CON", "write failed"));
    EXPECT_TRUE(test::fileExists(dir.file("KORVENTAPSILUM.SON")));
}

// ---- Memory --------------------------------------------------------------------------------

// Writes the worked deck with its Vs value line replaced by head, count copies of fill, and
// tail, without holding the long line in memory.
void writeDeckWithLongVs(const std::string& path, const std::string& head, char fill,
                         std::size_t count, const std::string& tail) {
    const std::string deck = workedDeckWith(12, "@");
    std::size_t at = deck.find('@');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(deck.data(), 1, at, f);
    std::fwrite(head.data(), 1, head.size(), f);
    const std::string chunk(1 << 20, fill);
    for (std::size_t done = 0; done < count; done += chunk.size()) {
        std::fwrite(chunk.data(), 1, std::min(chunk.size(), count - done), f);
    }
    std::fwrite(tail.data(), 1, tail.size(), f);
    std::fwrite(deck.data() + at + 1, 1, deck.size() - at - 1, f);
    ASSERT_EQ(std::fclose(f), 0);
}

constexpr unsigned long long kSmallAddressSpace = 200ull << 20;

// A Vs of 300 MB under a 200 MB address-space limit: the text is never held whole, so fifteen
// with 300 MB of zeros runs exactly like the worked deck, and 300 MB of digits is refused
// with 6102, both with the program's own report rather than an abort.
TEST(Memory, LongValueTextsUnderAnAddressSpaceLimit) {
    if (test::kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs terabytes of address space for its shadow "
                        "memory and cannot start under a limit";
    }
    const std::size_t length = 300u << 20;
    {
        test::TempDir dir;
        writeDeckWithLongVs(dir.file("KORVENTAPSILUM.TSK"), "15.", '0', length, "");
        test::ProgramResult r = test::runProgram(
            dir.path(), {.stdinBytes = "\n", .addressSpaceLimit = kSmallAddressSpace});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, example("worked", "console.out"));
        EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.SON")),
                  example("worked", "KORVENTAPSILUM.SON"));
    }
    {
        test::TempDir dir;
        writeDeckWithLongVs(dir.file("KORVENTAPSILUM.TSK"), "1", '7', length, ".5");
        test::ProgramResult r = test::runProgram(
            dir.path(), {.stdinBytes = "\n", .addressSpaceLimit = kSmallAddressSpace});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.err, ioReport(6102, "READ", "KORVENTAPSILUM.TSK",
                                  "real value beyond the double-precision range"));
        EXPECT_EQ(r.out, "");
    }
}

// A run whose address space is too small to finish: the limit at which the worked deck just
// runs is found, and below it every run ends with the out-of-memory report and status 1, never
// an abort, down to the limit at which the program cannot be loaded at all. There the walk
// stops, since no lower limit loads it either: a dynamically linked program's loader gives up
// (exec fails, status 127), and for a static one the kernel finds no room for it after the
// exec has passed the point of return and ends it by SIGSEGV before it has run an instruction
// (nothing written).
TEST(Memory, FailedAllocationInAWholeRunIsReported) {
    if (test::kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs terabytes of address space for its shadow "
                        "memory and reports failed allocations itself";
    }
    if (test::kEmulated) {
        GTEST_SKIP() << "the emulator does not pass an address-space limit on to the program";
    }
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), example("worked", "KORVENTAPSILUM.TSK"));
    auto runUnder = [&](unsigned long long limit) {
        return test::runProgram(dir.path(), {.stdinBytes = "\n", .addressSpaceLimit = limit});
    };
    constexpr unsigned long long kPage = 4096;
    unsigned long long fails = 1ull << 20;
    unsigned long long runs = 1ull << 30;
    ASSERT_EQ(runUnder(runs).status, 0);
    ASSERT_NE(runUnder(fails).status, 0);
    while (runs - fails > kPage) {
        unsigned long long mid = (fails + runs) / 2 / kPage * kPage;
        (runUnder(mid).status == 0 ? runs : fails) = mid;
    }
    int reported = 0;
    for (unsigned long long limit = runs - kPage; limit + (1ull << 20) > runs; limit -= 4 * kPage) {
        test::ProgramResult r = runUnder(limit);
        const bool notLoaded = r.status == 127 || (r.signal == SIGSEGV && r.out.empty() &&
                                                   r.err.empty() && reported > 0);
        if (notLoaded) {
            break;
        }
        EXPECT_EQ(r.signal, 0) << "limit " << limit << ": " << r.err;
        if (r.status == 1) {
            EXPECT_EQ(r.err, std::string(kOutOfMemoryReport)) << "limit " << limit;
            ++reported;
        } else {
            EXPECT_EQ(r.status, 0) << "limit " << limit << ": " << r.err;
        }
    }
    EXPECT_GT(reported, 0) << "no limit below " << runs << " made an allocation fail";
}

// ---- Named pipes, links and limits ------------------------------------------------------------

std::string readToEnd(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// A helper process that writes the bytes into the named pipe once a reader has opened it and
// then closes it, as a program piping a deck in would; it gives up after 20 s without a reader.
pid_t feedPipe(const std::string& path, const std::string& bytes) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_IGN);
        for (int tries = 0; tries < 2000; ++tries) {
            int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::fcntl(fd, F_SETFL, 0);
                std::size_t done = 0;
                while (done < bytes.size()) {
                    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                    if (n <= 0)
                        ::_exit(1);
                    done += static_cast<std::size_t>(n);
                }
                ::_exit(0);
            }
            ::usleep(10000);
        }
        ::_exit(2);
    }
    return pid;
}

void endHelper(pid_t pid) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// A deck that is a named pipe, or a link to standard input on a pipe, is read to its end like a
// regular file: the run holds no write end of it, so a short deck ends with 6501 instead of
// waiting for ever, and a complete one (also one without its last line feed) gives the report.
TEST(SpecialFiles, DeckThatIsAPipeIsReadToItsEnd) {
    const std::string worked = example("worked", "KORVENTAPSILUM.TSK");
    const std::string eof = ioReport(6501, "READ", "KORVENTAPSILUM.TSK", "end of file");
    std::string fiveLines = worked;
    for (std::size_t p = 0, n = 0; (p = fiveLines.find("\r\n", p)) != std::string::npos; p += 2) {
        if (++n == 5) {
            fiveLines.resize(p + 2);
            break;
        }
    }
    struct Case {
        std::string name;
        std::string deck;
        bool throughStandardInput;  // the deck a link to /dev/stdin, fed through the pipe there
        std::string err;
        int status;
        bool reportLinkedToDeck = false;  // the report file name a link to the deck's pipe
    };
    const Case cases[] = {
        {"five lines", fiveLines, false, eof, 1},
        {"empty", "", false, eof, 1},
        {"the worked deck", worked, false, "", 0},
        {"the worked deck without its last line feed", worked.substr(0, worked.size() - 2), false,
         "", 0},
        {"five lines through standard input", fiveLines, true, eof, 1},
        // Refused before the opening, which would otherwise wait for a reader of the pipe.
        {"the worked deck, the report file name a link to it", worked, false,
         ioReport(6414, "OPEN", "KORVENTAPSILUM.SON", "access to the file refused"), 1, true},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string deck = dir.file("KORVENTAPSILUM.TSK");
        test::ProgramResult r;
        if (c.throughStandardInput) {
            ASSERT_EQ(::symlink("/dev/stdin", deck.c_str()), 0);
            r = test::runProgram(dir.path(), {.stdinBytes = c.deck});
        } else {
            ASSERT_EQ(::mkfifo(deck.c_str(), 0666), 0);
            if (c.reportLinkedToDeck) {
                ASSERT_EQ(::symlink("KORVENTAPSILUM.TSK", dir.file("KORVENTAPSILUM.SON").c_str()),
                          0);
            }
            pid_t feeder = feedPipe(deck, c.deck);
            r = test::runProgram(dir.path(), {.stdinBytes = "\n"});
            endHelper(feeder);
        }
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(r.out, example("worked", "console.out")) << c.name;
            EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.SON")),
                      example("worked", "KORVENTAPSILUM.SON"))
                << c.name;
        } else {
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_EQ(test::fileExists(dir.file("KORVENTAPSILUM.SON")), c.reportLinkedToDeck)
                << c.name;
        }
    }
}

// A report file that is a named pipe is written only: the run waits for a reader, as any
// writer to a pipe does, instead of reading its own report and losing it; the reader then gets
// the whole report.
TEST(SpecialFiles, ReportFileThatIsAPipeWaitsForItsReader) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), example("worked", "KORVENTAPSILUM.TSK"));
    const std::string fifo = dir.file("KORVENTAPSILUM.SON");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    int in[2], out[2], err[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    ASSERT_EQ(::write(in[1], "\n", 1), 1);
    ::close(in[1]);
    pid_t pid = test::startProgram(dir.path(), in[0], out[1], err[1]);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Without a reader the run has not gone past the opening: it has not ended and nothing of
    // the report is on the console.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the run ended without a reader";
    pollfd console{out[0], POLLIN, 0};
    EXPECT_EQ(::poll(&console, 1, 0), 0)
        << "the console was written before the report file had a reader";
    // Opened without waiting, so that a run that has already ended cannot hold the test up: the
    // waiting run is already counted as the pipe's writer.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETFL, 0);
    EXPECT_EQ(readToEnd(reader), example("worked", "KORVENTAPSILUM.SON"));
    ::close(reader);
    EXPECT_EQ(readToEnd(out[0]), example("worked", "console.out"));
    EXPECT_EQ(readToEnd(err[0]), "");
    ::close(out[0]);
    ::close(err[0]);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A reader of the report file's pipe that leaves before the report is written makes the next
// write fail, which is reported as a failed write of the console would be (6420).
TEST(SpecialFiles, ReportFilePipeWhoseReaderLeaves) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), example("worked", "KORVENTAPSILUM.TSK"));
    const std::string fifo = dir.file("KORVENTAPSILUM.SON");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    int in[2], out[2], err[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    ASSERT_EQ(::write(in[1], "\n", 1), 1);
    ::close(in[1]);
    // The console pipe is filled before the run starts, so that the run waits at its first
    // console record, after the opening and before any report byte, until the test reads it.
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    std::size_t filled = 0;
    const std::string chunk(4096, '#');
    for (ssize_t n; (n = ::write(out[1], chunk.data(), chunk.size())) > 0;)
        filled += static_cast<std::size_t>(n);
    ::fcntl(out[1], F_SETFL, 0);
    pid_t pid = test::startProgram(dir.path(), in[0], out[1], err[1]);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The reader comes once the run is waiting in its opening (an alarm ends the wait should
    // the run never get there), and leaves at once.
    struct sigaction wake {
    }, previous{};
    wake.sa_handler = [](int) {};
    ::sigaction(SIGALRM, &wake, &previous);
    ::alarm(20);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    ::alarm(0);
    ::sigaction(SIGALRM, &previous, nullptr);
    ASSERT_GE(reader, 0) << "the run never opened the report file";
    ::close(reader);
    std::string shown = readToEnd(out[0]);
    ASSERT_GE(shown.size(), filled);
    const std::string console = example("worked", "console.out");
    EXPECT_EQ(shown.substr(filled), console.substr(0, console.find(kEnd)) + "\r\n");
    EXPECT_EQ(readToEnd(err[0]), ioReport(6420, "WRITE", "KORVENTAPSILUM.SON", "write failed"));
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

// Under a file-size limit a write beyond it fails and is reported with 6420, as any other
// failed write (the device is not full), instead of the run being killed by the signal of the
// limit with its files cut short and no report.
TEST(SpecialFiles, FileSizeLimitIsAReportedWriteFailure) {
    const std::string console = example("worked", "console.out");
    const std::string report = example("worked", "KORVENTAPSILUM.SON");
    const std::string consolePass = console.substr(0, console.find(kEnd));
    struct Case {
        std::string name;
        bool consoleInAFile;
        std::string out;  // the console's bytes, on the pipe or in the file
        std::string err;
        std::string reportAfter;
    };
    const Case cases[] = {
        // The report file's first block fits; the rest, written before the prompt, does not.
        {"report file", false, consolePass + "\r\n\r\n",
         ioReport(6420, "WRITE", "KORVENTAPSILUM.SON", "write failed"), report.substr(0, 1024)},
        // The console pass meets the limit; the report file was opened and never written.
        {"console on a file", true, console.substr(0, 1024),
         ioReport(6420, "WRITE", "CON", "write failed"), ""},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::writeFile(dir.file("KORVENTAPSILUM.TSK"), example("worked", "KORVENTAPSILUM.TSK"));
        test::RunOptions options{.stdinBytes = "\n", .fileSizeLimit = 1024};
        if (c.consoleInAFile) {
            options.stdoutPath = dir.file("console");
            test::writeFile(options.stdoutPath, "");
        }
        test::ProgramResult r = test::runProgram(dir.path(), options);
        EXPECT_EQ(r.signal, 0) << c.name;
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(c.consoleInAFile ? test::readFile(options.stdoutPath) : r.out, c.out) << c.name;
        EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.SON")), c.reportAfter) << c.name;
        EXPECT_EQ(test::readFile(dir.file("KORVENTAPSILUM.TSK")),
                  example("worked", "KORVENTAPSILUM.TSK"))
            << c.name;
    }
}

}  // namespace
}  // namespace korv
