#include "core/field_editing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/decimal_form.h"
#include "core/platform_contract.h"
#include "core/powers_of_ten.h"

namespace korv {

namespace {

// A single-precision value never shows more than seven significant digits.
constexpr int kSignificantDigitLimit = 7;

// For d decimals, the k of the largest power of two 2^-k not above 10^-(d+1). A value below
// it is below a tenth of the last place: its decimal form has exponent -d-1 or less (17
// digits cannot round it up to 10^-(d+1)), so it takes the field of zeros without a sign,
// which is the very text a zero gives (".000", or "0." without decimals). It is edited as a
// zero without the decimal form being built.
constexpr std::array<std::uint32_t, 10> kBelowLastPlaceExponents = {4,  7,  10, 14, 17,
                                                                    20, 24, 27, 30, 34};

std::string fitField(const std::string& text, int w) {
    if (static_cast<int>(text.size()) > w) {
        return std::string(static_cast<std::size_t>(w), '*');
    }
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

}  // namespace

std::string editFixed(float value, int w, int d) {
    // The one string every path returns, so that it is built in place of the result; it
    // holds asterisks until the text is known to fit.
    std::string field(static_cast<std::size_t>(w), '*');
    // A value of at least 10^w has w + 1 or more integer digits, so its text is longer than
    // the field whatever the rounding: w asterisks, without the decimal form being built. Each
    // power up to 10^19 is exact in double (5^19 < 2^53).
    if (w < static_cast<int>(tables::kSmallPowersOfTen.size()) &&
        static_cast<double>(std::fabs(value)) >=
            static_cast<double>(tables::kSmallPowersOfTen[static_cast<std::size_t>(w)])) {
        return field;
    }
    const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFFu;
    const bool belowLastPlace =
        d >= 0 && d < static_cast<int>(kBelowLastPlaceExponents.size()) &&
        magnitude < (127u - kBelowLastPlaceExponents[static_cast<std::size_t>(d)]) << 23;
    DecimalForm form = belowLastPlace ? DecimalForm{} : leadingDecimalForm(value);
    bool zero = form.count == 1 && form.digits[0] == '0';
    bool negative = form.negative;
    // Rounding works on the form's own digits: reading the digit after the seventh, or a
    // carry, needs at most eight.
    char* digits = form.digits;
    int count = form.count;

    int integerDigits = zero ? 0 : form.exponent;
    int shown = zero ? d : form.exponent + d;

    if (!zero && integerDigits < -d) {
        // Below half of the last place: a field of zeros, without a sign.
        integerDigits = -d;
        shown = 0;
        negative = false;
        count = 0;
    } else {
        int keep = std::min(kSignificantDigitLimit, shown);
        if (count > keep) {
            bool roundUp = digits[keep] >= '5';
            count = keep;
            bool carry = false;
            if (!roundUp) {
                bool allZero = std::all_of(digits, digits + count, [](char c) { return c == '0'; });
                if (negative && allZero) {
                    negative = false;
                }
            } else if (keep == 0) {
                digits[0] = '1';
                count = 1;
                carry = true;
            } else {
                int i = keep - 1;
                while (i >= 0 && digits[i] == '9') {
                    digits[i] = '0';
                    --i;
                }
                if (i >= 0) {
                    ++digits[i];
                } else {
                    digits[0] = '1';
                    std::fill(digits + 1, digits + keep + 1, '0');
                    count = keep + 1;
                    carry = true;
                }
            }
            if (carry) {
                ++integerDigits;
                ++shown;
            }
        }
    }

    // The text is the sign, the integer digits (or a lone "0" for a shown zero without
    // decimals), the point and d decimals. Its length decides the fit before it is built.
    int integerChars =
        integerDigits > 0 ? integerDigits : (integerDigits == 0 && shown == 0 ? 1 : 0);
    long length = (negative ? 1L : 0L) + integerChars + 1L + d;
    if (length > w) {
        return field;
    }
    std::fill(field.begin(), field.begin() + (w - length), ' ');
    char* out = field.data() + (w - length);
    int next = 0;
    auto take = [&]() { return next < count ? digits[next++] : (++next, '0'); };
    if (negative) {
        *out++ = '-';
    }
    if (integerDigits == 0 && shown == 0) {
        *out++ = '0';
    }
    if (integerDigits > 0) {
        for (int i = 0; i < integerDigits; ++i) {
            *out++ = take();
        }
        shown -= integerDigits;
    }
    *out++ = '.';
    for (int i = 0; i < -integerDigits; ++i) {
        *out++ = '0';
    }
    for (int i = 0; i < shown; ++i) {
        *out++ = take();
    }
    return field;
}

std::string editInteger(std::int32_t value, int w) {
    std::int64_t v = value;
    std::string text = std::to_string(v < 0 ? -v : v);
    if (v < 0) {
        text.insert(text.begin(), '-');
    }
    return fitField(text, w);
}

void writeLayout(RecordDestination& destination, std::span<const LayoutItem> layout,
                 std::span<const FieldValue> values) {
    std::string record;
    int pendingBlanks = 0;
    std::size_t nextValue = 0;
    auto append = [&](std::string_view text) {
        record.append(static_cast<std::size_t>(pendingBlanks), ' ');
        pendingBlanks = 0;
        record.append(text);
    };
    for (const LayoutItem& item : layout) {
        switch (item.kind) {
            case LayoutItem::Kind::blanks:
                pendingBlanks += item.width;
                break;
            case LayoutItem::Kind::literal:
                append(item.text);
                break;
            case LayoutItem::Kind::fixed: {
                const FieldValue& v = values[nextValue++];
                append(editFixed(v.real, item.width, item.decimals));
                break;
            }
            case LayoutItem::Kind::integer: {
                const FieldValue& v = values[nextValue++];
                append(editInteger(v.integer, item.width));
                break;
            }
            case LayoutItem::Kind::recordEnd:
                pendingBlanks = 0;
                destination.writeRecord(record);
                record.clear();
                break;
        }
    }
    destination.writeRecord(record);
}

}  // namespace korv
