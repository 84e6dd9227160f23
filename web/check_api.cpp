// The check's functions as WebAssembly exports, for the JavaScript module (korventapsilum.mjs):
// a whole run in memory from a deck's bytes. Memory crosses the boundary as (pointer, length)
// pairs in the module's linear memory; the caller frees what it is given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "check/input_deck.h"
#include "check/memory_run.h"
#include "check/quantities.h"
#include "support/text_input_file.h"

namespace {

// One result: status, then for standard output, standard error and the report file a pointer
// and a length (the report's pointer is 0 and its length -1 when no report file was created).
struct CheckResult {
    std::int32_t status;
    const char* out;
    std::int32_t outLength;
    const char* err;
    std::int32_t errLength;
    const char* report;
    std::int32_t reportLength;
};

// The table of inputs as JSON text: [{"name","title","unit","line"}...] in deck order.
std::string inputsJson() {
    std::string json = "[";
    for (const korv::InputQuantity& q : korv::kInputQuantities) {
        if (json.size() > 1) {
            json += ",";
        }
        json += "{\"name\":\"" + std::string(q.name) + "\",\"title\":\"" + std::string(q.title) +
                "\",\"unit\":\"" + std::string(q.unit) +
                "\",\"line\":" + std::to_string(q.deckLine) + "}";
    }
    return json + "]";
}

char* copyOf(const std::string& bytes) {
    char* p = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (p != nullptr) {
        std::memcpy(p, bytes.data(), bytes.size());
    }
    return p;
}

}  // namespace

extern "C" {

__attribute__((export_name("korv_alloc"))) void* korvAlloc(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

__attribute__((export_name("korv_free"))) void korvFree(void* p) {
    std::free(p);
}

// Runs the check on the deck's bytes, answered with an empty line at the closing prompt.
__attribute__((export_name("korv_check"))) CheckResult* korvCheck(const char* deck,
                                                                  std::size_t length) {
    korv::RunTranscript run = korv::runInMemory(std::string_view(deck, length));
    auto* result = static_cast<CheckResult*>(std::malloc(sizeof(CheckResult)));
    if (result == nullptr) {
        return nullptr;
    }
    result->status = run.status;
    result->out = copyOf(run.out);
    result->outLength = static_cast<std::int32_t>(run.out.size());
    result->err = copyOf(run.err);
    result->errLength = static_cast<std::int32_t>(run.err.size());
    result->report = run.report ? copyOf(*run.report) : nullptr;
    result->reportLength = run.report ? static_cast<std::int32_t>(run.report->size()) : -1;
    return result;
}

__attribute__((export_name("korv_check_free"))) void korvCheckFree(CheckResult* result) {
    if (result != nullptr) {
        std::free(const_cast<char*>(result->out));
        std::free(const_cast<char*>(result->err));
        std::free(const_cast<char*>(result->report));
        std::free(result);
    }
}

// The inputs' table as JSON text, terminated by a zero byte; the caller frees it.
__attribute__((export_name("korv_inputs_json"))) char* korvInputsJson() {
    std::string json = inputsJson();
    char* p = copyOf(json);
    if (p != nullptr) {
        p[json.size()] = '\0';
    }
    return p;
}

// Reads the deck's thirteen values, in deck order (the blade number as a whole number), into
// values. Returns 0, or the error number that stopped the reading.
__attribute__((export_name("korv_read_deck"))) std::int32_t korvReadDeck(const char* deck,
                                                                         std::size_t length,
                                                                         double* values) {
    korv::MemorySource source(std::string_view(deck, length));
    korv::DeckReading reading = korv::readDeckFrom(source, korv::kDeckName);
    if (reading.failure) {
        return reading.failure->number;
    }
    for (std::size_t i = 0; i < korv::kInputQuantities.size(); ++i) {
        const korv::InputQuantity& q = korv::kInputQuantities[i];
        values[i] = q.real != nullptr ? static_cast<double>(reading.inputs.*q.real)
                                      : static_cast<double>(reading.inputs.*q.integer);
    }
    return 0;
}
}
