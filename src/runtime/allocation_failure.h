// A failed allocation ends the run with a report instead of an abort.
#pragma once

#include <string_view>

namespace korv {

class ConsoleDestination;
class ReportFile;

// The report a failed allocation writes on standard error.
inline constexpr std::string_view kOutOfMemoryReport =
    "\r\nrun-time error: MEMORY\r\n- out of memory: storage could not be allocated\r\n";

// Makes every failed allocation by operator new, anywhere in the program, write
// kOutOfMemoryReport to standard error and end the process with status 1 as finishRun ends a
// run: the report file, if one is given and open, is completed as far as it was written, and
// the console's open line is ended. Without it the failure would throw std::bad_alloc, and an
// exception that nothing catches aborts the process without a report. Call it once at the start
// of main, before anything allocates; any program built on this runtime may use it. A failed
// allocation cannot return a value to the run, so this is the one place where the runtime
// itself ends the process.
void installAllocationFailureHandler(ReportFile* report = nullptr,
                                     ConsoleDestination* console = nullptr);

}  // namespace korv
