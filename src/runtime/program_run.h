// The program's own run: the deck and the report file in the current directory, the console on
// the standard descriptors, the reply typed or piped at the prompt and the system's command
// processor.
#pragma once

#include "core/run_sequence.h"
#include "runtime/file_sinks.h"

namespace korv {

// KORVENTAPSILUM.TSK, created empty when it is missing, and KORVENTAPSILUM.SON beside it.
class ProgramPlace : public RunPlace {
  public:
    DeckReading readDeck() override;
    std::optional<RunTimeError> openReportFile(ReportFile& report) override;

  private:
    ReportFileSink reportSink_;
};

// The reply read from standard input by its rules, a command run by the shell.
class StandardConsoleInput : public ConsoleInput {
  public:
    ReplyReading readReply() override;
    void runCommand(const std::string& command) override;
};

}  // namespace korv
