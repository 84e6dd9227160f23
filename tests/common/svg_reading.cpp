#include "common/svg_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace korv::test {

double number(const std::string& text) {
    std::size_t used = 0;
    const double v = std::stod(text, &used);
    EXPECT_EQ(used, text.size()) << text;
    return v;
}

bool Element::is(std::string_view cls) const {
    const auto found = attributes.find("class");
    return found != attributes.end() && found->second == cls;
}

double Element::number(const std::string& attribute) const {
    const auto found = attributes.find(attribute);
    EXPECT_NE(found, attributes.end()) << name << " has no " << attribute;
    return found == attributes.end() ? NAN : test::number(found->second);
}

std::string Element::inherited(const std::string& attribute) const {
    for (auto g = groups.rbegin(); g != groups.rend(); ++g)
        if (g->count(attribute))
            return g->at(attribute);
    return "";
}

bool Element::within(std::string_view cls) const {
    return std::any_of(groups.begin(), groups.end(), [&](const Attributes& g) {
        return g.count("class") && g.at("class") == cls;
    });
}

std::vector<Element> scanSvg(const std::string& svg) {
    std::vector<Element> elements;
    std::vector<Element::Attributes> groups;
    std::size_t at = 0;
    while ((at = svg.find('<', at)) != std::string::npos) {
        const std::size_t end = svg.find('>', at);
        EXPECT_NE(end, std::string::npos);
        if (end == std::string::npos)
            break;
        std::string_view tag(svg.data() + at + 1, end - at - 1);
        at = end + 1;
        if (tag.starts_with('?') || tag.starts_with('!'))
            continue;
        if (tag.starts_with('/')) {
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
        e.groups = groups;
        if (e.name == "g" && !selfClosing)
            groups.push_back(e.attributes);
        elements.push_back(std::move(e));
    }
    return elements;
}

std::vector<std::pair<double, double>> pointsOf(const Element& e) {
    std::vector<std::pair<double, double>> xy;
    std::string_view list = e.attributes.at("points");
    while (!list.empty()) {
        const std::size_t space = std::min(list.find(' '), list.size());
        const std::string_view pair = list.substr(0, space);
        const std::size_t comma = pair.find(',');
        xy.emplace_back(number(std::string(pair.substr(0, comma))),
                        number(std::string(pair.substr(comma + 1))));
        list.remove_prefix(std::min(space + 1, list.size()));
    }
    return xy;
}

double Scale::toValue(double px) const {
    return values.front() + (px - pixels.front()) * (values.back() - values.front()) /
                                (pixels.back() - pixels.front());
}

double Scale::tolerance() const {
    return 0.12 * std::fabs((values.back() - values.front()) / (pixels.back() - pixels.front()));
}

}  // namespace korv::test
