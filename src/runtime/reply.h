// The reply line read from standard input at the closing prompt.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/closing.h"

namespace korv {

// Reads the reply line from standard input, by the rules for a terminal or for other input,
// without removing trailing blanks. A pipe or file that is already at its end is 6501, one
// that cannot be read 6500.
ReplyReading readReply();

// Reads the reply from a pipe or file through readByte (1 for a byte, 0 at the input's end, -1
// when it cannot be read), one byte at a time so that nothing after the line is taken from a
// shared input: up to the first CR or LF, keeping the first kReplyLimitPiped bytes; after a CR
// the next byte is skipped unexamined. Input already at its end is 6501, one that cannot be
// read 6500.
ReplyReading readRedirectedReply(const std::function<int(char&)>& readByte);

// Longest reply kept from standard input.
inline constexpr std::size_t kReplyLimitPiped = 128;
inline constexpr std::size_t kReplyLimitTerminal = 126;

}  // namespace korv
