// Fuzzes the deck reader and the calculation from arbitrary deck bytes: reads the deck, then
// computes and renders every result line up to a fault. Deck errors and faults are values, so
// nothing here ends the process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/arithmetic.h"
#include "core/input_deck.h"
#include "core/record_destination.h"
#include "core/report_layout.h"
#include "core/sizing.h"
#include "core/text_input_file.h"

namespace {

// Checks every record handed over: the report never holds more than 79 characters.
class CheckingDestination : public korv::RecordDestination {
  public:
    void writeRecord(std::string_view record) override {
        if (record.size() > 79)
            std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korv::setUpArithmetic();
    {
        korv::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
        korv::TextInputFile file(source, korv::kDeckName);
        korv::DesignInputs inputs;
        if (korv::readDeckContents(file, inputs) != 0)
            return 0;
        CheckingDestination destination;
        korv::writeHeadingBlock(destination, inputs);
        korv::CavitationResults results;
        for (korv::ResultLine line : korv::kResultLines) {
            korv::LineOutcome outcome = korv::computeResult(inputs, results, line);
            if (outcome.fault)
                break;
            korv::writeResultLine(destination, line, outcome.value);
        }
    }
    return 0;
}
