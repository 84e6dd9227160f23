#include "core/run_end.h"
#include "core/run_time_error.h"
#include "runtime/reply.h"

namespace korv {

ReplyReading readRedirectedReply(const std::function<int(char&)>& readByte) {
    // The reply is read by the closing prompt's own console statement, which writes the prompt
    // and then reads the line: a failed or ended reading is reported under that statement,
    // WRITE(CON), as the reports users compare with show it and the README lists it (6500 and
    // 6501 at the prompt), not under a READ the run never made.
    std::string reply;
    bool any = false;
    for (;;) {
        char c;
        int n = readByte(c);
        if (n < 0) {
            return {reply, ioError(errnum::kReadFailed, kLabelWrite, kConsoleUnit)};
        }
        if (n == 0) {
            if (!any) {
                return {reply, ioError(errnum::kEndOfFile, kLabelWrite, kConsoleUnit)};
            }
            return {reply, std::nullopt};
        }
        any = true;
        if (c == '\n') {
            return {reply, std::nullopt};
        }
        if (c == '\r') {
            (void)readByte(c);
            return {reply, std::nullopt};
        }
        if (reply.size() < kReplyLimitPiped) {
            reply.push_back(c);
        }
    }
}

}  // namespace korv
