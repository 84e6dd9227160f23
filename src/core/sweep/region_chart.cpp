#include "core/sweep/region_chart.h"

#include <algorithm>
#include <string_view>

#include "core/sweep/svg_writer.h"
#include "core/sweep/tick_scale.h"
#include "core/sweep/xml_text.h"

namespace korv::sweep {
namespace {

constexpr double kLeft = 84.0;
constexpr double kTop = 50.0;
constexpr double kPlotWidth = 560.0;
constexpr double kPlotHeight = 380.0;
constexpr double kBandHeight = 44.0;  // one deck's band without a varied input
constexpr double kBandGap = 12.0;
constexpr double kLegendWidth = 230.0;
// Beyond this many grid points the markers are drawn small.
constexpr std::size_t kMarkerLimit = 1000;

constexpr std::string_view kShade = "#9ecae1";
constexpr std::string_view kLowerColour = "#1f77b4";
constexpr std::string_view kUpperColour = "#d62728";

using Scale = PixelAxis;

// The admissible intervals of a point over [from, to].
std::vector<std::pair<double, double>> admissibleIntervals(const RegionPoint& p, double from,
                                                           double to) {
    std::vector<std::pair<double, double>> intervals;
    bool inside = p.admissibleAtFrom;
    double start = from;
    for (const RegionBoundary& b : p.boundaries) {
        if (b.lower) {
            start = b.value;
            inside = true;
        } else {
            intervals.emplace_back(inside ? start : from, b.value);
            inside = false;
        }
    }
    if (inside) {
        intervals.emplace_back(start, to);
    }
    return intervals;
}

void drawMarker(SvgWriter& w, double cx, double cy, const RegionPoint& p, const RegionBoundary& b,
                double radius) {
    w.out += "<circle class=\"boundary\"";
    w.attr("cx", cx);
    w.attr("cy", cy);
    w.attr("r", radius);
    w.out += " fill=\"";
    w.out += b.lower ? kLowerColour : kUpperColour;
    w.out += "\" data-limit=\"";
    w.out += b.lower ? "lower" : "upper";
    w.out += "\" data-x=\"";
    appendEscaped(w.out, p.xText);
    w.out += "\" data-y=\"";
    appendEscaped(w.out, b.text);
    w.out += "\"/>\n";
}

void drawTicks(SvgWriter& w, const Scale& x, const Scale* y, double bottom) {
    w.out += "<g stroke=\"#444444\">\n";
    for (double t : x.ticks.ticks) {
        w.line(x.map(t), bottom, x.map(t), bottom + 5.0);
    }
    if (y != nullptr) {
        for (double t : y->ticks.ticks) {
            w.line(kLeft - 5.0, y->map(t), kLeft, y->map(t));
        }
    }
    w.out += "</g>\n";
    for (std::size_t i = 0; i < x.ticks.ticks.size(); ++i) {
        w.text(x.map(x.ticks.ticks[i]), bottom + 19.0, "class=\"xtick\" text-anchor=\"middle\"",
               x.ticks.labels[i]);
    }
    if (y != nullptr) {
        for (std::size_t i = 0; i < y->ticks.ticks.size(); ++i) {
            w.text(kLeft - 8.0, y->map(y->ticks.ticks[i]),
                   "class=\"ytick\" text-anchor=\"end\" dy=\"0.35em\"", y->ticks.labels[i]);
        }
    }
}

// The limits over the varied input: each point's admissible intervals shaded over its share
// of the x axis, each kind of limit a curve.
double drawOverX(SvgWriter& w, const RegionTexts& texts, const std::vector<RegionPoint>& points,
                 const Scale& y) {
    const double bottom = kTop + kPlotHeight;
    double xLo = 0.0, xHi = 1.0;
    bool any = false;
    for (const RegionPoint& p : points) {
        xLo = any ? std::min(xLo, *p.x) : *p.x;
        xHi = any ? std::max(xHi, *p.x) : *p.x;
        any = true;
    }
    Scale x{roundScale(xLo, xHi, 8, texts.xIsBladeNumber ? 1.0 : 0.0), kLeft, kLeft + kPlotWidth};
    // Each deck's points along x.
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return points[a].deck != points[b].deck ? points[a].deck < points[b].deck
                                                : *points[a].x < *points[b].x;
    });
    w.out += "<g stroke=\"#e4e4e4\">\n";
    for (double t : x.ticks.ticks) w.line(x.map(t), kTop, x.map(t), bottom);
    for (double t : y.ticks.ticks) w.line(kLeft, y.map(t), kLeft + kPlotWidth, y.map(t));
    w.out += "</g>\n";
    w.out += "<g class=\"admissible\" fill=\"";
    w.out += kShade;
    w.out += "\" fill-opacity=\"0.55\" shape-rendering=\"crispEdges\">\n";
    for (std::size_t k = 0; k < order.size(); ++k) {
        const RegionPoint& p = points[order[k]];
        const bool samePrev = k > 0 && points[order[k - 1]].deck == p.deck;
        const bool sameNext = k + 1 < order.size() && points[order[k + 1]].deck == p.deck;
        const double px = x.map(*p.x);
        const double prev = samePrev ? x.map(*points[order[k - 1]].x) : px;
        const double next = sameNext ? x.map(*points[order[k + 1]].x) : px;
        double left = samePrev ? (prev + px) / 2.0 : px - (next - px) / 2.0;
        double right = sameNext ? (px + next) / 2.0 : px + (px - prev) / 2.0;
        if (!samePrev && !sameNext) {
            left = px - 4.0;
            right = px + 4.0;
        }
        for (auto [lo, hi] : admissibleIntervals(p, texts.from, texts.to)) {
            w.rect(left, y.map(hi), right - left, y.map(lo) - y.map(hi), "stroke=\"none\"");
        }
    }
    w.out += "</g>\n";
    // The curves: the j-th limit of a kind joined from one point to the next of the same deck
    // that has one.
    const double radius = points.size() <= kMarkerLimit ? 2.6 : 1.0;
    for (bool lower : {true, false}) {
        w.out += "<g class=\"";
        w.out += lower ? "lower" : "upper";
        w.out += "\" stroke=\"";
        w.out += lower ? kLowerColour : kUpperColour;
        w.out += "\" stroke-width=\"1.6\" fill=\"none\">\n";
        std::size_t most = 0;
        for (const RegionPoint& p : points) {
            std::size_t n = 0;
            for (const RegionBoundary& b : p.boundaries) n += b.lower == lower ? 1 : 0;
            most = std::max(most, n);
        }
        for (std::size_t j = 0; j < most; ++j) {
            std::vector<std::pair<double, double>> piece;
            std::size_t deck = 0;
            auto flush = [&] {
                if (piece.size() >= 2) {
                    w.out += "<polyline points=\"";
                    w.points(piece);
                    w.out += "\"/>\n";
                }
                piece.clear();
            };
            for (std::size_t i : order) {
                const RegionPoint& p = points[i];
                const RegionBoundary* found = nullptr;
                std::size_t n = 0;
                for (const RegionBoundary& b : p.boundaries) {
                    if (b.lower == lower && n++ == j) {
                        found = &b;
                    }
                }
                if (found == nullptr || (!piece.empty() && p.deck != deck)) {
                    flush();
                }
                if (found != nullptr) {
                    piece.emplace_back(x.map(*p.x), y.map(found->value));
                    deck = p.deck;
                }
            }
            flush();
        }
        w.out += "</g>\n";
    }
    for (const RegionPoint& p : points) {
        for (const RegionBoundary& b : p.boundaries) {
            drawMarker(w, x.map(*p.x), y.map(b.value), p, b, radius);
        }
    }
    w.rect(kLeft, kTop, kPlotWidth, kPlotHeight, "fill=\"none\" stroke=\"#444444\"");
    drawTicks(w, x, &y, bottom);
    return bottom;
}

