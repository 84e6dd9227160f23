// Checks editFixed against an exact reference on every finite single-precision value, for
// every field shape the report uses, on every core. Stops at the first difference and prints
// the value in hexadecimal.
//
//   build/default/tools/exhaustive/check_edit_fixed_exhaustive [--big-number] [--every N]
//                                                               [first last]
//
// The reference is the fast exact one (integer arithmetic on m * 2^q); --big-number takes the
// slow big-number reference instead, which the fast one is tested against. first and last
// are bit patterns in hexadecimal and check that range only; --every N checks every N-th
// pattern of it, a sample spread evenly over all magnitudes for timing the whole run.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/fast_fixed_reference.h"
#include "common/fixed_reference.h"
#include "core/field_editing.h"

namespace {

struct Shape {
    int w, d;
};
constexpr Shape kShapes[] = {{10, 3}, {9, 4}, {9, 0}, {8, 5}, {8, 1}, {7, 3},
                             {7, 2},  {7, 1}, {6, 3}, {6, 2}, {5, 3}};
constexpr int kMaxDecimals = 5;
constexpr int kMaxWidth = 10;

std::atomic<bool> gStop{false};
std::atomic<std::uint64_t> gChecked{0};
std::atomic<std::uint64_t> gDiffering{0};
std::mutex gPrint;
bool gBigNumber = false;

// got is the Fw.d field of the text: w asterisks when the text is longer, else its last w
// characters. W is a constant, so the comparison is a few word compares.
template <int W>
bool matches(const std::string& got, const korv::test::ShownText& text) {
    static constexpr auto kStars = [] {
        std::array<char, W> stars{};
        stars.fill('*');
        return stars;
    }();
    const char* want = text.length > W ? kStars.data() : text.field + sizeof text.field - W;
    return got.size() == W && std::memcmp(got.data(), want, W) == 0;
}

void reportDifference(std::uint32_t pattern, float x, const Shape& s, const std::string& got,
                      const std::string& want) {
    gDiffering.fetch_add(1);
    gStop.store(true);
    std::lock_guard<std::mutex> lock(gPrint);
    std::printf("DIFFERENCE at 0x%08" PRIx32 " (%.9g) in F%d.%d: got \"%s\", expected \"%s\"\n",
                pattern, static_cast<double>(x), s.w, s.d, got.c_str(), want.c_str());
}

// One shape of one value against the fast reference.
template <int W, int D>
bool checkShape(std::uint32_t pattern, float x, const korv::test::ShownText (&texts)[6]) {
    std::string got = korv::editFixed(x, W, D);
    if (matches<W>(got, texts[D])) {
        return true;
    }
    std::string want(W, ' ');
    korv::test::fitShownText(texts[D], W, want.data());
    reportDifference(pattern, x, Shape{W, D}, got, want);
    return false;
}

// Every shape of one value against the fast reference. The text before fitting depends on
// the decimals only, so it is built once for each d.
bool checkFast(std::uint32_t pattern, float x) {
    using korv::test::shownText;
    static_assert(kMaxDecimals == 5);
    const korv::test::ShownText texts[kMaxDecimals + 1] = {
        shownText(x, 0, kMaxWidth), shownText(x, 1, kMaxWidth), shownText(x, 2, kMaxWidth),
        shownText(x, 3, kMaxWidth), shownText(x, 4, kMaxWidth), shownText(x, 5, kMaxWidth)};
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (checkShape<kShapes[I].w, kShapes[I].d>(pattern, x, texts) && ...);
    }
    (std::make_index_sequence<std::size(kShapes)>());
}

bool checkBigNumber(std::uint32_t pattern, float x) {
    korv::test::ExactDecimal exact = korv::test::exactDecimal(x);
    for (const Shape& s : kShapes) {
        std::string got = korv::editFixed(x, s.w, s.d);
        std::string want = korv::test::referenceFixed(exact, s.w, s.d);
        if (got != want) {
            reportDifference(pattern, x, s, got, want);
            return false;
        }
    }
    return true;
}

void work(std::uint64_t first, std::uint64_t last, std::uint64_t stride, std::uint64_t offset) {
    std::uint64_t local = 0;
    for (std::uint64_t bits = first + offset;
         bits <= last && !gStop.load(std::memory_order_relaxed); bits += stride) {
        auto pattern = static_cast<std::uint32_t>(bits);
        if (((pattern >> 23) & 0xFF) == 0xFF) {
            continue;  // infinities and NaNs never reach a field
        }
        float x = std::bit_cast<float>(pattern);
        if (!(gBigNumber ? checkBigNumber(pattern, x) : checkFast(pattern, x))) {
            break;
        }
        if (++local == 1u << 20) {
            gChecked.fetch_add(local);
            local = 0;
        }
    }
    gChecked.fetch_add(local);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::uint64_t every = 1;
    while (!args.empty() && args.front().starts_with("--")) {
        if (args.front() == "--big-number") {
            gBigNumber = true;
            args.erase(args.begin());
        } else if (args.front() == "--every" && args.size() >= 2) {
            every = std::max(1ull, std::strtoull(std::string(args[1]).c_str(), nullptr, 10));
            args.erase(args.begin(), args.begin() + 2);
        } else {
            break;
        }
    }
    std::uint64_t first = 0, last = 0xFFFFFFFFull;
    if (args.size() == 2) {
        first = std::strtoull(std::string(args[0]).c_str(), nullptr, 16);
        last = std::strtoull(std::string(args[1]).c_str(), nullptr, 16);
    } else if (!args.empty()) {
        std::fprintf(stderr, "usage: %s [--big-number] [--every N] [first last]\n", argv[0]);
        return 2;
    }
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    // Interleaved values keep the cheap and the expensive ranges evenly spread over the cores.
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(work, first, last, threads * every, t * every);
    }
    std::thread progress([&] {
        while (!gStop.load()) {
            for (int i = 0; i < 600 && !gStop.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (gStop.load())
                break;
            double done = static_cast<double>(gChecked.load()) * static_cast<double>(every) /
                          static_cast<double>(last - first + 1);
            std::lock_guard<std::mutex> lock(gPrint);
            std::fprintf(stderr, "  %.1f%% checked\n", 100.0 * done);
        }
    });
    for (auto& t : pool) t.join();
    bool differed = gDiffering.load() != 0;
    gStop.store(true);
    progress.join();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("checked %" PRIu64
                " values x %zu field shapes on %u threads in %.0f s (%s "
                "reference); %" PRIu64 " differed\n",
                gChecked.load(), std::size(kShapes), threads, seconds,
                gBigNumber ? "big-number" : "fast exact", gDiffering.load());
    return differed ? 1 : 0;
}
