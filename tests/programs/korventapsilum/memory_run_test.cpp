// The run computed in memory against the program itself: for the example decks, a deck for
// every error number a deck can give, faults of each kind and seeded random decks, the same
// standard output, standard error, exit status and report file (or none) as the program run
// in a directory holding only that deck, answered with an empty line at the prompt.
#include "core/memory_run.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/test_support.h"

namespace korv {
namespace {

std::string example(const std::string& name) {
    return test::readFile(test::sourceDir() + "/examples/" + name + "/KORVENTAPSILUM.TSK");
}

// A deck with the eight value lines given, after ten heading lines and a label before each.
std::string deckWith(const std::vector<std::string>& values) {
    std::string deck;
    for (int i = 0; i < 10; ++i) {
        deck += "HEADING " + std::to_string(i + 1) + "\r\n";
    }
    for (const std::string& v : values) {
        deck += "LABEL\r\n" + v + "\r\n";
    }
    return deck;
}

std::vector<std::string> workedValues() {
    return {"15.0", "5000.",          "0.25  0.18",  "4  5.0  120.",
            "4.0",  "101325.  1700.", "1025.  9.81", "0.2"};
}

std::string workedWith(std::size_t line, const std::string& value) {
    std::vector<std::string> values = workedValues();
    values[line] = value;
    return deckWith(values);
}

void expectSameAsProgram(const std::string& deck, const std::string& what) {
    test::TempDir dir;
    test::writeFile(dir.file("KORVENTAPSILUM.TSK"), deck);
    test::ProgramResult program = test::runProgram(dir.path(), {.stdinBytes = "\n"});
    RunTranscript memory = runInMemory(deck);
    EXPECT_EQ(memory.status, program.status) << what;
    EXPECT_EQ(memory.out, program.out) << what;
    EXPECT_EQ(memory.err, program.err) << what;
    const bool created = test::fileExists(dir.file("KORVENTAPSILUM.SON"));
    ASSERT_EQ(memory.report.has_value(), created) << what;
    if (created) {
        EXPECT_EQ(*memory.report, test::readFile(dir.file("KORVENTAPSILUM.SON"))) << what;
    }
}

TEST(MemoryRunAgainstProgram, ExamplesErrorsAndFaults) {
    struct Case {
        std::string what, deck;
    };
    const Case cases[] = {
        {"worked example", example("worked")},
        {"design example", example("design")},
        {"6501 empty deck", ""},
        {"6501 short deck", deckWith({"15.0", "5000."})},
        {"6100", workedWith(3, "2147483648 5.0 120.")},
        {"6101", workedWith(3, "4.0 5.0 120.")},
        {"6102", workedWith(0, "1E400")},
        {"6103", workedWith(0, "15.0knots")},
        {"6104", workedWith(0, "1E39")},
        {"6302", workedWith(3, "16#1#2 5.0 120.")},
        {"6303", workedWith(3, "40#1 5.0 120.")},
        {"6502", workedWith(0, "0*5")},
        {"6503", workedWith(2, "2*3*4")},
        {"6504", workedWith(0, "'abc'")},
        {"M6103 Vs = 0", workedWith(0, "0")},
        {"M6103 t = 1", workedWith(2, "0.25 1")},
        {"M6101 all zero", deckWith({"0", "0", "0 0", "0 0 0", "0", "0 0", "0 0", "0"})},
        {"M6104 huge power", workedWith(1, "3E38")},
        {"negative P/D", workedWith(3, "4 2.0 120.")},
    };
    for (const Case& c : cases) {
        expectSameAsProgram(c.deck, c.what);
    }
}

// Seeded random decks: realistic values, and arbitrary finite single-precision bit patterns
// (faults, huge and tiny values), each written in its shortest exact form.
TEST(MemoryRunAgainstProgram, SeededRandomDecks) {
    std::mt19937_64 random(20261212);
    auto text = [](float f) {
        char buffer[64];
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, f).ptr);
    };
    auto anyFinite = [&] {
        for (;;) {
            std::uint32_t bits = static_cast<std::uint32_t>(random());
            if ((bits & 0x7F800000u) != 0x7F800000u) {
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return f;
            }
        }
    };
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 200; ++i) {
        std::vector<float> v(12);
        if (i % 2 == 0) {
            const float low[] = {3, 50, 0, 0, 0.5f, 40, 0.5f, 90000, 800, 995, 9.78f, 0};
            const float high[] = {35, 60000,  0.5f, 0.4f, 12,    800,
                                  25, 110000, 4500, 1030, 9.84f, 0.3f};
            for (std::size_t j = 0; j < v.size(); ++j) {
                v[j] = low[j] + (high[j] - low[j]) * unit(random);
            }
        } else {
            for (float& f : v) {
                f = anyFinite();
            }
        }
        const std::string z = std::to_string(static_cast<std::int32_t>(random() % 9) - 1);
        std::string deck =
            deckWith({text(v[0]), text(v[1]), text(v[2]) + " " + text(v[3]),
                      z + " " + text(v[4]) + " " + text(v[5]), text(v[6]),
                      text(v[7]) + " " + text(v[8]), text(v[9]) + " " + text(v[10]), text(v[11])});
        expectSameAsProgram(deck, "random deck " + std::to_string(i) + ":\n" + deck);
    }
}

}  // namespace
}  // namespace korv
