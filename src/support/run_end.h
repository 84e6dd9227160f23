// The end of a run: the stop and a failure alike end in finishRun, which main calls once with
// what the run came to and which completes the run's files and gives the exit status.
#pragma once

#include <optional>
#include <string_view>

#include "support/run_time_error.h"

namespace korv {

class ConsoleDestination;
class ReportFile;

// What a run came to: the stop (status 0), or the first failure (status 1) with its report.
struct RunOutcome {
    std::optional<RunTimeError> failure;
    int status() const { return failure ? 1 : 0; }
};

// The report of an input or output failure with the standard message of its number.
RunTimeError ioError(int number, std::string_view label, std::string_view unitName);

// Writes a failure's report to standard error (as it stands; a failure to write it is not
// reported, there being nowhere left to report it).
void writeRunTimeError(const RunTimeError& error);

// Ends the run: writes the failure's report, if any, to standard error; then the report file
// receives its last block and is closed, and the console's open line is ended. A failure to
// complete the report file is reported with the closing label and makes the status 1. Returns
// the exit status. Either destination may be absent.
int finishRun(const RunOutcome& outcome, ReportFile* report, ConsoleDestination* console);

}  // namespace korv
