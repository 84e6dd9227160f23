// Helpers shared by the tests: scratch directories, files, and running the real program as a
// child process.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/run_time_error.h"

namespace korv::test {

// A fresh scratch directory, removed with its contents at the end of the scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// A file opened for reading with the given contents (an unlinked temporary file).
int openBytes(const std::string& bytes);

// The ordinary user that runs take as root, so that file permissions apply to them.
inline constexpr uid_t kUnprivilegedUser = 65534;

// In a child about to run as that user: drops the supplementary groups, the group and the user
// (a no-op when not root). False when a step fails. Whatever the child reaches afterwards must
// be reachable by that user: a checkout or TMPDIR may sit in a directory only root may enter,
// so the child enters its directory before dropping and names files relative to it.
bool dropPrivileges(uid_t user);

struct ProgramResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or -1 when ended by a signal
    int signal = 0;
};

struct RunOptions {
    std::string stdinBytes;
    bool stdinClosed = false;            // standard input closed
    bool stdoutClosed = false;           // standard output closed
    std::string stdoutPath;              // standard output opened on this file instead of a pipe
    bool stderrClosed = false;           // standard error closed
    std::optional<uid_t> runAs;          // drop to this user (when running as root)
    std::vector<std::string> arguments;  // command-line arguments, which the program ignores
    std::optional<unsigned long long> addressSpaceLimit;  // RLIMIT_AS of the run, in bytes
    // The largest file the program may write, in bytes (no limit when not given).
    std::optional<rlim_t> fileSizeLimit;
    std::string program;  // another program to run (the sweep), if not empty
};

// Runs the program under test in the directory, feeding standard input and
// collecting standard output and standard error byte for byte.
ProgramResult runProgram(const std::string& directory, const RunOptions& options = {});

// Starts the program in the directory with the given descriptors as its standard input,
// output and error, and returns its process id; the caller waits for it.
pid_t startProgram(const std::string& directory, int in, int out, int err);

// ---- Whole runs of the sweep.

// The lines of a text whose lines end in CR LF (the last one with or without).
std::vector<std::string> splitLines(const std::string& text);
// Plain CSV fields (the tests' deck names need no quoting).
std::vector<std::string> splitFields(const std::string& row);
// The worked example's value texts, by input name.
const std::map<std::string, std::string>& workedDeckTexts();
// A deck with the worked example's values but for the given texts (input name to text).
std::string workedDeckWith(std::map<std::string, std::string> texts, const std::string& title);
// korventapsilum-sweep run in the directory with these arguments.
ProgramResult runSweep(const std::string& directory, std::vector<std::string> arguments,
                       RunOptions options = {});

// What korventapsilum prints for a deck: each result line's field text without its leading
// blanks (empty from a faulted line on), and the whole run.
struct MainProgramFields {
    std::vector<std::string> fields;
    ProgramResult run;
};
MainProgramFields mainProgramFields(const std::string& deck);

std::string programPath();
std::string sweepProgramPath();
std::string sourceDir();

}  // namespace korv::test
