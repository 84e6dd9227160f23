#include "runtime/allocation_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/run_end.h"
#include "runtime/file_sinks.h"
#include "runtime/platform_io.h"

#ifdef KORV_COVERAGE
extern "C" void __gcov_dump(void);
#endif

namespace korv {

namespace {

// What the handler completes: set once by installAllocationFailureHandler. The new-handler is
// the process's own, so what it needs lives beside it.
std::atomic<ReportFile*> gReport = nullptr;
std::atomic<ConsoleDestination*> gConsole = nullptr;

// Several threads of a program may fail at once; only the first writes the report.
std::atomic<bool> gFailing = false;

void endRunOnAllocationFailure() {
    if (gFailing.exchange(true)) {
        std::_Exit(1);  // ending the run needed storage too, or another thread is ending it
    }
    // Written as it stands: building a report would itself need storage.
    (void)writeAll(kStandardError, kOutOfMemoryReport.data(), kOutOfMemoryReport.size());
    DescriptorSink errors(kStandardError);
    (void)finishRun(RunOutcome{}, gReport.load(), gConsole.load(), errors);
#ifdef KORV_COVERAGE
    __gcov_dump();  // the coverage build only: _Exit skips the handler that writes the counts
#endif
    std::_Exit(1);
}

}  // namespace

void installAllocationFailureHandler(ReportFile* report, ConsoleDestination* console) {
    gReport = report;
    gConsole = console;
    std::set_new_handler(&endRunOnAllocationFailure);
}

}  // namespace korv
