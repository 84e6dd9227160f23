#include "core/closing.h"

#include <string>

namespace korv {

namespace {

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

std::optional<RunTimeError> promptAndRunReply(ConsoleDestination& console, ReportFile& report,
                                              ConsoleInput& input, std::string_view prompt) {
    // The report file is completed on disk before the user is asked anything, so that an
    // interrupt at the prompt cannot leave a report cut off at a block boundary.
    if (report.isOpen()) {
        report.writePending();
        if (report.failure()) {
            return report.failure();
        }
    }
    std::string bytes;
    if (console.lineOpen()) {
        bytes += kCrLf;
    }
    bytes += prompt;
    bytes += kCrLf;
    console.writeBytes(bytes);
    if (console.failure()) {
        return console.failure();
    }
    ReplyReading reading = input.readReply();
    if (reading.failure) {
        return reading.failure;
    }
    std::string& reply = reading.reply;
    while (!reply.empty() && (reply.back() == ' ' || reply.back() == '\t')) {
        reply.pop_back();
    }
    if (reply.size() >= 2) {
        input.runCommand(reply);
    }
    return std::nullopt;
}

std::optional<RunTimeError> stopRun(ConsoleDestination& console) {
    std::string bytes;
    if (console.lineOpen()) {
        bytes += kCrLf;
    }
    bytes += "Stop - Program terminated.\r\n";
    console.writeBytes(bytes);
    return console.failure();
}

}  // namespace korv
