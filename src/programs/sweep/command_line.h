// The command line of the sweep and the design programs, read alike: the words as the system
// holds them (UTF-16 on Windows), an empty joined value kept apart, then CLI11's parse. Each
// program declares its own options; only the reading is shared.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/sweep/usage.h"
#include "programs/sweep/platform.h"

namespace korv::sweep {

// Parses the command line into app's options: none when it was taken, else the usage message.
inline std::optional<std::string> parseCommandLine(CLI::App& app, int argc, char** argv) {
    const std::optional<std::vector<std::string>> typed = commandLineWords(argc, argv);
    if (!typed) {
        return std::string(
            "an argument is not valid UTF-16 text (an unpaired surrogate): no name or value can "
            "hold it");
    }
    std::vector<std::string> words = withEmptyJoinedValuesApart(*typed);
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& e) {
        return cutParseMessage(e.what());
    }
    return std::nullopt;
}

}  // namespace korv::sweep
