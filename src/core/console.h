// The console destination.
#pragma once

#include <optional>
#include <string_view>

#include "core/byte_sink.h"
#include "core/record_destination.h"
#include "core/run_time_error.h"

namespace korv {

// The console with carriage control by the first character of each record. Each record's
// prefix and text reach the sink in one write when the record ends. A write that fails is kept
// as the console's failure, and the console writes nothing after it: the run looks at
// failure() after each thing it writes and ends there.
class ConsoleDestination : public RecordDestination {
  public:
    explicit ConsoleDestination(ByteSink& sink) : sink_(sink) {}

    void writeRecord(std::string_view record) override;
    bool lineOpen() const { return lineOpen_; }

    // Writes bytes to the console as they stand.
    void writeBytes(std::string_view bytes);

    // The first failed write's report, if any.
    const std::optional<RunTimeError>& failure() const { return failure_; }

    // At the end of the run: ends the open line. A failure is not reported (the run is
    // already ending, and the console is where it would show).
    void endOpenLine();

  private:
    ByteSink& sink_;
    bool lineOpen_ = false;
    std::optional<RunTimeError> failure_;
};

}  // namespace korv
