#include "check/run_sequence.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "check/deck_file.h"
#include "check/report_layout.h"
#include "check/sizing.h"
#include "support/arithmetic.h"
#include "support/closing.h"

namespace korv {

void prepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0) {
            int opened = ::open("/dev/null", O_RDWR);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    }
    // A console that goes away (a closed pipe) becomes a write failure with a report, instead
    // of a silent death that would lose the report file's last block.
    ::signal(SIGPIPE, SIG_IGN);
    // Likewise a file-size limit: a write beyond it fails (EFBIG) and is reported, instead of
    // the process being killed with a report file cut short.
    ::signal(SIGXFSZ, SIG_IGN);
    setUpArithmetic();
}

RunOutcome runCavitationCheck(ConsoleDestination& console, ReportFile& report) {
    DeckReading deck = readDeck(kDeckName, MissingDeck::createEmpty);
    if (deck.failure) {
        return {deck.failure};
    }
    if (auto failure = openReportFileInto(report, kReportFileName, kDeckName)) {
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
    if (auto failure = pauseForEnter(console, report, kClosingPrompt)) {
        return {failure};
    }
    return {stopRun(console)};
}

}  // namespace korv
