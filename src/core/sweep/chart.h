// The design chart of a sweep: the largest admissible P/D and Keller's Ae/Ao over the first
// varied input, one curve for each value of the second, drawn as one SVG document.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korv::sweep {

struct ChartPoint {
    double x;  // value of the first varied input (the single-precision value, widened)
    // Index into ChartTexts::curveLabels (0 when there is no second varied input).
    std::size_t curve;
    std::optional<float> pd;    // largest admissible P/D, empty when the point faulted before it
    std::optional<float> aeao;  // Keller's Ae/Ao, empty when the point faulted before it
    std::size_t deck = 0;       // which deck's point: each deck's are drawn as pieces of their own
    // Burrill's projected area and the disc area, for the area Burrill needs at a target
    // pitch ratio; empty when the point faulted before them.
    std::optional<float> ap = std::nullopt;
    std::optional<float> ao = std::nullopt;
};

// The pitch ratio below which the area relation Ap/Ae = 1.067 - 0.229 P/D makes the projected
// area larger than the expanded one, (1.067 - 1) / 0.229 with the calculation's constants:
// there Keller's area is too small for Burrill's limit at any pitch.
double noPitchLimit();

// The expanded-area ratio Burrill's limit needs at the pitch ratio targetPd,
// Ap / (Ao (1.067 - 0.229 targetPd)); empty when the point has no Ap or Ao.
std::optional<double> neededAreaRatio(const ChartPoint& point, double targetPd);

struct ChartTexts {
    std::string title;      // the deck's first heading line, raw bytes (may hold anything)
    std::string xName;      // the first varied input's name, e.g. "D"
    std::string curveName;  // the second varied input's name, empty if none
    // The second input's values as the CSV writes them; one entry "" when none.
    std::vector<std::string> curveLabels;
    // The deck's inputs that are not varied, each as "Vs = 15 knot", shown under the title;
    // none for no line.
    std::vector<std::string> fixedInputs = {};
    // --target-pd: the pitch ratio drawn in the P/D panel, and the area ratio Burrill needs at
    // it drawn in the Ae/Ao panel beside Keller's.
    std::optional<double> targetPd = std::nullopt;
    // The deck's own point (its own values of the varied inputs), marked; curve is unused.
    std::optional<ChartPoint> deckPoint = std::nullopt;
    // The first varied input is the blade number: its ticks fall on whole numbers.
    bool xIsBladeNumber = false;
};

// The whole SVG document. Each curve is drawn through each deck's points in the order of their x
// values (a list of values may come in any order); a point with an empty value leaves a gap.
// A panel whose values are the same for every value of the second input draws one curve. The
// P/D panel shades the band below noPitchLimit() and does not run far into it.
// The same input always gives the same bytes.
std::string renderChart(const ChartTexts& texts, const std::vector<ChartPoint>& points);

}  // namespace korv::sweep
