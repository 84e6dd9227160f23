#include "sweep/chart.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "check/quantities.h"
#include "sweep/tick_scale.h"
#include "sweep/xml_text.h"

namespace korv::sweep {
namespace {

// ---- Numbers, always in the C locale's form.

// Fixed point with at most `decimals` digits after the point, trailing zeros dropped.
void appendFixed(std::string& out, double v, int decimals) {
    std::array<char, 400> buffer;
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v,
                                   std::chars_format::fixed, decimals);
    if (ec != std::errc{}) {
        out += '0';
        return;
    }
    std::string_view s(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    if (s.find('.') != std::string_view::npos) {
        while (s.back() == '0') s.remove_suffix(1);
        if (s.back() == '.')
            s.remove_suffix(1);
    }
    if (s == "-0")
        s = "0";
    out += s;
}

// A pixel coordinate: a tenth of a pixel is finer than any screen shows.
void appendCoordinate(std::string& out, double v) {
    appendFixed(out, v, 1);
}

// ---- Axes at round numbers.

struct Axis {
    // The axis runs a little beyond the first and the last tick, so that no point sits on the
    // frame.
    double lo = 0.0, hi = 1.0;
    std::vector<double> ticks;
    std::vector<std::string> labels;
    double labelWidth = 0.0;  // widest label, estimated, in pixels
};

constexpr double kFontSize = 12.0;

// Advance widths of the printable ASCII characters in the sans-serif face, in thousandths of
// an em; the renderer cannot be asked, so text is measured by these to keep it inside the
// document. Any other character counts a full em.
constexpr std::array<std::uint16_t, 95> kAdvance = {
    318,  401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,  // ' '../
    636,  636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,  // 0..?
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,  // @..O
    603,  787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,  // P.._
    500,  613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,  // `..o
    635,  635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};      // p..~

// The width of one character starting with this byte (0 for a continuation byte), in ems.
double advance(unsigned char c, bool bold) {
    if ((c & 0xC0) == 0x80)
        return 0.0;
    if (c < 0x20 || c > 0x7E)
        return 1.0;
    // The bold face runs about a tenth wider.
    return kAdvance[c - 0x20] / 1000.0 * (bold ? 1.12 : 1.0);
}

// The width of valid UTF-8 text, in pixels, a little generous.
double textWidth(std::string_view text, double fontSize = kFontSize, bool bold = false) {
    double ems = 0.0;
    for (char c : text) ems += advance(static_cast<unsigned char>(c), bold);
    return ems * fontSize * 1.04;
}

// Ticks at round numbers, with the width of the widest label.
Axis roundAxis(double lo, double hi, int maxTicks, double minStep) {
    TickScale scale = roundScale(lo, hi, maxTicks, minStep);
    Axis axis;
    axis.lo = scale.lo;
    axis.hi = scale.hi;
    axis.ticks = std::move(scale.ticks);
    axis.labels = std::move(scale.labels);
    for (const std::string& label : axis.labels)
        axis.labelWidth = std::max(axis.labelWidth, textWidth(label));
    return axis;
}

// ---- What each input means, for axis titles and the legend.

// "Water density RHO (kg/m³)": the input's title, symbol and unit, the unit's powers raised.
std::string inputTitle(std::string_view name) {
    for (const InputQuantity& q : kInputQuantities) {
        if (q.name != name) {
            continue;
        }
        std::string title = std::string(q.title) + " " + std::string(q.name);
        if (!q.unit.empty()) {
            std::string unit(q.unit);
            for (auto [plain, raised] :
                 {std::pair{"m3", "m\xC2\xB3"}, std::pair{"s2", "s\xC2\xB2"}}) {
                if (std::size_t at = unit.find(plain); at != std::string::npos) {
                    unit.replace(at, 2, raised);
                }
            }
            title += " (" + unit + ")";
        }
        return title;
    }
    return std::string(name);
}

// ---- Colours: distinct hues for a few curves, an ordered ramp for many.

constexpr std::array<std::string_view, 10> kPalette = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                                       "#9467bd", "#8c564b", "#e377c2", "#17becf",
                                                       "#7f7f7f", "#bcbd22"};

std::string curveColour(std::size_t curve, std::size_t curves) {
    if (curves <= kPalette.size())
        return std::string(kPalette[curve]);
    // Dark blue through teal and green to ochre, dark enough on white throughout.
    constexpr std::array<std::array<double, 3>, 5> ramp = {
        {{48, 18, 120}, {33, 102, 172}, {26, 152, 128}, {102, 170, 40}, {200, 150, 20}}};
    const double f = static_cast<double>(curve) / static_cast<double>(curves - 1) * 4.0;
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(f), 3);
    const double u = f - static_cast<double>(i);
    std::string colour = "#";
    constexpr char hex[] = "0123456789abcdef";
    for (std::size_t c = 0; c < 3; ++c) {
        const int v = static_cast<int>(std::lround(ramp[i][c] + (ramp[i + 1][c] - ramp[i][c]) * u));
        colour += hex[(v >> 4) & 15];
        colour += hex[v & 15];
    }
    return colour;
}

