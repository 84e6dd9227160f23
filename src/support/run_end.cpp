#include "support/run_end.h"

#include <unistd.h>

#include <string>

#include "support/console.h"
#include "support/posix_io.h"
#include "support/report_file.h"

namespace korv {

RunTimeError ioError(int number, std::string_view label, std::string_view unitName) {
    RunTimeError error;
    error.letter = 'F';
    error.number = number;
    error.label = label;
    error.unitName = std::string(unitName);
    error.message = std::string(ioMessage(number));
    return error;
}

void writeRunTimeError(const RunTimeError& error) {
    std::string bytes = formatRunTimeError(error);
    (void)writeAll(STDERR_FILENO, bytes.data(), bytes.size());
}

int finishRun(const RunOutcome& outcome, ReportFile* report, ConsoleDestination* console) {
    int status = outcome.status();
    if (outcome.failure) {
        writeRunTimeError(*outcome.failure);
    }
    if (report != nullptr) {
        if (int error = report->complete(); error != 0) {
            writeRunTimeError(ioError(error, kLabelClose, report->path()));
            status = 1;  // a report that did not reach the disk is no success
        }
    }
    if (console != nullptr) {
        console->endOpenLine();
    }
    return status;
}

}  // namespace korv
