// The CSV table: one row per point, inputs and results in the order of the header.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/design.h"
#include "core/quantities.h"
#include "core/sizing.h"

namespace korv::sweep {

// The header: the deck, the inputs and the results by their names in the table of inputs and
// results, in its order, and the status, ending in CR LF.
std::string tableHeader();

// How results are written: the shortest text that reads back to the same single-precision
// value, or the report's own field text without its leading blanks.
enum class Fields { exact, report };

// Appends an input as the table writes it: the shortest text that reads back through the deck
// rules to the same value.
void appendInput(std::string& out, float value);
void appendInput(std::string& out, std::int32_t value);
// The input's value, as the table writes it.
void appendInputText(std::string& out, Input input, InputValue value);
void appendInputText(std::string& out, const DesignInputs& inputs, Input input);

// A field quoted by the CSV rules when it holds a comma, a quote or a line end.
std::string csvField(std::string_view text);

// The status of a calculation: "ok", or the fault as the report names it ("M6103 divide by
// zero").
std::string statusText(const Calculation& calculation);

// The value printed on a result line.
float resultValue(const CavitationResults& results, ResultLine line);

// The text of the thirteen input columns, kept from one row to the next: a sweep varies one or
// two inputs, so most columns read as in the row before and are not converted again.
class InputColumns {
  public:
    // Writes the input columns of a row, each followed by its comma, at out (room for 13
    // times 25 characters); returns the end.
    char* write(char* out, const DesignInputs& inputs);

  private:
    struct Column {
        std::uint32_t bits = 0;
        std::uint8_t length = 0;
        std::array<char, 24> text{};
    };
    std::array<Column, 13> columns_{};
    bool filled_ = false;
};

// Appends one row: the quoted deck field (already followed by its comma), the inputs, the
// results up to a fault (the faulted one and the rest empty) and the status, ending in CR LF.
// Rows written one after another may share the input columns' text.
void appendRow(std::string& out, std::string_view deckField, const DesignInputs& inputs,
               const Calculation& calculation, Fields fields, InputColumns& columns);
void appendRow(std::string& out, std::string_view deckField, const DesignInputs& inputs,
               const Calculation& calculation, Fields fields);

}  // namespace korv::sweep
