// Where the sweep's bytes go: the table, the chart, error reports and the progress line.
#pragma once

#include <string_view>

namespace korv::sweep {

// Every write is checked.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // False when the write failed; the sink keeps why.
    virtual bool write(std::string_view bytes) = 0;
};

// A descriptor, written whole through short and interrupted writes.
class FileSink : public ByteSink {
  public:
    explicit FileSink(int fd) : fd_(fd) {}
    bool write(std::string_view bytes) override;
    int error() const { return error_; }  // the errno of the failed write, or 0

  private:
    int fd_;
    int error_ = 0;
};

}  // namespace korv::sweep
