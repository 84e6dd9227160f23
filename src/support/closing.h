// The close of a complete run: the closing prompt with its reply and the stop.
#pragma once

#include <string_view>

#include "support/console.h"
#include "support/report_file.h"

namespace korv {

// Makes the run's destinations known to the closing prompt, the stop and the end of the run.
void registerConsole(ConsoleDestination* console);
void registerReportFile(ReportFile* report);

// Shows the closing prompt, reads one reply line and runs a reply of two characters or more
// as a command. The report file is completed on disk before the prompt shows.
void pauseForEnter(std::string_view prompt);

// Writes the stop message and ends the run with status 0.
[[noreturn]] void stopRun();

}  // namespace korv
