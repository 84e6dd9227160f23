#include "check/run_sequence.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "check/deck_file.h"
#include "check/report_layout.h"
#include "check/sizing.h"
#include "support/allocation_failure.h"
#include "support/arithmetic.h"
#include "support/closing.h"
#include "support/run_end.h"

namespace korv {

void prepareProcess() {
    installAllocationFailureHandler();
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

void runCavitationCheck() {
    static DesignInputs inputs;
    static CavitationResults results;
    static ConsoleDestination console;
    static ReportFile report;
    registerConsole(&console);

    readInputDeck(inputs);
    openReportFileInto(report, kReportFileName, kDeckName);
    registerReportFile(&report);

    RecordDestination* const destinations[] = {&console, &report};
    for (RecordDestination* destination : destinations) {
        writeHeadingBlock(*destination, inputs);
        writeResultsHeading(*destination);
        for (ResultLine line : kResultLines) {
            LineOutcome outcome = computeResult(inputs, results, line);
            if (outcome.fault) {
                failMath(*outcome.fault);  // the lines before it are already written
            }
            writeResultLine(*destination, line, outcome.value);
        }
    }
    console.writeRecord(" ");
    pauseForEnter(kClosingPrompt);
    stopRun();
}

}  // namespace korv