// Without a varied input: one band over the solved input for each deck.
double drawBands(SvgWriter& w, const RegionTexts& texts, const std::vector<RegionPoint>& points,
                 const Scale& x) {
    double top = kTop;
    w.out += "<g stroke=\"#e4e4e4\">\n";
    const double bottom = kTop + static_cast<double>(points.size()) * (kBandHeight + kBandGap);
    for (double t : x.ticks.ticks) w.line(x.map(t), kTop, x.map(t), bottom - kBandGap);
    w.out += "</g>\n";
    for (const RegionPoint& p : points) {
        w.out += "<g class=\"admissible\" fill=\"";
        w.out += kShade;
        w.out += "\" fill-opacity=\"0.55\" shape-rendering=\"crispEdges\">\n";
        for (auto [lo, hi] : admissibleIntervals(p, texts.from, texts.to)) {
            w.rect(x.map(lo), top, x.map(hi) - x.map(lo), kBandHeight, "stroke=\"none\"");
        }
        w.out += "</g>\n";
        for (const RegionBoundary& b : p.boundaries) {
            w.out += "<line stroke-width=\"1.6\" stroke=\"";
            w.out += b.lower ? kLowerColour : kUpperColour;
            w.out += '"';
            w.attr("x1", x.map(b.value));
            w.attr("y1", top);
            w.attr("x2", x.map(b.value));
            w.attr("y2", top + kBandHeight);
            w.out += "/>\n";
            drawMarker(w, x.map(b.value), top + kBandHeight / 2.0, p, b, 3.0);
        }
        w.rect(kLeft, top, kPlotWidth, kBandHeight, "fill=\"none\" stroke=\"#444444\"");
        top += kBandHeight + kBandGap;
    }
    drawTicks(w, x, nullptr, top - kBandGap);
    return top - kBandGap;
}

