// Reading a chart back as a reader would: a small scanner for the SVG the renderers write (one
// tag per element, attributes in double quotes), and the map from pixels to values that an
// axis's tick labels give. Standard C++ and GoogleTest only.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korv::test {

// A number that takes the whole text; a test fails on anything left over.
double number(const std::string& text);

struct Element {
    using Attributes = std::map<std::string, std::string>;

    std::string name;
    Attributes attributes;
    std::string text;                // raw character data up to the next tag
    std::vector<Attributes> groups;  // the enclosing groups' attributes, outermost first

    // Whether its own class is cls.
    bool is(std::string_view cls) const;
    // An attribute of its own as a number; a test fails when it is missing.
    double number(const std::string& attribute) const;
    // The attribute as the innermost enclosing group that sets it has it; empty when none does.
    std::string inherited(const std::string& attribute) const;
    // Whether an enclosing group has the class cls.
    bool within(std::string_view cls) const;
};

// Every element in document order, the declaration and comments left out.
std::vector<Element> scanSvg(const std::string& svg);

// A polyline's points, in pixels.
std::vector<std::pair<double, double>> pointsOf(const Element& e);

// The linear map from pixels to values that a reader takes from an axis's first and last tick
// labels.
struct Scale {
    std::vector<double> pixels, values;
    double toValue(double px) const;
    // A tenth of a pixel plus rounding, as a value.
    double tolerance() const;
};

}  // namespace korv::test
