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

}  // namespace korv::sweep
