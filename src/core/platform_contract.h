// What the exact digits of the report rest on. The calculation stores IEEE single precision,
// computes in IEEE double precision with each operation rounded once, takes powers with a
// 64-bit significand in its own integer arithmetic, and reads deck values to the nearest
// double and then the nearest single.
// A build where any of this does not hold would print other digits; it fails here instead.
#pragma once

#include <cfloat>
#include <limits>

namespace korv::platform {

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "float must be IEEE 754 single precision (binary32, 24-bit significand)");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "double must be IEEE 754 double precision (binary64, 53-bit significand)");
static_assert(FLT_EVAL_METHOD == 0,
              "float and double operations must be evaluated in their own precision "
              "(FLT_EVAL_METHOD == 0), not in a wider one that rounds twice");
static_assert(std::numeric_limits<double>::round_style == std::round_to_nearest,
              "double arithmetic must round to nearest");

}  // namespace korv::platform
