// The reply line read from standard input at the closing prompt.
#pragma once

#include <cstddef>
#include <string>

namespace korv {

// Reads the reply line from standard input, by the rules for a terminal or for other input,
// without removing trailing blanks. A pipe or file that is already at its end ends the run
// with 6501.
std::string readReply();

// Longest reply kept from standard input.
inline constexpr std::size_t kReplyLimitPiped = 128;
inline constexpr std::size_t kReplyLimitTerminal = 126;

}  // namespace korv
