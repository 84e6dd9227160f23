#include "core/run_sequence.h"

#include "core/report_layout.h"
#include "core/sizing.h"

namespace korv {

RunOutcome runCavitationCheck(RunPlace& place, ConsoleDestination& console, ReportFile& report,
                              ConsoleInput& input) {
    DeckReading deck = place.readDeck();
    if (deck.failure) {
        return {deck.failure};
    }
    if (auto failure = place.openReportFile(report)) {
        return {failure};
    }
    // The run ends at the first failed write, on either destination.
    auto failed = [&]() -> std::optional<RunTimeError> {
        return console.failure() ? console.failure() : report.failure();
    };
    CavitationResults results;
    RecordDestination* const destinations[] = {&console, &report};
    for (RecordDestination* destination : destinations) {
        writeHeadingBlock(*destination, deck.inputs);
        writeResultsHeading(*destination);
        if (auto failure = failed()) {
            return {failure};
        }
        for (ResultLine line : kResultLines) {
            LineOutcome outcome = computeResult(deck.inputs, results, line);
            if (outcome.fault) {
                return {mathError(*outcome.fault)};  // the lines before it are already written
            }
            writeResultLine(*destination, line, outcome.value);
            if (auto failure = failed()) {
                return {failure};
            }
        }
    }
    console.writeRecord(" ");
    if (auto failure = console.failure()) {
        return {failure};
    }
    if (auto failure = promptAndRunReply(console, report, input, kClosingPrompt)) {
        return {failure};
    }
    return {stopRun(console)};
}

}  // namespace korv
