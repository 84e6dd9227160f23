#include "programs/sweep/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace korv::sweep {

bool descriptorOpen(int fd) {
    return ::fcntl(fd, F_GETFD) >= 0;
}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

void catchInterruptSignals(void (*handler)(int)) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        struct sigaction old {};
        // A signal ignored when the sweep was started (nohup, a background job) stays ignored.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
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
