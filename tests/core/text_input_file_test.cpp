#include "core/text_input_file.h"

#include <gtest/gtest.h>

#include <string>

namespace korv {
namespace {

// Takes every byte until the end of the file (the final line feed of an unterminated last
// record included).
std::string drain(TextInputFile& file) {
    std::string out;
    while (file.peekByte() >= 0) {
        out += static_cast<char>(file.takeByte());
    }
    return out;
}

TEST(TextInputFile, FinalRecordWithoutLineFeedIsComplete) {
    std::string bytesOfFile = "ab\ncd";
    MemorySource source(bytesOfFile);
    TextInputFile file(source, "X");
    EXPECT_EQ(drain(file), "ab\ncd\n");
}

TEST(TextInputFile, ByteTwentySixAndCarriageReturnAreOrdinaryBytes) {
    const std::string bytes(
        "a\x1a"
        "b\rc\n",
        6);
    std::string bytesOfFile = bytes;
    MemorySource source(bytesOfFile);
    TextInputFile file(source, "X");
    EXPECT_EQ(drain(file), bytes);
}

TEST(TextInputFile, AdvanceSkipsThroughTheLineFeed) {
    std::string bytesOfFile = "first line\nsecond\nlast";
    MemorySource source(bytesOfFile);
    TextInputFile file(source, "X");
    EXPECT_EQ(file.takeByte(), 'f');
    file.advanceRecord();
    EXPECT_EQ(file.takeByte(), 's');
    file.advanceRecord();
    file.advanceRecord();  // past the unterminated last record: at the end
    EXPECT_EQ(file.peekByte(), -1);
}

TEST(TextInputFile, EndOfFileAndFailedReadAreKeptAsTheirNumber) {
    MemorySource empty("");
    TextInputFile file(empty, "DECK");
    EXPECT_EQ(file.failure(), 0);
    EXPECT_EQ(file.takeByte(), TextInputFile::kFailed);
    EXPECT_EQ(file.failure(), 6501);
    EXPECT_EQ(file.takeByte(), TextInputFile::kFailed);  // and stays so
    EXPECT_EQ(file.peekByte(), TextInputFile::kFailed);
    // A source that cannot be read.
    struct Unreadable : ByteSource {
        std::ptrdiff_t read(unsigned char*, std::size_t) override { return -1; }
    } unreadableSource;
    TextInputFile unreadable(unreadableSource, "DECK");
    EXPECT_EQ(unreadable.peekByte(), TextInputFile::kFailed);
    EXPECT_EQ(unreadable.failure(), 6500);
    EXPECT_EQ(unreadable.takeByte(), TextInputFile::kFailed);
    EXPECT_EQ(unreadable.failure(), 6500);  // the first failure is the one kept
    EXPECT_TRUE(unreadable.buffered().empty());
}

// Records far longer than the buffer are skipped whole, across many buffer refills.
TEST(TextInputFile, RecordsLongerThanTheBuffer) {
    std::string big(TextInputFile::kBufferSize * 3 + 17, 'x');
    std::string bytesOfFile = big + "\n" + big + "\r" + big + "\nZ\n";
    MemorySource source(bytesOfFile);
    TextInputFile file(source, "X");
    file.advanceRecord();
    EXPECT_EQ(file.takeByte(), 'x');
    file.advanceRecord();
    EXPECT_EQ(file.takeByte(), 'Z');
}

}  // namespace
}  // namespace korv
