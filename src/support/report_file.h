// The report-file destination and its opening.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/record_destination.h"
#include "support/run_end.h"

namespace korv {

// The report file: every record whole with CR LF, through a block of 1024 bytes.
class ReportFile : public RecordDestination, public RunEndCompletion {
  public:
    static constexpr std::size_t kBlockSize = 1024;

    ReportFile() = default;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    ~ReportFile() override;

    void writeRecord(std::string_view record) override;

    // Writes the bytes waiting in the block now; a failure ends the run.
    void writePending();

    // Writes what is left in the block and closes the file. Returns 0, or the error number
    // of a failure (the file is closed either way).
    int complete();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // At the end of the run: complete().
    int completeAtRunEnd() override { return complete(); }
    std::string_view unitName() const override { return path_; }

  private:
    friend ReportFile* openReportFileInto(ReportFile& file, const std::string& path,
                                          const std::string& inputPath);
    int writeBlock();  // 0 or an error number
    int emptyIfNeeded();

    std::string path_;
    int fd_ = -1;
    char block_[kBlockSize] = {};
    std::size_t count_ = 0;
    bool mustEmpty_ = false;
};

// Opens or creates the report file into the given object. An existing file is opened
// unchanged and emptied at its first record. A name that leads to the input file inputPath
// (a hard or symbolic link to it) is refused as an access that is not permitted (6414), so
// that the report never overwrites its own input; an empty inputPath guards nothing. Failure
// ends the run.
ReportFile* openReportFileInto(ReportFile& file, const std::string& path,
                               const std::string& inputPath = {});

}  // namespace korv