// ---- The document.

constexpr double kPlotWidth = 560.0;
constexpr double kPanelHeight = 210.0;
constexpr double kTitleHeight = 50.0;
constexpr double kPanelGap = 18.0;
constexpr double kTickLength = 5.0;
constexpr double kLegendLine = 18.0;
// Beyond this many points every point no longer gets a marker of its own.
constexpr std::size_t kMarkerLimit = 1000;

struct Frame {
    double left, top, width, height;
};

class Writer {
  public:
    std::string out;

    void attr(std::string_view name, double v) {
        out += ' ';
        out += name;
        out += "=\"";
        appendCoordinate(out, v);
        out += '"';
    }
    void line(double x1, double y1, double x2, double y2) {
        out += "<line";
        attr("x1", x1);
        attr("y1", y1);
        attr("x2", x2);
        attr("y2", y2);
        out += "/>\n";
    }
    // Text for the document (valid UTF-8, as displayText makes it), escaped as it is written.
    void escaped(std::string_view body) { appendEscaped(out, body); }
    // A text element.
    void text(double x, double y, std::string_view extra, std::string_view body) {
        out += "<text";
        attr("x", x);
        attr("y", y);
        if (!extra.empty()) {
            out += ' ';
            out += extra;
        }
        out += '>';
        escaped(body);
        out += "</text>\n";
    }
};

struct Panel {
    std::string id;     // also the class prefix of its tick labels
    std::string title;  // y axis title
    bool (*has)(const ChartPoint&);
    float (*value)(const ChartPoint&);
};

double mapX(const Axis& axis, const Frame& f, double x) {
    return f.left + (x - axis.lo) / (axis.hi - axis.lo) * f.width;
}
double mapY(const Axis& axis, const Frame& f, double y) {
    return f.top + (axis.hi - y) / (axis.hi - axis.lo) * f.height;
}

// The chart's plan: which points make which curve, the axes, the legend and the sizes; all
// that is decided before anything is drawn.
struct Plan {
    std::size_t curves = 1;
    std::vector<std::vector<std::size_t>> members;  // each curve's points, in drawing order
    bool legend = false;
    bool markEveryPoint = false;
    Axis xAxis;
    Axis yAxes[2];
    bool filled[2] = {false, false};  // whether the panel has any point
    double left = 0.0;                // the panels' left edge
    double panelsBottom = 0.0;
    double legendLeft = 0.0;
    std::string legendTitle;
    std::vector<std::size_t> legendEntries;
    std::vector<std::string> legendLabels;
    bool legendAbridged = false;
    std::string abridgedNote;
    double width = 0.0, height = 0.0;
};

