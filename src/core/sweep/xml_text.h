// Text for the chart's XML: whatever bytes a deck holds made into valid UTF-8 that XML accepts,
// and escaped as it is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korv::sweep {

// Valid UTF-8 with every character a document may show: a tab becomes a blank; control
// characters, the two non-characters XML forbids and every byte that is not part of a
// well-formed sequence become U+FFFD.
std::string displayText(std::string_view raw);

// Appends text (valid UTF-8) with the five characters XML reserves escaped.
void appendEscaped(std::string& out, std::string_view text);

// Text whose last character was cut in two (a heading line is read up to a fixed number of
// bytes): the text without that character's first bytes, or none when it ends whole.
std::optional<std::string_view> withoutCutCharacter(std::string_view s);

// Text without the blanks and tabs around it.
std::string_view trimBlanks(std::string_view s);

}  // namespace korv::sweep
