// The end of a run: the stop and a failure alike end in finishRun, which completes the run's
// files and gives the exit status.
#pragma once

#include <optional>

#include "core/byte_sink.h"
#include "core/console.h"
#include "core/report_file.h"
#include "core/run_time_error.h"

namespace korv {

// What a run came to: the stop (status 0), or the first failure (status 1) with its report.
struct RunOutcome {
    std::optional<RunTimeError> failure;
    int status() const { return failure ? 1 : 0; }
};

// Ends the run: writes the failure's report, if any, to errors (a failure to write it is not
// reported, there being nowhere left to report it); then the report file receives its last
// block and is closed, and the console's open line is ended. A failure to complete the report
// file is reported with the closing label and makes the status 1. Returns the exit status.
// Either destination may be absent.
int finishRun(const RunOutcome& outcome, ReportFile* report, ConsoleDestination* console,
              ByteSink& errors);

}  // namespace korv
