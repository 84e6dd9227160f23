// The console destination.
#pragma once

#include <string_view>

#include "support/record_destination.h"
#include "support/run_end.h"

namespace korv {

// Standard output with carriage control by the first character of each record. Each record's
// prefix and text reach standard output in one write when the record ends.
class ConsoleDestination : public RecordDestination, public RunEndCompletion {
  public:
    explicit ConsoleDestination(int fd = 1) : fd_(fd) {}
    void writeRecord(std::string_view record) override;
    bool lineOpen() const { return lineOpen_; }
    // Writes bytes to the console as they stand; a failure ends the run.
    void writeBytes(std::string_view bytes);
    int fd() const { return fd_; }

    // At the end of the run: ends the open line. A failure is not reported (the run is
    // already ending, and the console is where it would show).
    int completeAtRunEnd() override;
    std::string_view unitName() const override;

  private:
    int fd_;
    bool lineOpen_ = false;
};

}  // namespace korv
