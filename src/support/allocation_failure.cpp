#include "support/allocation_failure.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/posix_io.h"
#include "support/run_end.h"

namespace korv {

namespace {

// Several threads of a program may fail at once; only the first writes the report.
std::atomic<bool> gFailing = false;

void endRunOnAllocationFailure() {
    if (gFailing.exchange(true)) {
        std::_Exit(1);  // ending the run needed storage too, or another thread is ending it
    }
    // Written as it stands: building a report would itself need storage.
    (void)writeAll(STDERR_FILENO, kOutOfMemoryReport.data(), kOutOfMemoryReport.size());
    finishRun(1);
}

}  // namespace

void installAllocationFailureHandler() {
    std::set_new_handler(&endRunOnAllocationFailure);
}

}  // namespace korv
