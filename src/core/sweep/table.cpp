#include "core/sweep/table.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/field_editing.h"
#include "core/quantities.h"
#include "core/report_layout.h"
#include "core/run_time_error.h"

namespace korv::sweep {

std::string tableHeader() {
    std::string header = "deck,";
    for (const InputQuantity& q : kInputQuantities) {
        header += std::string(q.name) + ",";
    }
    for (const ResultQuantity& q : kResultQuantities) {
        header += std::string(q.name) + ",";
    }
    return header + "status\r\n";
}

namespace {

// Writes an input as the table writes it at first; returns the end. The shortest text of the
// largest single-precision value, 3.4028235e+38, lies beyond the largest text the deck rules
// accept; the text one digit lower still reads back to it. 24 characters hold every float.
char* writeInput(char* first, char* last, float value) {
    if (std::fabs(value) == std::numeric_limits<float>::max()) {
        std::string_view text = value < 0 ? "-3.4028234e+38" : "3.4028234e+38";
        return std::copy(text.begin(), text.end(), first);
    }
    return std::to_chars(first, last, value).ptr;
}

}  // namespace

void appendInput(std::string& out, float value) {
    char buffer[32];
    out.append(buffer, writeInput(buffer, buffer + sizeof buffer, value));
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
    return "M" + std::to_string(mathFaultNumber(*calculation.fault)) + " " +
           std::string(mathFaultName(*calculation.fault));
}

void appendInputText(std::string& out, Input input, InputValue value) {
    if (quantityOf(input).real != nullptr) {
        appendInput(out, value.real);
    } else {
        appendInput(out, value.integer);
    }
}

void appendInputText(std::string& out, const DesignInputs& inputs, Input input) {
    visitInput(inputs, input, [&](auto v) { appendInput(out, v); });
}

float resultValue(const CavitationResults& r, ResultLine line) {
    return r.*quantityOf(line).member;
}

char* InputColumns::write(char* out, const DesignInputs& in) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        Column& column = columns_[i];
        visitInput(in, kInputQuantities[i].input, [&](auto value) {
            auto bits = std::bit_cast<std::uint32_t>(value);
            if (!filled_ || bits != column.bits) {
                char* first = column.text.data();
                char* last = first + column.text.size();
                // 24 characters hold every float and every 32-bit integer.
                char* end;
                if constexpr (std::is_same_v<decltype(value), float>) {
                    end = writeInput(first, last, value);
                } else {
                    end = std::to_chars(first, last, value).ptr;
                }
                column.bits = bits;
                column.length = static_cast<std::uint8_t>(end - first);
            }
        });
        out = std::copy_n(column.text.data(), column.length, out);
        *out++ = ',';
    }
    filled_ = true;
    return out;
}

void appendRow(std::string& out, std::string_view deckField, const DesignInputs& in,
               const Calculation& c, Fields fields) {
    InputColumns columns;
    appendRow(out, deckField, in, c, fields, columns);
}

void appendRow(std::string& out, std::string_view deckField, const DesignInputs& in,
               const Calculation& c, Fields fields, InputColumns& columns) {
    out += deckField;
    // The rest of the row is assembled here and appended at once: at most 13 inputs of 24
    // characters, 11 results of 16 (a shortest float) or 10 (a report field), the status and
    // the line end, each with its separator, well under the 640 characters.
    char row[640];
    char* p = columns.write(row, in);
    std::size_t line = 0;
    for (ResultLine result : kResultLines) {
        if (line++ < c.linesDone) {
            float value = resultValue(c.results, result);
            if (fields == Fields::exact) {
                p = std::to_chars(p, p + 32, value).ptr;
            } else {
                std::string text;
                appendReportField(text, result, value);
                p = std::copy(text.begin(), text.end(), p);
            }
        }
        *p++ = ',';
    }
    std::string_view status = "ok";
    std::string faultText;
    if (c.fault) {
        faultText = statusText(c);
        status = faultText;
    }
    p = std::copy(status.begin(), status.end(), p);
    *p++ = '\r';
    *p++ = '\n';
    out.append(row, static_cast<std::size_t>(p - row));
}

}  // namespace korv::sweep
