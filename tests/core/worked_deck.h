// The worked example deck as lines, and the check that a deck read gives its values: shared by
// the tests of the deck reader and of the deck file.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/design.h"

namespace korv::test {

// The worked example deck, one string per line.
inline std::vector<std::string> workedLines() {
    return {
        "PROPELLER CAVITATION CHECK - INPUT DATA",
        "EXAMPLE SHIP, SINGLE SCREW",
        "",
        "TEN HEADING LINES, THEN A LABEL LINE BEFORE EACH GROUP OF VALUES",
        "VALUES ARE SEPARATED BY BLANKS OR COMMAS",
        "THE BLADE NUMBER IS A WHOLE NUMBER WITHOUT A POINT",
        "UNITS: KNOT, KW, M, RPM, PA, KG/M3, M/S2",
        "PREPARED FOR THE DESIGN REVIEW",
        "",
        "------------------------------------------------------------",
        "SHIP SPEED Vs (KNOT)",
        "15.0",
        "EFFECTIVE POWER Pe (KW)",
        "5000.",
        "WAKE FRACTION w, THRUST DEDUCTION FRACTION t",
        "0.25  0.18",
        "BLADE NUMBER Z, DIAMETER D (M), REVOLUTIONS N (RPM)",
        "4  5.0  120.",
        "SHAFT IMMERSION Ds (M)",
        "4.0",
        "ATMOSPHERIC PRESSURE Pa, VAPOUR PRESSURE Pv (PA)",
        "101325.  1700.",
        "WATER DENSITY RHO (KG/M3), GRAVITY G (M/S2)",
        "1025.  9.81",
        "KELLER CONSTANT k",
        "0.2",
    };
}

inline std::string join(const std::vector<std::string>& lines, const std::string& end = "\r\n",
                        bool lastEnd = true) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || lastEnd)
            out += end;
    }
    return out;
}

// The worked deck with line n (1-based) replaced by the given lines.
inline std::string workedWith(std::size_t n, std::vector<std::string> replacement) {
    auto lines = workedLines();
    lines.erase(lines.begin() + static_cast<long>(n - 1));
    lines.insert(lines.begin() + static_cast<long>(n - 1), replacement.begin(), replacement.end());
    return join(lines);
}

struct Read {
    DesignInputs inputs;
    int error = 0;
};

inline std::uint32_t bits(float x) {
    return std::bit_cast<std::uint32_t>(x);
}

inline void expectWorkedValues(const DesignInputs& in, const std::string& what) {
    EXPECT_EQ(bits(in.Vs), bits(15.0f)) << what;
    EXPECT_EQ(bits(in.Pe), bits(5000.0f)) << what;
    EXPECT_EQ(bits(in.w), bits(0.25f)) << what;
    EXPECT_EQ(bits(in.t), bits(0.18f)) << what;
    EXPECT_EQ(static_cast<double>(in.t), 0.18000000715255737) << what;
    EXPECT_EQ(in.Z, 4) << what;
    EXPECT_EQ(bits(in.D), bits(5.0f)) << what;
    EXPECT_EQ(bits(in.N), bits(120.0f)) << what;
    EXPECT_EQ(bits(in.Ds), bits(4.0f)) << what;
    EXPECT_EQ(bits(in.Pa), bits(101325.0f)) << what;
    EXPECT_EQ(bits(in.Pv), bits(1700.0f)) << what;
    EXPECT_EQ(bits(in.RHO), bits(1025.0f)) << what;
    EXPECT_EQ(static_cast<double>(in.G), 9.8100004196166992) << what;
    EXPECT_EQ(static_cast<double>(in.k), 0.20000000298023224) << what;
}

}  // namespace korv::test
