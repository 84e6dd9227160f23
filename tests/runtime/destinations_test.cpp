#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "common/test_support.h"
#include "core/closing.h"
#include "core/console.h"
#include "core/field_editing.h"
#include "core/report_file.h"
#include "core/run_end.h"
#include "runtime/file_sinks.h"
#include "runtime/program_run.h"
#include "runtime/reply.h"

namespace korv {
namespace {

std::string readAll(int fd) {
    std::string out;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

// ---- Console ------------------------------------------------------------------------------

TEST(ConsoleDestination, CarriageControlBytes) {
    struct Case {
        std::vector<std::string> records;
        std::string bytes;
    };
    const Case cases[] = {
        // The first record of a run, empty, writes nothing but opens the line.
        {{"", "  TITLE"}, "\r\n TITLE"},
        {{" A", " B"}, "A\r\nB"},
        {{" A", "", " B"}, "A\r\n\r\nB"},
        {{"0A", "0B"}, "\r\nA\r\n\r\nB"},
        {{"1A", " B"}, "\r\n\f\r \rA\r\nB"},
        {{" A", "+B"}, "A\rB"},
        {{"XA"}, "A"},  // any other character acts as a blank
    };
    for (const auto& c : cases) {
        int fd = test::openBytes("");
        DescriptorSink sink(fd);
        ConsoleDestination console(sink);
        for (const auto& r : c.records) console.writeRecord(r);
        EXPECT_EQ(readAll(fd), c.bytes);
        EXPECT_TRUE(console.lineOpen());
        ::close(fd);
    }
}

// One write per record: what reaches a pipe arrives record by record, prefix and text
// together.
TEST(ConsoleDestination, OneWritePerRecord) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    DescriptorSink sink(p[1]);
    ConsoleDestination console(sink);
    console.writeRecord(" A");
    console.writeRecord("  BB");
    char buffer[64];
    ssize_t n = ::read(p[0], buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "A\r\n BB");
    ::close(p[0]);
    ::close(p[1]);
}

// ---- Report file ----------------------------------------------------------------------------

class ReportFileTest : public ::testing::Test {
  protected:
    std::string path() const { return dir_.file("KORVENTAPSILUM.SON"); }
    static int numberOf(const std::optional<RunTimeError>& failure) {
        return failure ? failure->number : 0;
    }
    test::TempDir dir_;
};

TEST_F(ReportFileTest, RecordsWithCrLfThroughTheBlock) {
    ReportFile file;
    ReportFileSink sink;
    ASSERT_FALSE(openReportFileInto(file, sink, path()));
    EXPECT_EQ(test::readFile(path()), "");  // the opening writes nothing
    std::string expected;
    const std::string record(98, 'r');  // 100 bytes with CR LF
    for (int i = 0; i < 11; ++i) {
        file.writeRecord(record);
        expected += record + "\r\n";
    }
    file.writeRecord("");
    expected += "\r\n";
    // Only whole blocks have reached the file so far.
    EXPECT_EQ(test::readFile(path()), expected.substr(0, 1024));
    file.writePending();
    EXPECT_EQ(test::readFile(path()), expected);
    file.writeRecord(" LAST");
    expected += " LAST\r\n";
    EXPECT_EQ(file.complete(), 0);
    EXPECT_EQ(test::readFile(path()), expected);
}

TEST_F(ReportFileTest, ExistingFileIsKeptUntilTheFirstRecordThenReplaced) {
    test::writeFile(path(), std::string(5000, 'o'));
    ReportFile file;
    ReportFileSink sink;
    ASSERT_FALSE(openReportFileInto(file, sink, path()));
    EXPECT_EQ(test::readFile(path()), std::string(5000, 'o'));
    file.writeRecord(" NEW");
    EXPECT_EQ(test::readFile(path()), "");
    EXPECT_EQ(file.complete(), 0);
    EXPECT_EQ(test::readFile(path()), " NEW\r\n");
}

TEST_F(ReportFileTest, OpeningFailures) {
    ASSERT_EQ(::mkdir(path().c_str(), 0777), 0);
    ReportFile file;
    ReportFileSink sink;
    EXPECT_EQ(numberOf(openReportFileInto(file, sink, path())), 6414);
    EXPECT_EQ(numberOf(openReportFileInto(file, sink, dir_.file("missing/KORVENTAPSILUM.SON"))),
              6416);
    EXPECT_EQ(numberOf(openReportFileInto(file, sink, dir_.file(std::string(300, 'n')))), 6412);
}

TEST_F(ReportFileTest, FullDeviceIs6422) {
    ASSERT_EQ(::symlink("/dev/full", path().c_str()), 0);
    ReportFile file;
    ReportFileSink sink;
    ASSERT_FALSE(openReportFileInto(file, sink, path()));
    for (int i = 0; i < 100; ++i) {
        file.writeRecord(std::string(50, 'x'));
    }
    EXPECT_EQ(numberOf(file.failure()), 6422);
}

TEST_F(ReportFileTest, NullDeviceNeedsNoEmptying) {
    ASSERT_EQ(::symlink("/dev/null", path().c_str()), 0);
    ReportFile file;
    ReportFileSink sink;
    ASSERT_FALSE(openReportFileInto(file, sink, path()));
    for (int i = 0; i < 100; ++i) {
        file.writeRecord(std::string(50, 'x'));
    }
    file.writePending();
    EXPECT_EQ(numberOf(file.failure()), 0);
    EXPECT_EQ(file.complete(), 0);
}

// A file that may only be read: the read-write open is refused, the read-only one succeeds,
// and the first write is refused. Root may write anything, so the child drops to an ordinary
// user first.
TEST_F(ReportFileTest, ReadOnlyFileIsRefusedAtItsFirstWrite) {
    for (std::string contents : {"old report\r\n", ""}) {
        test::writeFile(path(), contents);
        ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            // The scratch directory's parent may be closed to that user: enter it first and
            // name the file relative to it.
            if (::chdir(dir_.path().c_str()) != 0 || !test::dropPrivileges(test::kUnprivilegedUser))
                ::_exit(90);
            ReportFile file;
            ReportFileSink sink;
            int number = numberOf(openReportFileInto(file, sink, "KORVENTAPSILUM.SON"));
            if (number == 0) {
                file.writeRecord(" A");
                file.writePending();
                number = numberOf(file.failure());
            }
            ::_exit(number == 6421 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "contents '" << contents << "'";
        EXPECT_EQ(test::readFile(path()), contents);
        ::unlink(path().c_str());
    }
}

// ---- The reply at the closing prompt ---------------------------------------------------------

// Runs readReply with the bytes as standard input; returns the reply and what is left of the
// input afterwards, or the error number that ended the run.
struct ReplyOutcome {
    std::string reply;
    std::string rest;
    int error = 0;
};

ReplyOutcome replyFrom(const std::string& bytes) {
    int saved = ::dup(0);
    int fd = test::openBytes(bytes);
    ::dup2(fd, 0);
    ReplyOutcome out;
    ReplyReading reading = readReply();
    if (reading.failure) {
        out.error = reading.failure->number;
        EXPECT_EQ(reading.failure->label, ": WRITE(");
        EXPECT_EQ(reading.failure->unitName, "CON");
    } else {
        out.reply = reading.reply;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(0, buffer, sizeof buffer)) > 0)
            out.rest.append(buffer, static_cast<std::size_t>(n));
    }
    ::dup2(saved, 0);
    ::close(saved);
    ::close(fd);
    return out;
}

TEST(ReadReply, PipedInputByteRules) {
    struct Case {
        std::string bytes, reply, rest;
        int error;
    };
    const std::string long200(200, 'L');
    const Case cases[] = {
        {"\n", "", "", 0},
        {"x\n", "x", "", 0},
        {"echo hi  \nnext\n", "echo hi  ", "next\n", 0},
        {"ab\r\nnext\n", "ab", "next\n", 0},
        {"ab\rcd\n", "ab", "d\n", 0},  // the byte after a CR is skipped unexamined
        {"no line end", "no line end", "", 0},
        {long200 + "\nnext\n", long200.substr(0, 128), "next\n", 0},
        {"", "", "", 6501},
    };
    for (const auto& c : cases) {
        ReplyOutcome o = replyFrom(c.bytes);
        EXPECT_EQ(o.reply, c.reply) << c.bytes;
        EXPECT_EQ(o.rest, c.rest) << c.bytes;
        EXPECT_EQ(o.error, c.error) << c.bytes;
    }
}

// What readReply makes of the given bytes typed at a terminal (a pseudo-terminal in canonical
// mode, without echo): the reply, or none when it has not come back within a generous
// deadline (it waits for a line that never comes), and what is left for whoever reads next.
// The reply is read in a child, so that a read that waits forever cannot hang the test.
struct TerminalOutcome {
    std::optional<std::string> reply;
    std::string rest;
};

TerminalOutcome replyAtTerminal(const std::string& typed, std::size_t restExpected) {
    constexpr int kDeadlineMs = 5000;
    TerminalOutcome out;
    int master, slave;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty";
        return out;
    }
    termios mode{};
    ::tcgetattr(slave, &mode);
    mode.c_lflag |= ICANON;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    mode.c_cc[VEOF] = 4;  // Ctrl-D
    ::tcsetattr(slave, TCSANOW, &mode);
    EXPECT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

