// Conversion of one free-form value text to a single-precision real or a 32-bit integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korv {

// The text of one free-form value, taken byte by byte and converted when it is complete. A
// text may have any length; it is held in bounded memory, keeping only what decides its value
// as either kind of number: for a real its form, its sign, its first kKeptDigits significant
// digits, whether any nonzero digit follows them, and its decimal exponent; for an integer
// the running value and first fault of both the decimal and the based form.
class ValueText {
  public:
    // Enough significant digits to round any decimal text correctly to double: a double, or
    // the exact value halfway between two doubles, has at most 768 significant digits, so a
    // text cut after 800 digits, with a nonzero digit put back after them where any nonzero
    // digit followed, lies on the same side of every double and every such midpoint as the
    // whole text.
    static constexpr std::size_t kKeptDigits = 800;

    bool empty() const { return empty_; }
    void clear() { *this = ValueText(); }

    void push_back(char c);
    void append(std::string_view bytes);

    // Appends the run of decimal digits that begins the bytes, in one step however long it
    // is, and returns its length (0 when the bytes begin with anything else).
    std::size_t appendDigits(std::string_view bytes);

    // Each returns 0 and stores the value, or returns the error number and leaves out alone.
    // The text is converted as a whole: any byte that does not belong to the form refuses it.
    int toReal(float& out) const;
    int toInteger(std::int32_t& out) const;

  private:
    enum class RealPart : std::uint8_t {
        start,           // nothing yet, or only the sign
        mantissa,        // digits and at most one point
        exponentMark,    // after E, e, D or d
        exponentSign,    // after the exponent's sign
        exponentDigits,  // in the exponent's digits
        invalid,         // no real number of any kind
    };

    void realDigits(std::string_view digits);
    void mantissaDigits(std::string_view digits);
    void realByte(char c);
    void integerByte(char c);
    bool integerSettled() const;
    bool zerosChangeNoInteger() const;

    bool empty_ = true;
    bool negative_ = false;

    // The real form. The value is 0.d1d2d3... * 10^(intDigits_ - leadingZeros_ +- exponent_).
    RealPart real_ = RealPart::start;
    bool point_ = false;
    bool mantissaDigit_ = false;  // at least one digit in the mantissa
    bool significant_ = false;    // a nonzero mantissa digit has been seen
    bool sticky_ = false;         // a nonzero digit follows the kept ones
    bool exponentNegative_ = false;
    std::size_t kept_ = 0;
    std::int64_t intDigits_ = 0;     // significant digits before the point
    std::int64_t leadingZeros_ = 0;  // zeros after the point before the first significant digit
    std::int64_t exponent_ = 0;      // magnitude of the written exponent
    char digits_[kKeptDigits] = {};  // the first significant digits

    // The integer forms; which one applies depends on whether a '#' stands in the text.
    bool hashSeen_ = false;
    bool decimalEnded_ = false;  // a byte 26 ended the decimal digits
    bool basedDigit_ = false;    // a digit after the '#'
    int decimalError_ = 0;
    int basedError_ = 0;
    std::uint32_t base_ = 0;
    std::uint64_t decimalMagnitude_ = 0;
    std::uint64_t basedMagnitude_ = 0;
    std::uint64_t basedLimit_ = 0;
};

// Each returns 0 and stores the value, or returns the error number and leaves out alone.
int convertReal(std::string_view text, float& out);
int convertInteger(std::string_view text, std::int32_t& out);

// The largest magnitude a real text may have: the largest single-precision value plus one
// unit in the last place of double precision.
inline constexpr double kLargestSingleText = 3.402823466385289E38;

}  // namespace korv