// The legend names only the kinds of limit the chart draws: a key for a curve that is not there
// would send the reader looking for it.
void drawLegend(SvgWriter& w, const RegionTexts& texts, const std::vector<RegionPoint>& points,
                double left) {
    w.out += "<g class=\"legend\">\n";
    double y = kTop + 12.0;
    w.rect(left, y - 10.0, 24.0, 12.0, "fill=\"#9ecae1\" fill-opacity=\"0.55\"");
    w.text(left + 30.0, y, "", "admissible");
    for (bool lower : {true, false}) {
        const bool drawn = std::any_of(points.begin(), points.end(), [&](const RegionPoint& p) {
            return std::any_of(p.boundaries.begin(), p.boundaries.end(),
                               [&](const RegionBoundary& b) { return b.lower == lower; });
        });
        if (!drawn) {
            continue;
        }
        y += 18.0;
        w.out += "<line stroke-width=\"2\" stroke=\"";
        w.out += lower ? kLowerColour : kUpperColour;
        w.out += '"';
        w.attr("x1", left);
        w.attr("y1", y - 4.0);
        w.attr("x2", left + 24.0);
        w.attr("y2", y - 4.0);
        w.out += "/>\n";
        w.text(left + 30.0, y, "",
               lower ? "lower limit: admissible above" : "upper limit: admissible below");
    }
    y += 28.0;
    w.text(left, y, "font-weight=\"bold\"", "Admissible when");
    for (const std::string& condition : texts.conditions) {
        y += 18.0;
        w.text(left, y, "class=\"condition\"", displayText(condition));
    }
    w.out += "</g>\n";
}

}  // namespace

std::string renderRegionChart(const RegionTexts& texts, const std::vector<RegionPoint>& points) {
    const bool overX = !texts.xName.empty();
    const double width = kLeft + kPlotWidth + 24.0 + kLegendWidth;
    const double bands = std::max<double>(1.0, static_cast<double>(points.size()));
    const double plotBottom =
        overX ? kTop + kPlotHeight : kTop + bands * (kBandHeight + kBandGap) - kBandGap;
    const double height =
        std::max(plotBottom + 62.0, kTop + 150.0 + 18.0 * texts.conditions.size());

    SvgWriter w;
    w.begin(width, height);
    w.title(texts.title, width);
    const Scale solved{roundScale(texts.from, texts.to, 8, 0.0), overX ? kTop + kPlotHeight : kLeft,
                       overX ? kTop : kLeft + kPlotWidth};
    const std::string solvedTitle = displayText(inputTitle(texts.yName));
    if (overX && !points.empty()) {
        drawOverX(w, texts, points, solved);
        w.text(kLeft + kPlotWidth / 2.0, plotBottom + 46.0,
               "class=\"xtitle\" text-anchor=\"middle\"", displayText(inputTitle(texts.xName)));
        w.upwardText(18.0, kTop + kPlotHeight / 2.0, "class=\"ytitle\" text-anchor=\"middle\"",
                     solvedTitle);
    } else if (!points.empty()) {
        drawBands(w, texts, points, solved);
        w.text(kLeft + kPlotWidth / 2.0, plotBottom + 46.0,
               "class=\"xtitle\" text-anchor=\"middle\"", solvedTitle);
    } else {
        w.text(kLeft + kPlotWidth / 2.0, kTop + 60.0,
               "class=\"empty\" text-anchor=\"middle\" fill=\"#777777\"", "no points");
    }
    drawLegend(w, texts, points, kLeft + kPlotWidth + 24.0);
    w.out += "</svg>\n";
    return w.out;
}

}  // namespace korv::sweep
