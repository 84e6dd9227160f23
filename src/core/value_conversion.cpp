#include "core/value_conversion.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "core/platform_contract.h"
#include "core/run_time_error.h"

namespace korv {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSign(char c) {
    return c == '+' || c == '-';
}
bool isExponentLetter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// The value of a digit in bases up to 36, or 36 for a character that is no digit.
int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    return 36;
}

constexpr char kCtrlZ = 26;

// Counts of digits and the written exponent stop growing here. A text reaches the cap only
// after 2^60 digits, decades of reading at any speed; below it every count is exact, and the
// sum of the three counts cannot overflow.
constexpr std::int64_t kCountCap = std::int64_t{1} << 60;

void addCount(std::int64_t& count, std::size_t more) {
    count = more >= static_cast<std::uint64_t>(kCountCap - count)
                ? kCountCap
                : count + static_cast<std::int64_t>(more);
}

// Beyond these decimal exponents (value = 0.d1d2... * 10^e, d1 nonzero) the outcome is known
// without converting: 10^400 lies beyond the double range and 10^-401 below half the
// smallest subnormal double.
constexpr std::int64_t kExponentAboveRange = 400;
constexpr std::int64_t kExponentBelowRange = -400;

// The length of the run at the start of the bytes for which outside gives 0. Blocks of 32
// bytes are tested whole by or-ing the results, which the compiler turns into vector
// operations: long digit runs go at memory speed.
template <class Outside>
std::size_t leadingRun(std::string_view bytes, Outside outside) {
    constexpr std::size_t kBlock = 32;
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (n - i >= kBlock) {
        unsigned char any = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            any |= outside(p[i + k]);
        }
        if (any != 0) {
            break;
        }
        i += kBlock;
    }
    while (i < n && outside(p[i]) == 0) {
        ++i;
    }
    return i;
}

std::size_t leadingDigits(std::string_view bytes) {
    return leadingRun(bytes, [](char c) -> unsigned char {
        return static_cast<unsigned char>(c - '0') > 9 ? 1 : 0;
    });
}
std::size_t leadingZeros(std::string_view bytes) {
    return leadingRun(bytes,
                      [](char c) -> unsigned char { return static_cast<unsigned char>(c ^ '0'); });
}

}  // namespace

void ValueText::push_back(char c) {
    if (empty_) {
        empty_ = false;
        if (isSign(c)) {
            negative_ = c == '-';  // a sign in front belongs to either kind of number
            return;
        }
    }
    realByte(c);
    integerByte(c);
}

void ValueText::append(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        i += appendDigits(bytes.substr(i));
        if (i < bytes.size()) {
            push_back(bytes[i++]);
        }
    }
}

std::size_t ValueText::appendDigits(std::string_view bytes) {
    std::size_t run = leadingDigits(bytes);
    if (run == 0) {
        return 0;
    }
    empty_ = false;
    std::string_view digits = bytes.substr(0, run);
    realDigits(digits);
    // The integer forms settle within a few dozen digits, apart from zeros that leave them at
    // zero; those are skipped as one run.
    std::size_t i = 0;
    while (i < run && !integerSettled()) {
        if (digits[i] == '0' && zerosChangeNoInteger()) {
            i += leadingZeros(digits.substr(i));
            continue;
        }
        integerByte(digits[i++]);
    }
    return run;
}

// ---- The real form ----

