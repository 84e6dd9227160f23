#include "core/memory_run.h"

#include "core/arithmetic.h"
#include "core/byte_sink.h"
#include "core/run_sequence.h"
#include "core/text_input_file.h"

namespace korv {

namespace {

class MemoryPlace : public RunPlace {
  public:
    explicit MemoryPlace(std::string_view deck) : deck_(deck) {}
    DeckReading readDeck() override {
        MemorySource source(deck_);
        return readDeckFrom(source, kDeckName);
    }
    std::optional<RunTimeError> openReportFile(ReportFile& report) override {
        created_ = true;
        report.open(reportSink_, kReportFileName);
        return std::nullopt;
    }
    bool created() const { return created_; }
    const std::string& reportBytes() const { return reportSink_.bytes(); }

  private:
    std::string_view deck_;
    MemoryReportSink reportSink_;
    bool created_ = false;
};

class FixedReply : public ConsoleInput {
  public:
    explicit FixedReply(std::string_view reply) : reply_(reply) {}
    ReplyReading readReply() override { return {reply_, std::nullopt}; }
    void runCommand(const std::string&) override {}

  private:
    std::string reply_;
};

}  // namespace

RunTranscript runInMemory(std::string_view deck, std::string_view reply) {
    setUpArithmetic();
    MemorySink out, err;
    ConsoleDestination console(out);
    ReportFile report;
    MemoryPlace place(deck);
    FixedReply input(reply);
    RunOutcome outcome = runCavitationCheck(place, console, report, input);
    RunTranscript transcript;
    transcript.status = finishRun(outcome, &report, &console, err);
    transcript.out = out.bytes();
    transcript.err = err.bytes();
    if (place.created()) {
        transcript.report = place.reportBytes();
    }
    return transcript;
}

}  // namespace korv
