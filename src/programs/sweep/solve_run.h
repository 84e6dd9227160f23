// A solve run over deck files by worker threads, its rows written in grid order.
#pragma once

#include <vector>

#include "core/byte_sink.h"
#include "core/sweep/region_chart.h"
#include "core/sweep/solve.h"
#include "programs/sweep/sweep.h"

namespace korv::sweep {

// Writes the header and every deck's rows in grid order, as runSweep does; the region points
// are kept when settings.keepChart. Settings' shards are not used.
SweepOutcome runSolve(const SweepSettings& settings, const Solve& solve, ByteSink& table,
                      ByteSink& errors, std::vector<RegionPoint>& region);

}  // namespace korv::sweep
