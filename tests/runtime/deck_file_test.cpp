#include "runtime/deck_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/test_support.h"
#include "core/worked_deck.h"
#include "runtime/platform_io.h"

namespace korv {
namespace {

using namespace test;

// ---- Opening the deck in a directory ------------------------------------------------

class InDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
        previous_ = buffer;
        ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(::chdir(previous_.c_str()), 0); }

    // The program's own deck, read as a run reads it.
    Read readDeck() {
        DeckReading reading = korv::readDeck(kDeckName, MissingDeck::createEmpty);
        Read r;
        r.inputs = reading.inputs;
        if (reading.failure) {
            r.error = reading.failure->number;
            label_ = std::string(reading.failure->label);
            unit_ = reading.failure->unitName;
        }
        return r;
    }

    test::TempDir dir_;
    std::string previous_;
    std::string label_, unit_;
};

TEST_F(InDirectory, MissingDeckIsCreatedEmptyAndEndsWithEndOfFile) {
    Read r = readDeck();
    EXPECT_EQ(r.error, 6501);
    EXPECT_EQ(label_, ": READ(");
    EXPECT_EQ(unit_, "KORVENTAPSILUM.TSK");
    ASSERT_TRUE(test::fileExists(dir_.file("KORVENTAPSILUM.TSK")));
    EXPECT_EQ(test::readFile(dir_.file("KORVENTAPSILUM.TSK")), "");
}

TEST_F(InDirectory, ExistingDeckIsReadUnchanged) {
    std::string bytes = join(workedLines());
    test::writeFile(dir_.file("KORVENTAPSILUM.TSK"), bytes);
    ::chmod(dir_.file("KORVENTAPSILUM.TSK").c_str(), 0444);  // a read-only deck reads normally
    Read r = readDeck();
    EXPECT_EQ(r.error, 0);
    expectWorkedValues(r.inputs, "read-only deck");
    EXPECT_EQ(test::readFile(dir_.file("KORVENTAPSILUM.TSK")), bytes);
}

TEST_F(InDirectory, DeckThatIsADirectoryIsRefused) {
    ASSERT_EQ(::mkdir(dir_.file("KORVENTAPSILUM.TSK").c_str(), 0777), 0);
    Read r = readDeck();
    EXPECT_EQ(r.error, 6414);
    EXPECT_EQ(label_, ": OPEN(");
    EXPECT_EQ(unit_, "KORVENTAPSILUM.TSK");
}

TEST_F(InDirectory, DeckBehindADanglingLinkIsNotFound) {
    ASSERT_EQ(::symlink("missing/deck", dir_.file("KORVENTAPSILUM.TSK").c_str()), 0);
    Read r = readDeck();
    EXPECT_EQ(r.error, 6416);
}

// A deck read by path never ends the run: values and heading, or the report it would give.
TEST_F(InDirectory, DeckByPathGivesItsValuesHeadingOrFailure) {
    auto lines = workedLines();
    lines[0] = std::string(90, 'H') + "<&\"";  // longer than the 80 bytes of a line
    test::writeFile(dir_.file("long.tsk"), join(lines));
    DeckReading good = korv::readDeck(dir_.file("long.tsk"), MissingDeck::refuse);
    EXPECT_FALSE(good.failure);
    EXPECT_EQ(good.heading, std::string(80, 'H'));
    expectWorkedValues(good.inputs, "deck by path");

    lines = workedLines();
    test::writeFile(dir_.file("worked.tsk"), join(lines, "\n"));
    EXPECT_EQ(korv::readDeck(dir_.file("worked.tsk"), MissingDeck::refuse).heading, lines[0]);
    test::writeFile(dir_.file("cr.tsk"), "TITLE\rHIDDEN\n" + join(lines));
    EXPECT_EQ(korv::readDeck(dir_.file("cr.tsk"), MissingDeck::refuse).heading, "TITLE");

    // Cut short in the values: the report names the path as given.
    const std::string cut = join(lines).substr(0, join(lines).size() - 5);
    test::writeFile(dir_.file("cut.tsk"), cut);
    DeckReading failed = korv::readDeck(dir_.file("cut.tsk"), MissingDeck::refuse);
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(formatRunTimeError(*failed.failure),
              "\r\nrun-time error F6501: READ(" + dir_.file("cut.tsk") + ")\r\n- end of file\r\n");
}

TEST_F(InDirectory, MissingDeckByPathIsRefusedAndNotCreated) {
    DeckReading r = korv::readDeck("absent.tsk", MissingDeck::refuse);
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(formatRunTimeError(*r.failure),
              "\r\nrun-time error F6416: OPEN(absent.tsk)\r\n- file or directory not found\r\n");
    EXPECT_FALSE(test::fileExists(dir_.file("absent.tsk")));
    // The program's own deck is created empty and fails reading, as before.
    DeckReading created = korv::readDeck(kDeckName, MissingDeck::createEmpty);
    ASSERT_TRUE(created.failure);
    EXPECT_EQ(created.failure->number, 6501);
    EXPECT_TRUE(test::fileExists(dir_.file(kDeckName)));
}

// A descriptor open for writing only cannot be read: the deck file's source fails with 6500.
TEST(DescriptorSource, AWriteOnlyDescriptorFailsToRead) {
    int wfd = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(wfd, 0);
    DescriptorSource writeOnly(wfd);
    TextInputFile unreadable(writeOnly, "DECK");
    EXPECT_EQ(unreadable.takeByte(), TextInputFile::kFailed);
    EXPECT_EQ(unreadable.failure(), 6500);
    ::close(wfd);
}

}  // namespace
}  // namespace korv
