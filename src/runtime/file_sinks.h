// The console, standard error and the report file as the program writes them: descriptors.
#pragma once

#include <optional>
#include <string>

#include "core/byte_sink.h"
#include "core/report_file.h"
#include "core/run_time_error.h"

namespace korv {

// An open descriptor (not owned): short writes continued, interrupted ones retried, a failure
// given as the run's error number (6420, ...) and kept as the system's own code for a message
// in the system's words.
class DescriptorSink : public ByteSink {
  public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    int write(std::string_view bytes) override;
    // The system's code (errno, or GetLastError on Windows) of the last failed write, or 0.
    int systemError() const { return systemError_; }

  private:
    int fd_;
    int systemError_ = 0;
};

// The report file opened on disk. An existing file is emptied at the first write.
class ReportFileSink : public ReportSink {
  public:
    ReportFileSink() = default;
    ReportFileSink(const ReportFileSink&) = delete;
    ReportFileSink& operator=(const ReportFileSink&) = delete;
    ~ReportFileSink() override;

    int write(std::string_view bytes) override;
    int empty() override;
    int close() override;

  private:
    friend std::optional<RunTimeError> openReportFileInto(ReportFile& file, ReportFileSink& sink,
                                                          const std::string& path,
                                                          const std::string& inputPath);
    int fd_ = -1;
    bool existed_ = false;
};

// Opens or creates the report file and hands it to file through sink. An existing file is
// opened unchanged and emptied at its first record. A name that leads to the input file
// inputPath (a hard or symbolic link to it) is refused as an access that is not permitted
// (6414), so that the report never overwrites its own input; an empty inputPath guards
// nothing. Returns the failure's report, if the file could not be opened.
std::optional<RunTimeError> openReportFileInto(ReportFile& file, ReportFileSink& sink,
                                               const std::string& path,
                                               const std::string& inputPath = {});

}  // namespace korv
