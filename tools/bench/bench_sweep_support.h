// What the sweep's benchmarks share: the worked deck, the null device as the table's file, and
// a timed loop that fails loudly when a run does.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "core/sweep/grid.h"
#include "programs/sweep/sweep.h"
#include "runtime/file_sinks.h"

namespace korv::bench {

inline const std::string kWorkedDeck =
    std::string(KORV_SOURCE_PATH) + "/examples/worked/KORVENTAPSILUM.TSK";

inline int nullDevice() {
    static int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

// The grid of one --vary text the benchmark knows good.
inline sweep::Grid gridOf(const std::string& vary) {
    return std::get<sweep::Grid>(sweep::gridOf(std::vector<std::string>{vary}));
}

// The worked deck over the grid with the benchmark's argument as the number of workers.
inline sweep::SweepSettings workedSettings(const sweep::Grid& grid, const benchmark::State& state) {
    sweep::SweepSettings settings;
    settings.grid = &grid;
    settings.decks = {kWorkedDeck};
    settings.jobs = static_cast<unsigned>(state.range(0));
    return settings;
}

// Times run(table, errors), the table going to the null device, counting the grid's points.
template <class Run>
void timeToNull(benchmark::State& state, const sweep::Grid& grid, Run run) {
    for (auto _ : state) {
        DescriptorSink table(nullDevice());
        DescriptorSink errors(STDERR_FILENO);
        const sweep::SweepOutcome outcome = run(table, errors);
        if (outcome.deckFailed || outcome.writeFailed)
            std::abort();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

// One and two workers. Rates by the process's CPU time (all threads), which a busy shared
// machine disturbs less than the wall clock; the Time column is the wall clock, for the
// speed-up of two workers.
inline void withOneAndTwoJobs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->ArgName("jobs")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

}  // namespace korv::bench
