#include "runtime/program_run.h"

#include "runtime/command.h"
#include "runtime/deck_file.h"
#include "runtime/reply.h"

namespace korv {

DeckReading ProgramPlace::readDeck() {
    return korv::readDeck(kDeckName, MissingDeck::createEmpty);
}

std::optional<RunTimeError> ProgramPlace::openReportFile(ReportFile& report) {
    return openReportFileInto(report, reportSink_, kReportFileName, kDeckName);
}

ReplyReading StandardConsoleInput::readReply() {
    return korv::readReply();
}

void StandardConsoleInput::runCommand(const std::string& command) {
    korv::runCommand(command);
}

}  // namespace korv
