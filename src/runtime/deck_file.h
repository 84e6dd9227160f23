// The deck as a file: opened by its path, read and closed.
#pragma once

#include <optional>
#include <string>

#include "core/input_deck.h"
#include "core/run_time_error.h"

namespace korv {

// What a missing deck becomes: the program creates it empty (and then fails reading it);
// a reader that must not change any file fails to open it.
enum class MissingDeck { createEmpty, refuse };

// Opens the deck at path, reads the ten heading lines and the eight label/value groups, and
// closes it. Never ends the run.
DeckReading readDeck(const std::string& path, MissingDeck missing);

}  // namespace korv
