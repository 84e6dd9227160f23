#include "support/closing.h"

#include <string>

#include "support/command.h"
#include "support/reply.h"
#include "support/run_end.h"

namespace korv {

namespace {

ConsoleDestination* gConsole = nullptr;
ReportFile* gReport = nullptr;

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

void registerConsole(ConsoleDestination* console) {
    gConsole = console;
    completeAtRunEnd(RunEndSlot::console, console);
}
void registerReportFile(ReportFile* report) {
    gReport = report;
    completeAtRunEnd(RunEndSlot::reportFile, report);
}

void pauseForEnter(std::string_view prompt) {
    // The report file is completed on disk before the user is asked anything, so that an
    // interrupt at the prompt cannot leave a report cut off at a block boundary.
    if (gReport != nullptr && gReport->isOpen()) {
        gReport->writePending();
    }
    std::string bytes;
    if (gConsole->lineOpen()) {
        bytes += kCrLf;
    }
    bytes += prompt;
    bytes += kCrLf;
    gConsole->writeBytes(bytes);

    std::string reply = readReply();
    while (!reply.empty() && (reply.back() == ' ' || reply.back() == '\t')) {
        reply.pop_back();
    }
    if (reply.size() >= 2) {
        runCommand(reply);
    }
}

void stopRun() {
    std::string bytes;
    if (gConsole->lineOpen()) {
        bytes += kCrLf;
    }
    bytes += "Stop - Program terminated.\r\n";
    gConsole->writeBytes(bytes);
    finishRun(0);
}

}  // namespace korv
