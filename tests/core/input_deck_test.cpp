#include "core/input_deck.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/worked_deck.h"

namespace korv {
namespace {

using namespace test;

Read readBytes(const std::string& bytes) {
    MemorySource source(bytes);
    TextInputFile file(source, kDeckName);
    Read r;
    r.error = readDeckContents(file, r.inputs);
    return r;
}

TEST(ReadInputDeck, WorkedExampleAndLayoutsThatReadTheSameValues) {
    const std::string h200(200, 'H');
    const std::string bigHeading(1 << 20, 'x');
    const std::vector<std::pair<std::string, std::string>> decks = {
        {"worked example", join(workedLines())},
        {"bare line feeds", join(workedLines(), "\n")},
        {"no line feed after the last line", join(workedLines(), "\r\n", false)},
        {"commas", workedWith(18, {"4,5.0,120."})},
        {"tabs and leading blanks", workedWith(18, {" \t4\t5.0 \t 120."})},
        {"trailing words", workedWith(12, {"15.0 knots"})},
        {"trailing words on a pair", workedWith(16, {"0.25 0.18 fractions"})},
        {"comma before trailing text", workedWith(12, {"15.0,knots"})},
        {"blank lines before values", workedWith(12, {"", "   ", "15.0"})},
        {"values over two lines", workedWith(16, {"0.25", "0.18"})},
        {"reals without point or with exponent", workedWith(22, {"1.01325E5 17D2"})},
        {"reals with D exponent", workedWith(22, {"1.01325D5 1700"})},
        {"repeat counts of one", workedWith(16, {"1*0.25 1*.18"})},
        {"heading of 200 characters", workedWith(1, {h200})},
        {"heading of digits and commas", workedWith(2, {"1,2,3,4/5 '(x"})},
        {"empty label line", workedWith(13, {""})},
        {"a heading line of a megabyte", workedWith(3, {bigHeading})},
        {"byte 26 in a heading", workedWith(4, {std::string("A\x1a"
                                                            "B",
                                                            3)})},
        {"text after the deck", join(workedLines()) + "anything at all\r\n1 2 3\r\n"},
    };
    for (const auto& [name, bytes] : decks) {
        Read r = readBytes(bytes);
        EXPECT_EQ(r.error, 0) << name;
        expectWorkedValues(r.inputs, name);
    }
}

TEST(ReadInputDeck, LayoutsThatChangeWhatIsRead) {
    struct Case {
        std::string name;
        std::string bytes;
        int error;
        std::function<void(const DesignInputs&)> check;
    };
    auto nothing = [](const DesignInputs&) {};
    const Case cases[] = {
        {"t taken from the next label line", workedWith(16, {"0.25"}), 6103, nothing},
        {"Z written with a point", workedWith(18, {"4.0 5.0 120."}), 6101, nothing},
        {"Z written with an exponent", workedWith(18, {"4E0 5.0 120."}), 6101, nothing},
        {"slash keeps t at zero", workedWith(16, {"0.25 /"}), 0,
         [](const DesignInputs& in) {
             EXPECT_EQ(in.w, 0.25f);
             EXPECT_EQ(in.t, 0.0f);
             EXPECT_EQ(in.k, 0.2f);
         }},
        {"null value keeps w at zero", workedWith(16, {",0.18"}), 0,
         [](const DesignInputs& in) {
             EXPECT_EQ(in.w, 0.0f);
             EXPECT_EQ(in.t, 0.18f);
         }},
        {"repeat count fills both", workedWith(16, {"2*0.2"}), 0,
         [](const DesignInputs& in) {
             EXPECT_EQ(in.w, 0.2f);
             EXPECT_EQ(in.t, 0.2f);
         }},
        {"two groups on one line",
         [] {
             auto l = workedLines();
             l[19] = "4.0 101325. 1700.";
             l.erase(l.begin() + 20, l.begin() + 22);
             return join(l);
         }(),
         6501,
         [](const DesignInputs& in) {
             EXPECT_EQ(in.Ds, 4.0f);
             EXPECT_EQ(in.Pa, 1025.0f);  // read out of step from the density line
             EXPECT_EQ(in.RHO, 0.2f);
         }},
        {"blank line after a value line", workedWith(12, {"15.0", ""}), 6103, nothing},
        {"nine heading lines",
         [] {
             auto l = workedLines();
             l.erase(l.begin());
             return join(l);
         }(),
         6103, nothing},
        {"empty deck", "", 6501, nothing},
        {"nine lines", join(std::vector<std::string>(9, "HEADING")), 6501, nothing},
        {"last line empty", workedWith(26, {""}), 6501, nothing},
        {"deck ends before the last value",
         [] {
             auto l = workedLines();
             l.pop_back();
             return join(l);
         }(),
         6501, nothing},
    };
    for (const auto& c : cases) {
        Read r = readBytes(c.bytes);
        EXPECT_EQ(r.error, c.error) << c.name;
        c.check(r.inputs);
    }
}

// A form field holds one value as the deck reader reads it: anything else is refused with why,
// and the deck is left as it was (the page's form).
TEST(SingleValue, OneValueAsTheDeckReaderReadsItOrWhyNot) {
    struct Case {
        Input input;
        const char* text;
        const char* refusal;  // the start of the refusal, or nullptr when it is a value
    };
    const Case cases[] = {
        {Input::D, "2.8", nullptr},
        {Input::D, "  2.8\t", nullptr},
        {Input::D, "1.5D3", nullptr},
        {Input::D, "-.5E-2", nullptr},
        {Input::Z, "4", nullptr},
        {Input::Z, "16#5", nullptr},
        {Input::D, "", "empty"},
        {Input::D, "   ", "empty"},
        {Input::D, "2,8", "one value only"},
        {Input::D, "2.8 3", "one value only"},
        {Input::D, "2*0.2", "one value only"},
        {Input::D, "2.8/", "one value only"},
        {Input::D, "'2.8'", "one value only"},
        {Input::D, "(1,2)", "one value only"},
        {Input::D, "x", "refused by the deck rules (6103"},
        {Input::D, "1e39", "refused by the deck rules (6104"},
        {Input::Z, "4.5", "refused by the deck rules ("},
    };
    for (const Case& c : cases) {
        std::optional<std::string> refusal = singleValueRefusal(c.input, c.text);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal) << "'" << c.text << "': " << *refusal;
        } else {
            ASSERT_TRUE(refusal) << "'" << c.text << "'";
            EXPECT_EQ(refusal->rfind(c.refusal, 0), 0u) << "'" << c.text << "': " << *refusal;
        }
    }
}

}  // namespace
}  // namespace korv
