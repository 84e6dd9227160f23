// One run of the check, from the deck to the stop, wherever it runs: the program's files and
// console, or memory.
#pragma once

#include <optional>

#include "core/closing.h"
#include "core/console.h"
#include "core/input_deck.h"
#include "core/report_file.h"
#include "core/run_end.h"
#include "core/run_time_error.h"

namespace korv {

inline constexpr const char* kReportFileName = "KORVENTAPSILUM.SON";
inline constexpr const char* kClosingPrompt = "BITIRMEK ICIN `ENTER`A BASIN";

// Where a run takes its deck from and puts its report file.
class RunPlace {
  public:
    virtual ~RunPlace() = default;
    virtual DeckReading readDeck() = 0;
    // Opens or creates the report file and hands it to report; returns the failure, if any.
    virtual std::optional<RunTimeError> openReportFile(ReportFile& report) = 0;
};

// Reads the deck, writes the report to the console and then to the report file, shows the
// closing prompt and writes the stop message; or stops at the first failure, with whatever
// was written before it left written. The caller ends the run with finishRun.
RunOutcome runCavitationCheck(RunPlace& place, ConsoleDestination& console, ReportFile& report,
                              ConsoleInput& input);

}  // namespace korv
