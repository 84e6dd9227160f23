// The design diagram read back as a reader would: positions turned into values by the tick
// labels of their axes, against the design it was drawn from.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/test_support.h"
#include "core/arithmetic.h"
#include "core/bseries/design_chart.h"
#include "core/input_deck.h"
#include "core/text_input_file.h"

namespace korv::bseries {
namespace {

DesignInputs workedInputs() {
    const std::string deck =
        test::readFile(test::sourceDir() + "/examples/worked/KORVENTAPSILUM.TSK");
    MemorySource source(deck);
    DeckReading reading = readDeckFrom(source, kDeckName);
    EXPECT_FALSE(reading.failure);
    return reading.inputs;
}

// ---- Reading the document back: the elements this renderer writes, one tag each.

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;   // character data up to the next tag
    std::string panel;  // id of the enclosing panel group

    bool is(std::string_view cls) const {
        const auto found = attributes.find("class");
        return found != attributes.end() && found->second == cls;
    }
    double number(const std::string& attribute) const {
        const auto found = attributes.find(attribute);
        EXPECT_NE(found, attributes.end()) << name << " has no " << attribute;
        return found == attributes.end() ? NAN : std::stod(found->second);
    }
};

std::vector<Element> elementsOf(const std::string& svg) {
    std::vector<Element> elements;
    std::vector<std::string> groups;  // each open group's id, empty without one
    std::size_t at = 0;
    while ((at = svg.find('<', at)) != std::string::npos) {
        const std::size_t end = svg.find('>', at);
        if (end == std::string::npos)
            break;
        std::string_view tag(svg.data() + at + 1, end - at - 1);
        at = end + 1;
        if (tag.starts_with('?') || tag.starts_with('/')) {
            if (tag == "/g" && !groups.empty())
                groups.pop_back();
            continue;
        }
        const bool selfClosing = tag.ends_with('/');
        if (selfClosing)
            tag.remove_suffix(1);
        Element e;
        const std::size_t nameEnd = std::min(tag.find(' '), tag.size());
        e.name = std::string(tag.substr(0, nameEnd));
        std::string_view rest = tag.substr(nameEnd);
        for (std::size_t eq; (eq = rest.find("=\"")) != std::string_view::npos;) {
            const std::size_t nameStart = rest.find_first_not_of(' ');
            const std::size_t close = rest.find('"', eq + 2);
            e.attributes[std::string(rest.substr(nameStart, eq - nameStart))] =
                std::string(rest.substr(eq + 2, close - eq - 2));
            rest.remove_prefix(close + 1);
        }
        e.text = svg.substr(at, svg.find('<', at) - at);
        for (const std::string& id : groups)
            if (!id.empty())
                e.panel = id;
        if (e.name == "g" && !selfClosing)
            groups.push_back(e.attributes.count("id") ? e.attributes.at("id") : "");
        elements.push_back(std::move(e));
    }
    return elements;
}

// The linear map from pixels to values a reader takes from an axis's first and last labels.
struct Scale {
    std::vector<double> pixels, values;
    double value(double px) const {
        return values.front() + (px - pixels.front()) * (values.back() - values.front()) /
                                    (pixels.back() - pixels.front());
    }
    // A little over a tenth of a pixel, the coordinates' rounding, as a value.
    double tolerance() const {
        return 0.15 *
               std::fabs((values.back() - values.front()) / (pixels.back() - pixels.front()));
    }
};

Scale scaleOf(const std::vector<Element>& elements, std::string_view cls, bool x) {
    Scale s;
    for (const Element& e : elements) {
        if (e.name == "text" && e.is(cls)) {
            s.pixels.push_back(e.number(x ? "x" : "y"));
            s.values.push_back(std::stod(e.text));
        }
    }
    EXPECT_GE(s.pixels.size(), 3u) << cls;
    if (s.pixels.size() < 2)
        s = {{0.0, 1.0}, {0.0, 1.0}};
    return s;
}

std::vector<std::pair<double, double>> pointsOf(const Element& e) {
    std::vector<std::pair<double, double>> xy;
    std::string_view list = e.attributes.at("points");
    while (!list.empty()) {
        const std::size_t space = std::min(list.find(' '), list.size());
        const std::string pair(list.substr(0, space));
        const std::size_t comma = pair.find(',');
        xy.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
        list.remove_prefix(std::min(space + 1, list.size()));
    }
    return xy;
}

const Element* find(const std::vector<Element>& elements, std::string_view name,
                    std::string_view cls, std::string_view curve = "") {
    for (const Element& e : elements)
        if (e.name == name && e.is(cls) &&
            (curve.empty() ||
             (e.attributes.count("data-curve") && e.attributes.at("data-curve") == curve)))
            return &e;
    return nullptr;
}

// The nearest vertex of the class's polylines (or its lone dots) at the pixel column x: the
// distance in y from the point (x, y), when a vertex lies within a rounding of x.
double distanceToCurve(const std::vector<Element>& elements, std::string_view cls, double x,
                       double y) {
    double nearest = INFINITY;
    for (const Element& e : elements) {
        if (!e.is(cls))
            continue;
        std::vector<std::pair<double, double>> xy;
        if (e.name == "polyline")
            xy = pointsOf(e);
        else if (e.name == "circle")
            xy = {{e.number("cx"), e.number("cy")}};
        for (const auto& [px, py] : xy)
            if (std::fabs(px - x) <= 0.05)
                nearest = std::min(nearest, std::fabs(py - y));
    }
    return nearest;
}

Design designFor(Given given, bool reynolds, DesignOptions& o) {
    const DesignInputs deck = workedInputs();
    o.given = given;
    o.reynolds = reynolds;
    const auto made = designPropeller(deck, deck.Z, o);
    if (const auto* failure = std::get_if<DesignFailure>(&made))
        ADD_FAILURE() << failure->message;
    return std::holds_alternative<Design>(made) ? std::get<Design>(made) : Design{};
}

TEST(BSeriesDesignChart, TheChosenMemberReadsOffBothPanelsAndLiesOnTheCurves) {
    ArithmeticScope arithmetic;
    struct Case {
        Given given;
        bool reynolds;
    };
    for (const Case& c : {Case{Given::diameter, true}, Case{Given::revolutions, true},
                          Case{Given::both, true}, Case{Given::diameter, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "given " << static_cast<int>(c.given) << " reynolds " << c.reynolds);
        DesignOptions o;
        const Design d = designFor(c.given, c.reynolds, o);
        ASSERT_TRUE(d.verdict);
        const std::vector<Element> e = elementsOf(renderDesignChart({"t", "s"}, d, o));

        // The open-water panel: each ring where the axes put the design's J and coefficient,
        // and on the curve the panel draws for that coefficient.
        const Scale j = scaleOf(e, "open-xtick", true);
        const Scale k = scaleOf(e, "open-ytick", false);
        const struct {
            const char* curve;
            double value;
        } rings[] = {{"kt", d.best.c.kt}, {"kq", 10.0 * d.best.c.kq}, {"eta", d.best.eta0}};
        for (const auto& ring : rings) {
            SCOPED_TRACE(ring.curve);
            const Element* r = find(e, "circle", "design-point", ring.curve);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->panel, "open-water");
            EXPECT_NEAR(j.value(r->number("cx")), d.best.j, j.tolerance());
            EXPECT_NEAR(k.value(r->number("cy")), ring.value, k.tolerance());
            EXPECT_LE(distanceToCurve(e, ring.curve, r->number("cx"), r->number("cy")), 0.1);
        }
        const Element* designJ = find(e, "line", "design-j");
        ASSERT_NE(designJ, nullptr);
        EXPECT_NEAR(j.value(designJ->number("x1")), d.best.j, j.tolerance());

        // The scan panel: the chosen member on the efficiency curve (a lone point with D and N
        // given), and the shade from the frame's left edge to the largest admissible P/D.
        const Scale pd = scaleOf(e, "scan-xtick", true);
        const Scale eta = scaleOf(e, "scan-ytick", false);
        const Element* chosen = find(e, "circle", "chosen");
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->panel, "pd-scan");
        EXPECT_NEAR(pd.value(chosen->number("cx")), d.best.pd, pd.tolerance());
        EXPECT_NEAR(eta.value(chosen->number("cy")), d.best.eta0, eta.tolerance());
        EXPECT_LE(distanceToCurve(e, "scan-eta", chosen->number("cx"), chosen->number("cy")), 0.1);
        const double largest = d.verdict->largestPd;
        const Element* band = find(e, "rect", "admissible");
        ASSERT_NE(band, nullptr);
        const Element* frame = nullptr;
        for (const Element& f : e)
            if (f.name == "rect" && f.panel == "pd-scan" && f.attributes.count("fill") &&
                f.attributes.at("fill") == "none")
                frame = &f;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(band->attributes.at("x"), frame->attributes.at("x"));
        EXPECT_NEAR(pd.value(band->number("x") + band->number("width")), largest,
                    2.0 * pd.tolerance());
        const Element* line = find(e, "line", "largest-pd");
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(pd.value(line->number("x1")), largest, pd.tolerance());
    }
}

