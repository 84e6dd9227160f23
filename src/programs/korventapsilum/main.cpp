// korventapsilum: checks a propeller design against cavitation by Keller's and Burrill's
// criteria. Reads KORVENTAPSILUM.TSK, reports on the console and in KORVENTAPSILUM.SON.
// Command-line arguments are ignored.
#include "runtime/allocation_failure.h"
#include "runtime/platform_io.h"
#include "runtime/process.h"
#include "runtime/program_run.h"

int main() {
    korv::DescriptorSink out(korv::kStandardOutput), err(korv::kStandardError);
    korv::ConsoleDestination console(out);
    korv::ReportFile report;
    korv::installAllocationFailureHandler(&report, &console);
    korv::prepareProcess();
    korv::ProgramPlace place;
    korv::StandardConsoleInput input;
    korv::RunOutcome outcome = korv::runCavitationCheck(place, console, report, input);
    return korv::finishRun(outcome, &report, &console, err);
}
