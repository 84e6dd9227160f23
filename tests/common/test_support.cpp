#include "common/test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "core/report_layout.h"

namespace korv::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korv-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    ::chmod(path_.c_str(), 0777);  // a test may run the program as an unprivileged user
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::all, ec);
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

int openBytes(const std::string& bytes) {
    std::string name = (std::filesystem::temp_directory_path() / "korv-bytes-XXXXXX").string();
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    ::unlink(name.c_str());
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            throw std::runtime_error("write failed");
        }
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

bool dropPrivileges(uid_t user) {
    if (::geteuid() != 0) {
        return true;
    }
    return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
}

// The program and the source tree as the build placed them; the environment may point
// elsewhere (to test another build of the program).
std::string programPath() {
    const char* p = std::getenv("KORV_PROGRAM");
    return p != nullptr ? p : KORV_PROGRAM_PATH;
}

std::string sweepProgramPath() {
    const char* p = std::getenv("KORV_SWEEP_PROGRAM");
    return p != nullptr ? p : KORV_SWEEP_PATH;
}

std::string sourceDir() {
    const char* p = std::getenv("KORV_SOURCE_DIR");
    return p != nullptr ? p : KORV_SOURCE_PATH;
}

pid_t startProgram(const std::string& directory, int in, int out, int err) {
    std::string program = programPath();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (::chdir(directory.c_str()) != 0) {
            ::_exit(126);
        }
        ::execl(program.c_str(), program.c_str(), nullptr);
        ::_exit(127);
    }
    return pid;
}

ProgramResult runProgram(const std::string& directory, const RunOptions& options) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
    int inPipe[2], outPipe[2], errPipe[2];
    if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
        ::pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::string program = options.program.empty() ? programPath() : options.program;
    // An unprivileged run may not be able to reach the program's path (a checkout in a
    // directory only root may enter), so it runs the program through a descriptor opened now.
    int programFd = -1;
    if (options.runAs) {
        programFd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
        if (programFd < 0) {
            throw std::runtime_error("cannot open " + program);
        }
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        if (options.stdinClosed) {
            ::close(0);
        } else {
            ::dup2(inPipe[0], 0);
        }
        if (options.stdoutClosed) {
            ::close(1);
        } else if (!options.stdoutPath.empty()) {
            int fd = ::open(options.stdoutPath.c_str(), O_WRONLY);
            if (fd < 0)
                ::_exit(124);
            ::dup2(fd, 1);
            ::close(fd);
        } else {
            ::dup2(outPipe[1], 1);
        }
        if (options.stderrClosed) {
            ::close(2);
        } else {
            ::dup2(errPipe[1], 2);
        }
        if (::chdir(directory.c_str()) != 0) {
            ::_exit(126);
        }
        if (options.fileSizeLimit) {
            const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                ::_exit(123);
            }
        }
        if (options.runAs && !dropPrivileges(*options.runAs)) {
            ::_exit(125);
        }
        if (options.addressSpaceLimit) {
            rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) {
                ::_exit(123);
            }
        }
        std::vector<char*> argv;
        argv.push_back(program.data());
        std::vector<std::string> args = options.arguments;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (programFd >= 0) {
            ::fexecve(programFd, argv.data(), environ);
        } else {
            ::execv(program.c_str(), argv.data());
        }
        ::_exit(127);
    }
    if (programFd >= 0) {
        ::close(programFd);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // Feed standard input and drain both outputs together, so no pipe fills up.
    std::size_t fed = 0;
    bool inOpen = true;
    if (options.stdinBytes.empty()) {
        ::close(inPipe[1]);
        inOpen = false;
    }
    ProgramResult result;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[3];
        int n = 0;
        int outIndex = -1, errIndex = -1, inIndex = -1;
        if (outOpen) {
            fds[n] = {outPipe[0], POLLIN, 0};
            outIndex = n++;
        }
        if (errOpen) {
            fds[n] = {errPipe[0], POLLIN, 0};
            errIndex = n++;
        }
        if (inOpen) {
            fds[n] = {inPipe[1], POLLOUT, 0};
            inIndex = n++;
        }
        if (::poll(fds, static_cast<nfds_t>(n), 30000) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        auto drain = [&](int index, int fd, std::string& into, bool& open) {
            if (index >= 0 && fds[index].revents != 0) {
                ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0) {
                    open = false;
                } else {
                    into.append(buffer, static_cast<std::size_t>(got));
                }
            }
        };
        drain(outIndex, outPipe[0], result.out, outOpen);
        drain(errIndex, errPipe[0], result.err, errOpen);
        if (inIndex >= 0 && fds[inIndex].revents != 0) {
            ssize_t put = ::write(inPipe[1], options.stdinBytes.data() + fed,
                                  options.stdinBytes.size() - fed);
            if (put > 0) {
                fed += static_cast<std::size_t>(put);
            }
            if (put <= 0 || fed == options.stdinBytes.size()) {
                ::close(inPipe[1]);
                inOpen = false;
            }
        }
    }
    if (inOpen) {
        ::close(inPipe[1]);
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> splitFields(const std::string& row) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = row.find(',', start);
        fields.push_back(row.substr(start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

const std::map<std::string, std::string>& workedDeckTexts() {
    static const std::map<std::string, std::string> worked = {
        {"Vs", "15.0"},   {"Pe", "5000."}, {"w", "0.25"}, {"t", "0.18"},     {"Z", "4"},
        {"D", "5.0"},     {"N", "120."},   {"Ds", "4.0"}, {"Pa", "101325."}, {"Pv", "1700."},
        {"RHO", "1025."}, {"G", "9.81"},   {"k", "0.2"}};
    return worked;
}

std::string workedDeckWith(std::map<std::string, std::string> texts, const std::string& title) {
    for (const auto& [name, text] : workedDeckTexts()) texts.emplace(name, text);
    std::string deck = title + "\r\n";
    for (int i = 1; i < 10; ++i) deck += "HEADING\r\n";
    for (std::vector<const char*> names : std::vector<std::vector<const char*>>{{"Vs"},
                                                                                {"Pe"},
                                                                                {"w", "t"},
                                                                                {"Z", "D", "N"},
                                                                                {"Ds"},
                                                                                {"Pa", "Pv"},
                                                                                {"RHO", "G"},
                                                                                {"k"}}) {
        deck += "LABEL\r\n";
        for (const char* n : names) deck += texts.at(n) + " ";
        deck += "\r\n";
    }
    return deck;
}

ProgramResult runSweep(const std::string& directory, std::vector<std::string> arguments,
                       RunOptions options) {
    options.program = sweepProgramPath();
    options.arguments = std::move(arguments);
    return runProgram(directory, options);
}

MainProgramFields mainProgramFields(const std::string& deck) {
    TempDir dir;
    writeFile(dir.file("KORVENTAPSILUM.TSK"), deck);
    RunOptions options;
    options.stdinBytes = "\n";
    MainProgramFields result;
    result.run = runProgram(dir.path(), options);
    const std::string& out = result.run.out;
    for (ResultLine line : kResultLines) {
        std::span<const LayoutItem> layout = resultLineLayout(line);
        std::string literal(layout[0].text.substr(1));  // the console drops the first blank
        std::size_t at = out.find(literal);
        std::string field;
        if (at != std::string::npos) {
            field = out.substr(at + literal.size(), static_cast<std::size_t>(layout[1].width));
            field.erase(0, field.find_first_not_of(' '));
        }
        result.fields.push_back(field);
    }
    return result;
}

}  // namespace korv::test
