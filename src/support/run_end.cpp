#include "support/run_end.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/posix_io.h"
#include "support/run_time_error.h"

#ifdef KORV_COVERAGE
extern "C" void __gcov_dump(void);
#endif

namespace korv {

namespace {

RunEndHook gHook = nullptr;
RunTimeError gPending;
bool gHasPending = false;
bool gFinishing = false;
RunEndCompletion* gCompletions[2] = {nullptr, nullptr};  // by RunEndSlot, in their order

}  // namespace

void completeAtRunEnd(RunEndSlot slot, RunEndCompletion* completion) {
    gCompletions[static_cast<int>(slot)] = completion;
}

void setRunEndHook(RunEndHook hook) {
    gHook = hook;
}
RunEndHook runEndHook() {
    return gHook;
}
const RunTimeError* pendingRunTimeError() {
    return gHasPending ? &gPending : nullptr;
}

void reportWithoutEnding(const RunTimeError& error) {
    if (gHook != nullptr) {
        return;
    }
    std::string bytes = formatRunTimeError(error);
    (void)writeAll(STDERR_FILENO, bytes.data(), bytes.size());
}

void finishRun(int status) {
    if (!gFinishing) {
        gFinishing = true;
        for (RunEndCompletion* completion : gCompletions) {
            if (completion == nullptr) {
                continue;
            }
            int error = completion->completeAtRunEnd();
            if (error != 0) {
                RunTimeError report;
                report.letter = 'F';
                report.number = error;
                report.label = kLabelClose;
                report.unitName = std::string(completion->unitName());
                report.message = std::string(ioMessage(error));
                reportWithoutEnding(report);
                status = 1;  // a report that did not reach the disk is no success
            }
        }
    }
    if (gHook != nullptr) {
        gHook(status, pendingRunTimeError());
    }
#ifdef KORV_COVERAGE
    __gcov_dump();  // the coverage build only: _Exit skips the handler that writes the counts
#endif
    std::_Exit(status);
}

void failRun(const RunTimeError& error) {
    // A second failure while the first is being reported (for example the console line end
    // failing inside finishRun) must not report again; finishRun guards against re-entry.
    if (!gHasPending) {
        gPending = error;
        gHasPending = true;
        if (gHook == nullptr) {
            std::string bytes = formatRunTimeError(error);
            (void)writeAll(STDERR_FILENO, bytes.data(), bytes.size());
        }
    }
    finishRun(1);
}

void failIo(int number, std::string_view label, std::string_view unitName) {
    RunTimeError error;
    error.letter = 'F';
    error.number = number;
    error.label = label;
    error.unitName = std::string(unitName);
    error.message = std::string(ioMessage(number));
    failRun(error);
}

void failMath(MathFault fault) {
    failRun(mathError(fault));
}

void resetRunEndForTesting() {
    gHasPending = false;
    gFinishing = false;
    gCompletions[0] = nullptr;
    gCompletions[1] = nullptr;
}

}  // namespace korv
