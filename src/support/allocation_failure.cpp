#include "support/allocation_failure.h"

#include <unistd.h>

#include <cstdlib>
#include <new>

#include "support/posix_io.h"
#include "support/run_end.h"

namespace korv {

namespace {

bool gFailing = false;

void endRunOnAllocationFailure() {
    if (gFailing) {
        std::_Exit(1);  // ending the run needed storage too: nothing more can be done
    }
    gFailing = true;
    // Written as it stands: building a report would itself need storage.
    (void)writeAll(STDERR_FILENO, kOutOfMemoryReport.data(), kOutOfMemoryReport.size());
    finishRun(1);
}

}  // namespace

void installAllocationFailureHandler() {
    std::set_new_handler(&endRunOnAllocationFailure);
}

}  // namespace korv
