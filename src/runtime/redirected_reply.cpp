#include "core/run_end.h"
#include "core/run_time_error.h"
#include "runtime/reply.h"

namespace korv {

ReplyReading readRedirectedReply(const std::function<int(char&)>& readByte) {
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