const Panel kPanels[] = {
    {"pd", "Largest admissible P/D", [](const ChartPoint& p) { return p.pd.has_value(); },
     [](const ChartPoint& p) { return *p.pd; }},
    {"aeao", "Ae/Ao by Keller's formula", [](const ChartPoint& p) { return p.aeao.has_value(); },
     [](const ChartPoint& p) { return *p.aeao; }},
};

// Curves and their points, each deck's part along x.
void planCurves(Plan& plan, const ChartTexts& texts, const std::vector<ChartPoint>& points) {
    // An index beyond the labels gets a curve of its own without a label; one beyond any index
    // that a table of these points could hold is not drawn.
    const std::size_t labelled = std::max<std::size_t>(texts.curveLabels.size(), 1);
    const auto drawable = [&](const ChartPoint& p) {
        return p.curve < labelled || p.curve - labelled < points.size();
    };
    std::size_t& curves = plan.curves;
    curves = labelled;
    for (const ChartPoint& p : points)
        if (drawable(p))
            curves = std::max(curves, p.curve + 1);
    std::vector<std::vector<std::size_t>>& members = plan.members;
    members.assign(curves, {});
    for (std::size_t i = 0; i < points.size(); ++i)
        if (drawable(points[i]))
            members[points[i].curve].push_back(i);
    // Each deck's part of a curve runs along x, whatever the order of the values swept.
    for (std::vector<std::size_t>& member : members)
        std::stable_sort(member.begin(), member.end(), [&](std::size_t a, std::size_t b) {
            return points[a].deck != points[b].deck ? points[a].deck < points[b].deck
                                                    : points[a].x < points[b].x;
        });
    plan.legend = !texts.curveName.empty() || curves > 1;
    plan.markEveryPoint = points.size() <= kMarkerLimit;
}

// Axis ranges: the y axes from their panels' values, the x axis with as many round ticks as fit
// side by side under the plot.
void planAxes(Plan& plan, const ChartTexts& texts, const std::vector<ChartPoint>& points) {
    double xLo = 0.0, xHi = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        xLo = i == 0 ? points[i].x : std::min(xLo, points[i].x);
        xHi = i == 0 ? points[i].x : std::max(xHi, points[i].x);
    }
    Axis(&yAxes)[2] = plan.yAxes;
    bool(&filled)[2] = plan.filled;
    double yLabelWidth = 0.0;
    for (int k = 0; k < 2; ++k) {
        double lo = 0.0, hi = 0.0;
        for (const ChartPoint& p : points) {
            if (!kPanels[k].has(p))
                continue;
            const double v = kPanels[k].value(p);
            lo = filled[k] ? std::min(lo, v) : v;
            hi = filled[k] ? std::max(hi, v) : v;
            filled[k] = true;
        }
        if (filled[k]) {
            yAxes[k] = roundAxis(lo, hi, 5, 0.0);
            yLabelWidth = std::max(yLabelWidth, yAxes[k].labelWidth);
        }
    }
    plan.left = std::max(72.0, 40.0 + yLabelWidth);
    Axis& xAxis = plan.xAxis;
    const double xMinStep = texts.xName == "Z" ? 1.0 : 0.0;
    if (points.empty()) {
        xAxis = roundAxis(0.0, 1.0, 5, 0.0);
    } else {
        for (int maxTicks = 10; maxTicks >= 1; --maxTicks) {
            xAxis = roundAxis(xLo, xHi, maxTicks, xMinStep);
            const double spacing = kPlotWidth / static_cast<double>(xAxis.ticks.size() - 1);
            if (spacing >= xAxis.labelWidth + 14.0)
                break;
        }
    }
}

