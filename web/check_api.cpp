// The check's functions as WebAssembly exports, for the JavaScript module (korventapsilum.mjs):
// a whole run in memory from a deck's bytes, and a sweep over decks given as bytes. Memory crosses
// the boundary as (pointer, length) pairs in the module's linear memory; the caller frees what it
// is given.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/arithmetic.h"
#include "core/bseries/design_command.h"
#include "core/input_deck.h"
#include "core/memory_run.h"
#include "core/quantities.h"
#include "core/sizing.h"
#include "core/sweep/command.h"
#include "core/sweep/grid.h"
#include "core/sweep/notes.h"
#include "core/sweep/sweep_plan.h"
#include "core/text_input_file.h"
#include "core/verdict.h"

namespace {

// One result: status, then for standard output, standard error and the report file a pointer
// and a length, both unsigned (the report's pointer is null when no report file was created).
struct CheckResult {
    std::int32_t status;
    const char* out;
    std::uint32_t outLength;
    const char* err;
    std::uint32_t errLength;
    const char* report;
    std::uint32_t reportLength;
};

// The table of inputs as JSON text: [{"name","title","unit","line","typical"}...] in deck
// order.
std::string inputsJson() {
    std::string json = "[";
    for (const korv::InputQuantity& q : korv::kInputQuantities) {
        if (json.size() > 1) {
            json += ",";
        }
        json += "{\"name\":\"" + std::string(q.name) + "\",\"title\":\"" + std::string(q.title) +
                "\",\"unit\":\"" + std::string(q.unit) +
                "\",\"line\":" + std::to_string(q.deckLine) + ",\"typical\":\"" +
                std::string(q.typical) + "\"}";
    }
    return json + "]";
}

// A sweep's result: status, then for the table, standard error and the chart a pointer and a
// length, both unsigned (the chart's pointer is null when none was asked for).
struct SweepResult {
    std::int32_t status;
    const char* csv;
    std::uint32_t csvLength;
    const char* err;
    std::uint32_t errLength;
    const char* svg;
    std::uint32_t svgLength;
};

// A sweep's request as the JavaScript module packs it: strings as a 32-bit little-endian
// length and the bytes. The fields' kind, the chart flag (one byte), the number of --vary
// texts and the texts, the number of decks and each deck's name and bytes.
class RequestReader {
  public:
    RequestReader(const char* at, std::size_t length) : rest_(at, length) {}
    bool ok() const { return ok_; }
    std::uint32_t count() {
        if (rest_.size() < 4) {
            ok_ = false;
            return 0;
        }
        std::uint32_t n = 0;
        for (int i = 3; i >= 0; --i) {
            n = n << 8 | static_cast<unsigned char>(rest_[static_cast<std::size_t>(i)]);
        }
        rest_.remove_prefix(4);
        return n;
    }
    std::string_view text() {
        std::uint32_t n = count();
        if (!ok_ || rest_.size() < n) {
            ok_ = false;
            return {};
        }
        std::string_view text = rest_.substr(0, n);
        rest_.remove_prefix(n);
        return text;
    }

