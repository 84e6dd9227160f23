// One run of the program, from the deck to the stop.
#pragma once

#include "support/console.h"
#include "support/report_file.h"
#include "support/run_end.h"

namespace korv {

inline constexpr const char* kReportFileName = "KORVENTAPSILUM.SON";
inline constexpr const char* kClosingPrompt = "BITIRMEK ICIN `ENTER`A BASIN";

// Reads the deck, writes the report to the console and then to the report file, shows the
// closing prompt and writes the stop message; or stops at the first failure, with whatever
// was written before it left written. The caller ends the run with finishRun.
RunOutcome runCavitationCheck(ConsoleDestination& console, ReportFile& report);

// Guards the standard descriptors and signals before the run: a closed standard descriptor
// is taken by /dev/null so that no file of the run is opened in its place.
void prepareProcess();

}  // namespace korv
