// Writes the bytes of the report file that a run on the deck gives, using the core alone: the
// run made in memory, as the web page makes it.
// Built for every machine, so that the bytes can be compared with the stored reports there.
//   korv_report DECK > KORVENTAPSILUM.SON
// A run that fails gives what the program leaves: the report file as it stands (nothing when the
// deck cannot be read, empty when the calculation faults), the run-time error report on standard
// error, and status 1.
#include <cstdio>
#include <string>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "core/memory_run.h"

namespace {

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
    // The whole run as the program makes it, in memory; only its report file is written out.
    korv::RunTranscript run = korv::runInMemory(deck);
    if (run.report) {
        std::fwrite(run.report->data(), 1, run.report->size(), stdout);
    }
    std::fflush(stdout);
    std::fwrite(run.err.data(), 1, run.err.size(), stderr);
    if (std::ferror(stdout)) {
        return 1;
    }
    return run.status;
}
