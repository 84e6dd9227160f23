// Exact decimal text: a range's FROM, TO and STEP read as whole numbers of units of a power of
// ten, and the points written back as the plain decimals a deck would hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korv::sweep {

__extension__ typedef __int128 int128;

// Mantissas of up to 36 digits keep every sum and product of a range in 128 bits.
inline constexpr int kMaxDigits = 36;

struct Decimal {
    int128 mantissa = 0;  // the value is mantissa * 10^exponent
    int exponent = 0;
};

// A plain decimal: sign, digits with at most one point, optional exponent; none when it is not
// one or has more than 36 significant digits.
std::optional<Decimal> parseDecimal(std::string_view text);

// A range as whole numbers of units of 10^scale.
struct ScaledRange {
    int128 from = 0;
    int128 to = 0;
    int128 step = 0;
    int scale = 0;
};
// FROM, TO and STEP on the finest scale among them; none when they would need more than 36
// digits there. A zero fits any scale.
std::optional<ScaledRange> onOneScale(const Decimal& from, const Decimal& to, const Decimal& step);

// m * 10^e as a plain decimal without exponent, without trailing zeros after a point: what a
// deck holding this value would hold, acceptable to the integer rules when whole.
std::string plainText(int128 m, int e);

}  // namespace korv::sweep
