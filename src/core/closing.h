// The close of a complete run: the closing prompt with its reply and the stop.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/console.h"
#include "core/report_file.h"
#include "core/run_time_error.h"

namespace korv {

// The reply line as read, or the failure that stopped the reading.
struct ReplyReading {
    std::string reply;
    std::optional<RunTimeError> failure;
};

// The console's input side: the reply line read at the prompt, and the command processor that
// runs a reply as a command and waits for it.
class ConsoleInput {
  public:
    virtual ~ConsoleInput() = default;
    virtual ReplyReading readReply() = 0;
    virtual void runCommand(const std::string& command) = 0;
};

// Shows the closing prompt, reads one reply line and runs a reply of two characters or more
// (after trailing blanks and tabs) as a command. The report file is completed on disk before
// the prompt shows. Returns the failure that stopped it, if any.
std::optional<RunTimeError> promptAndRunReply(ConsoleDestination& console, ReportFile& report,
                                              ConsoleInput& input, std::string_view prompt);

// Writes the stop message. Returns the failure to write it, if any.
std::optional<RunTimeError> stopRun(ConsoleDestination& console);

}  // namespace korv
