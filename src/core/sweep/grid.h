// The grid of a sweep: which inputs vary, over which values, and the points they make.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/design.h"
#include "core/quantities.h"
#include "core/sweep/decimal_text.h"
#include "core/sweep/usage.h"

namespace korv::sweep {

// The thirteen inputs, named and described once in the calculation's table.
using korv::Input;

std::optional<Input> inputByName(std::string_view name);
std::string_view inputName(Input input);

// One varied input: either listed values or the decimal range FROM + i*STEP, i = 0 .. count-1,
// kept as whole numbers of units of 10^scale so that every point is exact.
class Axis {
  public:
    Input input() const { return input_; }
    std::uint64_t size() const { return size_; }
    // The value of point i, converted exactly as its decimal text in a deck would be.
    InputValue value(std::uint64_t i) const;
    // The decimal text of point i, as a deck would hold it.
    std::string text(std::uint64_t i) const;

    // Reads NAME=FROM:TO:STEP or NAME=V1,V2,..., or names what is wrong with it.
    static std::variant<Axis, UsageError> parse(std::string_view option);

  private:
    // The value of text by the deck rules into value, or the refusal.
    std::optional<UsageError> check(std::string_view option, const std::string& text,
                                    InputValue& value) const;
    std::optional<UsageError> parseList(std::string_view option, std::string_view values);
    std::optional<UsageError> parseRange(std::string_view option, std::string_view values);

    Input input_ = Input::Vs;
    std::uint64_t size_ = 0;
    std::vector<std::string> listed_;  // the listed texts, empty for a range
    std::vector<InputValue> listedValues_;
    int128 from_ = 0;
    int128 step_ = 0;
    int scale_ = 0;
};

// Every varied input, outermost first; the points are the product of their values.
class Grid {
  public:
    // The grid of the axes, or the refusal of an input varied twice or of a grid of more
    // points than can be counted.
    static std::variant<Grid, UsageError> of(std::vector<Axis> axes);
    const std::vector<Axis>& axes() const { return axes_; }
    std::uint64_t size() const { return size_; }
    // The index of point p along each axis.
    std::vector<std::uint64_t> indices(std::uint64_t point) const;

  private:
    Grid() = default;
    std::vector<Axis> axes_;
    std::uint64_t size_ = 1;
};

// The grid of the --vary texts, in the order given, or the first refusal among them.
std::variant<Grid, UsageError> gridOf(const std::vector<std::string>& varies);

}  // namespace korv::sweep
