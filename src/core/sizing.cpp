#include "core/sizing.h"

#include "core/arithmetic.h"
#include "core/sizing_steps.h"

namespace korv {

namespace {

// The program's arithmetic: the powers correctly rounded to 64 bits, then rounded once.
struct ExactArithmetic {
    Extended power(double base, double exponent, FaultRecord& f) const {
        return realPower(base, exponent, f);
    }
    double sum(Extended p, Extended q) const { return roundedSum(p, q); }
    double product(double c, Extended p) const { return roundedProduct(c, p); }
};

}  // namespace

LineOutcome computeResult(const DesignInputs& inputs, CavitationResults& results, ResultLine line) {
    if (line == kResultLines[0]) {
        requireArithmeticSetUp();
    }
    FaultRecord faults;
    LineOutcome outcome;
    ExactArithmetic arithmetic;
    outcome.value = sizing_steps::computeLine(inputs, results, line, faults, arithmetic);
    if (faults.faulted()) {
        outcome.fault = faults.fault();
    }
    return outcome;
}

Calculation calculate(const DesignInputs& inputs) {
    Calculation c;
    for (ResultLine line : kResultLines) {
        LineOutcome outcome = computeResult(inputs, c.results, line);
        if (outcome.fault) {
            c.fault = outcome.fault;
            break;
        }
        ++c.linesDone;
    }
    return c;
}

}  // namespace korv
