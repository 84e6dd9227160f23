// The arithmetic environment of the calculation and its checked operations.
#pragma once

#include <cfenv>

#include "core/extended.h"
#include "core/platform_contract.h"
#include "core/run_time_error.h"

namespace korv {

// Establishes the environment: round to nearest even, no pending flags, no flushing of
// subnormals. The environment belongs to a thread: every thread that calculates sets it up
// for itself.
void setUpArithmetic();

// Sets up the calculation's arithmetic on the calling thread for the scope's lifetime and
// gives the caller its own environment back at the end.
class ArithmeticScope {
  public:
    ArithmeticScope();
    ~ArithmeticScope();
    ArithmeticScope(const ArithmeticScope&) = delete;
    ArithmeticScope& operator=(const ArithmeticScope&) = delete;

  private:
    std::fenv_t saved_;
};

// Whether the calling thread's environment is the one setUpArithmetic establishes.
bool arithmeticIsSetUp();

// Ends the process with a message when the calling thread's environment is not set up: a
// calculation in another rounding mode would give other bits without any sign of it.
void requireArithmeticSetUp();

// The first fault of a calculation. A checked operation that faults records it here and
// gives a harmless value (zero) instead of its result, so the calculation runs on to where
// its caller looks at the record; a later fault never replaces the first.
class FaultRecord {
  public:
    void note(MathFault fault) {
        if (!faulted_) {
            faulted_ = true;
            fault_ = fault;
        }
    }
    bool faulted() const { return faulted_; }
    MathFault fault() const { return fault_; }

  private:
    bool faulted_ = false;
    MathFault fault_ = MathFault::invalid;
};

// Division in double precision that faults on a zero divisor: a zero (or invalid) dividend
// is an invalid operation, any other a division by zero.
double checkedDivide(double dividend, double divisor, FaultRecord& faults);

// Rounds a double to the single-precision field that receives it; a result too large for
// single precision is an overflow.
float storeSingle(double value, FaultRecord& faults);

// base raised to a real exponent by 2^(exponent * log2|base|) with a 64-bit significand:
// z = exponent * log2|base| rounded once to 64 bits, then 2^z rounded once to 64 bits (each
// correctly, so the bits are the same on every machine). The result keeps that significand;
// the operation that consumes it rounds it once. base and exponent are finite.
Extended realPower(double base, double exponent, FaultRecord& faults);

// Correctly rounded 53-bit square root.
double realSquareRoot(double x, FaultRecord& faults);

// One rounding to 53 bits (nearest even, subnormals and overflow to infinity included) of
// the exact sum a + b, and of the exact product a * b for a finite a.
double roundedSum(Extended a, Extended b);
double roundedProduct(double a, Extended b);

}  // namespace korv
