// A sweep: every point of the grid over every deck, computed by worker threads and written
// in order as the CSV table while it is computed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "check/design.h"
#include "sweep/chart.h"
#include "sweep/grid.h"
#include "sweep/table.h"

namespace korv::sweep {

// Where the table, the chart and the error reports go. Every write is checked.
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

// One deck's share of a sweep.
struct DeckJob {
    const Grid* grid = nullptr;
    DesignInputs base;      // the deck's values; the varied inputs replace theirs
    std::string deckField;  // the deck's path as its CSV field, with the comma after it
    Fields fields = Fields::exact;
    bool keepChart = false;
};

// Appends the rows of points first .. first+count-1 of the job to text, and their chart points
// when the job keeps them. Sets up the calling thread's arithmetic first, as every worker
// thread must for itself.
void computeChunk(const DeckJob& job, std::uint64_t first, std::uint64_t count, std::string& text,
                  std::vector<ChartPoint>* points);

// Starts one worker thread running work. Throws std::system_error when the system refuses the
// thread, as std::thread's constructor does.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

struct SweepSettings {
    const Grid* grid = nullptr;
    std::vector<std::string> decks;
    Fields fields = Fields::exact;
    unsigned jobs = 1;
    bool keepChart = false;
    bool progress = false;  // show the progress line on standard error
    ThreadStarter startThread = [](std::function<void()> work) {
        return std::thread(std::move(work));
    };
};

struct SweepOutcome {
    bool deckFailed = false;   // a deck could not be read (its report went to errors)
    bool writeFailed = false;  // the table could not be written; the sweep stopped there
    std::string refused;       // why a worker thread could not be started; the sweep stopped
    std::vector<ChartPoint> chart;
    std::string title;                     // the first deck read's first heading line
    std::vector<std::string> curveLabels;  // the second varied input's values as written
};

// Writes the header and then every deck's rows, in order, to the table; a deck that cannot
// be read has its run-time report written to errors and the others are still swept.
SweepOutcome runSweep(const SweepSettings& settings, ByteSink& table, ByteSink& errors);

}  // namespace korv::sweep
