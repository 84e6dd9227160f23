// The design diagram read back as a reader would: positions turned into values by the tick
// labels of their axes, against the design it was drawn from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/svg_reading.h"
#include "common/svg_tools.h"
#include "common/worked_example.h"
#include "core/arithmetic.h"
#include "core/bseries/design_chart.h"

namespace korv::bseries {
namespace {

using test::Element;
using test::Scale;

// ---- Reading the document back.

Scale scaleOf(const std::vector<Element>& elements, std::string_view cls, bool x) {
    Scale s;
    for (const Element& e : elements) {
        if (e.name == "text" && e.is(cls)) {
            s.pixels.push_back(e.number(x ? "x" : "y"));
            s.values.push_back(test::number(e.text));
        }
    }
    EXPECT_GE(s.pixels.size(), 3u) << cls;
    if (s.pixels.size() < 2)
        s = {{0.0, 1.0}, {0.0, 1.0}};
    return s;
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
            xy = test::pointsOf(e);
        else if (e.name == "circle")
            xy = {{e.number("cx"), e.number("cy")}};
        for (const auto& [px, py] : xy)
            if (std::fabs(px - x) <= 0.05)
                nearest = std::min(nearest, std::fabs(py - y));
    }
    return nearest;
}

Design designFor(Given given, bool reynolds, DesignOptions& o) {
    const DesignInputs deck = test::workedExampleInputs();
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
        const std::vector<Element> e = test::scanSvg(renderDesignChart({"t", "s"}, d, o));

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
            EXPECT_EQ(r->inherited("id"), "open-water");
            EXPECT_NEAR(j.toValue(r->number("cx")), d.best.j, j.tolerance());
            EXPECT_NEAR(k.toValue(r->number("cy")), ring.value, k.tolerance());
            EXPECT_LE(distanceToCurve(e, ring.curve, r->number("cx"), r->number("cy")), 0.1);
        }
        const Element* designJ = find(e, "line", "design-j");
        ASSERT_NE(designJ, nullptr);
        EXPECT_NEAR(j.toValue(designJ->number("x1")), d.best.j, j.tolerance());

        // The scan panel: the chosen member on the efficiency curve (a lone point with D and N
        // given), and the shade from the frame's left edge to the largest admissible P/D.
        const Scale pd = scaleOf(e, "scan-xtick", true);
        const Scale eta = scaleOf(e, "scan-ytick", false);
        const Element* chosen = find(e, "circle", "chosen");
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->inherited("id"), "pd-scan");
        EXPECT_NEAR(pd.toValue(chosen->number("cx")), d.best.pd, pd.tolerance());
        EXPECT_NEAR(eta.toValue(chosen->number("cy")), d.best.eta0, eta.tolerance());
        EXPECT_LE(distanceToCurve(e, "scan-eta", chosen->number("cx"), chosen->number("cy")), 0.1);
        const double largest = d.verdict->largestPd;
        const Element* band = find(e, "rect", "admissible");
        ASSERT_NE(band, nullptr);
        const Element* frame = nullptr;
        for (const Element& f : e)
            if (f.name == "rect" && f.inherited("id") == "pd-scan" && f.attributes.count("fill") &&
                f.attributes.at("fill") == "none")
                frame = &f;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(band->attributes.at("x"), frame->attributes.at("x"));
        EXPECT_NEAR(pd.toValue(band->number("x") + band->number("width")), largest,
                    2.0 * pd.tolerance());
        const Element* line = find(e, "line", "largest-pd");
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(pd.toValue(line->number("x1")), largest, pd.tolerance());
    }
}

// ---- The document as a whole.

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
    test::expectWellFormedAndDrawable(svg);
}

}  // namespace
}  // namespace korv::bseries
