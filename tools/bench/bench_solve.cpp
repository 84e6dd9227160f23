// Design limits: the whole solve of the worked example (the smallest diameter from 3 to 8 m at
// which P/D reaches 0.9, scanned at 1000 points and narrowed to adjacent values) over 1000
// revolutions, beside the plain sweep of the same 1000 points; both written as CSV to the null
// device, with one and two workers.
#include <optional>
#include <variant>
#include <vector>

#include "bench_sweep_support.h"
#include "core/sweep/grid.h"
#include "programs/sweep/solve_run.h"
#include "programs/sweep/sweep.h"

namespace {

using namespace korv::sweep;
using namespace korv::bench;

// N = 100, 100.04, ... 139.96: 1000 revolutions.
constexpr const char* kRevolutions = "N=100:139.96:0.04";

void BM_SolveWorkedOverRevolutions(benchmark::State& state) {
    const Grid grid = gridOf(kRevolutions);
    SolveOptions options{"D=3:8", {"PD>=0.9"}, std::nullopt};
    auto made = makeSolve(options, grid);
    const Solve& solve = *std::get<std::optional<Solve>>(made);
    const SweepSettings settings = workedSettings(grid, state);
    timeToNull(state, grid, [&](korv::DescriptorSink& table, korv::DescriptorSink& errors) {
        std::vector<RegionPoint> region;
        return runSolve(settings, solve, table, errors, region);
    });
}
BENCHMARK(BM_SolveWorkedOverRevolutions)->Apply(withOneAndTwoJobs);

void BM_SweepSameRevolutions(benchmark::State& state) {
    const Grid grid = gridOf(kRevolutions);
    const SweepSettings settings = workedSettings(grid, state);
    timeToNull(state, grid, [&](korv::DescriptorSink& table, korv::DescriptorSink& errors) {
        return runSweep(settings, table, errors);
    });
}
BENCHMARK(BM_SweepSameRevolutions)->Apply(withOneAndTwoJobs);

}  // namespace
