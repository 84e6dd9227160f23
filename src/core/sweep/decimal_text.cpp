#include "core/sweep/decimal_text.h"

#include <algorithm>

namespace korv::sweep {

namespace {

constexpr int kMaxExponent = 10000;

int128 powerOfTen(int n) {
    int128 p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}
const int128 kMantissaLimit = powerOfTen(kMaxDigits);

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of a non-negative whole number.
std::string digitsOf(int128 n) {
    if (n == 0) {
        return "0";
    }
    char buffer[48];
    char* start = buffer + sizeof buffer;
    while (n > 0) {
        *--start = static_cast<char>('0' + static_cast<int>(n % 10));
        n /= 10;
    }
    return std::string(start, buffer + sizeof buffer);
}

}  // namespace

std::optional<Decimal> parseDecimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i++] == '-';
    }
    int128 mantissa = 0;
    int digits = 0;  // significant digits kept
    int exponent = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(c)) {
            break;
        }
        anyDigit = true;
        if (mantissa == 0 && c == '0') {
            if (point) {
                --exponent;
            }
            continue;
        }
        if (++digits > kMaxDigits) {
            return std::nullopt;
        }
        mantissa = mantissa * 10 + (c - '0');
        if (point) {
            --exponent;
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') {
            return std::nullopt;
        }
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i++] == '-';
        }
        if (i == text.size()) {
            return std::nullopt;
        }
        int e = 0;
        for (; i < text.size(); ++i) {
            if (!isDigit(text[i]) || e > kMaxExponent) {
                return std::nullopt;
            }
            e = e * 10 + (text[i] - '0');
        }
        if (e > kMaxExponent) {
            return std::nullopt;
        }
        exponent += negativeExponent ? -e : e;
    }
    if (mantissa == 0) {
        exponent = 0;
    }
    while (mantissa != 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    return Decimal{negative ? -mantissa : mantissa, exponent};
}

std::optional<ScaledRange> onOneScale(const Decimal& from, const Decimal& to, const Decimal& step) {
    const Decimal d[3] = {from, to, step};
    int scale = step.exponent;
    for (int p = 0; p < 2; ++p) {
        if (d[p].mantissa != 0) {
            scale = std::min(scale, d[p].exponent);
        }
    }
    int128 m[3];
    for (int p = 0; p < 3; ++p) {
        int shift = d[p].mantissa == 0 ? 0 : d[p].exponent - scale;
        int128 magnitude = d[p].mantissa < 0 ? -d[p].mantissa : d[p].mantissa;
        int128 limit = kMantissaLimit;
        for (int s = 0; s < shift; ++s) {
            limit /= 10;
        }
        if (shift > kMaxDigits || magnitude >= limit) {
            return std::nullopt;
        }
        m[p] = d[p].mantissa * powerOfTen(shift);
    }
    return ScaledRange{m[0], m[1], m[2], scale};
}

std::string plainText(int128 m, int e) {
    while (m != 0 && m % 10 == 0 && e < 0) {
        m /= 10;
        ++e;
    }
    std::string sign = m < 0 ? "-" : "";
    std::string digits = digitsOf(m < 0 ? -m : m);
    if (m == 0) {
        return "0";
    }
    if (e >= 0) {
        return sign + digits + std::string(static_cast<std::size_t>(e), '0');
    }
    std::size_t fraction = static_cast<std::size_t>(-e);
    if (digits.size() <= fraction) {
        digits.insert(0, fraction - digits.size() + 1, '0');
    }
    digits.insert(digits.size() - fraction, 1, '.');
    return sign + digits;
}

}  // namespace korv::sweep
