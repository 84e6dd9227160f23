// The input deck KORVENTAPSILUM.TSK.
#pragma once

#include <optional>
#include <string>

#include "core/design.h"
#include "core/run_time_error.h"
#include "core/text_input_file.h"

namespace korv {

inline constexpr const char* kDeckName = "KORVENTAPSILUM.TSK";

// A deck as read: its values and first heading line, or the failure that stopped it.
struct DeckReading {
    DesignInputs inputs;
    std::string heading;                  // the bytes of the first heading line, as read
    std::optional<RunTimeError> failure;  // the run-time report; the deck's name is its unit
};

// Reads a deck from its source; unitName names it in the failure's report.
DeckReading readDeckFrom(ByteSource& source, const std::string& unitName);

// Reads the deck's lines from an open file: the part of readDeck after the opening. The first
// heading line goes to heading when it is given. Returns 0, or the error number of the
// failure that stopped it.
int readDeckContents(TextInputFile& file, DesignInputs& inputs, std::string* heading = nullptr);

// Reads one line into the 80-character text line and leaves the file at the next line, or
// stops where the file fails (see its failure()).
// Returns how many bytes of the line were read into it (the rest of it is blank).
std::size_t readTextLine(TextInputFile& file, char (&line)[80]);

}  // namespace korv