  private:
    std::string_view rest_;
    bool ok_ = true;
};

struct SweepRun {
    int status = 0;
    std::string csv;
    std::string err;
    std::optional<std::string> svg;
};

// The most rows a sweep in memory holds: about 300 MB of table, and as much again for its
// copy handed to JavaScript.
constexpr std::uint64_t kMostRowsInMemory = 1000000;

SweepRun usageError(const std::string& message) {
    return SweepRun{korv::sweep::kUsageStatus, "", korv::sweep::usageLine(message), std::nullopt};
}

// korventapsilum-sweep --fields FIELDS [--vary V]... [--svg FILE] DECK..., the table to
// standard output, the decks read from memory under their names; the options checked by the
// program's own command.
// --solve, --for and --scan as given, each none when not given.
struct SolveTexts {
    std::optional<std::string> solve;
    std::vector<std::string> conditions;
    std::optional<std::string> scan;
};

// The calculations a solve on the page may make: about a second of the module's work, so that
// the page never stops answering for long.
constexpr std::uint64_t kMostSolveCalculations = 2'000'000;

SweepRun sweepInMemory(std::string_view fields, bool svg, const std::vector<std::string>& varies,
                       const std::vector<std::pair<std::string, std::string_view>>& decks,
                       const SolveTexts& solveTexts) {
    using namespace korv::sweep;
    SweepOptions options;
    options.fields = std::string(fields);
    options.varies = varies;
    options.solve = solveTexts.solve;
    options.conditions = solveTexts.conditions;
    options.scan = solveTexts.scan;
    if (svg) {
        options.svg = "korventapsilum.svg";  // the chart's download; no file is written
    }
    for (const auto& deck : decks) {
        options.decks.push_back(deck.first);
    }
    std::variant<SweepCommand, UsageError> made = makeCommand(options, 1);
    if (const UsageError* refused = std::get_if<UsageError>(&made)) {
        return usageError(refused->message);
    }
    const SweepCommand& command = std::get<SweepCommand>(made);
    // The table is held whole in the module's memory (4 GiB at most, shared with its copy for
    // JavaScript): a sweep that could not be held is refused before it starts, not stopped by
    // a failed allocation halfway.
    if (command.grid.size() > kMostRowsInMemory / command.decks.size()) {
        return usageError("--vary: the page computes at most " + std::to_string(kMostRowsInMemory) +
                          " rows at a time (points times decks); korventapsilum-sweep writes any "
                          "number of rows to a file");
    }
    SweepRequest request;
    request.grid = &command.grid;
    request.decks = command.decks;
    request.fields = command.fields;
    request.keepChart = command.chart();
    korv::MemorySink table, errors;
    auto readDeck = [&](std::size_t d) {
        korv::MemorySource source(decks[d].second);
        return korv::readDeckFrom(source, decks[d].first);
    };
    if (command.solve) {
        const Solve& solve = *command.solve;
        const double calculations = static_cast<double>(command.grid.size()) *
                                    static_cast<double>(command.decks.size()) *
                                    static_cast<double>(solve.scanKeys.size());
        if (calculations > static_cast<double>(kMostSolveCalculations)) {
            return usageError("--solve: the page makes at most " +
                              std::to_string(kMostSolveCalculations) +
                              " calculations (points times decks times --scan points); "
                              "korventapsilum-sweep solves any number");
        }
        std::vector<RegionPoint> region;
        SweepOutcome outcome = runSolveAlone(request, solve, readDeck, table, errors, region);
        SweepRun run{outcome.deckFailed ? 1 : 0, table.bytes(), errors.bytes(), std::nullopt};
        if (command.chart()) {
            run.svg = drawRegionChart(command.grid, solve, outcome.title, region);
        }
        return run;
    }
    SweepOutcome outcome = runSweepAlone(request, readDeck, table, errors);
    SweepRun run{outcome.deckFailed ? 1 : 0, table.bytes(), errors.bytes(), std::nullopt};
    if (command.chart()) {
        run.svg = drawChart(command.grid, outcome, decks.size());
    }
    return run;
}

// A copy for JavaScript to read and free, with a zero byte after it for the texts read to one.
char* copyOf(const std::string& bytes) {
    char* p = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (p != nullptr) {
        std::memcpy(p, bytes.data(), bytes.size());
        p[bytes.size()] = '\0';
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

void korvCheckFree(CheckResult* result);
void korvSweepFree(SweepResult* result);

// A run's status and outputs handed to the caller, the third output (the check's report file,
// the design's diagram) none when absent. A copy that memory could not hold fails the whole
// call: a null third output would read as none.
static CheckResult* resultOf(int status, const std::string& out, const std::string& err,
                             const std::string* third) {
    auto* result = static_cast<CheckResult*>(std::malloc(sizeof(CheckResult)));
    if (result == nullptr) {
        return nullptr;
    }
    result->status = status;
    result->out = copyOf(out);
    result->outLength = static_cast<std::uint32_t>(out.size());
    result->err = copyOf(err);
    result->errLength = static_cast<std::uint32_t>(err.size());
    result->report = third ? copyOf(*third) : nullptr;
    result->reportLength = third ? static_cast<std::uint32_t>(third->size()) : 0;
    if (result->out == nullptr || result->err == nullptr || (third && result->report == nullptr)) {
        korvCheckFree(result);
        return nullptr;
    }
    return result;
}

// Runs the check on the deck's bytes, answered with an empty line at the closing prompt.
__attribute__((export_name("korv_check"))) CheckResult* korvCheck(const char* deck,
                                                                  std::size_t length) {
    korv::RunTranscript run = korv::runInMemory(std::string_view(deck, length));
    return resultOf(run.status, run.out, run.err, run.report ? &*run.report : nullptr);
}

__attribute__((export_name("korv_check_free"))) void korvCheckFree(CheckResult* result) {
    if (result != nullptr) {
        std::free(const_cast<char*>(result->out));
        std::free(const_cast<char*>(result->err));
        std::free(const_cast<char*>(result->report));
        std::free(result);
    }
}

// The results' table as JSON text: [{"name","title","unit","takes"}...] in report order,
// terminated by a zero byte; the caller frees it.
__attribute__((export_name("korv_results_json"))) char* korvResultsJson() {
    std::string json = "[";
    for (const korv::ResultQuantity& q : korv::kResultQuantities) {
        if (json.size() > 1) {
            json += ",";
        }
        json += "{\"name\":\"" + std::string(q.name) + "\",\"title\":\"" + std::string(q.title) +
                "\",\"unit\":\"" + std::string(q.unit) + "\",\"takes\":\"" + std::string(q.takes) +
                "\"}";
    }
    return copyOf(json + "]");
}

// Where a run of the deck stops, as JSON text terminated by a zero byte: {"stoppedAt":NAME} for
// the input at which the deck's reading stopped (or null when it stopped before the values),
// {"faultAt":NAME} for the result line whose calculation faulted, or {} for a run that does
// neither. The caller frees it.
__attribute__((export_name("korv_diagnose"))) char* korvDiagnose(const char* deck,
                                                                 std::size_t length) {
    korv::setUpArithmetic();
    korv::MemorySource source(std::string_view(deck, length));
    korv::DeckReading reading = korv::readDeckFrom(source, korv::kDeckName);
    if (reading.failure) {
        for (const korv::InputQuantity& q : korv::kInputQuantities) {
            if (reading.places[static_cast<std::size_t>(q.input)].kind ==
                korv::ValuePlace::Kind::stopped) {
                return copyOf("{\"stoppedAt\":\"" + std::string(q.name) + "\"}");
            }
        }
        return copyOf(std::string("{\"stoppedAt\":null}"));
    }
    const korv::Calculation calculation = korv::calculate(reading.inputs);
    if (calculation.fault) {
        return copyOf("{\"faultAt\":\"" +
                      std::string(korv::kResultQuantities[calculation.linesDone].name) + "\"}");
    }
    return copyOf(std::string("{}"));
}

// The inputs' table as JSON text, terminated by a zero byte; the caller frees it.
__attribute__((export_name("korv_inputs_json"))) char* korvInputsJson() {
    std::string json = inputsJson();
    return copyOf(json);
}

// Reads the deck's thirteen values, in deck order (the blade number as a whole number), into
// values[0..13), then where each value stands into values[13..52), three numbers per input:
// its place's kind (0 none, 1 its own text, 2 a repeat count's), the first byte of its text and
// the byte after it. Returns 0, or the error number that stopped the reading.
__attribute__((export_name("korv_read_deck"))) std::int32_t korvReadDeck(const char* deck,
                                                                         std::size_t length,
                                                                         double* values) {
    korv::MemorySource source(std::string_view(deck, length));
    korv::DeckReading reading = korv::readDeckFrom(source, korv::kDeckName);
    if (reading.failure) {
        return reading.failure->number;
    }
    for (std::size_t i = 0; i < korv::kInputQuantities.size(); ++i) {
        values[i] = korv::inputAsDouble(reading.inputs, korv::kInputQuantities[i].input);
        const korv::ValuePlace& place = reading.places[i];
        double* at = values + korv::kInputQuantities.size() + 3 * i;
        at[0] = static_cast<double>(place.kind);
        at[1] = static_cast<double>(place.begin);
        at[2] = static_cast<double>(place.end);
    }
    return 0;
}

// Runs a sweep from a request packed as RequestReader reads it; 0 for a request that is not
// whole or memory that ran out.
__attribute__((export_name("korv_sweep"))) SweepResult* korvSweep(const char* request,
                                                                  std::size_t length) {
    RequestReader reader(request, length);
    std::string_view fields = reader.text();
    bool svg = reader.text() == "1";
    std::vector<std::string> varies;
    for (std::uint32_t n = reader.count(), i = 0; reader.ok() && i < n; ++i) {
        varies.emplace_back(reader.text());
    }
    std::vector<std::pair<std::string, std::string_view>> decks;
    for (std::uint32_t n = reader.count(), i = 0; reader.ok() && i < n; ++i) {
        std::string name(reader.text());
        decks.emplace_back(std::move(name), reader.text());
    }
    SolveTexts solve;
    auto optional = [&reader]() -> std::optional<std::string> {
        if (reader.count() == 0 || !reader.ok()) {
            return std::nullopt;
        }
        return std::string(reader.text());
    };
    solve.solve = optional();
    for (std::uint32_t n = reader.count(), i = 0; reader.ok() && i < n; ++i) {
        solve.conditions.emplace_back(reader.text());
    }
    solve.scan = optional();
    if (!reader.ok() || decks.empty()) {
        return nullptr;
    }
    SweepRun run = sweepInMemory(fields, svg, varies, decks, solve);
    auto* result = static_cast<SweepResult*>(std::malloc(sizeof(SweepResult)));
    if (result == nullptr) {
        return nullptr;
    }
    result->status = run.status;
    result->csv = copyOf(run.csv);
    result->csvLength = static_cast<std::uint32_t>(run.csv.size());
    result->err = copyOf(run.err);
    result->errLength = static_cast<std::uint32_t>(run.err.size());
    result->svg = run.svg ? copyOf(*run.svg) : nullptr;
    result->svgLength = run.svg ? static_cast<std::uint32_t>(run.svg->size()) : 0;
    if (result->csv == nullptr || result->err == nullptr || (run.svg && result->svg == nullptr)) {
        korvSweepFree(result);
        return nullptr;
    }
    return result;
}

__attribute__((export_name("korv_sweep_free"))) void korvSweepFree(SweepResult* result) {
    if (result != nullptr) {
        std::free(const_cast<char*>(result->csv));
        std::free(const_cast<char*>(result->err));
        std::free(const_cast<char*>(result->svg));
        std::free(result);
    }
}

// Runs korventapsilum-design on the deck's bytes (named as a deck given on its command line)
// from a request packed as RequestReader reads it: the deck's name; --given, --area, --blades,
// --viscosity, --n-range, --d-range and --eta-r each as a count (0 not given, 1 given) and its
// text; then --no-reynolds, --csv and --candidates as "1" or "0". The result is a CheckResult
// whose report pointer is null; 0 for a request that is not whole or memory that ran out.
__attribute__((export_name("korv_design"))) CheckResult* korvDesign(const char* deck,
                                                                    std::size_t length,
                                                                    const char* request,
                                                                    std::size_t requestLength) {
    using namespace korv::bseries;
    RequestReader reader(request, requestLength);
    const std::string name(reader.text());
    auto optional = [&reader]() -> std::optional<std::string> {
        if (reader.count() == 0 || !reader.ok()) {
            return std::nullopt;
        }
        return std::string(reader.text());
    };
    DesignTexts texts;
    texts.given = optional();
    texts.area = optional();
    texts.blades = optional();
    texts.viscosity = optional();
    texts.nRange = optional();
    texts.dRange = optional();
    texts.etaR = optional();
    texts.noReynolds = reader.text() == "1";
    if (reader.text() == "1") {
        texts.csv = "-";  // the table instead of the report
    }
    texts.candidates = reader.text() == "1";
    if (reader.text() == "1") {
        texts.svg = "design.svg";  // the diagram's bytes, handed back rather than written
    }
    if (!reader.ok()) {
        return nullptr;
    }
    DesignRun run;
    auto made = makeDesignCommand(texts);
    if (const auto* refused = std::get_if<korv::sweep::UsageError>(&made)) {
        run.status = 2;
        run.err = korv::sweep::usageLine(refused->message, kDesignProgramName);
    } else {
        korv::setUpArithmetic();
        korv::MemorySource source(std::string_view(deck, length));
        const korv::DeckReading reading = korv::readDeckFrom(source, name);
        run = runDesign(reading, name, std::get<DesignCommand>(made));
    }
    // The diagram in the report's place: none when it was not asked for or nothing was found.
    return resultOf(run.status, run.out, run.err, run.svg.empty() ? nullptr : &run.svg);
}

// Why the text cannot stand alone as the value of input number index (0 to 12, in deck order)
// in a deck, zero-terminated, or an empty text when it can; the caller frees it. Null for
// memory that ran out.
__attribute__((export_name("korv_value_refusal"))) char* korvValueRefusal(std::uint32_t index,
                                                                          const char* text,
                                                                          std::size_t length) {
    std::string why;
    if (index >= korv::kInputQuantities.size()) {
        why = "no such input";
    } else if (std::optional<std::string> refusal = korv::singleValueRefusal(
                   korv::kInputQuantities[index].input, std::string_view(text, length))) {
        why = *refusal;
    }
    return copyOf(why);
}

// The verdict on the design pitch ratio written as text for the deck, as JSON text terminated by
// a zero byte: {"refused":WHY} for a text that is no design pitch ratio, {"verdict":null} for a
// deck that cannot be read or a calculation that faults, else {"within":true or false,
// "designPd","largestPd","kellerAeAo","neededAeAo"} with each number as the shortest text that
// reads back to it (single precision for what the check stores). The caller frees it.
__attribute__((export_name("korv_verdict"))) char* korvVerdict(const char* deck, std::size_t length,
                                                               const char* pd,
                                                               std::size_t pdLength) {
    const std::optional<korv::DesignPd> designPd =
        korv::parseDesignPd(std::string_view(pd, pdLength));
    if (!designPd) {
        return copyOf(
            std::string("{\"refused\":\"a plain decimal above 0 and at most 4, such as "
                        "0.85 (digits and one point)\"}"));
    }
    korv::setUpArithmetic();
    korv::MemorySource source(std::string_view(deck, length));
    korv::DeckReading reading = korv::readDeckFrom(source, korv::kDeckName);
    std::optional<korv::Verdict> verdict;
    if (!reading.failure) {
        verdict = korv::verdictOf(korv::calculate(reading.inputs), *designPd);
    }
    if (!verdict) {
        return copyOf(std::string("{\"verdict\":null}"));
    }
    auto number = [](auto x) {
        char buffer[64];
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
    };
    std::string json = "{\"within\":";
    json += verdict->within ? "true" : "false";
    json += ",\"designPd\":" + number(verdict->designPd.value);
    json += ",\"largestPd\":" + number(verdict->largestPd);
    json += ",\"kellerAeAo\":" + number(verdict->kellerAeAo);
    json += ",\"neededAeAo\":" + number(verdict->neededAeAo) + "}";
    return copyOf(json);
}

// An address on the module's stack as it is when JavaScript calls in: the same from call to
// call while the module is sound, so that a test can see that no failed call leaves the stack
// lower than it found it.
__attribute__((export_name("korv_stack_mark"))) std::uintptr_t korvStackMark() {
    volatile char here = 0;
    // Through a volatile: the address is the point, not the variable, which dies here.
    volatile std::uintptr_t mark = reinterpret_cast<std::uintptr_t>(&here);
    return mark;
}

// The sweep's notes on the deck's own values, as korventapsilum-sweep gives them for the deck
// without --vary, each text ending in a line feed and the whole terminated by a zero byte (empty
// when there is none or when the deck cannot be read); the caller frees it.
__attribute__((export_name("korv_notes"))) char* korvNotes(const char* deck, std::size_t length) {
    korv::setUpArithmetic();
    korv::MemorySource source(std::string_view(deck, length));
    korv::DeckReading reading = korv::readDeckFrom(source, korv::kDeckName);
    std::string texts;
    if (!reading.failure) {
        korv::sweep::NoteCounts counts;
        counts.add(reading.inputs, korv::calculate(reading.inputs));
        for (const std::string& text : korv::sweep::noteTexts(counts)) {
            texts += text + '\n';
        }
    }
    return copyOf(texts);
}
}
