#include "core/bseries/design_chart.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/decimal_log.h"
#include "core/sweep/svg_writer.h"
#include "core/sweep/tick_scale.h"
#include "core/sweep/xml_text.h"

namespace korv::bseries {
namespace {

using sweep::SvgWriter;

constexpr double kWidth = 900.0;
constexpr double kHeight = 420.0;
constexpr double kTop = 90.0;  // the panels' top edge, under the title, subtitle and legends
constexpr double kPlotWidth = 360.0;
constexpr double kPlotHeight = 254.0;
constexpr double kOpenWaterLeft = 66.0;
constexpr double kScanLeft = 510.0;
constexpr double kTickLength = 5.0;
constexpr double kSeriesRn = 2e6;  // the polynomials' own Reynolds number
// The open-water curves are sampled every 0.01 in J, up to where KT reaches 0, at most J = 2
// (beyond, no member of the series is used) unless the design point lies further out.
constexpr int kJSamplesPerUnit = 100;
constexpr int kJSamples = 200;
// The largest admissible P/D widens the pitch axis when it lies this close to the range
// scanned; further out it would squeeze the curve, and is only written at the frame. A member
// alone has no curve to squeeze.
constexpr double kLargestReach = 0.3;
constexpr double kLargestReachAlone = 1.0;

constexpr std::string_view kKtColour = "#1f77b4";
constexpr std::string_view kKqColour = "#d62728";
constexpr std::string_view kEtaColour = "#2ca02c";
// The admissible shade of the other charts, made opaque so that a label over it can carry a
// halo of the same colour.
constexpr std::string_view kBandColour = "#cae2ee";
constexpr std::string_view kHalo = "paint-order=\"stroke\" stroke-width=\"3\" stroke=";

struct Frame {
    double left, top, width, height;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

using Axis = sweep::PixelAxis;

Axis xAxis(const Frame& f, double lo, double hi) {
    return {sweep::roundScale(lo, hi, 8, 0.0), f.left, f.right()};
}
Axis yAxis(const Frame& f, double lo, double hi) {
    return {sweep::roundScale(lo, hi, 7, 0.0), f.bottom(), f.top};
}

std::string fixed(double v, int decimals) {
    std::string s;
    sweep::appendFixed(s, v, decimals);
    return s;
}

// ---- What every panel draws alike.

void drawGrid(SvgWriter& w, const Frame& f, const Axis& x, const Axis& y) {
    w.out += "<g stroke=\"#e4e4e4\" stroke-width=\"1\">\n";
    for (double t : x.ticks.ticks) w.line(x.map(t), f.top, x.map(t), f.bottom());
    for (double t : y.ticks.ticks) w.line(f.left, y.map(t), f.right(), y.map(t));
    w.out += "</g>\n";
}

// The frame, the ticks and their labels (classes prefix-xtick and prefix-ytick), the axis titles.
void drawAxes(SvgWriter& w, const Frame& f, const Axis& x, const Axis& y, std::string_view prefix,
              std::string_view xTitle, std::string_view yTitle) {
    w.rect(f.left, f.top, f.width, f.height, "fill=\"none\" stroke=\"#444444\"");
    w.out += "<g stroke=\"#444444\">\n";
    for (double t : x.ticks.ticks) w.line(x.map(t), f.bottom(), x.map(t), f.bottom() + kTickLength);
    for (double t : y.ticks.ticks) w.line(f.left - kTickLength, y.map(t), f.left, y.map(t));
    w.out += "</g>\n";
    const std::string xClass = "class=\"" + std::string(prefix) + "-xtick\" text-anchor=\"middle\"";
    for (std::size_t i = 0; i < x.ticks.ticks.size(); ++i)
        w.text(x.map(x.ticks.ticks[i]), f.bottom() + kTickLength + 14.0, xClass, x.ticks.labels[i]);
    const std::string yClass =
        "class=\"" + std::string(prefix) + "-ytick\" text-anchor=\"end\" dy=\"0.35em\"";
    for (std::size_t i = 0; i < y.ticks.ticks.size(); ++i)
        w.text(f.left - kTickLength - 3.0, y.map(y.ticks.ticks[i]), yClass, y.ticks.labels[i]);
    w.text(f.left + f.width / 2.0, f.bottom() + 46.0, "class=\"xtitle\" text-anchor=\"middle\"",
           xTitle);
    w.upwardText(f.left - 48.0, f.top + f.height / 2.0, "class=\"ytitle\" text-anchor=\"middle\"",
                 yTitle);
}

// A polyline of one colour, or a dot where a piece is a lone point.
void drawPiece(SvgWriter& w, const std::vector<std::pair<double, double>>& piece,
               std::string_view cls, std::string_view colour) {
    if (piece.size() >= 2) {
        w.out += "<polyline class=\"";
        w.out += cls;
        w.out += "\" fill=\"none\" stroke=\"";
        w.out += colour;
        w.out += "\" stroke-width=\"1.6\" stroke-linejoin=\"round\" points=\"";
        w.points(piece);
        w.out += "\"/>\n";
    } else if (piece.size() == 1) {
        w.out += "<circle class=\"";
        w.out += cls;
        w.out += "\" fill=\"";
        w.out += colour;
        w.out += '"';
        w.attr("cx", piece[0].first);
        w.attr("cy", piece[0].second);
        w.out += " r=\"2.6\"/>\n";
    }
}

// The ring that marks the chosen member on a curve.
void drawRing(SvgWriter& w, double cx, double cy, std::string_view cls, std::string_view curve) {
    w.out += "<circle class=\"";
    w.out += cls;
    w.out += "\" data-curve=\"";
    w.out += curve;
    w.out += "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\"";
    w.attr("cx", cx);
    w.attr("cy", cy);
    w.out += " r=\"5\"/>\n";
}

void drawVertical(SvgWriter& w, const Frame& f, double x, std::string_view cls) {
    w.out += "<line class=\"";
    w.out += cls;
    w.out += "\" stroke=\"#222222\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"";
    w.attr("x1", x);
    w.attr("y1", f.top);
    w.attr("x2", x);
    w.attr("y2", f.bottom());
    w.out += "/>\n";
}

// A legend as one row over its panel, each entry a key and its name.
enum class Key { line, band, ring };
struct LegendEntry {
    Key key;
    std::string_view colour;
    std::string label;
};

void drawLegend(SvgWriter& w, const Frame& f, const std::vector<LegendEntry>& entries) {
    w.out += "<g class=\"legend\">\n";
    const double y = f.top - 10.0;
    double x = f.left;
    for (const LegendEntry& e : entries) {
        switch (e.key) {
            case Key::line:
                w.out += "<line stroke=\"";
                w.out += e.colour;
                w.out += "\" stroke-width=\"2\"";
                w.attr("x1", x);
                w.attr("y1", y - 4.0);
                w.attr("x2", x + 24.0);
                w.attr("y2", y - 4.0);
                w.out += "/>\n";
                break;
            case Key::band:
                w.rect(x, y - 10.0, 24.0, 12.0, "fill=\"" + std::string(e.colour) + "\"");
                break;
            case Key::ring:
                w.out += "<circle fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\"";
                w.attr("cx", x + 12.0);
                w.attr("cy", y - 4.0);
                w.out += " r=\"5\"/>\n";
                break;
        }
        w.text(x + 30.0, y, "class=\"legend-entry\"", e.label);
        x += 30.0 + sweep::textWidth(e.label) + 18.0;
    }
    w.out += "</g>\n";
}

// ---- The open-water diagram of the chosen member.

struct Sample {
    double j = 0.0;
    Coefficients c;
};

// KT and KQ of the chosen member over J, corrected as the design corrected them at its Rn: on a
// fixed grid from 0 to where KT reaches 0 (that end bisected down to two adjacent doubles, so
// that the efficiency falls to 0 there), and at the design's own J, so that the curves pass
// through the design point.
std::vector<Sample> openWaterSamples(const Design& design, const DesignOptions& options) {
    const Candidate& best = design.best;
    const Propeller prop{design.z, best.aeao, best.pd};
    std::optional<double> x;
    if (options.reynolds && best.rn > kSeriesRn) {
        if (const std::optional<double> lg = decimalLog(best.rn))
            x = *lg - 0.301;
    }
    const auto at = [&](double j) {
        Sample s{j, openWater(prop, j)};
        if (x) {
            const Coefficients d = reynoldsCorrection(prop, j, *x);
            s.c.kt = s.c.kt + d.kt;
            s.c.kq = s.c.kq + d.kq;
        }
        return s;
    };
    // With both D and N given the design's J may lie beyond 2.
    int last = kJSamples;
    if (best.j > 2.0 && best.j < 1000.0)
        last = static_cast<int>(std::ceil(best.j * kJSamplesPerUnit));
    std::vector<Sample> samples;
    for (int k = 0; k <= last; ++k) {
        Sample s = at(static_cast<double>(k) / kJSamplesPerUnit);
        if (k > 0 && s.c.kt <= 0.0) {
            if (samples.back().c.kt > 0.0) {
                Sample lo = samples.back();
                for (;;) {
                    const double mid = lo.j + (s.j - lo.j) / 2.0;
                    if (!(mid > lo.j && mid < s.j))
                        break;
                    const Sample m = at(mid);
                    if (m.c.kt > 0.0)
                        lo = m;
                    else
                        s = m;
                }
                if (lo.j != samples.back().j)
                    samples.push_back(lo);
            }
            samples.push_back(s);
            break;
        }
        samples.push_back(s);
    }
    const auto place = std::lower_bound(samples.begin(), samples.end(), best.j,
                                        [](const Sample& s, double j) { return s.j < j; });
    if (place == samples.end() || place->j != best.j)
        samples.insert(place, at(best.j));
    return samples;
}

bool hasEfficiency(const Coefficients& c) {
    return c.kt > 0.0 && c.kq > 0.0;
}

void drawOpenWater(SvgWriter& w, const Design& design, const DesignOptions& options) {
    const Frame f{kOpenWaterLeft, kTop, kPlotWidth, kPlotHeight};
    const Candidate& best = design.best;
    const std::vector<Sample> samples = openWaterSamples(design, options);
    double lo = 0.0;
    double hi = 0.0;
    for (const Sample& s : samples) {
        lo = std::min({lo, s.c.kt, 10.0 * s.c.kq});
        hi = std::max({hi, s.c.kt, 10.0 * s.c.kq});
        if (hasEfficiency(s.c))
            hi = std::max(hi, efficiency(s.j, s.c));
    }
    // KT ends a rounding below 0: no axis tick for that.
    if (lo > -0.02 * hi)
        lo = 0.0;
    const Axis x{sweep::roundScale(0.0, samples.back().j, 10, 0.0), f.left, f.right()};
    const Axis y = yAxis(f, lo, hi);

    w.out += "<g id=\"open-water\">\n";
    drawGrid(w, f, x, y);
    std::vector<std::pair<double, double>> kt, kq, eta;
    for (const Sample& s : samples) {
        kt.emplace_back(x.map(s.j), y.map(s.c.kt));
        kq.emplace_back(x.map(s.j), y.map(10.0 * s.c.kq));
    }
    drawPiece(w, kt, "kt", kKtColour);
    drawPiece(w, kq, "kq", kKqColour);
    // The efficiency means nothing where the propeller gives no thrust or takes no torque.
    for (const Sample& s : samples) {
        if (hasEfficiency(s.c)) {
            eta.emplace_back(x.map(s.j), y.map(efficiency(s.j, s.c)));
            continue;
        }
        drawPiece(w, eta, "eta", kEtaColour);
        eta.clear();
    }
    drawPiece(w, eta, "eta", kEtaColour);

    const double px = x.map(best.j);
    drawVertical(w, f, px, "design-j");
    w.out += "<g class=\"design-point\">\n";
    drawRing(w, px, y.map(best.c.kt), "design-point", "kt");
    drawRing(w, px, y.map(10.0 * best.c.kq), "design-point", "kq");
    if (hasEfficiency(best.c))
        drawRing(w, px, y.map(best.eta0), "design-point", "eta");
    w.out += "</g>\n";
    drawAxes(w, f, x, y, "open", "Advance coefficient J",
             "KT, 10KQ, \xCE\xB7"
             "0");
    drawLegend(w, f,
               {{Key::line, kKtColour, "KT"},
                {Key::line, kKqColour, "10KQ"},
                {Key::line, kEtaColour,
                 "\xCE\xB7"
                 "0"},
                {Key::ring, "", "design point, J " + fixed(best.j, 3)}});
    w.out += "</g>\n";
}

// ---- The efficiency of the members scanned against their pitch ratio.

struct ScanPoint {
    double pd = 0.0;
    double eta0 = 0.0;
    bool delivers = false;
};

void drawLargestPd(SvgWriter& w, const Frame& f, const Axis& x, const Axis& y,
                   const std::vector<ScanPoint>& points, double largest) {
    const std::string value = "largest admissible P/D " + fixed(largest, 3);
    if (largest > x.ticks.hi) {
        w.text(f.right() - 6.0, f.top + 14.0,
               "class=\"largest-label\" text-anchor=\"end\" font-size=\"11\" " +
                   std::string(kHalo) + "\"" + std::string(kBandColour) + "\"",
               value + " (beyond)");
        return;
    }
    if (largest < x.ticks.lo) {
        w.text(f.left + 6.0, f.top + 14.0,
               "class=\"largest-label\" text-anchor=\"start\" font-size=\"11\" " +
                   std::string(kHalo) + "\"#ffffff\"",
               value + ": none admissible here");
        return;
    }
    const double px = x.map(largest);
    drawVertical(w, f, px, "largest-pd");
    // Clear of the curve and the chosen member's ring: at the line's top or its foot, in the
    // band left of it or right of it, the first place that fits in the frame and is clear.
    struct Place {
        double y;
        bool inside;
    };
    const double width = sweep::textWidth(value, 11.0);
    const Place places[] = {{f.top + 14.0, true},
                            {f.top + 14.0, false},
                            {f.bottom() - 6.0, true},
                            {f.bottom() - 6.0, false}};
    const auto leftOf = [&](const Place& p) { return p.inside ? px - 4.0 - width : px + 4.0; };
    const auto fits = [&](const Place& p) {
        return leftOf(p) >= f.left + 2.0 && leftOf(p) + width <= f.right() - 2.0;
    };
    const auto clear = [&](const Place& p) {
        constexpr double kRoom = 6.0;  // the ring's radius and a little
        for (const ScanPoint& q : points) {
            const double qx = x.map(q.pd), qy = y.map(q.eta0);
            if (q.delivers && qx >= leftOf(p) - kRoom && qx <= leftOf(p) + width + kRoom &&
                qy >= p.y - 11.0 - kRoom && qy <= p.y + 3.0 + kRoom)
                return false;
        }
        return true;
    };
    const Place* chosen = nullptr;
    for (const Place& p : places)
        if (chosen == nullptr && fits(p) && clear(p))
            chosen = &p;
    for (const Place& p : places)
        if (chosen == nullptr && fits(p))
            chosen = &p;
    const Place& p = chosen != nullptr ? *chosen : places[1];
    w.text(leftOf(p), p.y,
           "class=\"largest-label\" font-size=\"11\" " + std::string(kHalo) + "\"" +
               std::string(p.inside ? kBandColour : "#ffffff") + "\"",
           value);
}

void drawScan(SvgWriter& w, const Design& design) {
    const Frame f{kScanLeft, kTop, kPlotWidth, kPlotHeight};
    const Candidate& best = design.best;
    std::vector<ScanPoint> points;
    for (const Candidate& c : design.scan) points.push_back({c.pd, c.eta0, c.delivers});
    // The refined optimum between two scanned members, so that the curve passes through it.
    const auto place = std::lower_bound(points.begin(), points.end(), best.pd,
                                        [](const ScanPoint& p, double pd) { return p.pd < pd; });
    if (place == points.end() || place->pd != best.pd)
        points.insert(place, {best.pd, best.eta0, best.delivers});

    double pdLo = points.front().pd;
    double pdHi = points.back().pd;
    double etaLo = best.eta0;
    double etaHi = best.eta0;
    for (const ScanPoint& p : points) {
        if (p.delivers) {
            etaLo = std::min(etaLo, p.eta0);
            etaHi = std::max(etaHi, p.eta0);
        }
    }
    // One member alone (D and N given) stands in a range of its own.
    const bool alone = pdHi - pdLo < 0.2;
    if (alone) {
        const double centre = pdLo / 2.0 + pdHi / 2.0;
        pdLo = centre - 0.1;
        pdHi = centre + 0.1;
    }
    std::optional<double> largest;
    if (design.verdict)
        largest = static_cast<double>(design.verdict->largestPd);
    const double reach = alone ? kLargestReachAlone : kLargestReach;
    if (largest && *largest >= std::max(0.0, pdLo - reach) && *largest <= pdHi + reach) {
        pdLo = std::min(pdLo, *largest);
        pdHi = std::max(pdHi, *largest);
    }
    const Axis x = xAxis(f, pdLo, pdHi);
    const Axis y = yAxis(f, etaLo, etaHi);

    w.out += "<g id=\"pd-scan\">\n";
    if (largest && *largest > x.ticks.lo) {
        const double edge = x.covers(*largest) ? x.map(*largest) : f.right();
        w.rect(f.left, f.top, edge - f.left, f.height,
               "class=\"admissible\" fill=\"" + std::string(kBandColour) + "\" stroke=\"none\"");
    }
    drawGrid(w, f, x, y);
    // Broken where no member of that pitch ratio delivers the thrust.
    std::vector<std::pair<double, double>> piece;
    for (const ScanPoint& p : points) {
        if (p.delivers) {
            piece.emplace_back(x.map(p.pd), y.map(p.eta0));
            continue;
        }
        drawPiece(w, piece, "scan-eta", kEtaColour);
        piece.clear();
    }
    drawPiece(w, piece, "scan-eta", kEtaColour);
    if (largest)
        drawLargestPd(w, f, x, y, points, *largest);
    else
        w.text(f.left + 6.0, f.top + 14.0, "class=\"largest-label\" font-size=\"11\"",
               "no cavitation check: it faults for the chosen member");
    drawRing(w, x.map(best.pd), y.map(best.eta0), "chosen", "eta");
    drawAxes(w, f, x, y, "scan", "Pitch ratio P/D",
             "Open-water efficiency \xCE\xB7"
             "0");
    // The axis title names the curve; the legend only what is drawn over it.
    std::vector<LegendEntry> legend;
    if (largest)
        legend.push_back({Key::band, kBandColour, "admissible (cavitation)"});
    legend.push_back({Key::ring, "", "chosen, P/D " + fixed(best.pd, 3)});
    drawLegend(w, f, legend);
    w.out += "</g>\n";
}

// The caller's line under the title: smaller when long, as the title is.
void drawSubtitle(SvgWriter& w, std::string_view raw) {
    const std::string text = sweep::displayText(raw);
    const double room = kWidth - 24.0;
    double size = 11.0;
    const double needed = sweep::textWidth(text, size);
    if (needed > room)
        size = std::max(8.0, std::floor(size * room / needed));
    w.text(kWidth / 2.0, 52.0,
           "class=\"subtitle\" text-anchor=\"middle\" fill=\"#333333\" font-size=\"" +
               fixed(size, 0) + "\"",
           text);
}

}  // namespace

std::string renderDesignChart(const DesignChartTexts& texts, const Design& design,
                              const DesignOptions& options) {
    SvgWriter w;
    w.out.reserve(32768);
    w.begin(kWidth, kHeight);
    w.title(texts.title, kWidth);
    drawSubtitle(w, texts.subtitle);
    drawOpenWater(w, design, options);
    drawScan(w, design);
    w.out += "</svg>\n";
    return w.out;
}

}  // namespace korv::bseries
