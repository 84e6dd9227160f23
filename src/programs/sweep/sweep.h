// A sweep: every point of the grid over every deck, computed by worker threads and written
// in order as the CSV table while it is computed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/byte_sink.h"
#include "core/design.h"
#include "core/sweep/chart.h"
#include "core/sweep/grid.h"
#include "core/sweep/sweep_plan.h"
#include "core/sweep/table.h"
#include "programs/sweep/ordered_pipeline.h"

namespace korv::sweep {

// The decks are paths of deck files, read by the workers.
struct SweepSettings : SweepRequest {
    unsigned jobs = 1;
    ThreadStarter startThread = startStdThread;
};

// Writes the header and then every deck's rows, in order, to the table; a deck that cannot
// be read has its run-time report written to errors and the others are still swept.
SweepOutcome runSweep(const SweepSettings& settings, ByteSink& table, ByteSink& errors);

}  // namespace korv::sweep
