// Writes the bytes of the report file that a run on the deck gives, using the core alone: the
// deck read through the deck reader, each result line computed and written as the run does.
// Built for every machine, so that the bytes can be compared with the stored reports there.
//   korv_report DECK > KORVENTAPSILUM.SON
// A deck that cannot be read or a calculation that faults writes the records before the failure
// and its run-time error report on standard error, and ends with status 1.
#include <cstdio>
#include <string>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "check/design.h"
#include "check/input_deck.h"
#include "check/report_layout.h"
#include "check/sizing.h"
#include "support/arithmetic.h"
#include "support/record_destination.h"
#include "support/run_time_error.h"
#include "support/text_input_file.h"

namespace {

using namespace korv;

class ReportBytes : public RecordDestination {
  public:
    void writeRecord(std::string_view record) override {
        bytes.append(record);
        bytes.append("\r\n");
    }
    std::string bytes;
};

bool readWhole(const char* path, std::string& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(buffer, n);
    }
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

int finish(const std::string& out, const RunTimeError* error) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    if (error != nullptr) {
        std::string report = formatRunTimeError(*error);
        std::fwrite(report.data(), 1, report.size(), stderr);
        return 1;
    }
    return std::ferror(stdout) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: korv_report DECK\n", stderr);
        return 2;
    }
#if defined(_WIN32)
    // The report's bytes as they are: no line-end translation on standard output.
    (void)_setmode(_fileno(stdout), _O_BINARY);
#endif
    std::string deck;
    if (!readWhole(argv[1], deck)) {
        std::perror(argv[1]);
        return 1;
    }
    setUpArithmetic();
    MemorySource source(deck);
    TextInputFile file(source, kDeckName);
    DesignInputs inputs;
    if (int error = readDeckContents(file, inputs); error != 0) {
        RunTimeError e{'F', error, kLabelRead, kDeckName, std::string(ioMessage(error))};
        return finish("", &e);
    }
    ReportBytes report;
    writeHeadingBlock(report, inputs);
    writeResultsHeading(report);
    CavitationResults results;
    for (ResultLine line : kResultLines) {
        LineOutcome outcome = computeResult(inputs, results, line);
        if (outcome.fault) {
            RunTimeError e = mathError(*outcome.fault);
            return finish(report.bytes, &e);
        }
        writeResultLine(report, line, outcome.value);
    }
    return finish(report.bytes, nullptr);
}
