// A failed allocation ends the run with a report instead of an abort.
#pragma once

#include <string_view>

namespace korv {

// The report a failed allocation writes on standard error.
inline constexpr std::string_view kOutOfMemoryReport =
    "\r\nrun-time error: MEMORY\r\n- out of memory: storage could not be allocated\r\n";

// Makes every failed allocation by operator new, anywhere in the program, write
// kOutOfMemoryReport to standard error and end the run through finishRun(1): the report file,
// if one is open, is completed as far as it was written, and the exit status is 1. Without it
// the failure would throw std::bad_alloc, and an exception that nothing catches aborts the
// process without a report. Call it once at the start of main, before anything allocates;
// any program built on this support library may use it.
void installAllocationFailureHandler();

}  // namespace korv
