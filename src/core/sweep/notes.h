// Notes on values that are almost surely a mistake in a deck or a sweep over it: written once
// per deck beside the table, which they never change.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/design.h"
#include "core/sizing.h"

namespace korv::sweep {

// Where the cubic in Sigma is taken to stand for Burrill's upper-limit line.
inline constexpr double kSigmaFittedLow = 0.1;
inline constexpr double kSigmaFittedHigh = 1.0;

// How many of a deck's points give each note.
class NoteCounts {
  public:
    enum Kind { fractions, negative, sigma, noPitch, kinds };

    // Counts the point: w or t outside [0, 1), a negative T or Ap, Sigma outside the fitted
    // range, Ap > Ae (each from the values computed before a fault, if any).
    void add(const DesignInputs& inputs, const Calculation& calculation);
    void merge(const NoteCounts& other);
    std::uint64_t count(Kind kind) const { return counts_[kind]; }
    std::uint64_t points() const { return points_; }

  private:
    std::array<std::uint64_t, kinds> counts_{};
    std::uint64_t points_ = 0;
};

// Each note the points give, "note: ...", in a fixed order, with how many of the points give it
// when there are more than one; empty when there is none.
std::vector<std::string> noteTexts(const NoteCounts& counts);

// One line for each note the deck gives, "korventapsilum-sweep: DECK: note: ...", each ending
// in a line feed; empty when there is none.
std::string noteLines(std::string_view deck, const NoteCounts& counts);

}  // namespace korv::sweep
