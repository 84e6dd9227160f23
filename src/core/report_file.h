// The report-file destination.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_sink.h"
#include "core/record_destination.h"
#include "core/run_time_error.h"

namespace korv {

// Where the report file's bytes go: an opened file, or memory.
class ReportSink : public ByteSink {
  public:
    // Called once, before the first bytes are written: an existing file is emptied then, so
    // that it stays as it was until the report replaces it. Returns 0 or an error number.
    virtual int empty() = 0;
    // Closes the file. Returns 0 or an error number.
    virtual int close() = 0;
};

// The report file: every record whole with CR LF, through a block of 1024 bytes. A write that
// fails is kept as the file's failure, and nothing is written after it: the run looks at
// failure() after each thing it writes and ends there.
class ReportFile : public RecordDestination {
  public:
    static constexpr std::size_t kBlockSize = 1024;

    ReportFile() = default;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Takes the opened file's sink (not owned); path names it in error reports.
    void open(ReportSink& sink, std::string path);

    void writeRecord(std::string_view record) override;

    // Writes the bytes waiting in the block now.
    void writePending();

    // The first failed write's report, if any.
    const std::optional<RunTimeError>& failure() const { return failure_; }

    // Writes what is left in the block and closes the file. Returns 0, or the error number
    // of a failure (the file is closed either way).
    int complete();

    bool isOpen() const { return sink_ != nullptr; }
    const std::string& path() const { return path_; }

  private:
    int writeBlock();  // 0 or an error number
    int emptyIfNeeded();

    ReportSink* sink_ = nullptr;
    std::string path_;
    char block_[kBlockSize] = {};
    std::size_t count_ = 0;
    bool mustEmpty_ = false;
    std::optional<RunTimeError> failure_;
};

// A report file kept in memory.
class MemoryReportSink : public ReportSink {
  public:
    int write(std::string_view bytes) override {
        bytes_.append(bytes);
        return 0;
    }
    int empty() override {
        bytes_.clear();
        return 0;
    }
    int close() override { return 0; }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

}  // namespace korv
