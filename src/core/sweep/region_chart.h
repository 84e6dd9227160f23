// The chart of the admissible region of a solve, drawn as one SVG document: the limits of the
// solved input over the varied one, the admissible side shaded; without a varied input, the
// admissible band of the solved input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korv::sweep {

struct RegionBoundary {
    float value = 0.0f;  // the admissible neighbour
    bool lower = true;   // admissible at and above it; else at and below it
    std::string text;    // the value as the table writes it
};

// One grid point of the solve.
struct RegionPoint {
    std::optional<double> x;  // the varied input's value; none without a varied input
    std::string xText;        // the value as the table writes it
    std::size_t deck = 0;
    bool admissibleAtFrom = false;
    std::vector<RegionBoundary> boundaries;  // in increasing value
};

struct RegionTexts {
    std::string title;  // the deck's first heading line, raw bytes (may hold anything)
    std::string xName;  // the varied input's name, empty without one
    std::string yName;  // the solved input's name
    std::vector<std::string> conditions;
    float from = 0.0f;  // the range searched, as converted
    float to = 1.0f;
    // The varied input is the blade number: its ticks fall on whole numbers.
    bool xIsBladeNumber = false;
};

// The whole document; the same input always gives the same bytes. Every boundary is a marker
// carrying its values as the table writes them (data-x, data-y) and its kind (data-limit).
std::string renderRegionChart(const RegionTexts& texts, const std::vector<RegionPoint>& points);

}  // namespace korv::sweep
