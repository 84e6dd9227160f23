#include "sweep/table.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "check/report_layout.h"
#include "support/field_editing.h"
#include "support/run_time_error.h"

namespace korv::sweep {

namespace {

void appendShortest(std::string& out, float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;  // 32 characters hold every float
    out.append(buffer, end);
}

}  // namespace

// The shortest text of the largest single-precision value, 3.4028235e+38, lies beyond the
// largest text the deck rules accept; the text one digit lower still reads back to it.
void appendInput(std::string& out, float value) {
    if (std::fabs(value) == std::numeric_limits<float>::max()) {
        out += value < 0 ? "-3.4028234e+38" : "3.4028234e+38";
        return;
    }
    appendShortest(out, value);
}

void appendInput(std::string& out, std::int32_t value) {
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, end);
}

namespace {

// The result's field in the report's layout of its line: its one fixed-point item.
LayoutItem resultField(ResultLine line) {
    for (const LayoutItem& item : resultLineLayout(line)) {
        if (item.kind == LayoutItem::Kind::fixed) {
            return item;
        }
    }
    return fieldF(10, 4);  // never reached: every result line has its field
}

// The report's field text of a result, without its leading blanks.
void appendReportField(std::string& out, ResultLine line, float value) {
    const LayoutItem field = resultField(line);
    std::string text = editFixed(value, field.width, field.decimals);
    std::size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos) {
        out.append(text, first);
    }
}

}  // namespace

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string statusText(const Calculation& calculation) {
    if (!calculation.fault) {
        return "ok";
    }
    RunTimeError error = mathError(*calculation.fault);
    std::string out(1, error.letter);
    out += std::to_string(error.number);
    out += ' ';
    out += std::string_view(error.message).substr(kMathMessagePrefix.size());
    return out;
}

float resultValue(const CavitationResults& r, ResultLine line) {
    switch (line) {
        case ResultLine::Rt:
            return r.Rt;
        case ResultLine::T:
            return r.T;
        case ResultLine::AeAoKeller:
            return r.AeAoKeller;
        case ResultLine::Va:
            return r.Va;
        case ResultLine::Vr:
            return r.Vr;
        case ResultLine::Sigma:
            return r.Sigma;
        case ResultLine::TauC:
            return r.TauC;
        case ResultLine::Ap:
            return r.Ap;
        case ResultLine::Ao:
            return r.Ao;
        case ResultLine::Ae:
            return r.Ae;
        case ResultLine::PD:
            return r.PD;
    }
    return 0.0f;
}

void appendRow(std::string& out, std::string_view deckField, const DesignInputs& in,
               const Calculation& c, Fields fields) {
    out += deckField;
    const float reals[] = {in.Vs, in.Pe, in.w, in.t};
    for (float v : reals) {
        appendInput(out, v);
        out += ',';
    }
    appendInput(out, in.Z);
    out += ',';
    const float more[] = {in.D, in.N, in.Ds, in.Pa, in.Pv, in.RHO, in.G, in.k};
    for (float v : more) {
        appendInput(out, v);
        out += ',';
    }
    std::size_t line = 0;
    for (ResultLine result : kResultLines) {
        if (line++ < c.linesDone) {
            float value = resultValue(c.results, result);
            if (fields == Fields::exact) {
                appendShortest(out, value);
            } else {
                appendReportField(out, result, value);
            }
        }
        out += ',';
    }
    if (c.fault) {
        out += statusText(c);
    } else {
        out += "ok";
    }
    out += "\r\n";
}

}  // namespace korv::sweep
