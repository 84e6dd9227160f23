// What the sweep's two charts write alike: numbers in the C locale's form, text measured by the
// sans-serif face's widths, the SVG document's opening, its title and the axis titles.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korv::sweep {

inline constexpr double kChartFontSize = 12.0;

// Fixed point with at most `decimals` digits after the point, trailing zeros dropped.
void appendFixed(std::string& out, double v, int decimals);

// A pixel coordinate: a tenth of a pixel is finer than any screen shows.
void appendCoordinate(std::string& out, double v);

// The width of valid UTF-8 text, in pixels, a little generous: the renderer cannot be asked,
// so text is measured by the face's advance widths to keep it inside the document.
double textWidth(std::string_view text, double fontSize = kChartFontSize, bool bold = false);

// "Water density RHO (kg/m³)": the input's title, symbol and unit, the unit's powers raised;
// the name itself for a name that is no input.
std::string inputTitle(std::string_view name);

class SvgWriter {
  public:
    std::string out;

    void attr(std::string_view name, double v);
    void line(double x1, double y1, double x2, double y2);
    // A rectangle, a negative size drawn as none.
    void rect(double x, double y, double width, double height, std::string_view extra);
    // Text for the document (valid UTF-8, as displayText makes it), escaped as it is written.
    void escaped(std::string_view body);
    // A text element.
    void text(double x, double y, std::string_view extra, std::string_view body);
    // The points of a polyline, "x,y x,y ...".
    void points(const std::vector<std::pair<double, double>>& xy);
    // A text element turned to read upwards about its own anchor (a y axis title).
    void upwardText(double x, double y, std::string_view extra, std::string_view body);

    // The XML declaration and the opening svg element of a document of this size.
    void begin(double width, double height);
    // The document's title from a deck's heading line, a white background, and the heading
    // centred over the document: smaller when long, cut with an ellipsis when still too long.
    void title(std::string_view heading, double width);
};

}  // namespace korv::sweep
