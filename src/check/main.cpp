// korventapsilum: checks a propeller design against cavitation by Keller's and Burrill's
// criteria. Reads KORVENTAPSILUM.TSK, reports on the console and in KORVENTAPSILUM.SON.
// Command-line arguments are ignored.
#include "check/run_sequence.h"
#include "support/allocation_failure.h"

int main() {
    korv::ConsoleDestination console;
    korv::ReportFile report;
    korv::installAllocationFailureHandler(&report, &console);
    korv::prepareProcess();
    korv::RunOutcome outcome = korv::runCavitationCheck(console, report);
    return korv::finishRun(outcome, &report, &console);
}