void ValueText::realByte(char c) {
    switch (real_) {
        case RealPart::start:
            if (isDigit(c)) {
                realDigits(std::string_view(&c, 1));
            } else if (c == '.') {
                real_ = RealPart::mantissa;
                point_ = true;
            } else {
                real_ = RealPart::invalid;
            }
            return;
        case RealPart::mantissa:
            if (isDigit(c)) {
                realDigits(std::string_view(&c, 1));
            } else if (c == '.' && !point_) {
                point_ = true;
            } else if (mantissaDigit_ && isExponentLetter(c)) {
                real_ = RealPart::exponentMark;
            } else if (mantissaDigit_ && isSign(c)) {
                real_ = RealPart::exponentSign;  // 1.5-3 is 1.5E-3
                exponentNegative_ = c == '-';
            } else {
                real_ = RealPart::invalid;
            }
            return;
        case RealPart::exponentMark:
            if (isSign(c)) {
                real_ = RealPart::exponentSign;
                exponentNegative_ = c == '-';
            } else if (isDigit(c)) {
                realDigits(std::string_view(&c, 1));
            } else {
                real_ = RealPart::invalid;
            }
            return;
        case RealPart::exponentSign:
        case RealPart::exponentDigits:
            if (isDigit(c)) {
                realDigits(std::string_view(&c, 1));
            } else {
                real_ = RealPart::invalid;
            }
            return;
        case RealPart::invalid:
            return;
    }
}

void ValueText::realDigits(std::string_view digits) {
    switch (real_) {
        case RealPart::start:
            real_ = RealPart::mantissa;
            [[fallthrough]];
        case RealPart::mantissa:
            mantissaDigit_ = true;
            mantissaDigits(digits);
            return;
        case RealPart::exponentMark:
        case RealPart::exponentSign:
            real_ = RealPart::exponentDigits;
            [[fallthrough]];
        case RealPart::exponentDigits:
            if (exponent_ == 0) {
                digits.remove_prefix(leadingZeros(digits));
            }
            for (std::size_t i = 0; i < digits.size() && exponent_ < kCountCap; ++i) {
                exponent_ = exponent_ > kCountCap / 10
                                ? kCountCap
                                : std::min(exponent_ * 10 + (digits[i] - '0'), kCountCap);
            }
            return;
        case RealPart::invalid:
            return;
    }
}

void ValueText::mantissaDigits(std::string_view digits) {
    if (!significant_) {
        std::size_t zeros = leadingZeros(digits);
        if (point_) {
            addCount(leadingZeros_, zeros);  // 0.00123: each zero lowers the exponent
        }
        digits.remove_prefix(zeros);
        if (digits.empty()) {
            return;
        }
        significant_ = true;
    }
    if (!point_) {
        addCount(intDigits_, digits.size());
    }
    std::size_t take = std::min(kKeptDigits - kept_, digits.size());
    std::memcpy(digits_ + kept_, digits.data(), take);
    kept_ += take;
    digits.remove_prefix(take);
    if (!sticky_ && !digits.empty()) {
        sticky_ = leadingZeros(digits) < digits.size();
    }
}

int ValueText::toReal(float& out) const {
    bool valid =
        (real_ == RealPart::mantissa && mantissaDigit_) || real_ == RealPart::exponentDigits;
    if (!valid) {
        return errnum::kRealForm;
    }
    const float zero = negative_ ? -0.0f : 0.0f;
    if (!significant_) {
        out = zero;
        return 0;
    }
    std::int64_t e = intDigits_ - leadingZeros_ + (exponentNegative_ ? -exponent_ : exponent_);
    if (e > kExponentAboveRange) {
        return errnum::kRealDoubleRange;
    }
    if (e < kExponentBelowRange) {
        out = zero;  // far below the smallest subnormal double
        return 0;
    }
    // The kept digits, a nonzero digit for whatever nonzero followed them, and the exponent
    // make a short text that rounds to the same double as the whole one, which fast_float
    // rounds correctly, whatever the C locale and on every machine (the standard library's
    // from_chars for doubles is missing from some).
    char text[kKeptDigits + 32];
    char* p = text;
    if (negative_) {
        *p++ = '-';
    }
    *p++ = '0';
    *p++ = '.';
    std::memcpy(p, digits_, kept_);
    p += kept_;
    if (sticky_) {
        *p++ = '1';
    }
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, e).ptr;
    double d = 0.0;
    (void)fast_float::from_chars(text, p, d);  // the text is well formed: it always converts
    if (std::isinf(d)) {
        return errnum::kRealDoubleRange;  // beyond the double range
    }
    // So small that the nearest double is zero: d is then a zero of the text's sign.
    if (std::fabs(d) > kLargestSingleText) {
        return errnum::kRealSingleRange;
    }
    out = static_cast<float>(d);  // nearest single, ties to even; tiny values go subnormal or zero
    return 0;
}

