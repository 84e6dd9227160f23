// The sweep's throughput: a large sweep of the worked deck written as CSV to the null device,
// with one and two workers, beside a reference that computes the same formulas in plain
// double arithmetic and writes them with std::to_chars (no exactness, no checks). Then the
// whole program's peak memory on a very large sweep (KORV_BENCH_SWEEP_POINTS points, 10^7
// unless set).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "bench_sweep_support.h"
#include "core/sweep/grid.h"
#include "programs/sweep/sweep.h"

extern char** environ;

namespace {

using namespace korv::sweep;
using namespace korv::bench;

constexpr std::uint64_t kPoints = 200000;  // D = 1, 1.0001, ... 20.9999

void BM_SweepToNull(benchmark::State& state) {
    const Grid grid = gridOf("D=1:20.9999:0.0001");
    const SweepSettings settings = workedSettings(grid, state);
    timeToNull(state, grid, [&](korv::DescriptorSink& table, korv::DescriptorSink& errors) {
        return runSweep(settings, table, errors);
    });
}
BENCHMARK(BM_SweepToNull)->Apply(withOneAndTwoJobs);

void appendDouble(std::string& out, double v) {
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
    out += ',';
}

// The same formulas in double, without exact steps or fault checks.
void BM_ReferencePlainDoubleToNull(benchmark::State& state) {
    const double Vs = 15, Pe = 5000, w = 0.25, t = 0.18, Z = 4, N = 120, Ds = 4, Pa = 101325,
                 Pv = 1700, RHO = 1025, G = 9.81, k = 0.2, pi = 3.14159265358979;
    std::string out;
    for (auto _ : state) {
        for (std::uint64_t i = 0; i < kPoints; ++i) {
            double D = 1.0 + static_cast<double>(i) * 0.0001;
            double Rt = Pe / (Vs * 0.5144);
            double T = Rt / (1 - t);
            double AeAo = (Z * 0.3 + 1.3) * T * 1000 / ((Ds * G * RHO + Pa - Pv) * D * D) + k;
            double Va = (1 - w) * Vs * 0.5144;
            double rot = N * pi / 60 * D * 0.7;
            double Vr2 = rot * rot + Va * Va;
            double Vr = std::sqrt(Vr2);
            double Sigma = (Ds * G * RHO + Pa) / (Vr2 * RHO * 0.5);
            double TauC =
                0.056 * Sigma * Sigma * Sigma - 0.1968 * Sigma * Sigma + 0.382 * Sigma + 0.0331;
            double Ap = T * 1000 / (Vr2 * RHO * TauC * 0.5);
            double Ao = pi * D * D / 4;
            double Ae = AeAo * Ao;
            double PD = -(Ap / Ae - 1.067) / 0.229;
            out += "deck,";
            for (double v : {Vs, Pe, w, t,    Z,  D,  N,     Ds,   Pa, Pv, RHO, G,
                             k,  Rt, T, AeAo, Va, Vr, Sigma, TauC, Ap, Ao, Ae,  PD})
                appendDouble(out, v);
            out += "ok\r\n";
            if (out.size() > 65536) {
                if (::write(nullDevice(), out.data(), out.size()) < 0)
                    std::abort();
                out.clear();
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_ReferencePlainDoubleToNull)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The program itself on a very large sweep to the null device: its peak resident memory.
void BM_SweepProgramPeakMemory(benchmark::State& state) {
    const char* env = std::getenv("KORV_BENCH_SWEEP_POINTS");
    std::uint64_t points = env != nullptr ? std::strtoull(env, nullptr, 10) : 10000000;
    // N from 0 in steps of 1 (exact), over the worked deck.
    std::string vary = "N=0:" + std::to_string(points - 1) + ":1";
    long peak = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const char* program = KORV_SWEEP_PATH;
        char* argv[] = {const_cast<char*>(program),
                        const_cast<char*>("--vary"),
                        vary.data(),
                        const_cast<char*>("--jobs"),
                        const_cast<char*>("2"),
                        const_cast<char*>(kWorkedDeck.c_str()),
                        nullptr};
        pid_t pid;
        if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0)
            std::abort();
        int status;
        ::waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        peak = usage.ru_maxrss;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
    state.counters["points"] = static_cast<double>(points);
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_SweepProgramPeakMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
