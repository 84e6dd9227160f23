#include "programs/sweep/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace korv::sweep {

std::optional<std::vector<std::string>> commandLineWords(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> deviceName(const std::string&) {
    return std::nullopt;
}

bool descriptorOpen(int fd) {
    return ::fcntl(fd, F_GETFD) >= 0;
}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

void catchInterruptSignals(void (*handler)(int)) {
    // Every signal whose default action ends the process and that may be caught: sent by a
    // user, a shell, a batch system or a timer, or raised by a fault. (SIGPIPE and SIGXFSZ are
    // ignored from the start: a closed pipe or a size limit is a failed write.)
    for (int signal :
         {SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
          SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
          SIGSTKFLT,
#endif
#ifdef SIGPWR
          SIGPWR,
#endif
          SIGIO}) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        struct sigaction old {};
        // A signal ignored when the sweep was started (nohup, a background job) stays ignored,
        // and one already handled (by a sanitizer, for its report) keeps its handler.
        if (::sigaction(signal, nullptr, &old) == 0 && (old.sa_flags & SA_SIGINFO) == 0 &&
            old.sa_handler == SIG_DFL) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

void removeFromHandler(const char* name) {
    (void)::unlink(name);
}

void writeErrorFromHandler(const char* bytes, std::size_t size) {
    (void)!::write(STDERR_FILENO, bytes, size);
}

std::string systemMessage(int error) {
    return std::strerror(error);
}

}  // namespace korv::sweep
