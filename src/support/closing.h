// The close of a complete run: the closing prompt with its reply and the stop.
#pragma once

#include <optional>
#include <string_view>

#include "support/console.h"
#include "support/report_file.h"
#include "support/run_time_error.h"

namespace korv {

// Shows the closing prompt, reads one reply line and runs a reply of two characters or more
// as a command. The report file is completed on disk before the prompt shows. Returns the
// failure that stopped it, if any.
std::optional<RunTimeError> pauseForEnter(ConsoleDestination& console, ReportFile& report,
                                          std::string_view prompt);

// Writes the stop message. Returns the failure to write it, if any.
std::optional<RunTimeError> stopRun(ConsoleDestination& console);

}  // namespace korv
