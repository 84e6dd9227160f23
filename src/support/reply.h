// The reply line read from standard input at the closing prompt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "support/closing.h"

namespace korv {

// Reads the reply line from standard input, by the rules for a terminal or for other input,
// without removing trailing blanks. A pipe or file that is already at its end is 6501, one
// that cannot be read 6500.
ReplyReading readReply();

// Longest reply kept from standard input.
inline constexpr std::size_t kReplyLimitPiped = 128;
inline constexpr std::size_t kReplyLimitTerminal = 126;

}  // namespace korv