    int result[2];
    EXPECT_EQ(::pipe(result), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(slave, 0);
        std::string reply = readReply().reply;
        ssize_t n = ::write(result[1], reply.data(), reply.size());
        ::_exit(n == static_cast<ssize_t>(reply.size()) ? 0 : 1);
    }
    ::close(result[1]);
    std::string got;
    for (;;) {
        pollfd p{result[0], POLLIN, 0};
        if (::poll(&p, 1, kDeadlineMs) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        char buffer[512];
        ssize_t n = ::read(result[0], buffer, sizeof buffer);
        if (n <= 0) {
            out.reply = got;
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out.reply && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        out.reply.reset();
    }

    // The terminal takes typed bytes in the background: wait for the expected rest, then take
    // whatever else is already there.
    for (;;) {
        pollfd p{slave, POLLIN, 0};
        if (::poll(&p, 1, out.rest.size() < restExpected ? kDeadlineMs : 0) <= 0) {
            break;
        }
        char buffer[512];
        ssize_t n = ::read(slave, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        out.rest.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(result[0]);
    ::close(slave);
    ::close(master);
    return out;
}

// At a terminal the line comes in one read: it is cut to 126 characters and the rest of a
// longer line is read and thrown away, leaving the next typed line for whoever reads next. A
// line ended by Ctrl-D has no line feed: the reply goes on at once all the same.
TEST(ReadReply, TerminalCutsTo126AndDiscardsTheRestOfTheLine) {
    struct Case {
        std::string typed, reply, rest;
    };
    const std::string eof = "\x04";  // Ctrl-D
    const Case cases[] = {
        {"short reply\n", "short reply", ""},
        {std::string(300, 'T') + "\nNEXT\n", std::string(126, 'T'), "NEXT\n"},
        {std::string(127, 'U') + "\n", std::string(126, 'U'), ""},  // the read holds it whole
        {std::string(128, 'V') + "\nNEXT\n", std::string(126, 'V'), "NEXT\n"},
        {"ab" + eof, "ab", ""},
        {eof + "NEXT\n", "", "NEXT\n"},  // Ctrl-D on an empty line: an empty reply
        {std::string(100, 'C') + eof + "NEXT\n", std::string(100, 'C'), "NEXT\n"},
        {std::string(200, 'D') + eof, std::string(126, 'D'), ""},
        {std::string(200, 'E') + eof + "NEXT\n", std::string(126, 'E'), "NEXT\n"},
        // Lines that end exactly where the first read, or a further one, stops.
        {std::string(128, 'F') + eof, std::string(126, 'F'), ""},
        {std::string(384, 'G') + eof, std::string(126, 'G'), ""},
        {std::string(640, 'H') + "\nNEXT\n", std::string(126, 'H'), "NEXT\n"},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.typed.size()) + " bytes typed, ending " +
                                 (c.typed.find(eof) != std::string::npos ? "Ctrl-D" : "LF");
        TerminalOutcome o = replyAtTerminal(c.typed, c.rest.size());
        if (!o.reply) {
            ADD_FAILURE() << name << ": no reply, still waiting";
            continue;
        }
        EXPECT_EQ(*o.reply, c.reply) << name;
        EXPECT_EQ(o.rest, c.rest) << name;
    }
}

// ---- The end of a run, in a child process ---------------------------------------------------

struct ChildResult {
    std::string out;
    int status;
};

// Runs the body in a child whose standard output goes to a file and whose standard input
// holds the given bytes.
ChildResult inChild(const std::string& input, const std::function<void()>& body) {
    int out = test::openBytes("");
    int in = test::openBytes(input);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, 1);
        ::dup2(in, 0);
        body();
        ::_exit(99);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildResult r{readAll(out), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    ::close(out);
    ::close(in);
    return r;
}

// The close of a run as the program makes it: the prompt, the stop and the end of the run,
// whose status ends the child.
[[noreturn]] void closeRun(ConsoleDestination& console, ReportFile& report,
                           std::string_view prompt) {
    StandardConsoleInput input;
    RunOutcome outcome{promptAndRunReply(console, report, input, prompt)};
    if (!outcome.failure) {
        outcome.failure = stopRun(console);
    }
    DescriptorSink errors(2);
    ::_exit(finishRun(outcome, &report, &console, errors));
}

TEST(EndOfRun, PromptAndStopBytes) {
    ChildResult r = inChild("\n", [] {
        DescriptorSink out(1);
        ConsoleDestination console(out);
        ReportFile report;
        ReportFileSink reportSink;
        console.writeRecord("  LAST LINE");
        console.writeRecord(" ");
        closeRun(console, report, "BITIRMEK ICIN `ENTER`A BASIN");
    });
    EXPECT_EQ(
        r.out,
        " LAST LINE\r\n\r\nBITIRMEK ICIN `ENTER`A BASIN\r\n\r\nStop - Program terminated.\r\n\r\n");
    EXPECT_EQ(r.status, 0);
}

TEST(EndOfRun, AReplyOfTwoCharactersRunsACommand) {
    test::TempDir dir;
    const std::string marker = dir.file("ran");
    struct Case {
        std::string reply;
        bool runs;
    };
    const Case cases[] = {{"touch " + marker + " \t\n", true}, {"x\n", false}, {" \t \n", false}};
    for (const auto& c : cases) {
        ::unlink(marker.c_str());
        ChildResult r = inChild(c.reply, [] {
            DescriptorSink out(1);
            ConsoleDestination console(out);
            ReportFile report;
            ReportFileSink reportSink;
            closeRun(console, report, "P");
        });
        EXPECT_EQ(test::fileExists(marker), c.runs) << c.reply;
        EXPECT_EQ(r.out, "P\r\nStop - Program terminated.\r\n");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(EndOfRun, EmptyInputAtThePromptIs6501) {
    ChildResult r = inChild("", [] {
        DescriptorSink out(1);
        ConsoleDestination console(out);
        ReportFile report;
        ReportFileSink reportSink;
        console.writeRecord(" A");
        closeRun(console, report, "P");
    });
    EXPECT_EQ(r.out, "A\r\nP\r\n\r\n");
    EXPECT_EQ(r.status, 1);
}

TEST(EndOfRun, ReportFileCompletedBeforeThePromptAndAtTheEnd) {
    test::TempDir dir;
    const std::string path = dir.file("R.SON");
    const std::string marker = dir.file("size");
    ChildResult r = inChild("stat -c %s " + path + " > " + marker + "\n", [&] {
        DescriptorSink out(1);
        ConsoleDestination console(out);
        ReportFile report;
        ReportFileSink reportSink;
        if (openReportFileInto(report, reportSink, path)) {
            ::_exit(98);
        }
        for (int i = 0; i < 30; ++i) report.writeRecord(std::string(48, 'x'));
        StandardConsoleInput input;
        RunOutcome outcome{promptAndRunReply(console, report, input, "P")};
        report.writeRecord(" AFTER");
        if (!outcome.failure) {
            outcome.failure = stopRun(console);
        }
        DescriptorSink errors(2);
        ::_exit(finishRun(outcome, &report, &console, errors));
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(test::readFile(marker), "1500\n");  // all 30 records while the prompt waited
    EXPECT_EQ(test::readFile(path).size(), 1508u);
}

// A failure while the report file is completed at the end: reported with the closing label,
// and the run does not end with success.
TEST(EndOfRun, FailureWhileCompletingTheReportFile) {
    test::TempDir dir;
    const std::string path = dir.file("R.SON");
    ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0);
    int err = test::openBytes("");
    pid_t pid = ::fork();
    if (pid == 0) {
        int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(err, 2);
        DescriptorSink out(1);
        ConsoleDestination console(out);
        ReportFile report;
        ReportFileSink reportSink;
        if (openReportFileInto(report, reportSink, path)) {
            ::_exit(98);
        }
        report.writeRecord(" A");
        DescriptorSink errors(2);
        ::_exit(finishRun(RunOutcome{}, &report, &console, errors));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(readAll(err), "\r\nrun-time error F6422: CLOSE(" + path + ")\r\n- device full\r\n");
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    ::close(err);
}

}  // namespace
}  // namespace korv