// The legend, to the right of the panels so that it never covers a curve, and the sizes.
void planLegend(Plan& plan, const ChartTexts& texts) {
    const std::size_t curves = plan.curves;
    std::vector<std::string>& legendLabels = plan.legendLabels;
    legendLabels.assign(curves, {});
    std::vector<std::size_t>& legendEntries = plan.legendEntries;
    double legendWidth = 0.0;
    plan.legendLeft = plan.left + kPlotWidth + 24.0;
    plan.panelsBottom = kTitleHeight + 2 * kPanelHeight + kPanelGap;
    const double panelsBottom = plan.panelsBottom;
    if (plan.legend) {
        const std::string title =
            displayText(texts.curveName.empty() ? "Curve" : inputTitle(texts.curveName));
        plan.legendTitle = title;
        legendWidth = textWidth(title, kFontSize, true);
        const std::size_t room =
            static_cast<std::size_t>((panelsBottom - kTitleHeight - kLegendLine) / kLegendLine);
        if (curves <= room) {
            for (std::size_t c = 0; c < curves; ++c) legendEntries.push_back(c);
        } else {
            // Too many to list: evenly spaced values, the first and the last among them.
            plan.legendAbridged = true;
            const std::size_t shown = room - 1;
            for (std::size_t j = 0; j < shown; ++j)
                legendEntries.push_back((j * (curves - 1) + (shown - 1) / 2) / (shown - 1));
        }
        for (std::size_t c : legendEntries) {
            const std::string_view raw =
                c < texts.curveLabels.size() ? std::string_view(texts.curveLabels[c]) : "";
            const std::string label = displayText(raw);
            legendLabels[c] = label;
            legendWidth = std::max(legendWidth, 30.0 + textWidth(label));
        }
        if (plan.legendAbridged) {
            // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "(" + string.
            plan.abridgedNote = "(";
            plan.abridgedNote += std::to_string(curves);
            plan.abridgedNote += " values, some not listed)";
            legendWidth = std::max(legendWidth, textWidth(plan.abridgedNote));
        }
    }
    plan.width = std::ceil(plan.legend ? plan.legendLeft + legendWidth + 16.0
                                       : plan.left + kPlotWidth + 28.0);
    plan.height = plan.panelsBottom + 62.0;
}

