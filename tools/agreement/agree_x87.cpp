// Runs the calculation over seeded random decks twice, once with the program's exact powers
// and once with the former x87 ones, and counts the decks that differ at each level: in the
// 64-bit powers, in the steps that round them to double, in the 18 stored single-precision
// fields (or the fault), and in the printed report fields. Every deck whose printed report
// changes is shown with its fields before and after.
//
//   korv_agree_x87 DECKS [THREADS] [FIRST]
//
// Deck i is made from the seed i alone, so any range can be rerun: even i realistic designs,
// odd i random single-precision bit patterns in every input (faults included).
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/x87_arithmetic.h"
#include "core/arithmetic.h"
#include "core/field_editing.h"
#include "core/report_layout.h"
#include "core/sizing_steps.h"

namespace {

using namespace korv;

struct Record {
    std::vector<Extended> powers;
    std::vector<double> steps;
};

struct ExactRecording {
    Record* record;
    Extended power(double base, double exponent, FaultRecord& f) {
        Extended p = realPower(base, exponent, f);
        record->powers.push_back(p);
        return p;
    }
    double sum(Extended a, Extended b) {
        double d = roundedSum(a, b);
        record->steps.push_back(d);
        return d;
    }
    double product(double c, Extended p) {
        double d = roundedProduct(c, p);
        record->steps.push_back(d);
        return d;
    }
};

struct X87Recording {
    Record* record;
    long double power(double base, double exponent, FaultRecord& f) {
        long double p = x87::realPower(base, exponent, f);
        record->powers.push_back(x87::toExtended(p));
        return p;
    }
    double sum(long double a, long double b) {
        double d = x87::roundedSum(a, b);
        record->steps.push_back(d);
        return d;
    }
    double product(double c, long double p) {
        double d = x87::roundedProduct(c, p);
        record->steps.push_back(d);
        return d;
    }
};

struct Outcome {
    CavitationResults results;
    std::size_t linesDone = 0;
    bool faulted = false;
    MathFault fault = MathFault::invalid;
};

template <class Arithmetic>
Outcome run(const DesignInputs& in, Arithmetic& a) {
    Outcome o;
    for (ResultLine line : kResultLines) {
        FaultRecord f;
        sizing_steps::computeLine(in, o.results, line, f, a);
        if (f.faulted()) {
            o.faulted = true;
            o.fault = f.fault();
            break;
        }
        ++o.linesDone;
    }
    return o;
}

std::uint64_t splitMix(std::uint64_t& s) {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

float between(std::uint64_t& s, double lo, double hi) {
    double u = static_cast<double>(splitMix(s) >> 11) * 0x1p-53;
    return static_cast<float>(lo + (hi - lo) * u);
}

float logBetween(std::uint64_t& s, double lo, double hi) {
    double u = static_cast<double>(splitMix(s) >> 11) * 0x1p-53;
    return static_cast<float>(lo * std::pow(hi / lo, u));
}

float anyFloat(std::uint64_t& s) {
    for (;;) {
        float f = std::bit_cast<float>(static_cast<std::uint32_t>(splitMix(s)));
        if (std::isfinite(f)) {
            return f;
        }
    }
}

DesignInputs makeDeck(std::uint64_t i) {
    std::uint64_t s = i * 0x2545f4914f6cdd1dULL + 15;
    DesignInputs in;
    if (i % 2 == 0) {
        in.Vs = between(s, 5, 35);
        in.Pe = logBetween(s, 50, 100000);
        in.w = between(s, 0, 0.5);
        in.t = between(s, 0, 0.35);
        in.Z = static_cast<std::int32_t>(2 + splitMix(s) % 6);
        in.D = between(s, 0.3, 12);
        in.N = logBetween(s, 30, 2500);
        in.Ds = between(s, 0.3, 15);
        in.Pa = between(s, 90000, 110000);
        in.Pv = between(s, 300, 5000);
        in.RHO = between(s, 990, 1035);
        in.G = between(s, 9.78, 9.83);
        in.k = between(s, 0, 0.3);
    } else {
        in.Vs = anyFloat(s);
        in.Pe = anyFloat(s);
        in.w = anyFloat(s);
        in.t = anyFloat(s);
        in.Z = static_cast<std::int32_t>(static_cast<std::uint32_t>(splitMix(s)));
        in.D = anyFloat(s);
        in.N = anyFloat(s);
        in.Ds = anyFloat(s);
        in.Pa = anyFloat(s);
        in.Pv = anyFloat(s);
        in.RHO = anyFloat(s);
        in.G = anyFloat(s);
        in.k = anyFloat(s);
    }
    return in;
}

const float* storedFields(const CavitationResults& r, int& count) {
    static_assert(sizeof(CavitationResults) == 18 * sizeof(float), "18 stored fields");
    count = 18;
    return &r.Rt;
}

std::vector<std::string> printedFields(const Outcome& o) {
    std::vector<std::string> fields;
    const float* v = &o.results.Rt;
    for (std::size_t line = 0; line < o.linesDone; ++line) {
        const LayoutItem& field = resultLineLayout(kResultLines[line])[1];
        fields.push_back(editFixed(v[line], field.width, field.decimals));
    }
    if (o.faulted) {
        fields.push_back("fault " + std::to_string(static_cast<int>(o.fault)));
    }
    return fields;
}

struct Counts {
    std::uint64_t decks = 0, powers = 0, steps = 0, stored = 0, printed = 0;
};

std::mutex printing;

void describe(std::uint64_t i, const DesignInputs& in, const Outcome& before,
              const Outcome& after) {
    std::lock_guard<std::mutex> lock(printing);
    std::printf("deck %" PRIu64
                ": Vs=%.9g Pe=%.9g w=%.9g t=%.9g Z=%d D=%.9g N=%.9g Ds=%.9g "
                "Pa=%.9g Pv=%.9g RHO=%.9g G=%.9g k=%.9g\n",
                i, in.Vs, in.Pe, in.w, in.t, in.Z, in.D, in.N, in.Ds, in.Pa, in.Pv, in.RHO, in.G,
                in.k);
    std::vector<std::string> b = printedFields(before), a = printedFields(after);
    std::printf("  before (x87):");
    for (const auto& f : b) std::printf(" [%s]", f.c_str());
    std::printf("\n  after (exact):");
    for (const auto& f : a) std::printf(" [%s]", f.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

void work(std::uint64_t first, std::uint64_t end, std::uint64_t stride, Counts& counts) {
    setUpArithmetic();
    Record exactRecord, x87Record;
    for (std::uint64_t i = first; i < end; i += stride) {
        DesignInputs in = makeDeck(i);
        exactRecord.powers.clear();
        exactRecord.steps.clear();
        x87Record.powers.clear();
        x87Record.steps.clear();
        ExactRecording exact{&exactRecord};
        X87Recording former{&x87Record};
        Outcome after = run(in, exact);
        Outcome before = run(in, former);
        ++counts.decks;
        if (exactRecord.powers != x87Record.powers) {
            ++counts.powers;
        }
        if (exactRecord.steps.size() != x87Record.steps.size() ||
            std::memcmp(exactRecord.steps.data(), x87Record.steps.data(),
                        exactRecord.steps.size() * sizeof(double)) != 0) {
            ++counts.steps;
        }
        int n = 0;
        const float* fa = storedFields(after.results, n);
        const float* fb = storedFields(before.results, n);
        bool storedSame = std::memcmp(fa, fb, 18 * sizeof(float)) == 0 &&
                          after.linesDone == before.linesDone && after.faulted == before.faulted &&
                          (!after.faulted || after.fault == before.fault);
        if (!storedSame) {
            ++counts.stored;
            // The printed fields follow from the stored ones: edited only when these differ.
            if (printedFields(after) != printedFields(before)) {
                ++counts.printed;
                describe(i, in, before, after);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: korv_agree_x87 DECKS [THREADS] [FIRST]\n");
        return 2;
    }
    std::uint64_t decks = std::strtoull(argv[1], nullptr, 10);
    unsigned threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 2;
    std::uint64_t first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0;
    if (threads == 0) {
        threads = 1;
    }
    auto start = std::chrono::steady_clock::now();
    std::vector<Counts> counts(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(work, first + t, first + decks, threads, std::ref(counts[t]));
    }
    for (auto& th : pool) th.join();
    Counts total;
    for (const Counts& c : counts) {
        total.decks += c.decks;
        total.powers += c.powers;
        total.steps += c.steps;
        total.stored += c.stored;
        total.printed += c.printed;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("decks %" PRIu64 " (from %" PRIu64 "): differing in the 64-bit powers %" PRIu64
                ", in the 53-bit steps %" PRIu64 ", in the 18 stored fields or the fault %" PRIu64
                ", in the printed report %" PRIu64 "; %.1f s\n",
                total.decks, first, total.powers, total.steps, total.stored, total.printed,
                seconds);
    return total.printed == 0 ? 0 : 1;
}
