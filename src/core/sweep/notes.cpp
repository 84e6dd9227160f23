#include "core/sweep/notes.h"

#include <utility>

#include "core/sweep/grid.h"

namespace korv::sweep {

void NoteCounts::add(const DesignInputs& inputs, const Calculation& calculation) {
    ++points_;
    const auto outsideFraction = [](float v) { return !(v >= 0.0f && v < 1.0f); };
    if (outsideFraction(inputs.w) || outsideFraction(inputs.t)) {
        ++counts_[fractions];
    }
    const CavitationResults& r = calculation.results;
    const auto done = [&](ResultLine line) {
        return calculation.linesDone > static_cast<std::size_t>(line);
    };
    if ((done(ResultLine::T) && r.T < 0.0f) || (done(ResultLine::Ap) && r.Ap < 0.0f)) {
        ++counts_[negative];
    }
    if (done(ResultLine::Sigma) &&
        !(r.Sigma >= kSigmaFittedLow && static_cast<double>(r.Sigma) <= kSigmaFittedHigh)) {
        ++counts_[sigma];
    }
    if (done(ResultLine::Ae) && r.Ap > r.Ae) {
        ++counts_[noPitch];
    }
}

void NoteCounts::merge(const NoteCounts& other) {
    for (int k = 0; k < kinds; ++k) {
        counts_[k] += other.counts_[k];
    }
    points_ += other.points_;
}

std::vector<std::string> noteTexts(const NoteCounts& counts) {
    static constexpr std::array<std::string_view, NoteCounts::kinds> kTexts = {
        "w or t outside [0, 1), almost surely a mistake",
        "a negative thrust T or projected area Ap: check the signs and the decimal points",
        "Sigma outside 0.1 to 1.0, where the cubic no longer follows Burrill's line",
        "Ap > Ae: Keller's area is too small for Burrill's limit at any pitch",
    };
    std::vector<std::string> texts;
    for (int k = 0; k < NoteCounts::kinds; ++k) {
        const std::uint64_t n = counts.count(static_cast<NoteCounts::Kind>(k));
        if (n == 0) {
            continue;
        }
        std::string text = "note: ";
        text += kTexts[k];
        if (counts.points() > 1) {
            text += " (";
            text += std::to_string(n);
            text += " of ";
            text += std::to_string(counts.points());
            text += " points)";
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

std::string noteLines(std::string_view deck, const NoteCounts& counts) {
    std::string lines;
    for (const std::string& text : noteTexts(counts)) {
        lines += "korventapsilum-sweep: ";
        lines += escapedControls(deck);
        lines += ": ";
        lines += text;
        lines += '\n';
    }
    return lines;
}

}  // namespace korv::sweep
