// A sequential text file read as raw bytes divided into records at line feeds.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace korv {

// A failed read: thrown by the file and by the free-form reading of it, with the error number
// of the run-time report. Whoever reads the file turns it into the report or keeps it.
struct ReadFailure {
    int number = 0;
    std::string unitName;
};

class TextInputFile {
  public:
    // Reads from an open descriptor (not owned); unitName names the file in error reports.
    TextInputFile(int fd, std::string unitName);

    // The next byte of the file. A final record without a line feed is complete all the same:
    // the file gives a line feed for it. Throws ReadFailure with 6501 at the end of the file
    // and with 6500 when reading fails.
    int takeByte();

    // The byte takeByte would give, or -1 at the end of the file; throws only for a failed
    // read.
    int peekByte();

    // Skips every byte through the next line feed (or to the end of the file).
    void advanceRecord();

    // The bytes read ahead from the current position on, reading more when none are left;
    // empty at the end of the file, where takeByte decides what follows. Lets a reader take
    // a long run of bytes in one step.
    std::span<const unsigned char> buffered();

    // Moves past the first count of the buffered bytes, none of which may be a line feed.
    void skipBuffered(std::size_t count);

    const std::string& unitName() const { return unitName_; }

    static constexpr std::size_t kBufferSize = 128 * 1024;

  private:
    bool fill();  // false at the end of the file

    int fd_;
    std::string unitName_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool atEnd_ = false;
    bool atRecordStart_ = true;
};

}  // namespace korv
