// What the chart shows of a deck beside the swept points: its inputs that are not varied, and
// its own point.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/sizing.h"
#include "core/sweep/chart.h"
#include "core/sweep/grid.h"

namespace korv::sweep {

// The deck's values of Vs, Pe, Z, D, N, w, t, Ds, Pa, Pv, RHO and k that no axis varies, each
// as "Vs = 15 knot", the value as the table writes it.
std::vector<std::string> fixedInputItems(const DesignInputs& deck, const std::vector<Axis>& axes);

// The chart's point of one calculation over the input x.
ChartPoint chartPoint(const DesignInputs& inputs, Input x, std::size_t curve,
                      const Calculation& calculation, std::size_t deck);

// The deck's own point, its values unvaried; the caller has set up the arithmetic.
ChartPoint deckPoint(const DesignInputs& deck, Input x);

}  // namespace korv::sweep