// ---- The document as a whole.

struct ToolRun {
    int status;
    std::string err;
};

ToolRun runTool(const std::string& tool, const std::string& arguments, const test::TempDir& dir) {
    const std::string out = dir.file("tool.out"), err = dir.file("tool.err");
    const std::string command = "'" + tool + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::readFile(err)};
}

TEST(BSeriesDesignChart, TheSameBytesEveryTimeWithTheDeckTextEscaped) {
    ArithmeticScope arithmetic;
    DesignOptions o;
    const Design d = designFor(Given::diameter, true, o);
    const DesignChartTexts texts{"SHIP <A> & \"B\"", "Z = 4 <given> & \"chosen\""};
    const std::string svg = renderDesignChart(texts, d, o);
    EXPECT_EQ(renderDesignChart(texts, d, o), svg);

    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    EXPECT_EQ(svg.find("<svg", 1), svg.find("<svg"));
    EXPECT_NE(svg.find("<title>SHIP &lt;A&gt; &amp; &quot;B&quot;</title>"), std::string::npos);
    EXPECT_NE(svg.find(">Z = 4 &lt;given&gt; &amp; &quot;chosen&quot;</text>"), std::string::npos);
    EXPECT_EQ(svg.find("<A>"), std::string::npos);
    EXPECT_EQ(svg.find("<given>"), std::string::npos);

    // Well-formed by an XML parser, and drawn by an SVG renderer without a complaint.
    test::TempDir dir;
    const std::string path = dir.file("design.svg"), png = dir.file("design.png");
    test::writeFile(path, svg);
    const ToolRun lint = runTool(KORV_XMLLINT, "--noout '" + path + "'", dir);
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_EQ(lint.err, "");
    const ToolRun draw = runTool(KORV_RSVG_CONVERT, "-o '" + png + "' '" + path + "'", dir);
    EXPECT_EQ(draw.status, 0) << draw.err;
    EXPECT_EQ(draw.err, "");
    EXPECT_EQ(test::readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

}  // namespace
}  // namespace korv::bseries
