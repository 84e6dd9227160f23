// A fast exact reference for fixed-field editing, as independent of the program's decimal
// conversion as the big-number one. A single-precision value is m * 2^q exactly (m below
// 2^24), so the value times 10^d is the integer m * 10^d shifted by q binary places, and its
// rounding half away from zero at a decimal place is decided in 64- and 128-bit integer
// arithmetic: no decimal expansion, no floating point. The big-number reference is the
// oracle this one is tested against.
#pragma once

#include <string>

namespace korv::test {

inline constexpr int kFastMaxDecimals = 9;
inline constexpr int kFastMaxLength = 19;

// The text of a value with d decimals before it is fitted to a field: the sign, the integer
// digits, the point and d decimals, right-justified in `field` with blanks before it, so that
// the last w characters are the Fw.d field whenever the text fits. A text longer than the
// limit it was asked for is not built: its length is then limit + 1.
struct ShownText {
    int length = 0;
    char field[kFastMaxLength];
};

// 0 <= d <= kFastMaxDecimals, d < limit <= kFastMaxLength; the value is finite.
ShownText shownText(float value, int d, int limit);

// The w characters of the field into out: the text right-justified with blanks, or w
// asterisks when it is longer than w. The text must have been asked for with a limit of at
// least w.
void fitShownText(const ShownText& text, int w, char* out);

// The Fw.d field text, for d < w <= kFastMaxLength and d <= kFastMaxDecimals.
std::string fastReferenceFixed(float value, int w, int d);

}  // namespace korv::test
