// The compiler's 128-bit integers, named once (they are an extension of the language).
#pragma once

namespace korv {
__extension__ typedef unsigned __int128 uint128;
__extension__ typedef __int128 int128;
}  // namespace korv
