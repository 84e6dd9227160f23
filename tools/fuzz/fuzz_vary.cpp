// Reads arbitrary bytes as the text of one --vary option. A text the grid refuses is refused
// with a message, never a crash. A text it accepts gives at least one point, and:
// - every point is what its own decimal text gives when a deck holds it, and that text is
//   accepted again as a one-value list giving the same bits;
// - a range starts at the value of FROM, never passes the value of TO, and never falls back
//   (conversion to the nearest value is monotone, so exact points ascend in value).
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/sweep/grid.h"
#include "core/value_conversion.h"

namespace {

using korv::InputValue;
using korv::sweep::Axis;
using korv::sweep::Input;
using korv::sweep::UsageError;

// The value as a number that orders like the stored one; false when the deck rules refuse it.
bool convertText(Input input, const std::string& text, double& out) {
    if (input == Input::Z) {
        std::int32_t z = 0;
        if (korv::convertInteger(text, z) != 0) {
            return false;
        }
        out = z;
        return true;
    }
    float f = 0.0f;
    if (korv::convertReal(text, f) != 0) {
        return false;
    }
    out = f;
    return true;
}

// A range's bound as the calculation would hold it: the whole number for the blade number,
// else the nearest single through the nearest double (infinite beyond the single range), as a
// deck value is converted. The bounds are plain decimals, not deck values: the blade number's
// range may be written with a point ("1.0:3:1"), and TO may lie beyond the single range when no
// point reaches it. Both roundings are monotone, so a point at most TO stays at most the
// rounded TO.
double boundValue(Input input, const std::string& text) {
    const double d = std::strtod(text.c_str(), nullptr);  // the C locale: the fuzzer sets none
    return input == Input::Z ? d : static_cast<double>(static_cast<float>(d));
}

double stored(Input input, const InputValue& v) {
    return input == Input::Z ? static_cast<double>(v.integer) : static_cast<double>(v.real);
}

bool sameBits(Input input, const InputValue& a, const InputValue& b) {
    return input == Input::Z
               ? a.integer == b.integer
               : std::bit_cast<std::uint32_t>(a.real) == std::bit_cast<std::uint32_t>(b.real);
}

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkPoint(const Axis& axis, std::string_view name, std::uint64_t i) {
    const InputValue value = axis.value(i);
    const std::string text = axis.text(i);
    double converted = 0.0;
    require(convertText(axis.input(), text, converted));
    require(converted == stored(axis.input(), value));
    const std::variant<Axis, UsageError> parsed = Axis::parse(std::string(name) + "=" + text);
    const Axis* again = std::get_if<Axis>(&parsed);
    require(again != nullptr);
    require(again->size() == 1 && sameBits(axis.input(), again->value(0), value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view option(reinterpret_cast<const char*>(data), size);
    std::variant<Axis, UsageError> parsed = Axis::parse(option);
    if (const UsageError* refused = std::get_if<UsageError>(&parsed)) {
        require(!refused->message.empty());
        return 0;
    }
    const Axis axis = std::move(*std::get_if<Axis>(&parsed));
    const std::string_view name = option.substr(0, option.find('='));
    const std::uint64_t n = axis.size();
    require(n > 0);
    // The first points, the middle and the last: a range may hold far too many to visit.
    for (std::uint64_t i = 0; i < n && i < 32; ++i) {
        checkPoint(axis, name, i);
    }
    checkPoint(axis, name, n / 2);
    checkPoint(axis, name, n - 1);

    const std::string_view bounds = option.substr(name.size() + 1);
    const std::size_t colon = bounds.find(':');
    if (colon == std::string_view::npos) {
        return 0;  // a list: its points are its own texts
    }
    const std::string from(bounds.substr(0, colon));
    const std::string_view rest = bounds.substr(colon + 1);
    const std::string to(rest.substr(0, rest.find(':')));
    const Input input = axis.input();
    require(stored(input, axis.value(0)) == boundValue(input, from));
    require(stored(input, axis.value(n - 1)) <= boundValue(input, to));
    for (std::uint64_t i = 1; i < n && i < 32; ++i) {
        require(stored(input, axis.value(i - 1)) <= stored(input, axis.value(i)));
    }
    return 0;
}
