// A whole run of the check computed in memory, for a caller without files or a console (the
// web page): what the program gives in a directory that holds only the deck.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korv {

// What a whole run gives.
struct RunTranscript {
    int status = 0;                     // the exit status
    std::string out;                    // standard output: the console
    std::string err;                    // standard error: the run-time error report
    std::optional<std::string> report;  // KORVENTAPSILUM.SON; none when it was not created
};

// Runs the check on the deck's bytes with reply as the line typed at the closing prompt (no
// command is run for it). Sets up the calling thread's arithmetic as a run does.
RunTranscript runInMemory(std::string_view deck, std::string_view reply = "");

}  // namespace korv
