// The reply line at the closing prompt on Windows: from a console, or from redirected input.
#include "runtime/reply.h"

#include <io.h>
#include <windows.h>

#include "core/run_end.h"
#include "core/run_time_error.h"

namespace korv {

namespace {

// Reads the reply from a console: one read of at most 128 bytes. The console hands over the
// typed line with CR LF, which is dropped. A longer line is cut to 126 characters and the rest
// of it is read and thrown away, so that nothing of it is left for the command processor that
// started the program.
std::string readConsoleReply(HANDLE input) {
    char buffer[kReplyLimitPiped];
    DWORD n = 0;
    if (!::ReadFile(input, buffer, sizeof buffer, &n, nullptr) || n == 0) {
        return {};
    }
    std::size_t size = n;
    if (buffer[size - 1] == '\n') {
        --size;
        if (size > 0 && buffer[size - 1] == '\r') {
            --size;
        }
    } else if (size == sizeof buffer) {
        // The line did not fit: the console still holds the rest of it, up to its LF. (A
        // shorter read without a line end, Ctrl+Z, ends the line as it is.)
        char rest[256];
        DWORD m = 0;
        while (::ReadFile(input, rest, sizeof rest, &m, nullptr) && m > 0 && rest[m - 1] != '\n') {
        }
        if (buffer[size - 1] == '\r') {
            --size;
        }
    }
    if (size > kReplyLimitTerminal) {
        size = kReplyLimitTerminal;
    }
    return std::string(buffer, size);
}

// One byte of redirected input: 1, 0 at its end (a pipe whose writer is gone ends it too), or
// -1 when it cannot be read.
int readByte(HANDLE input, char& c) {
    DWORD n = 0;
    if (!::ReadFile(input, &c, 1, &n, nullptr)) {
        DWORD error = ::GetLastError();
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return n == 1 ? 1 : 0;
}

}  // namespace

ReplyReading readReply() {
    HANDLE input = reinterpret_cast<HANDLE>(::_get_osfhandle(0));
    DWORD mode;
    // A console answers for its mode; NUL is a character device too, but not a console.
    if (input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode)) {
        return {readConsoleReply(input), std::nullopt};
    }
    return readRedirectedReply([input](char& c) { return readByte(input, c); });
}

}  // namespace korv
