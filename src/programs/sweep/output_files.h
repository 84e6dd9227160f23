// What the programs do alike with the files they write their tables and charts into: each is
// written whole or not at all, a temporary file is removed when the program is interrupted,
// and the names are checked against the decks and each other before anything is created.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "programs/sweep/output_file.h"
#include "runtime/file_sinks.h"

namespace korv::sweep {

// Has an interrupt remove the temporary files noted, and, with clearLine, blank the progress
// line on standard error, before the program ends as the signal would end it.
void catchInterrupts(bool clearLine);

// Notes the temporary name of slot (0 or 1; none when empty) for the interrupt handler.
void noteTemporary(int slot, const std::string& name);

// Says on standard error that the program cannot write the named file, and why; the exit
// status 1.
int writeFailure(std::string_view program, const std::string& name, int error);

// Writes a whole file: the bytes of write(sink, fd) go to path (via a temporary file where that
// can be done); 0 or the exit status after the message.
template <typename Write>
int writeFile(std::string_view program, const std::string& path, int slot, Write write) {
    OutputFile file;
    if (int error = file.open(path); error != 0) {
        return writeFailure(program, path, error);
    }
    noteTemporary(slot, file.temporaryName());
    DescriptorSink sink(file.fd());
    int status = write(sink, file.fd());
    if (status == 0) {
        if (int error = file.commit(); error != 0) {
            status = writeFailure(program, path, error);
        }
    }
    noteTemporary(slot, "");
    return status;
}

// The files written: each option ("--csv") with its name, empty when not given.
using OutputNames = std::vector<std::pair<const char*, std::string>>;

// Why the names cannot be written (the usage message), or none. A deck named as a device would
// be read from it (AUX waits for ever); a file written over a deck destroys the input it is
// computed from, and one over another loses it. standardOutput is its descriptor when a table
// goes there (-1 otherwise); who names the program in "which the sweep never overwrites".
std::optional<std::string> clashingFiles(const std::vector<std::string>& decks,
                                         const OutputNames& outputs, int standardOutput,
                                         std::string_view who);

}  // namespace korv::sweep
