// The sizing calculation: Keller's minimum blade area and Burrill's upper limit.
#pragma once

#include <cstddef>
#include <optional>

#include "core/design.h"
#include "core/run_time_error.h"

namespace korv {

// One result line: its value, or the fault that stopped it (its value is then meaningless).
struct LineOutcome {
    float value = 0.0f;
    std::optional<MathFault> fault;
};

// Performs the steps of one result line, stores their results and returns the line's value
// or its first fault. Called once per line in report order, each line after the ones before
// it succeeded. The first line checks that the thread's arithmetic is set up.
LineOutcome computeResult(const DesignInputs& inputs, CavitationResults& results, ResultLine line);

// Every result line in report order, up to the first fault.
struct Calculation {
    CavitationResults results;
    std::size_t linesDone = 0;       // lines computed without a fault (all eleven without one)
    std::optional<MathFault> fault;  // the fault of line kResultLines[linesDone], if any
};
Calculation calculate(const DesignInputs& inputs);

}  // namespace korv
