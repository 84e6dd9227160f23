#include "core/sweep/svg_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "core/quantities.h"
#include "core/sweep/xml_text.h"

namespace korv::sweep {
namespace {

// Advance widths of the printable ASCII characters in the sans-serif face, in thousandths of
// an em. Any other character counts a full em.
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

}  // namespace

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

void appendCoordinate(std::string& out, double v) {
    appendFixed(out, v, 1);
}

double textWidth(std::string_view text, double fontSize, bool bold) {
    double ems = 0.0;
    for (char c : text) ems += advance(static_cast<unsigned char>(c), bold);
    return ems * fontSize * 1.04;
}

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

void SvgWriter::attr(std::string_view name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    appendCoordinate(out, v);
    out += '"';
}

void SvgWriter::line(double x1, double y1, double x2, double y2) {
    out += "<line";
    attr("x1", x1);
    attr("y1", y1);
    attr("x2", x2);
    attr("y2", y2);
    out += "/>\n";
}

void SvgWriter::rect(double x, double y, double width, double height, std::string_view extra) {
    out += "<rect";
    attr("x", x);
    attr("y", y);
    attr("width", std::max(width, 0.0));
    attr("height", std::max(height, 0.0));
    out += ' ';
    out += extra;
    out += "/>\n";
}

void SvgWriter::escaped(std::string_view body) {
    appendEscaped(out, body);
}

void SvgWriter::text(double x, double y, std::string_view extra, std::string_view body) {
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

void SvgWriter::points(const std::vector<std::pair<double, double>>& xy) {
    for (std::size_t i = 0; i < xy.size(); ++i) {
        if (i > 0)
            out += ' ';
        appendCoordinate(out, xy[i].first);
        out += ',';
        appendCoordinate(out, xy[i].second);
    }
}

void SvgWriter::upwardText(double x, double y, std::string_view extra, std::string_view body) {
    std::string turned(extra);
    if (!turned.empty())
        turned += ' ';
    turned += "transform=\"rotate(-90 ";
    appendCoordinate(turned, x);
    turned += ' ';
    appendCoordinate(turned, y);
    turned += ")\"";
    text(x, y, turned, body);
}

void SvgWriter::begin(double width, double height) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    attr("width", width);
    attr("height", height);
    out += " viewBox=\"0 0 ";
    appendCoordinate(out, width);
    out += ' ';
    appendCoordinate(out, height);
    out += "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"12\">\n";
}

void SvgWriter::title(std::string_view heading, double width) {
    constexpr std::string_view ellipsis = "\xE2\x80\xA6";  // U+2026
    // A character the deck's line length cut in two is left out, and the title shows that
    // it goes on.
    const std::optional<std::string_view> shortened = withoutCutCharacter(heading);
    std::string title = displayText(trimBlanks(shortened.value_or(heading)));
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
    out += "<title>";
    escaped(title);
    out += "</title>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    std::string extra = "class=\"title\" text-anchor=\"middle\" font-weight=\"bold\" font-size=\"";
    appendFixed(extra, size, 0);
    extra += '"';
    text(width / 2.0, 30.0, extra, shown);
}

}  // namespace korv::sweep
