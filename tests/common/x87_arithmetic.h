// The powers as the program took them before its own exact arithmetic: the x87 extended
// format with the C library's log2 and exp2, and two-sum and Dekker products in it. Kept only
// to compare the exact arithmetic with (x86-64 only); nothing installed uses it.
#pragma once

#include "core/arithmetic.h"

namespace korv::x87 {

long double realPower(double base, double exponent, FaultRecord& faults);
double roundedSum(long double a, long double b);
double roundedProduct(double a, long double b);

// The same value as an Extended (every long double here has a 64-bit significand).
Extended toExtended(long double x);

}  // namespace korv::x87
