#include "support/reply.h"

#include <unistd.h>

#include <cerrno>

#include "support/run_time_error.h"

namespace korv {

namespace {

// Reads the reply from a terminal: one read of at most 128 bytes. On this system a terminal
// delivers the typed line with a line feed (not CR LF), which is dropped. A longer typed line
// is cut to 126 characters and the rest of it is read and thrown away, so that nothing of it
// is left for the shell to run after the program ends.
std::string readTerminalReply() {
    char buffer[kReplyLimitPiped];
    ssize_t n;
    do {
        n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        return {};
    }
    std::size_t size = static_cast<std::size_t>(n);
    bool lineComplete = buffer[size - 1] == '\n';
    if (lineComplete) {
        --size;
        if (size > 0 && buffer[size - 1] == '\r') {
            --size;
        }
    } else if (size == sizeof buffer) {
        char rest[256];
        for (;;) {
            ssize_t m = ::read(STDIN_FILENO, rest, sizeof rest);
            if (m < 0 && errno == EINTR) {
                continue;
            }
            if (m <= 0 || rest[m - 1] == '\n') {
                break;
            }
        }
    }
    if (size > kReplyLimitTerminal) {
        size = kReplyLimitTerminal;
    }
    return std::string(buffer, size);
}

// Reads the reply from a pipe or file, one byte at a time so that nothing after the line is
// taken from a shared input: up to the first CR or LF, keeping the first 128 bytes; after a
// CR the next byte is skipped unexamined. Standard input that is already at its end is 6501.
std::string readPipedReply() {
    std::string reply;
    bool any = false;
    for (;;) {
        char c;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failIo(errnum::kReadFailed, kLabelWrite, kConsoleUnit);
        }
        if (n == 0) {
            if (!any) {
                failIo(errnum::kEndOfFile, kLabelWrite, kConsoleUnit);
            }
            return reply;
        }
        any = true;
        if (c == '\n') {
            return reply;
        }
        if (c == '\r') {
            do {
                n = ::read(STDIN_FILENO, &c, 1);
            } while (n < 0 && errno == EINTR);
            return reply;
        }
        if (reply.size() < kReplyLimitPiped) {
            reply.push_back(c);
        }
    }
}

}  // namespace

std::string readReply() {
    return ::isatty(STDIN_FILENO) ? readTerminalReply() : readPipedReply();
}

}  // namespace korv
