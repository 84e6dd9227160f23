// The end of a run: every ending, the stop and a failure alike, goes through finishRun, which
// completes what the run registered and ends the process.
#pragma once

#include <string_view>

#include "support/run_time_error.h"

namespace korv {

// Something the end of a run completes before the process ends.
class RunEndCompletion {
  public:
    // Completes it. Returns 0, or the error number of a failure, which the end of the run
    // reports with the closing label and the unit name below.
    virtual int completeAtRunEnd() = 0;
    virtual std::string_view unitName() const = 0;

  protected:
    ~RunEndCompletion() = default;
};

// What finishRun completes, in this order: the report file receives its last block and is
// closed, then the console's open line is ended.
enum class RunEndSlot { reportFile, console };
void completeAtRunEnd(RunEndSlot slot, RunEndCompletion* completion);

// Completes what was registered (once, even when a failure arises meanwhile) and ends the
// process with the status; a failure to complete is reported and makes the status 1.
[[noreturn]] void finishRun(int status);

// Writes the report to standard error and ends the run with status 1.
[[noreturn]] void failRun(const RunTimeError& error);

// An input or output failure with the standard message of its number.
[[noreturn]] void failIo(int number, std::string_view label, std::string_view unitName);

[[noreturn]] void failMath(MathFault fault);

// Writes a report without ending the run (a failure while the run is already ending).
void reportWithoutEnding(const RunTimeError& error);

// Testing seam: when a hook is set, the end of a run calls it instead of ending the process,
// and failRun hands it the error instead of writing standard error. The hook must not return
// (it throws). Fuzzers and unit tests use it; the program never sets it.
using RunEndHook = void (*)(int status, const RunTimeError* error);
void setRunEndHook(RunEndHook hook);
RunEndHook runEndHook();

// The error that failRun is ending the run with, if any (for the hook).
const RunTimeError* pendingRunTimeError();

// Testing seam: forgets a run end that a hook intercepted, and what was registered for it, so
// that one test process can go through several.
void resetRunEndForTesting();

}  // namespace korv
