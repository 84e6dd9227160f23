#include "core/run_end.h"

namespace korv {

int finishRun(const RunOutcome& outcome, ReportFile* report, ConsoleDestination* console,
              ByteSink& errors) {
    int status = outcome.status();
    if (outcome.failure) {
        (void)errors.write(formatRunTimeError(*outcome.failure));
    }
    if (report != nullptr) {
        if (int error = report->complete(); error != 0) {
            (void)errors.write(formatRunTimeError(ioError(error, kLabelClose, report->path())));
            status = 1;  // a report that did not reach the disk is no success
        }
    }
    if (console != nullptr) {
        console->endOpenLine();
    }
    return status;
}

}  // namespace korv
