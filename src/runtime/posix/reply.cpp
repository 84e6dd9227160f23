#include "runtime/reply.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "core/run_end.h"
#include "core/run_time_error.h"

namespace korv {

namespace {

// True when standard input already holds bytes that a read would return without waiting.
bool inputWaiting() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, 0);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

// Reads and throws away the rest of a typed line that did not fit the reply, so that nothing
// of it is left for the shell to run after the program ends. A terminal that hands over one
// line at a time holds the whole line before the first read returns: a read that returns
// fewer bytes than asked for ends the line even without a line feed (Ctrl-D ended it), and a
// line that ended exactly where a read stopped leaves nothing waiting. A terminal that does
// not work by lines is read up to the line feed.
void discardRestOfLine() {
    termios mode{};
    const bool byLines = ::tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_lflag & ICANON) != 0;
    char rest[256];
    for (;;) {
        if (byLines && !inputWaiting()) {
            return;
        }
        ssize_t m = ::read(STDIN_FILENO, rest, sizeof rest);
        if (m < 0 && errno == EINTR) {
            continue;
        }
        if (m <= 0 || rest[m - 1] == '\n') {
            return;
        }
        if (byLines && static_cast<std::size_t>(m) < sizeof rest) {
            return;
        }
    }
}

// Reads the reply from a terminal: one read of at most 128 bytes. On this system a terminal
// delivers the typed line with a line feed (not CR LF), which is dropped; a line ended with
// Ctrl-D comes without one. A longer typed line is cut to 126 characters and the rest of it
// is thrown away.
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
        discardRestOfLine();
    }
    if (size > kReplyLimitTerminal) {
        size = kReplyLimitTerminal;
    }
    return std::string(buffer, size);
}

// One byte of standard input: 1, 0 at its end, or -1 when it cannot be read.
int readInputByte(char& c) {
    ssize_t n;
    do {
        n = ::read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}

}  // namespace

ReplyReading readReply() {
    if (::isatty(STDIN_FILENO)) {
        return {readTerminalReply(), std::nullopt};
    }
    return readRedirectedReply(readInputByte);
}

}  // namespace korv