// ---- The integer forms ----
//
// Without a '#' the text is an optional sign and decimal digits, which a byte 26 ends. With
// one it is an optional sign, a decimal base and the digits of that base. Each form keeps its
// first fault in the order of the text; the '#' decides at the end which form applies.

void ValueText::integerByte(char c) {
    if (c == '#') {
        if (hashSeen_) {
            if (basedError_ == 0) {
                basedError_ = errnum::kSecondHash;
            }
            return;
        }
        hashSeen_ = true;
        if (basedError_ == 0) {
            if (base_ == 0) {
                base_ = 16;  // no base, or base 0, means 16
            }
            if (base_ < 2) {
                basedError_ = errnum::kBadBase;
            }
            // Base 10 keeps the signed range; other bases may fill all 32 bits.
            basedLimit_ = base_ == 10 ? (negative_ ? 2147483648ull : 2147483647ull) : 0xFFFFFFFFull;
        }
        return;
    }
    if (!hashSeen_) {
        if (decimalError_ == 0 && !decimalEnded_) {
            if (c == kCtrlZ) {
                decimalEnded_ = true;
            } else if (!isDigit(c)) {
                decimalError_ = errnum::kIntegerForm;
            } else {
                decimalMagnitude_ = decimalMagnitude_ * 10 + static_cast<std::uint64_t>(c - '0');
                if (decimalMagnitude_ > 2147483648ull) {
                    decimalError_ = errnum::kIntegerRange;
                }
            }
        }
        if (basedError_ == 0) {
            if (!isDigit(c)) {
                basedError_ = errnum::kIntegerForm;
            } else {
                base_ = base_ * 10 + static_cast<std::uint32_t>(c - '0');
                if (base_ > 36) {
                    basedError_ = errnum::kBadBase;
                }
            }
        }
        return;
    }
    if (basedError_ == 0) {
        int v = digitValue(c);
        if (v >= static_cast<int>(base_)) {
            basedError_ = errnum::kIntegerForm;
            return;
        }
        basedMagnitude_ = basedMagnitude_ * base_ + static_cast<std::uint64_t>(v);
        if (basedMagnitude_ > basedLimit_) {
            basedError_ = errnum::kIntegerRange;
        }
        basedDigit_ = true;
    }
}

// No further digit can change either integer form: only a '#' still could.
bool ValueText::integerSettled() const {
    bool decimalSettled = decimalError_ != 0 || decimalEnded_;
    return basedError_ != 0 && (hashSeen_ || decimalSettled);
}

// A zero digit leaves both integer forms as they are.
bool ValueText::zerosChangeNoInteger() const {
    if (hashSeen_) {
        return basedError_ != 0 || (basedMagnitude_ == 0 && basedDigit_);
    }
    bool decimal = decimalError_ != 0 || decimalEnded_ || decimalMagnitude_ == 0;
    bool based = basedError_ != 0 || base_ == 0;
    return decimal && based;
}

int ValueText::toInteger(std::int32_t& out) const {
    std::uint64_t magnitude;
    if (hashSeen_) {
        if (basedError_ != 0) {
            return basedError_;
        }
        if (!basedDigit_) {
            return errnum::kIntegerForm;
        }
        magnitude = basedMagnitude_;
    } else {
        // A lone sign reads as 0.
        if (decimalError_ != 0) {
            return decimalError_;
        }
        if (!negative_ && decimalMagnitude_ > 2147483647ull) {
            return errnum::kIntegerRange;
        }
        magnitude = decimalMagnitude_;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    out = static_cast<std::int32_t>(negative_ ? 0u - bits : bits);
    return 0;
}

int convertReal(std::string_view text, float& out) {
    ValueText value;
    value.append(text);
    return value.toReal(out);
}

int convertInteger(std::string_view text, std::int32_t& out) {
    ValueText value;
    value.append(text);
    return value.toInteger(out);
}

}  // namespace korv
