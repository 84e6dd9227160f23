#include "core/sweep/grid.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/arithmetic.h"
#include "core/run_time_error.h"
#include "core/sweep/decimal_text.h"
#include "core/uint128.h"
#include "core/value_conversion.h"

namespace korv::sweep {

namespace {

UsageError refusal(std::string_view option, const std::string& what) {
    return UsageError{"--vary " + shownText(option) + ": " + what};
}

// plainText(m, e) written into out when it has at most capacity characters (its length),
// else 0: a grid point's text without allocating, in 64-bit arithmetic where m fits.
std::size_t plainTextInto(char* out, std::size_t capacity, int128 m, int e) {
    bool negative = m < 0;
    uint128 n = negative ? uint128{0} - static_cast<uint128>(m) : static_cast<uint128>(m);
    if (n > UINT64_MAX) {
        return 0;
    }
    auto v = static_cast<std::uint64_t>(n);
    while (v != 0 && v % 10 == 0 && e < 0) {
        v /= 10;
        ++e;
    }
    if (v == 0) {
        out[0] = '0';
        return 1;
    }
    char digits[24];
    char* start = digits + sizeof digits;
    while (v > 0) {
        *--start = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    auto count = static_cast<std::size_t>(digits + sizeof digits - start);
    std::size_t zeros = e >= 0 ? static_cast<std::size_t>(e) : 0;
    std::size_t fraction = e < 0 ? static_cast<std::size_t>(-static_cast<long>(e)) : 0;
    std::size_t length = (negative ? 1 : 0) + count + zeros +
                         (fraction == 0 ? 0 : (count <= fraction ? fraction - count + 2 : 1));
    if (length > capacity) {
        return 0;
    }
    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    if (fraction == 0) {
        p = std::copy(start, start + count, p);
        p = std::fill_n(p, zeros, '0');
    } else if (count <= fraction) {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, fraction - count, '0');
        p = std::copy(start, start + count, p);
    } else {
        p = std::copy(start, start + count - fraction, p);
        *p++ = '.';
        p = std::copy(start + count - fraction, start + count, p);
    }
    return static_cast<std::size_t>(p - out);
}

// Converts text by the deck's rules for the input; 0 or the error number.
int convert(Input input, std::string_view text, InputValue& value) {
    return input == Input::Z ? convertInteger(text, value.integer) : convertReal(text, value.real);
}

}  // namespace

std::optional<Input> inputByName(std::string_view name) {
    for (const InputQuantity& q : kInputQuantities) {
        if (q.name == name) {
            return q.input;
        }
    }
    return std::nullopt;
}

std::string_view inputName(Input input) {
    return quantityOf(input).name;
}

std::string Axis::text(std::uint64_t i) const {
    if (!listed_.empty()) {
        return listed_[i];
    }
    return plainText(from_ + static_cast<int128>(i) * step_, scale_);
}

InputValue Axis::value(std::uint64_t i) const {
    if (!listedValues_.empty()) {
        return listedValues_[i];
    }
    InputValue v;
    char buffer[96];
    std::size_t length =
        plainTextInto(buffer, sizeof buffer, from_ + static_cast<int128>(i) * step_, scale_);
    // Every point was found acceptable when parsed.
    if (length != 0) {
        (void)convert(input_, std::string_view(buffer, length), v);
    } else {
        (void)convert(input_, text(i), v);
    }
    return v;
}

std::optional<UsageError> Axis::check(std::string_view option, const std::string& text,
                                      InputValue& value) const {
    int error = convert(input_, text, value);
    if (error != 0) {
        return refusal(option, "the value '" + shownText(text) +
                                   "' is refused by the deck rules (" + std::to_string(error) +
                                   " " + std::string(ioMessage(error)) + ")");
    }
    return std::nullopt;
}

std::optional<UsageError> Axis::parseList(std::string_view option, std::string_view values) {
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = values.find(',', start);
        std::string item(values.substr(start, comma - start));
        if (item.empty()) {
            return refusal(option, "empty value in the list");
        }
        InputValue value;
        if (std::optional<UsageError> refused = check(option, item, value)) {
            return refused;
        }
        listedValues_.push_back(value);
        listed_.push_back(item);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    size_ = listed_.size();
    return std::nullopt;
}

std::optional<UsageError> Axis::parseRange(std::string_view option, std::string_view values) {
    std::string_view parts[3];
    std::size_t start = 0;
    for (int p = 0; p < 3; ++p) {
        std::size_t colon = values.find(':', start);
        if ((p < 2) == (colon == std::string_view::npos)) {
            return refusal(option, "a range is FROM:TO:STEP");
        }
        parts[p] = values.substr(start, p < 2 ? colon - start : std::string_view::npos);
        start = colon + 1;
    }
    const char* names[] = {"FROM", "TO", "STEP"};
    Decimal d[3];
    for (int p = 0; p < 3; ++p) {
        std::optional<Decimal> parsed = parseDecimal(parts[p]);
        if (!parsed) {
            return refusal(option, std::string(names[p]) + " '" + shownText(parts[p]) +
                                       "' is not a plain decimal of at most 36 digits");
        }
        d[p] = *parsed;
    }
    if (d[2].mantissa <= 0) {
        return refusal(option, "STEP must be greater than 0");
    }
    std::optional<ScaledRange> range = onOneScale(d[0], d[1], d[2]);
    if (!range) {
        return refusal(option, "FROM, TO and STEP together need more than 36 digits");
    }
    if (range->from > range->to) {
        return refusal(option, "FROM must not exceed TO");
    }
    int128 count = (range->to - range->from) / range->step + 1;
    if (count > static_cast<int128>(std::numeric_limits<std::int64_t>::max())) {
        return refusal(option, "too many points");
    }
    from_ = range->from;
    step_ = range->step;
    scale_ = range->scale;
    size_ = static_cast<std::uint64_t>(count);
    // The deck rules refuse a range's value only for its size (the ends) or, for the blade
    // number, for a fraction (the first two points show it).
    InputValue value;
    for (std::uint64_t i : {std::uint64_t{0}, std::uint64_t{1}, size_ - 1}) {
        if (i < size_) {
            if (std::optional<UsageError> refused = check(option, text(i), value)) {
                return refused;
            }
        }
    }
    return std::nullopt;
}

std::variant<Axis, UsageError> Axis::parse(std::string_view option) {
    ArithmeticScope arithmetic;  // the values are converted as the calculation's inputs
    std::size_t equals = option.find('=');
    if (equals == std::string_view::npos) {
        return refusal(option, "expected NAME=FROM:TO:STEP or NAME=V1,V2,...");
    }
    std::string_view name = option.substr(0, equals);
    std::string_view values = option.substr(equals + 1);
    std::optional<Input> input = inputByName(name);
    if (!input) {
        return refusal(
            option, "unknown input name '" + shownText(name) + "' (one of " + inputNames() + ")");
    }
    Axis axis;
    axis.input_ = *input;
    std::optional<UsageError> refused = values.find(':') == std::string_view::npos
                                            ? axis.parseList(option, values)
                                            : axis.parseRange(option, values);
    if (refused) {
        return *std::move(refused);
    }
    return axis;
}

std::variant<Grid, UsageError> Grid::of(std::vector<Axis> axes) {
    Grid grid;
    for (std::size_t i = 0; i < axes.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (axes[i].input() == axes[j].input()) {
                return UsageError{"--vary: the input " + std::string(inputName(axes[i].input())) +
                                  " is varied twice"};
            }
        }
        std::uint64_t n = axes[i].size();
        if (grid.size_ > std::numeric_limits<std::uint64_t>::max() / 2 / n) {
            return UsageError{"--vary: the grid has too many points"};
        }
        grid.size_ *= n;
    }
    grid.axes_ = std::move(axes);
    return grid;
}

std::variant<Grid, UsageError> gridOf(const std::vector<std::string>& varies) {
    std::vector<Axis> axes;
    for (const std::string& vary : varies) {
        std::variant<Axis, UsageError> axis = Axis::parse(vary);
        if (UsageError* refused = std::get_if<UsageError>(&axis)) {
            return std::move(*refused);
        }
        axes.push_back(std::move(*std::get_if<Axis>(&axis)));
    }
    return Grid::of(std::move(axes));
}

std::vector<std::uint64_t> Grid::indices(std::uint64_t point) const {
    std::vector<std::uint64_t> index(axes_.size());
    for (std::size_t a = axes_.size(); a-- > 0;) {
        index[a] = point % axes_[a].size();
        point /= axes_[a].size();
    }
    return index;
}

}  // namespace korv::sweep
