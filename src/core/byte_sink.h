// Where bytes go: the console, the report file and the error reports of the check (standard
// output, a file or standard error for the program, memory for a run computed in place), and
// the sweep's table, chart, messages and progress line.
#pragma once

#include <string>
#include <string_view>

namespace korv {

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes all the bytes. Returns 0, or the error number of the failure (6420, 6422, ...).
    virtual int write(std::string_view bytes) = 0;
};

// Bytes kept in memory; never fails.
class MemorySink : public ByteSink {
  public:
    int write(std::string_view bytes) override {
        bytes_.append(bytes);
        return 0;
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

}  // namespace korv
