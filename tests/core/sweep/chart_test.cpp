/*
 * Tests renderChart, the SVG chart of a sweep, by reading the document back. readChart scans the
 * elements and rebuilds each axis scale from its tick labels and positions. It turns every
 * polyline and marker back into value pairs per panel ('pd' and 'aeao') and curve, so tests
 * compare what is drawn with the input ChartPoints within a scale's tolerance. Other tests query
 * the SVG through xpathString for titles, legend, band, notes and target lines. They also check
 * that the output is well-formed, drawable and byte-identical on a second run. Points come from
 * grid, a sweep-shaped set, or from hand-built lists where an empty P/D or Ae/Ao marks a faulted
 * point.
 */
#include "core/sweep/chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/svg_reading.h"
#include "common/svg_tools.h"

namespace korv::sweep {
namespace {

using namespace std::string_literals;

using test::Element;
using test::number;
using test::Scale;
using test::xpathString;

// ---- Reading the chart back.

// Each curve is a group: an element belongs to the curve of the group that holds it.
std::optional<std::size_t> curveOf(const Element& e) {
    // The attribute may sit on the element or on an enclosing group; an element with none belongs
    // to no curve.
    const std::string curve = e.inherited("data-curve");
    return curve.empty() ? std::nullopt : std::optional<std::size_t>(std::stoul(curve));
}

// What readChart recovers: the shared x scale, one y scale per panel keyed by the panel name taken
// from the tick class, the drawn pieces, marker counts, and the scanned elements in document order
// for tests that look further.
struct Read {
    Scale x;
    std::map<std::string, Scale> y;
    // Per panel and curve: the drawn pieces (polylines and lone markers) in document order,
    // each as value pairs.
    std::map<std::string,
             std::map<std::size_t, std::vector<std::vector<std::pair<double, double>>>>>
        pieces;
    std::map<std::string, std::size_t> markers;  // per panel
    std::vector<Element> elements;
};

// A polyline's points read back as values on the two scales.
std::vector<std::pair<double, double>> polylineValues(const Element& e, const Scale& x,
                                                      const Scale& y) {
    // Pixel pairs map back through each scale's toValue, which the tick labels define, so a line
    // drawn off the ticks' scale reads back as wrong values.
    std::vector<std::pair<double, double>> values;
    for (const auto& [px, py] : test::pointsOf(e))
        values.emplace_back(x.toValue(px), y.toValue(py));
    return values;
}

// Two passes: the ticks first, so that every scale is complete before any curve element is read,
// wherever the ticks stand in the document. x ticks have class xtick; y ticks have class
// <panel>-ytick, so 'pd-ytick' builds r.y["pd"].
Read readChart(const std::string& svg) {
    Read r;
    r.elements = test::scanSvg(svg);
    for (const Element& e : r.elements) {
        if (e.name != "text" || !e.attributes.count("class"))
            continue;
        const std::string& c = e.attributes.at("class");
        if (c == "xtick") {
            r.x.pixels.push_back(number(e.attributes.at("x")));
            r.x.values.push_back(number(e.text));
        } else if (c.ends_with("-ytick")) {
            // Six is the length of "-ytick"; what remains is the panel name.
            Scale& s = r.y[c.substr(0, c.size() - 6)];
            s.pixels.push_back(number(e.attributes.at("y")));
            s.values.push_back(number(e.text));
        }
    }
    for (const Element& e : r.elements) {
        const std::optional<std::size_t> curve = curveOf(e);
        if (!curve)
            continue;
        // The panel is the nearest enclosing id, so a curve group must sit inside its panel's
        // group to be read on the right scale.
        const std::string panel = e.inherited("id");
        auto& pieces = r.pieces[panel][*curve];
        // operator[] gives an empty scale for a panel with no ticks instead of throwing.
        const Scale& y = r.y[panel];
        if (e.name == "polyline") {
            pieces.push_back(polylineValues(e, r.x, y));
        } else if (e.name == "circle") {
            ++r.markers[panel];
            const std::pair<double, double> point{r.x.toValue(number(e.attributes.at("cx"))),
                                                  y.toValue(number(e.attributes.at("cy")))};
            // A marker on a polyline's point belongs to it; a lone one is a piece of its own.
            bool onLine = false;
            // Only the last piece is searched, so a marker joins the polyline just before it in
            // document order. Every circle is counted in markers, lone or not.
            if (!pieces.empty())
                for (const auto& p : pieces.back())
                    if (std::fabs(p.first - point.first) <= r.x.tolerance() &&
                        std::fabs(p.second - point.second) <= y.tolerance())
                        onLine = true;
            if (!onLine)
                pieces.push_back({point});
        }
    }
    return r;
}

// Short form of a ChartPoint; an empty pd or aeao marks a point whose calculation faulted before
// that result, and deck separates points of different decks on one curve.
ChartPoint at(double x, std::size_t curve, std::optional<float> pd, std::optional<float> aeao,
              std::size_t deck = 0) {
    return ChartPoint{x, curve, pd, aeao, deck};
}

// A grid over D and N in the shape of a real sweep: three curves, x outermost.
std::vector<ChartPoint> grid(std::size_t xs, std::size_t curves) {
    // Point i * curves + c has x = 4 + 0.1 i, P/D rising with x and curve, and Ae/Ao falling as
    // 4.3 / x^2. For i = 0 and c = 1 that is x 4, P/D 1.4 - 1.2 + 0.15 = 0.35, and Ae/Ao 4.3/16 +
    // 0.02, about 0.289.
    std::vector<ChartPoint> points;
    for (std::size_t i = 0; i < xs; ++i)
        for (std::size_t c = 0; c < curves; ++c) {
            const float d = 4.0f + 0.1f * static_cast<float>(i);
            points.push_back(at(d, c, 0.35f * d - 1.2f + 0.15f * static_cast<float>(c),
                                4.3f / (d * d) + 0.02f * static_cast<float>(c)));
        }
    return points;
}

// The title, the swept input D, the input N that separates the curves, and one label per curve;
// LegendNamesEachValueInItsCurveColour expects exactly these labels in the legend.
const ChartTexts kTexts{"WORKED EXAMPLE", "D", "N", {"100", "120", "140"}};

// ---- Well-formed and drawable whatever it is given.

struct ShapeCase {
    const char* name;
    ChartTexts texts;
    std::vector<ChartPoint> points;
};

// Inputs chosen to strain layout and scaling. They cover no points, one point or one x value, and
// equal or zero values that leave a range empty. They cover all or only P/D faulted, magnitudes at
// the float limits, and values a few ulps apart. They also cover forty curves, texts holding
// markup and bytes that are not valid text, and very long titles.
std::vector<ShapeCase> shapeCases() {
    std::vector<ShapeCase> cases;
    cases.push_back({"grid", kTexts, grid(11, 3)});
    cases.push_back({"one curve", {"T", "N", "", {""}}, grid(30, 1)});
    cases.push_back({"one x value", kTexts, grid(1, 3)});
    cases.push_back({"one point", {"T", "Z", "", {""}}, {at(4, 0, 0.8f, 0.55f)}});
    cases.push_back({"equal values",
                     kTexts,
                     {at(4, 0, 1, 0.5f), at(4, 1, 1, 0.5f), at(5, 0, 1, 0.5f), at(5, 1, 1, 0.5f)}});
    cases.push_back({"zero values", {"T", "Pa", "", {""}}, {at(0, 0, 0, 0), at(0, 0, 0, 0)}});
    cases.push_back(
        {"all faulted", kTexts, {at(4, 0, {}, {}), at(5, 1, {}, {}), at(6, 2, {}, {})}});
    cases.push_back({"P/D faulted only", kTexts, {at(4, 0, {}, 0.6f), at(5, 0, {}, 0.5f)}});
    cases.push_back({"no points", kTexts, {}});
    cases.push_back({"no labels", {"", "", "", {}}, grid(5, 1)});
    cases.push_back({"huge values",
                     {"T", "Pe", "", {""}},
                     {at(-3.4e38, 0, -3.4e38f, 1e-38f), at(3.4e38, 0, 3.4e38f, 2e-45f)}});
    cases.push_back({"tiny values",
                     {"T", "k", "", {""}},
                     {at(1e-30, 0, 1.00000012f, 1e-6f), at(1.0000001e-30, 0, 1.0f, 1.1e-6f)}});
    std::vector<ChartPoint> many;
    for (std::size_t c = 0; c < 40; ++c)
        for (int i = 0; i < 5; ++i)
            many.push_back(at(i, c, static_cast<float>(c) * 0.1f + i, 0.5f));
    std::vector<std::string> labels;
    for (std::size_t c = 0; c < 40; ++c) labels.push_back(std::to_string(1000 + c));
    cases.push_back({"forty curves", {"T", "Ds", "RHO", labels}, many});
    cases.push_back({"hostile texts",
                     {"<svg>&amp;\"'\x01\x1b\x7f\xff\xc3\x28\xed\xa0\x80\xef\xbf\xbe"
                      "]]><!--\0--> "s,
                      "<x>",
                      "&\"",
                      {"<", "\x80&"}},
                     {at(1, 0, 1, 1), at(2, 1, 2, 2)}});
    cases.push_back({"very long title", {std::string(300, 'W'), "D", "", {""}}, grid(5, 1)});
    std::string turkish;
    for (int i = 0; i < 150; ++i)
        turkish += "\xc5\x9e\xf0\x9f\x9a\xa2";  // two- and four-byte characters
    cases.push_back({"very long title of wide characters", {turkish, "D", "N", {"1"}}, grid(5, 1)});
    return cases;
}

// Besides being well-formed, rendering must give the same bytes twice for the same texts and
// points, so the output depends on nothing else.
TEST(Chart, WellFormedAndDrawableForEveryShape) {
    for (const ShapeCase& c : shapeCases()) {
        SCOPED_TRACE(c.name);
        const std::string svg = renderChart(c.texts, c.points);
        test::expectWellFormedAndDrawable(svg);
        EXPECT_EQ(renderChart(c.texts, c.points), svg) << "not the same bytes twice";
    }
}

// ---- Deck texts are escaped and cleaned, valid UTF-8 kept.

std::string replacements(int n) {
    // n replacement characters in UTF-8, the form ill-formed bytes are expected to take in the
    // output.
    std::string s;
    for (int i = 0; i < n; ++i) s += "\xef\xbf\xbd";
    return s;
}

// Each heading is checked twice. shown is what an XML reader decodes from both the document's
// title element and the visible title text. written is the escaped form that must stand verbatim
// inside both. Trailing spaces go, a tab becomes a space, and markup characters become entities,
// so "&amp;" in the heading is written "&amp;amp;" and reads back unchanged. A heading of only
// spaces gives an empty title.
TEST(Chart, TitleIsTheHeadingLineEscaped) {
    struct Case {
        std::string heading;
        std::string shown;    // as a reader gets it back, decoded
        std::string written;  // as it stands in the document
    };
    const Case cases[] = {
        {"A<B & \"C\" 'D' >E   ", "A<B & \"C\" 'D' >E",
         "A&lt;B &amp; &quot;C&quot; &apos;D&apos; &gt;E"},
        {"&amp; ]]> <!-- x -->", "&amp; ]]> <!-- x -->", "&amp;amp; ]]&gt; &lt;!-- x --&gt;"},
        // Valid UTF-8 of every length stays as it is.
        {"\xc3\x87\xc4\xb0\xc5\x9f \xe2\x82\xac \xf0\x9f\x9a\xa2",
         "\xc3\x87\xc4\xb0\xc5\x9f \xe2\x82\xac \xf0\x9f\x9a\xa2",
         "\xc3\x87\xc4\xb0\xc5\x9f \xe2\x82\xac \xf0\x9f\x9a\xa2"},
        // Control bytes, a tab, a stray byte, a cut sequence, an overlong form, a surrogate,
        // beyond U+10FFFF, and the non-character U+FFFE.
        {"a\x01z\0q\tb\x7f"s, "a\xef\xbf\xbdz\xef\xbf\xbdq b\xef\xbf\xbd",
         "a\xef\xbf\xbdz\xef\xbf\xbdq b\xef\xbf\xbd"},
        {"x\xe2\x82y\xff", "x\xef\xbf\xbd\xef\xbf\xbdy\xef\xbf\xbd",
         "x\xef\xbf\xbd\xef\xbf\xbdy\xef\xbf\xbd"},
        // A character cut in two at the end (the deck's line length cut it) is left out, and
        // an ellipsis shows that the heading goes on: never a replacement character there.
        {"x\xffy\xe2\x82", "x\xef\xbf\xbdy\xe2\x80\xa6", "x\xef\xbf\xbdy\xe2\x80\xa6"},
        {"\xe8\xa8\xad\xe8\xa8\x88\xe8", "\xe8\xa8\xad\xe8\xa8\x88\xe2\x80\xa6",
         "\xe8\xa8\xad\xe8\xa8\x88\xe2\x80\xa6"},
        {"ab \xf0\x9f\x9a", "ab\xe2\x80\xa6", "ab\xe2\x80\xa6"},
        // Not a start of a character: replaced as ever.
        {"ab\xe0\x80", "ab\xef\xbf\xbd\xef\xbf\xbd", "ab\xef\xbf\xbd\xef\xbf\xbd"},
        // Each byte of an ill-formed sequence is replaced on its own (2 + 3 + 4), U+FFFE whole.
        {"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xef\xbf\xbe", replacements(10), replacements(10)},
        {"   ", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        const std::string svg = renderChart({c.heading, "D", "", {""}}, grid(3, 1));
        test::expectWellFormedAndDrawable(svg);
        EXPECT_EQ(xpathString(svg, "string(/*/*[local-name()='title'])"), c.shown);
        EXPECT_EQ(xpathString(svg, "string(//*[@class='title'])"), c.shown);
        // The written form is searched together with its tags, so it must be the element's whole
        // content, not a fragment of it.
        EXPECT_NE(svg.find(">" + c.written + "</text>"), std::string::npos);
        EXPECT_NE(svg.find("<title>" + c.written + "</title>"), std::string::npos);
    }
}

// A 203-character heading: the document title keeps it whole, while the visible title is cut to
// under 100 bytes and ends with an ellipsis straight after a W, so the tail "END" is not shown.
// Text at font-size 10 must also appear in the document.
TEST(Chart, ALongTitleIsCutWithAnEllipsis) {
    const std::string heading = std::string(200, 'W') + "END";
    const std::string svg = renderChart({heading, "D", "", {""}}, grid(3, 1));
    EXPECT_EQ(xpathString(svg, "string(/*/*[local-name()='title'])"), heading);
    const std::string shown = xpathString(svg, "string(//*[@class='title'])");
    EXPECT_TRUE(shown.starts_with("WWWWWWWWWW")) << shown;
    EXPECT_TRUE(shown.ends_with("W\xe2\x80\xa6")) << shown;
    EXPECT_LT(shown.size(), 100u);
    EXPECT_NE(svg.find("font-size=\"10\""), std::string::npos);
}

// Every text spot escapes in the same way: the x title reads back as "<D>", the second legend
// entry as "a&b", and the lone invalid byte of the third label as one replacement character. The
// raw searches show the second input's name and a curve label written as entities.
TEST(Chart, LegendAndAxisTextsAreEscaped) {
    const ChartTexts texts{"T", "<D>", "N&\"", {"<1>", "a&b", "\xff"}};
    const std::string svg = renderChart(texts, grid(4, 3));
    test::expectWellFormedAndDrawable(svg);
    EXPECT_EQ(xpathString(svg, "string(//*[@class='xtitle'])"), "<D>");
    EXPECT_EQ(xpathString(svg, "string(//*[@data-curve='1' and @class='legend-entry'])"), "a&b");
    EXPECT_EQ(xpathString(svg, "string(//*[@data-curve='2' and @class='legend-entry'])"),
              "\xef\xbf\xbd");
    EXPECT_NE(svg.find(">N&amp;&quot;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">&lt;1&gt;</text>"), std::string::npos);
}

// ---- Axes: titles with units, ticks at round numbers that match their positions.

TEST(Chart, AxisTitlesNameTheInputsWithUnits) {
    // A known input name becomes its full title, with a unit where it has one, both on the x axis
    // and as the legend's first child; the non-ASCII unit characters must stay as they are.
    const std::map<std::string, std::string> titles = {
        {"Vs", "Ship speed Vs (knot)"},
        {"Pe", "Effective power Pe (kW)"},
        {"w", "Wake fraction w"},
        {"t", "Thrust-deduction fraction t"},
        {"Z", "Number of blades Z"},
        {"D", "Propeller diameter D (m)"},
        {"N", "Revolutions N (RPM)"},
        {"Ds", "Shaft immersion Ds (m)"},
        {"Pa", "Atmospheric pressure Pa (Pa)"},
        {"Pv", "Vapour pressure Pv (Pa)"},
        {"RHO", "Water density RHO (kg/m\xc2\xb3)"},
        {"G", "Gravity G (m/s\xc2\xb2)"},
        {"k", "Keller constant k"},
    };
    for (const auto& [name, title] : titles) {
        const std::string svg = renderChart({"T", name, name, {"1", "2"}}, grid(3, 2));
        EXPECT_EQ(xpathString(svg, "string(//*[@class='xtitle'])"), title);
        EXPECT_EQ(xpathString(svg, "string(//*[@class='legend']/*[1])"), title);
    }
}

// Tick values are whole multiples of one step of 1, 2 or 5 times a power of ten, evenly placed,
// and the axis covers every value.
void expectRoundTicks(const Scale& s, double lo, double hi, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_GE(s.values.size(), 2u);
    EXPECT_LE(s.values.size(), 12u);
    // The nominal step: the mean spacing, its leading digit rounded.
    const double mean =
        (s.values.back() - s.values.front()) / static_cast<double>(s.values.size() - 1);
    ASSERT_GT(mean, 0.0);
    // Ticks 0, 0.2 up to 1.0 give mean 0.2, power 0.1, mantissa 2 and step 0.2. The 1e-9 keeps
    // log10 of an exact power of ten from landing just below an integer and taking the power one
    // decade too low.
    const double power = std::pow(10.0, std::floor(std::log10(mean) + 1e-9));
    const double mantissa = std::round(mean / power);
    EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << "step " << mean;
    EXPECT_NEAR(mean / power, mantissa, 1e-6);
    const double step = mantissa * power;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
        // Each value is a whole multiple of the step, so ticks fall at 0.4 and 0.6 rather than at
        // 0.35 and 0.55.
        const double k = s.values[i] / step;
        EXPECT_NEAR(k, std::round(k), 1e-6) << s.values[i];
        EXPECT_NEAR(s.values[i], s.values[0] + static_cast<double>(i) * step, 1e-6 * step);
        // Positions must be linear in the tick index between the first and the last tick, each
        // within 0.11 pixel.
        const double expected = s.pixels[0] + (s.pixels.back() - s.pixels[0]) *
                                                  static_cast<double>(i) /
                                                  static_cast<double>(s.values.size() - 1);
        EXPECT_NEAR(s.pixels[i], expected, 0.11);  // each position to a tenth of a pixel
    }
    // Ticks may run either way in values, so coverage uses the smaller and the larger end.
    const double low = std::min(s.values.front(), s.values.back());
    const double high = std::max(s.values.front(), s.values.back());
    EXPECT_LE(low, lo);
    EXPECT_GE(high, hi);
    // Not wastefully wide: the data spans more than a fifth of the axis unless it is one value.
    if (hi > lo) {
        EXPECT_GT((hi - lo) / (high - low), 0.2);
    }
}

TEST(Chart, TicksAtRoundNumbers) {
    struct Case {
        double xLo, xHi;
        float yLo, yHi;
    };
    const Case cases[] = {
        {4.0, 5.0, 0.613f, 1.287f}, {100, 160, -2.17f, 1.41f},    {0.05, 0.35, 0.5f, 0.5f},
        {101325, 101325, 0, 0},     {3, 7, 12345.6f, 98765.4f},   {-40, -3, 1e-3f, 1.7e-3f},
        {1, 1.0000001, 3e8f, 9e9f}, {1e-12, 3e-12, 1e-9f, 1e-8f},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.xLo) + ".." + std::to_string(c.xHi) + " / " +
                                 std::to_string(c.yLo) + ".." + std::to_string(c.yHi);
        // Two points at the x ends with P/D and Ae/Ao swapped, so both y panels span yLo to yHi.
        // The cases include an empty x range, one y value, spans tiny against their size, negative
        // x, and very small or large magnitudes.
        const std::vector<ChartPoint> points = {at(c.xLo, 0, c.yLo, c.yHi),
                                                at(c.xHi, 0, c.yHi, c.yLo)};
        const Read r = readChart(renderChart({"T", "N", "", {""}}, points));
        expectRoundTicks(r.x, c.xLo, c.xHi, what + " x");
        // P/D's axis stops half a unit into the band where Keller's area is too small.
        const double floor = noPitchLimit() - 0.5;
        // With noPitchLimit about 0.2926 the floor is about -0.2074: for P/D from -2.17 to 1.41
        // the axis need only reach down to the floor, while Ae/Ao must still reach -2.17.
        const double pdLo = c.yLo < floor && c.yHi > floor ? floor : c.yLo;
        expectRoundTicks(r.y.at("pd"), pdLo, c.yHi, what + " P/D");
        expectRoundTicks(r.y.at("aeao"), c.yLo, c.yHi, what + " Ae/Ao");
    }
}

// Labels a reader takes in at a glance: on each axis all different, plain decimals with the
// same places for ordinary magnitudes, an exponent only for very large or small ones, never
// "e0" or "e+".
TEST(Chart, TickLabelsDifferAndReadWell) {
    struct Case {
        double xLo, xHi;
        float yLo, yHi;
    };
    // Ranges that force decimals, tiny and huge magnitudes, ranges across zero, and two nearly
    // equal floats near -1.533 whose axis must still get distinct labels.
    const Case cases[] = {
        {4.0, 5.0, -1.5330308f, -1.533031f}, {1, 1.0000001, 0.613f, 1.287f},
        {100, 160, -2.17f, 1.41f},           {1e8, 3e8, 1e-9f, 1e-8f},
        {0, 1e-5, 2.5e7f, 2.6e7f},           {-0.001, 0.001, 12345.6f, 98765.4f},
    };
    for (const Case& c : cases) {
        const std::vector<ChartPoint> points = {at(c.xLo, 0, c.yLo, c.yHi),
                                                at(c.xHi, 0, c.yHi, c.yLo)};
        std::map<std::string, std::vector<std::string>> axes;
        // Tick labels are grouped by their class (xtick, pd-ytick, aeao-ytick), so exactly three
        // axes are expected.
        for (const Element& e : test::scanSvg(renderChart({"T", "N", "", {""}}, points))) {
            if (e.name == "text" && e.attributes.count("class") &&
                e.attributes.at("class").ends_with("tick"))
                axes[e.attributes.at("class")].push_back(e.text);
        }
        ASSERT_EQ(axes.size(), 3u);
        for (const auto& [axis, labels] : axes) {
            SCOPED_TRACE(std::to_string(c.xLo) + " " + std::to_string(c.yLo) + " " + axis);
            std::set<std::string> distinct(labels.begin(), labels.end());
            EXPECT_EQ(distinct.size(), labels.size()) << ::testing::PrintToString(labels);
            std::set<std::size_t> places;
            for (const std::string& label : labels) {
                const double v = std::stod(label);
                // A label is either plain, with a magnitude from 1e-4 up to 1e7 and one count of
                // decimal places shared by the axis's non-zero labels, or it carries an exponent
                // and lies outside that range.
                const std::size_t e = label.find('e');
                if (e == std::string::npos) {
                    EXPECT_TRUE(v == 0 || (std::fabs(v) >= 1e-4 && std::fabs(v) < 1e7)) << label;
                    const std::size_t point = label.find('.');
                    if (v != 0)
                        places.insert(point == std::string::npos ? 0 : label.size() - point - 1);
                } else {
                    EXPECT_TRUE(std::fabs(v) < 1e-4 || std::fabs(v) >= 1e7) << label;
                    EXPECT_NE(label.substr(e), "e0") << label;
                    EXPECT_EQ(label.find("e+"), std::string::npos) << label;
                    // The digit after "e", or after "e-", must not be zero, so "1e07" and "1e-09"
                    // fail.
                    EXPECT_NE(label[e + 1 + (label[e + 1] == '-')], '0') << label;
                }
            }
            EXPECT_LE(places.size(), 1u) << ::testing::PrintToString(labels);
        }
    }
}

// With xIsBladeNumber set, the x ticks over Z from 3 to 6 must all be whole numbers, never a blade
// count such as 3.5.
TEST(Chart, BladeNumbersAreTickedInWholeBlades) {
    ChartTexts texts{"T", "Z", "", {""}};
    texts.xIsBladeNumber = true;
    const Read r = readChart(
        renderChart(texts, {at(3, 0, 1, 1), at(4, 0, 1, 1), at(5, 0, 1, 1), at(6, 0, 1, 1)}));
    for (double v : r.x.values) EXPECT_EQ(v, std::round(v));
}

// ---- The curves carry the input points, broken where a point faulted.

// Index lists of the expected pieces per panel; each point of a piece must be drawn, in order.
struct CurveCase {
    const char* name;
    std::vector<ChartPoint> points;
    // Expected pieces per curve as lists of indexes into points, each piece one polyline or one
    // lone marker, in drawn order.
    std::map<std::size_t, std::vector<std::vector<std::size_t>>> pd, aeao;  // per curve
};

void expectPieces(const Read& r, const std::string& panel, const std::vector<ChartPoint>& points,
                  const std::map<std::size_t, std::vector<std::vector<std::size_t>>>& expected,
                  bool usePd) {
    // Compares what readChart found on one panel with the expected index lists. It checks the
    // piece count per curve, each piece's length, and each drawn pair against the indexed point's
    // x and P/D or Ae/Ao within the scales' tolerance. A curve that is drawn but not expected
    // fails too.
    SCOPED_TRACE(panel);
    const Scale& y = r.y.at(panel);
    const auto drawn =
        r.pieces.count(panel)
            ? r.pieces.at(panel)
            : std::map<std::size_t, std::vector<std::vector<std::pair<double, double>>>>{};
    for (const auto& [curve, pieces] : expected) {
        SCOPED_TRACE("curve " + std::to_string(curve));
        const auto found = drawn.find(curve);
        // A curve with no drawn pieces counts as none, so an expected curve that is absent fails
        // here before found is dereferenced.
        ASSERT_EQ(found == drawn.end() ? 0 : found->second.size(), pieces.size());
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const auto& got = found->second[k];
            ASSERT_EQ(got.size(), pieces[k].size()) << "piece " << k;
            for (std::size_t j = 0; j < got.size(); ++j) {
                const ChartPoint& p = points[pieces[k][j]];
                EXPECT_NEAR(got[j].first, p.x, r.x.tolerance()) << "point " << pieces[k][j];
                EXPECT_NEAR(got[j].second, usePd ? *p.pd : *p.aeao, y.tolerance())
                    << "point " << pieces[k][j];
            }
        }
    }
    for (const auto& [curve, pieces] : drawn)
        EXPECT_TRUE(expected.count(curve)) << "unexpected curve " << curve;
}

TEST(Chart, CurvesCarryThePointsWithGapsAtFaults) {
    const std::optional<float> none;
    std::vector<CurveCase> cases;
    {
        // A grid of 3 curves over 6 x values: point i*3+c.
        CurveCase c{"grid", grid(6, 3), {}, {}};
        for (std::size_t curve = 0; curve < 3; ++curve) {
            std::vector<std::size_t> all;
            for (std::size_t i = 0; i < 6; ++i) all.push_back(i * 3 + curve);
            c.pd[curve] = {all};
            c.aeao[curve] = {all};
        }
        cases.push_back(c);
    }
    {
        // Curve 1 faults at its third point before P/D only, at its fifth before both; curve 0
        // has a lone point between two faults, drawn as a marker.
        CurveCase c{"faults", grid(7, 2), {}, {}};
        // Index i * 2 + c is point i of curve c. Clearing P/D of curve 1 at i = 2 and 4 leaves 1,3
        // then 7 alone then 11,13, and its Ae/Ao breaks only at i = 4. Clearing P/D of curve 0 at
        // i = 1 and 3 leaves 0 and 4 as lone markers.
        c.points[2 * 2 + 1].pd.reset();
        c.points[4 * 2 + 1].pd.reset();
        c.points[4 * 2 + 1].aeao.reset();
        c.points[1 * 2 + 0].pd.reset();
        c.points[3 * 2 + 0].pd.reset();
        c.pd[0] = {{0}, {4}, {8, 10, 12}};
        c.pd[1] = {{1, 3}, {7}, {11, 13}};
        c.aeao[0] = {{0, 2, 4, 6, 8, 10, 12}};
        c.aeao[1] = {{1, 3, 5, 7}, {11, 13}};
        cases.push_back(c);
    }
    // Faulted points at either end leave neither a piece nor a stray marker: the curve is only
    // points 1 and 2.
    cases.push_back(
        {"faults at both ends",
         {at(1, 0, none, none), at(2, 0, 1.5f, 0.4f), at(3, 0, 1.7f, 0.3f), at(4, 0, none, none)},
         {{0, {{1, 2}}}},
         {{0, {{1, 2}}}}});
    // Points of a second deck start a new piece on the same curve, even at repeated x values,
    // instead of continuing the first deck's line.
    cases.push_back({"a second deck",
                     {at(1, 0, 1, 0.5f), at(2, 0, 2, 0.6f), at(3, 0, 3, 0.7f),
                      at(1, 0, 1.5f, 0.5f, 1), at(2, 0, 2.5f, 0.4f, 1), at(3, 0, 3.5f, 0.3f, 1)},
                     {{0, {{0, 1, 2}, {3, 4, 5}}}},
                     {{0, {{0, 1, 2}, {3, 4, 5}}}}});
    // A list of values in any order is drawn along x, not as chords in list order.
    cases.push_back({"values listed downwards",
                     {at(3, 0, 1, 0.5f), at(2, 0, 2, 0.6f), at(1, 0, 3, 0.7f)},
                     {{0, {{2, 1, 0}}}},
                     {{0, {{2, 1, 0}}}}});
    // Within each deck the points are sorted by x. Deck 2 in x order is 7, 5, 6, 4, and point 5
    // has no P/D, so P/D breaks into {7} and {6, 4} while Ae/Ao stays whole.
    cases.push_back({"values listed out of order, two decks, a fault",
                     {at(6, 0, 1, 0.5f), at(4, 0, 2, 0.6f), at(5, 0, 3, 0.7f), at(3, 0, 4, 0.8f),
                      at(6, 0, 1.5f, 0.55f, 2), at(4, 0, none, 0.65f, 2), at(5, 0, 3.5f, 0.75f, 2),
                      at(3, 0, 4.5f, 0.85f, 2)},
                     {{0, {{3, 1, 2, 0}, {7}, {6, 4}}}},
                     {{0, {{3, 1, 2, 0}, {7, 5, 6, 4}}}}});
    // One x value per curve gives each curve one lone marker.
    cases.push_back({"one x value",
                     {at(4.5, 0, 1, 0.5f), at(4.5, 1, 2, 0.6f), at(4.5, 2, 3, 0.7f)},
                     {{0, {{0}}}, {1, {{1}}}, {2, {{2}}}},
                     {{0, {{0}}}, {1, {{1}}}, {2, {{2}}}}});
    // A curve index of SIZE_MAX must not be drawn; expectPieces fails on any curve other than 0.
    cases.push_back({"curve index out of all reach",
                     {at(1, 0, 1, 0.5f), at(2, 0, 2, 0.6f), at(1, SIZE_MAX, 3, 0.7f)},
                     {{0, {{0, 1}}}},
                     {{0, {{0, 1}}}}});
    // Curve 4 has no label, since kTexts holds three, yet it is drawn like the others.
    cases.push_back({"curve without a label",
                     {at(1, 0, 1, 0.5f), at(2, 0, 2, 0.6f), at(1, 4, 3, 0.7f), at(2, 4, 1, 0.8f)},
                     {{0, {{0, 1}}}, {4, {{2, 3}}}},
                     {{0, {{0, 1}}}, {4, {{2, 3}}}}});
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = readChart(renderChart(kTexts, c.points));
        expectPieces(r, "pd", c.points, c.pd, true);
        expectPieces(r, "aeao", c.points, c.aeao, false);
    }
}

// With every P/D faulted, the P/D panel shows the "no admissible points" note and no pieces, while
// Ae/Ao draws its two points as one piece and the x axis still starts at 4.
TEST(Chart, APanelWithoutAdmissiblePointsSaysSo) {
    const std::vector<ChartPoint> points = {at(4, 0, {}, 0.6f), at(5, 0, {}, 0.5f)};
    const std::string svg = renderChart(kTexts, points);
    EXPECT_EQ(xpathString(svg, "string(//*[@id='pd']/*[@class='empty'])"), "no admissible points");
    EXPECT_EQ(xpathString(svg, "count(//*[@id='aeao']/*[@class='empty'])"), "0");
    const Read r = readChart(svg);
    EXPECT_FALSE(r.pieces.count("pd"));
    EXPECT_EQ(r.pieces.at("aeao").at(0).size(), 1u);
    EXPECT_EQ(r.x.values.front(), 4.0);
}

// ---- The legend names the second input and its values, beside the panels, in curve colours.

TEST(Chart, LegendNamesEachValueInItsCurveColour) {
    // Legend entries must follow the curve labels in order, each after a legend line stroked in
    // the colour of that curve's polylines. The legend starts more than 10 pixels right of the
    // panel frames, and 34 pixels plus three characters at 0.62 of 12 pixels must fit within the
    // width.
    const Read r = readChart(renderChart(kTexts, grid(5, 3)));
    double plotRight = 0, legendLeft = 1e9, width = 0;
    std::map<std::size_t, std::string> curveColour;
    std::vector<std::string> entries;
    std::vector<std::string> legendColours;
    for (const Element& e : r.elements) {
        if (e.name == "svg")
            width = number(e.attributes.at("width"));
        // Panel frames are the rects inside an element with an id; their right edges give
        // plotRight.
        if (e.name == "rect" && !e.inherited("id").empty())
            plotRight = std::max(plotRight,
                                 number(e.attributes.at("x")) + number(e.attributes.at("width")));
        if (e.name == "polyline")
            curveColour[curveOf(e).value()] = e.inherited("stroke");
        if (e.within("legend") && e.attributes.count("x"))
            legendLeft = std::min(legendLeft, number(e.attributes.at("x")));
        if (e.within("legend") && e.name == "line")
            legendColours.push_back(e.attributes.at("stroke"));
        if (e.within("legend") && e.name == "text" && e.attributes.count("data-curve")) {
            entries.push_back(e.text);
            // legendColours.back() is the latest legend line, so each line must come before its
            // entry in document order.
            EXPECT_EQ(legendColours.back(),
                      curveColour.at(std::stoul(e.attributes.at("data-curve"))));
        }
    }
    EXPECT_EQ(entries, kTexts.curveLabels);
    EXPECT_GT(legendLeft, plotRight + 10);
    EXPECT_LT(legendLeft + 34 + 12 * 0.62 * 3, width);
    ASSERT_EQ(curveColour.size(), 3u);
    EXPECT_NE(curveColour[0], curveColour[1]);
    EXPECT_NE(curveColour[1], curveColour[2]);
}

// An empty name for the second input means no legend: the word does not appear anywhere, not even
// in a class or an id.
TEST(Chart, NoLegendWithoutASecondInput) {
    const std::string svg = renderChart({"T", "D", "", {""}}, grid(5, 1));
    EXPECT_EQ(svg.find("legend"), std::string::npos);
}

// 300 curves cannot all be listed: the legend holds from 5 to 39 entries, starts with the first
// label "0", ends with the last "2990", stays inside the height, and a note gives "300 values".
// Every curve is still drawn on the P/D panel.
TEST(Chart, ManyCurvesListTheFirstAndLastValues) {
    std::vector<std::string> labels;
    std::vector<ChartPoint> points;
    for (std::size_t c = 0; c < 300; ++c) {
        labels.push_back(std::to_string(c * 10));
        points.push_back(at(1, c, static_cast<float>(c), 0.5f));
        points.push_back(at(2, c, static_cast<float>(c) + 1, 0.4f));
    }
    const std::string svg = renderChart({"T", "D", "N", labels}, points);
    const Read r = readChart(svg);
    std::vector<std::string> entries;
    double lastY = 0, height = 0;
    for (const Element& e : r.elements) {
        if (e.name == "svg")
            height = number(e.attributes.at("height"));
        if (e.within("legend") && e.name == "text" && e.attributes.count("data-curve")) {
            entries.push_back(e.text);
            EXPECT_EQ(e.text, labels.at(std::stoul(e.attributes.at("data-curve"))));
        }
        if (e.within("legend") && e.attributes.count("y"))
            lastY = number(e.attributes.at("y"));
    }
    ASSERT_GE(entries.size(), 5u);
    EXPECT_LT(entries.size(), 40u);
    EXPECT_EQ(entries.front(), "0");
    EXPECT_EQ(entries.back(), "2990");
    EXPECT_LT(lastY, height);
    EXPECT_NE(svg.find("300 values"), std::string::npos);
    EXPECT_EQ(r.pieces.at("pd").size(), 300u);
}

// ---- The largest chart stays of sensible size and still carries every point.

TEST(Chart, AHundredThousandPoints) {
    // 100000 points on 10 curves: x steps by 0.001 from 1, P/D is cleared at every multiple of
    // 997, and Ae/Ao = 1/x is the same on every curve.
    std::vector<ChartPoint> points;
    std::vector<std::string> labels;
    for (std::size_t c = 0; c < 10; ++c) labels.push_back(std::to_string(c));
    for (std::size_t i = 0; i < 10000; ++i)
        for (std::size_t c = 0; c < 10; ++c) {
            const double x = 1.0 + static_cast<double>(i) * 1e-3;
            std::optional<float> pd =
                static_cast<float>(std::sin(x) + 0.1 * static_cast<double>(c));
            if (i % 997 == 0)
                pd.reset();
            points.push_back(at(x, c, pd, static_cast<float>(1.0 / x)));
        }
    const ChartTexts texts{"LARGE", "D", "N", labels};
    const std::string svg = renderChart(texts, points);
    // Fewer than 3.5 million bytes, and the same bytes on a second run.
    EXPECT_LT(svg.size(), 3'500'000u);
    EXPECT_EQ(renderChart(texts, points), svg);
    test::expectWellFormedAndDrawable(svg);
    const Read r = readChart(svg);
    std::size_t drawn = 0;
    for (const auto& panel : r.pieces)
        for (const auto& curve : panel.second)
            for (const auto& piece : curve.second) drawn += piece.size();
    // Every P/D except the faulted ones, and Ae/Ao, the same on every curve, once; no marker on
    // each point at this size.
    EXPECT_EQ(drawn, points.size() - 10 * 11 + 10000);
    // Not one circle at this size, lone or on a line.
    EXPECT_EQ(r.markers.size(), 0u);
}

// ---- Under the title, the deck's inputs that are not varied.

TEST(Chart, FixedInputsUnderTheTitleMoveThePanelsDown) {
    // Without fixed inputs the P/D frame's top is at 50. Each line of fixed inputs under the title
    // moves it down by 14. The lines joined with ", " must give back every item in order, however
    // they wrap.
    ChartTexts texts = kTexts;
    const double plainTop =
        number(xpathString(renderChart(texts, grid(5, 3)),
                           "string(//*[@id='pd']/*[local-name()='rect'][@fill='none']/@y)"));
    EXPECT_EQ(plainTop, 50.0);
    struct Case {
        std::vector<std::string> items;
        std::size_t lines;
    };
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("Pa = 101325 Pa");
    const Case cases[] = {
        {{"Vs = 15 knot", "Pe = 5000 kW", "RHO = 1025 kg/m\xc2\xb3", "k = 0.2"}, 1},
        {{"A<B"}, 1},
        {many, 0},  // wrapped: counted below
    };
    for (const Case& c : cases) {
        texts.fixedInputs = c.items;
        const std::string svg = renderChart(texts, grid(5, 3));
        test::expectWellFormedAndDrawable(svg);
        std::vector<std::string> lines;
        double width = 0;
        const Read r = readChart(svg);
        for (const Element& e : r.elements) {
            if (e.name == "svg")
                width = number(e.attributes.at("width"));
            // Each line is read through XPath, so entities are decoded and "A<B" comes back as
            // written.
            if (e.name == "text" && e.attributes.count("class") &&
                e.attributes.at("class") == "inputs")
                lines.push_back(xpathString(svg, "string((//*[@class='inputs'])[" +
                                                     std::to_string(lines.size() + 1) + "])"));
        }
        std::string joined;
        for (const std::string& line : lines) {
            joined += joined.empty() ? line : ", " + line;
            // Each line about fits the document: these characters are over half an em wide.
            EXPECT_LT(static_cast<double>(line.size()) * 11 * 0.5, width) << line;
        }
        std::string expected;
        for (const std::string& item : c.items) expected += expected.empty() ? item : ", " + item;
        EXPECT_EQ(joined, expected);
        if (c.lines > 0)
            EXPECT_EQ(lines.size(), c.lines);
        else
            EXPECT_GT(lines.size(), 1u);
        const double top = number(
            xpathString(svg, "string(//*[@id='pd']/*[local-name()='rect'][@fill='none']/@y)"));
        EXPECT_EQ(top, 50.0 + 14.0 * static_cast<double>(lines.size()));
    }
}

// ---- A series the same for every value of the second input is drawn once.

TEST(Chart, ASeriesTheSameOnEveryCurveIsDrawnOnce) {
    // Keller's Ae/Ao does not depend on N; P/D does.
    std::vector<ChartPoint> keller = grid(6, 3);
    // Keller's ratio set from x alone, so at each x every curve has the same value.
    for (ChartPoint& p : keller) p.aeao = 4.3f / static_cast<float>(p.x * p.x);
    struct Case {
        const char* name;
        std::vector<ChartPoint> points;
        std::size_t pdCurves, aeaoCurves;
        bool legend;
    };
    // Ae/Ao collapses to one curve only when every curve has the same value at every x and none is
    // faulted. A single value off by 1e-6, or one missing, keeps all three. When both panels
    // collapse, the legend goes too.
    std::vector<Case> cases;
    cases.push_back({"Keller's ratio over N", keller, 3, 1, true});
    {
        std::vector<ChartPoint> points = keller;
        points[4 * 3 + 2].aeao = *points[4 * 3 + 2].aeao + 1e-6f;  // one value differs
        cases.push_back({"one value differs", points, 3, 3, true});
    }
    {
        std::vector<ChartPoint> points = keller;
        points[2 * 3 + 1].aeao.reset();  // one curve faulted there
        cases.push_back({"one curve faulted", points, 3, 3, true});
    }
    {
        std::vector<ChartPoint> points = keller;
        for (ChartPoint& p : points) p.pd = static_cast<float>(p.x) - 4.0f;
        cases.push_back({"both panels the same", points, 1, 1, false});
    }
    cases.push_back({"one curve", grid(6, 1), 1, 1, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartTexts texts{"T", "D", "N", {"100", "120", "140"}};
        const std::string svg = renderChart(texts, c.points);
        test::expectWellFormedAndDrawable(svg);
        const Read r = readChart(svg);
        EXPECT_EQ(r.pieces.at("pd").size(), c.pdCurves);
        EXPECT_EQ(r.pieces.at("aeao").size(), c.aeaoCurves);
        for (const char* panel : {"pd", "aeao"}) {
            // The data-same mark and its note appear only on a collapsed panel of a sweep with
            // more than one curve; the single-curve case has just 6 points, so it gets neither.
            const bool once = (std::string(panel) == "pd" ? c.pdCurves : c.aeaoCurves) == 1 &&
                              c.points.size() > 6;
            EXPECT_EQ(xpathString(
                          svg, "count(//*[@id='" + std::string(panel) + "']//*[@data-same='all'])"),
                      once ? "1" : "0")
                << panel;
            // The note names the second input, N here.
            EXPECT_EQ(xpathString(svg, "string(//*[@id='" + std::string(panel) +
                                           "']/*[@class='same-note'])"),
                      once ? "one curve: the same for every N" : "")
                << panel;
        }
        // The one curve still carries every point.
        if (c.aeaoCurves == 1)
            for (const auto& [curve, pieces] : r.pieces.at("aeao")) {
                // The collapsed curve keeps all six x values in one piece.
                ASSERT_EQ(pieces.size(), 1u);
                EXPECT_EQ(pieces[0].size(), 6u);
            }
        // The legend is left out only when both panels show one curve for a sweep of several
        // curves.
        EXPECT_EQ(svg.find("class=\"legend-entry\"") != std::string::npos, c.legend);
    }
}

// ---- The band of P/D below the area relation's limit: shaded, labelled, not far into.

TEST(Chart, TheBandWhereKellersAreaIsTooSmallIsShaded) {
    // The limit is the P/D where 1.067 - 0.229 P/D equals 1, about 0.29258.
    EXPECT_NEAR(noPitchLimit(), (1.067 - 1.0) / 0.229, 1e-6);
    EXPECT_NEAR(noPitchLimit(), 0.29258, 1e-5);
    struct Case {
        const char* name;
        float lo, hi;  // the P/D values
        bool band, clipped;
    };
    // Eleven points from lo to hi in tenths. band says whether the shaded band is drawn. clipped
    // says whether the axis is cut half a unit into the band, with the curve clipped below it.
    const Case cases[] = {
        {"across the limit and deep into the band", -3.0f, 1.6f, true, true},
        {"just across the limit", 0.1f, 1.2f, true, false},
        {"above the limit", 0.5f, 1.4f, false, false},
        {"all deep in the band", -4.0f, -1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ChartPoint> points;
        for (int i = 0; i <= 10; ++i)
            points.push_back(at(4 + 0.2 * i, 0, c.lo + (c.hi - c.lo) * 0.1f * i, 0.6f));
        const std::string svg = renderChart({"T", "D", "", {""}}, points);
        test::expectWellFormedAndDrawable(svg);
        const Read r = readChart(svg);
        const Scale& y = r.y.at("pd");
        const std::string band = xpathString(svg, "count(//*[@id='pd']/*[@class='band'])");
        EXPECT_EQ(band, c.band ? "1" : "0");
        EXPECT_EQ(xpathString(svg, "count(//*[@id='aeao']/*[@class='band'])"), "0");
        // The band's top lies at the limit on the scale, or at the frame top when all P/D lies
        // below the limit; its foot is the frame's foot, 210 pixels below the frame top.
        if (c.band) {
            const double top = number(xpathString(svg, "string(//*[@class='band']/@y)"));
            const double height = number(xpathString(svg, "string(//*[@class='band']/@height)"));
            const double frameTop = number(
                xpathString(svg, "string(//*[@id='pd']/*[local-name()='rect'][@fill='none']/@y)"));
            // Its upper edge at the limit (or the frame's top), its lower at the frame's foot.
            if (c.hi < noPitchLimit())
                EXPECT_EQ(top, frameTop);
            else
                EXPECT_NEAR(y.toValue(top), noPitchLimit(), y.tolerance());
            EXPECT_NEAR(top + height, frameTop + 210.0, 0.11);
            EXPECT_EQ(xpathString(svg, "string(//*[@class='band-label'])"),
                      "Ap > Ae below P/D 0.293: Keller's area too small at any pitch");
        }
        // Not far into the band: the lowest tick at most a step below half a unit into it.
        const double lowest = *std::min_element(y.values.begin(), y.values.end());
        // Ticks are evenly spaced, so the first gap is the step.
        const double step = y.values[1] - y.values[0];
        if (c.clipped) {
            // With the limit near 0.293, the lowest tick may stand no lower than about -0.207 less
            // one step, however far below the data go. Without clipping, the lowest tick reaches
            // the lowest P/D.
            EXPECT_GE(lowest, noPitchLimit() - 0.5 - step - 1e-9);
            EXPECT_EQ(xpathString(svg, "count(//*[@id='pd']//*[@clip-path])"), "1");
        } else {
            EXPECT_LE(lowest, c.lo);
            EXPECT_EQ(xpathString(svg, "count(//*[@clip-path])"), "0");
        }
        // Every point is still drawn, those below the axis outside the clipped panel.
        EXPECT_EQ(r.pieces.at("pd").at(0).at(0).size(), 11u);
    }
}

// ---- A target pitch ratio: its line, the Ae/Ao Burrill needs at it, the deck's own point.

TEST(Chart, ATargetPitchRatioShowsTheAreaBurrillNeeds) {
    // Ap and Ao are added so that neededAreaRatio can give Ap / (Ao (1.067 - 0.229 P/D)) at the
    // target. Point 0 at D 4 has Ap 14 and Ao about 12.566; at 0.8 the factor is 0.8838, so the
    // ratio is about 14 / 11.106, or 1.261.
    std::vector<ChartPoint> points = grid(6, 3);
    for (ChartPoint& p : points) {
        p.ap = 14.0f + 0.5f * static_cast<float>(p.curve) - 0.4f * static_cast<float>(p.x - 4);
        p.ao = static_cast<float>(3.1415927 * p.x * p.x / 4);
    }
    points[3 * 3 + 1].ap.reset();  // a fault before Ap leaves a gap in that curve
    ChartTexts texts = kTexts;
    texts.targetPd = 0.8;
    ChartPoint own = at(4.2, 0, 0.45f, 0.62f);
    own.ap = 15.0f;
    // The Ao of D 4.2, pi times 4.2 squared over four.
    own.ao = 13.854424f;
    texts.deckPoint = own;
    const std::string svg = renderChart(texts, points);
    test::expectWellFormedAndDrawable(svg);
    const Read r = readChart(svg);
    const Scale& pd = r.y.at("pd");
    const Scale& aeao = r.y.at("aeao");
    // The target line across the P/D panel, at 0.8, labelled.
    const double targetY = number(xpathString(svg, "string(//*[@class='target']/@y1)"));
    EXPECT_NEAR(pd.toValue(targetY), 0.8, pd.tolerance());
    EXPECT_EQ(xpathString(svg, "string(//*[@class='target-label'])"), "target P/D 0.8");
    // The needed ratio per curve, dashed, each point Ap / (Ao (1.067 - 0.229 * 0.8)).
    std::map<std::size_t, std::vector<std::vector<std::pair<double, double>>>> needed;
    // The dashed polylines are the needed-ratio lines. Each must lie on the Ae/Ao panel, and each
    // is keyed by its order, so no curve number is read from them.
    for (const Element& e : r.elements) {
        if (e.name != "polyline" || !e.attributes.count("stroke-dasharray"))
            continue;
        const std::vector<std::pair<double, double>> piece = polylineValues(e, r.x, aeao);
        EXPECT_EQ(e.inherited("id"), "aeao");
        needed[needed.size()].push_back(piece);
    }
    // Curve 1 is broken at its fault into a piece of three and a piece of two.
    std::size_t drawn = 0;
    for (const auto& [k, pieces] : needed)
        for (const auto& piece : pieces) {
            drawn += piece.size();
            // Each drawn point must match some point that has an Ap, at the same x and with the
            // same needed ratio, within tolerance.
            for (const auto& [x, v] : piece) {
                const ChartPoint* match = nullptr;
                for (const ChartPoint& p : points)
                    if (p.ap && std::fabs(p.x - x) < r.x.tolerance() &&
                        std::fabs(*neededAreaRatio(p, 0.8) - v) < aeao.tolerance())
                        match = &p;
                EXPECT_NE(match, nullptr) << x << " " << v;
            }
        }
    // Six x values on three curves, less the one point without Ap: 17.
    EXPECT_EQ(drawn, 6u * 3 - 1);
    // Each float operand is widened to double and the arithmetic done in double, which pins
    // neededAreaRatio to within 1e-12 of that result.
    const double expected = double(14.0f) / (double(static_cast<float>(3.1415927 * 16 / 4)) *
                                             (double(1.067f) - double(0.229f) * 0.8));
    EXPECT_NEAR(*neededAreaRatio(points[0], 0.8), expected, 1e-12);
    EXPECT_FALSE(neededAreaRatio(points[3 * 3 + 1], 0.8));
    // The key names the two lines of the Ae/Ao panel.
    EXPECT_EQ(xpathString(svg, "string((//*[@class='key-entry'])[2])"),
              "Burrill's Ae/Ao at P/D 0.8");
    // The deck's own point: a ring on P/D, on Keller's and on the needed Ae/Ao.
    std::vector<std::pair<std::string, double>> rings;
    // Radius-5 circles are the deck's own rings, expected in this order: on P/D, on Keller's
    // Ae/Ao, on the needed ratio, all at x 4.2.
    for (const Element& e : r.elements)
        if (e.name == "circle" && e.attributes.count("r") && e.attributes.at("r") == "5") {
            const std::string panel = e.inherited("id");
            const Scale& y = r.y.at(panel);
            EXPECT_NEAR(r.x.toValue(number(e.attributes.at("cx"))), 4.2, r.x.tolerance());
            rings.emplace_back(panel, y.toValue(number(e.attributes.at("cy"))));
        }
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_NEAR(rings[0].second, 0.45, pd.tolerance());
    EXPECT_NEAR(rings[1].second, 0.62, aeao.tolerance());
    EXPECT_NEAR(rings[2].second, *neededAreaRatio(own, 0.8), aeao.tolerance());
    // Without a target none of it; the deck's point outside the swept range is not drawn.
    texts.targetPd.reset();
    // With no target there is no line, no label, no needed lines and no key. Moving the deck's
    // point to x 9, outside the sweep's 4 to 4.5, also removes its rings.
    texts.deckPoint->x = 9.0;
    const std::string plain = renderChart(texts, points);
    for (const char* what : {"class=\"target\"", "class=\"needed\"", "key-entry", "r=\"5\""})
        EXPECT_EQ(plain.find(what), std::string::npos) << what;
}

}  // namespace
}  // namespace korv::sweep
