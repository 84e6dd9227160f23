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
};

struct ChartTexts {
    std::string title;      // the deck's first heading line, raw bytes (may hold anything)
    std::string xName;      // the first varied input's name, e.g. "D"
    std::string curveName;  // the second varied input's name, empty if none
    // The second input's values as the CSV writes them; one entry "" when none.
    std::vector<std::string> curveLabels;
};

// The whole SVG document. Each curve is drawn through each deck's points in the order of their x
// values (a list of values may come in any order); a point with an empty value leaves a gap.
// The same input always gives the same bytes.
std::string renderChart(const ChartTexts& texts, const std::vector<ChartPoint>& points);

}  // namespace korv::sweep