// The title: the heading line, smaller when long, cut with an ellipsis when still too long.
void drawTitle(Writer& w, const Plan& plan, const ChartTexts& texts) {
    const double width = plan.width;
    constexpr std::string_view ellipsis = "\xE2\x80\xA6";  // U+2026
    // A character the deck's line length cut in two is left out, and the title shows that
    // it goes on.
    const std::optional<std::string_view> shortened = withoutCutCharacter(texts.title);
    std::string title = displayText(trimBlanks(shortened.value_or(texts.title)));
    if (shortened)
        title += ellipsis;
    const double room = width - 24.0;
    double size = 16.0;
    const double needed = textWidth(title, 16.0, true);
    if (needed > room)
        size = std::max(10.0, std::floor(16.0 * room / needed));
    std::string shown;
    if (textWidth(title, size, true) > room) {
        double used = textWidth(ellipsis, size, true);
        std::size_t cut = 0;
        for (std::size_t i = 0; i < title.size(); ++i) {
            const double more = textWidth(std::string_view(title).substr(i, 1), size, true);
            if (more > 0.0 && used + more > room)
                break;
            used += more;
            cut = i + 1;
        }
        // Never end inside a character.
        while (cut < title.size() && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
        shown = title.substr(0, cut);
        shown += ellipsis;
    } else {
        shown = title;
    }
    w.out += "<title>";
    w.escaped(title);
    w.out += "</title>\n";
    w.out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    std::string extra = "class=\"title\" text-anchor=\"middle\" font-weight=\"bold\" font-size=\"";
    appendFixed(extra, size, 0);
    extra += '"';
    w.text(width / 2.0, 30.0, extra, shown);
}

// The curves of a panel, each broken into pieces at an empty value and where another deck's
// points begin.
void drawCurves(Writer& w, const Plan& plan, const Panel& panel, const Frame& f, const Axis& yAxis,
                const std::vector<ChartPoint>& points) {
    const Axis& xAxis = plan.xAxis;
    const std::size_t curves = plan.curves;
    for (std::size_t c = 0; c < curves; ++c) {
        const std::string colour = curveColour(c, curves);
        w.out += "<g class=\"curve\" data-curve=\"" + std::to_string(c) + "\" stroke=\"" + colour +
                 "\" fill=\"" + colour + "\">\n";
        // Pieces: broken at an empty value and where another deck's points begin.
        std::vector<std::pair<double, double>> piece;
        std::size_t deck = 0;
        const auto flush = [&] {
            if (piece.size() >= 2) {
                w.out +=
                    "<polyline fill=\"none\" stroke-width=\"1.6\" "
                    "stroke-linejoin=\"round\" points=\"";
                for (std::size_t i = 0; i < piece.size(); ++i) {
                    if (i > 0)
                        w.out += ' ';
                    appendCoordinate(w.out, piece[i].first);
                    w.out += ',';
                    appendCoordinate(w.out, piece[i].second);
                }
                w.out += "\"/>\n";
            }
            if (piece.size() == 1 || plan.markEveryPoint) {
                for (const auto& [px, py] : piece) {
                    w.out += "<circle";
                    w.attr("cx", px);
                    w.attr("cy", py);
                    w.out += " r=\"2.6\" stroke=\"none\"/>\n";
                }
            }
            piece.clear();
        };
        for (std::size_t i : plan.members[c]) {
            const ChartPoint& p = points[i];
            if (!panel.has(p)) {
                flush();
                continue;
            }
            if (!piece.empty() && p.deck != deck)
                flush();
            piece.emplace_back(mapX(xAxis, f, p.x), mapY(yAxis, f, panel.value(p)));
            deck = p.deck;
        }
        flush();
        w.out += "</g>\n";
    }
}

// Panel k: grid lines, then the curves over them, then the frame, ticks and labels.
void drawPanel(Writer& w, const Plan& plan, int k, const std::vector<ChartPoint>& points) {
    const Panel& panel = kPanels[k];
    const Frame f{plan.left, kTitleHeight + k * (kPanelHeight + kPanelGap), kPlotWidth,
                  kPanelHeight};
    const Axis& yAxis = plan.yAxes[k];
    const Axis& xAxis = plan.xAxis;
    w.out += "<g id=\"" + panel.id + "\">\n";

    // Grid lines, then the curves over them, then the frame, ticks and labels.
    w.out += "<g stroke=\"#e4e4e4\" stroke-width=\"1\">\n";
    if (!points.empty())
        for (double t : xAxis.ticks)
            w.line(mapX(xAxis, f, t), f.top, mapX(xAxis, f, t), f.top + f.height);
    if (plan.filled[k])
        for (double t : yAxis.ticks)
            w.line(f.left, mapY(yAxis, f, t), f.left + f.width, mapY(yAxis, f, t));
    w.out += "</g>\n";

    if (plan.filled[k]) {
        drawCurves(w, plan, panel, f, yAxis, points);
    } else {
        w.text(f.left + f.width / 2.0, f.top + f.height / 2.0,
               "class=\"empty\" text-anchor=\"middle\" fill=\"#777777\"",
               points.empty() ? "no points" : "no admissible points");
    }

    w.out += "<rect fill=\"none\" stroke=\"#444444\"";
    w.attr("x", f.left);
    w.attr("y", f.top);
    w.attr("width", f.width);
    w.attr("height", f.height);
    w.out += "/>\n";

    w.out += "<g stroke=\"#444444\">\n";
    if (!points.empty())
        for (double t : xAxis.ticks)
            w.line(mapX(xAxis, f, t), f.top + f.height, mapX(xAxis, f, t),
                   f.top + f.height + kTickLength);
    if (plan.filled[k])
        for (double t : yAxis.ticks)
            w.line(f.left - kTickLength, mapY(yAxis, f, t), f.left, mapY(yAxis, f, t));
    w.out += "</g>\n";
    if (plan.filled[k])
        for (std::size_t i = 0; i < yAxis.ticks.size(); ++i)
            w.text(f.left - kTickLength - 3.0, mapY(yAxis, f, yAxis.ticks[i]),
                   "class=\"" + panel.id + "-ytick\" text-anchor=\"end\" dy=\"0.35em\"",
                   yAxis.labels[i]);
    // The y axis title, turned to read upwards, centred on the panel.
    {
        const double x = 18.0, y = f.top + f.height / 2.0;
        std::string extra = "text-anchor=\"middle\" transform=\"rotate(-90 ";
        appendCoordinate(extra, x);
        extra += ' ';
        appendCoordinate(extra, y);
        extra += ")\"";
        w.text(x, y, extra, panel.title);
    }
    w.out += "</g>\n";
}

// The shared x axis: labels under the lower panel, and its title.
void drawXAxis(Writer& w, const Plan& plan, const ChartTexts& texts, bool anyPoints) {
    const double bottom = plan.panelsBottom;
    const Axis& xAxis = plan.xAxis;
    const double left = plan.left;
    if (anyPoints)
        for (std::size_t i = 0; i < xAxis.ticks.size(); ++i)
            w.text(mapX(xAxis, Frame{left, 0, kPlotWidth, 0}, xAxis.ticks[i]),
                   bottom + kTickLength + 14.0, "class=\"xtick\" text-anchor=\"middle\"",
                   xAxis.labels[i]);
    w.text(left + kPlotWidth / 2.0, bottom + 46.0, "class=\"xtitle\" text-anchor=\"middle\"",
           displayText(inputTitle(texts.xName)));
}

// The legend: the second input's title, a line of each curve's colour beside its value.
void drawLegend(Writer& w, const Plan& plan) {
    w.out += "<g class=\"legend\">\n";
    double y = kTitleHeight + 12.0;
    w.text(plan.legendLeft, y, "font-weight=\"bold\"", plan.legendTitle);
    for (std::size_t c : plan.legendEntries) {
        y += kLegendLine;
        const std::string colour = curveColour(c, plan.curves);
        w.out += "<line stroke=\"" + colour + "\" stroke-width=\"2\"";
        w.attr("x1", plan.legendLeft);
        w.attr("y1", y - 4.0);
        w.attr("x2", plan.legendLeft + 24.0);
        w.attr("y2", y - 4.0);
        w.out += "/>\n";
        w.text(plan.legendLeft + 30.0, y,
               "class=\"legend-entry\" data-curve=\"" + std::to_string(c) + "\"",
               plan.legendLabels[c]);
    }
    if (plan.legendAbridged) {
        y += kLegendLine;
        w.text(plan.legendLeft, y, "fill=\"#555555\"", plan.abridgedNote);
    }
    w.out += "</g>\n";
}

}  // namespace

std::string renderChart(const ChartTexts& texts, const std::vector<ChartPoint>& points) {
    Plan plan;
    planCurves(plan, texts, points);
    planAxes(plan, texts, points);
    planLegend(plan, texts);

    Writer w;
    w.out.reserve(4096 + points.size() * 30);
    w.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    w.out += "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    w.attr("width", plan.width);
    w.attr("height", plan.height);
    w.out += " viewBox=\"0 0 ";
    appendCoordinate(w.out, plan.width);
    w.out += ' ';
    appendCoordinate(w.out, plan.height);
    w.out += "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"12\">\n";
    drawTitle(w, plan, texts);
    for (int k = 0; k < 2; ++k) {
        drawPanel(w, plan, k, points);
    }
    drawXAxis(w, plan, texts, !points.empty());
    if (plan.legend) {
        drawLegend(w, plan);
    }
    w.out += "</svg>\n";
    return w.out;
}

}  // namespace korv::sweep
