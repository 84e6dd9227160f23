#include "core/memory_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace korv {
namespace {

// Read through the C library, which every machine's build has (WebAssembly's has no streams).
std::string example(const std::string& name, const std::string& file) {
    const std::string path = std::string(KORV_SOURCE_PATH) + "/examples/" + name + "/" + file;
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (f != nullptr) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            bytes.append(buffer, n);
        }
        std::fclose(f);
    }
    return bytes;
}

// The example decks give the console and report bytes stored beside them, and the run ends
// with the empty reply and the stop.
TEST(MemoryRun, ExampleDecksGiveTheStoredBytes) {
    for (const char* name : {"worked", "design"}) {
        RunTranscript run = runInMemory(example(name, "KORVENTAPSILUM.TSK"));
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.err, "") << name;
        EXPECT_EQ(run.out, example(name, "console.out")) << name;
        ASSERT_TRUE(run.report) << name;
        EXPECT_EQ(*run.report, example(name, "KORVENTAPSILUM.SON")) << name;
    }
}

// A deck that cannot be read creates no report file; a fault leaves the lines before it in
// both the console and the report file.
TEST(MemoryRun, FailuresEndTheRunWhereTheyHappen) {
    RunTranscript empty = runInMemory("");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "");
    EXPECT_FALSE(empty.report);
    EXPECT_EQ(empty.err, "\r\nrun-time error F6501: READ(KORVENTAPSILUM.TSK)\r\n- end of file\r\n");

    std::string deck = example("worked", "KORVENTAPSILUM.TSK");
    deck.replace(deck.find("15.0"), 4, "0");  // Vs = 0: the resistance divides by zero
    RunTranscript fault = runInMemory(deck);
    EXPECT_EQ(fault.status, 1);
    EXPECT_EQ(fault.err,
              "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
    ASSERT_TRUE(fault.report);
    EXPECT_EQ(*fault.report, "");  // the fault came in the console pass
    EXPECT_NE(fault.out.find("HESAPLAR"), std::string::npos);
}

}  // namespace
}  // namespace korv
