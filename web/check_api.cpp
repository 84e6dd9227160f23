// The check's functions as WebAssembly exports, for the JavaScript module (korventapsilum.mjs):
// a whole run in memory from a deck's bytes. Memory crosses the boundary as (pointer, length)
// pairs in the module's linear memory; the caller frees what it is given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "check/memory_run.h"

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
}
