// The report-file destination and its opening.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/record_destination.h"
#include "support/run_time_error.h"

namespace korv {

// The report file: every record whole with CR LF, through a block of 1024 bytes. A write that
// fails is kept as the file's failure, and nothing is written after it: the run looks at
// failure() after each thing it writes and ends there.
class ReportFile : public RecordDestination {
  public:
    static constexpr std::size_t kBlockSize = 1024;

    ReportFile() = default;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    ~ReportFile() override;

    void writeRecord(std::string_view record) override;

    // Writes the bytes waiting in the block now.
    void writePending();

    // The first failed write's report, if any.
    const std::optional<RunTimeError>& failure() const { return failure_; }

    // Writes what is left in the block and closes the file. Returns 0, or the error number
    // of a failure (the file is closed either way).
    int complete();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

  private:
    friend std::optional<RunTimeError> openReportFileInto(ReportFile& file, const std::string& path,
                                                          const std::string& inputPath);
    int writeBlock();  // 0 or an error number
    int emptyIfNeeded();

    std::string path_;
    int fd_ = -1;
    char block_[kBlockSize] = {};
    std::size_t count_ = 0;
    bool mustEmpty_ = false;
    std::optional<RunTimeError> failure_;
};

// Opens or creates the report file into the given object. An existing file is opened
// unchanged and emptied at its first record. A name that leads to the input file inputPath
// (a hard or symbolic link to it) is refused as an access that is not permitted (6414), so
// that the report never overwrites its own input; an empty inputPath guards nothing. Returns
// the failure's report, if the file could not be opened.
std::optional<RunTimeError> openReportFileInto(ReportFile& file, const std::string& path,
                                               const std::string& inputPath = {});

}  // namespace korv
