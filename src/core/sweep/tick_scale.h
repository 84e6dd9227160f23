// The scale of a chart axis: ticks at round numbers and their labels.
#pragma once

#include <string>
#include <vector>

namespace korv::sweep {

struct TickScale {
    // The axis runs a little beyond the first and the last tick, so that no point sits on the
    // frame.
    double lo = 0.0, hi = 1.0;
    std::vector<double> ticks;
    std::vector<std::string> labels;  // one for each tick
};

// Ticks at multiples of a 1, 2 or 5 times 10^n step, at most about maxTicks intervals, covering
// [lo, hi]; minStep keeps counts from being ticked in fractions. The labels all carry the
// places of the step, so that neighbours always differ: plain decimals from 1e-4 to 1e7, the
// exponent form beyond ("1.5e8", never "e0" or "e+", every label with the same places after
// its leading digit), and zero as "0".
TickScale roundScale(double lo, double hi, int maxTicks, double minStep);

// An axis drawn: its scale laid from pixel `from` (at ticks.lo) to pixel `to` (at ticks.hi).
struct PixelAxis {
    TickScale ticks;
    double from = 0.0;
    double to = 1.0;
    double map(double v) const {
        return from + (v - ticks.lo) / (ticks.hi - ticks.lo) * (to - from);
    }
    bool covers(double v) const { return v >= ticks.lo && v <= ticks.hi; }
};

}  // namespace korv::sweep
