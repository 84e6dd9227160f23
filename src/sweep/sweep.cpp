#include "sweep/sweep.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "check/input_deck.h"
#include "check/sizing.h"
#include "support/arithmetic.h"
#include "support/posix_io.h"
#include "support/run_time_error.h"
#include "sweep/progress.h"

namespace korv::sweep {

namespace {

// The rows computed but not yet written are bounded in all, whatever the number of workers:
// each worker may be a chunk or two ahead of the writer, so the chunks get smaller as the
// workers get more. About 260 bytes a row, 8.5 MB of rows in flight at most.
constexpr std::uint64_t kMostPointsInFlight = 32768;
constexpr std::uint64_t kLargestChunk = 2048;
constexpr std::uint64_t kSmallestChunk = 16;

// The chunks of one deck in flight between the workers and the writer. Workers take chunks in
// order but only a window ahead of the writer, so memory stays bounded whatever the grid.
class ChunkPipeline {
  public:
    // Points first .. first+count-1 of the job's grid.
    ChunkPipeline(const DeckJob& job, std::uint64_t first, std::uint64_t count, unsigned jobs,
                  const ThreadStarter& startThread)
        : job_(job),
          first_(first),
          count_(count),
          window_(2 * static_cast<std::uint64_t>(jobs) + 2),
          chunkPoints_(std::clamp(kMostPointsInFlight / window_, kSmallestChunk, kLargestChunk)),
          chunks_((count + chunkPoints_ - 1) / chunkPoints_),
          slots_(window_) {
        unsigned workers = static_cast<unsigned>(std::min<std::uint64_t>(jobs, chunks_));
        for (unsigned i = 0; i < workers; ++i) {
            try {
                threads_.push_back(startThread([this] { work(); }));
            } catch (const std::system_error& e) {
                // The workers already running are stopped and joined by the destructor.
                refused_ =
                    std::string("cannot start a worker thread: ") + std::strerror(e.code().value());
                break;
            }
        }
    }

    ~ChunkPipeline() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        space_.notify_all();
        for (auto& t : threads_) {
            t.join();
        }
    }

    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // Why not every worker could be started, or empty.
    const std::string& refused() const { return refused_; }

    std::uint64_t chunks() const { return chunks_; }
    std::uint64_t pointsOf(std::uint64_t c) const {
        return std::min(chunkPoints_, count_ - c * chunkPoints_);
    }

    // Waits for chunk c (taken in order) and hands over its text and chart points.
    void take(std::uint64_t c, std::string& text, std::vector<ChartPoint>& points) {
        Slot& slot = slots_[c % window_];
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return slot.ready; });
        text.swap(slot.text);
        points.swap(slot.points);
        slot.ready = false;
        written_ = c + 1;
        lock.unlock();
        space_.notify_one();  // one more chunk may be taken
    }

  private:
    struct Slot {
        std::string text;
        std::vector<ChartPoint> points;
        bool ready = false;
    };

    void work() {
        for (;;) {
            std::uint64_t c;
            {
                std::unique_lock lock(mutex_);
                space_.wait(
                    lock, [&] { return stop_ || next_ >= chunks_ || next_ < written_ + window_; });
                if (stop_ || next_ >= chunks_) {
                    return;
                }
                c = next_++;
            }
            // Fresh buffers: a worker keeps none of its own between chunks, so the buffers
            // alive are only those of the chunks in flight.
            std::string text;
            std::vector<ChartPoint> points;
            computeChunk(job_, first_ + c * chunkPoints_, pointsOf(c), text,
                         job_.keepChart ? &points : nullptr);
            {
                std::lock_guard lock(mutex_);
                Slot& slot = slots_[c % window_];
                slot.text = std::move(text);
                slot.points = std::move(points);
                slot.ready = true;
            }
            ready_.notify_one();  // only the writer waits for a filled slot
        }
    }

    const DeckJob& job_;
    const std::uint64_t first_;
    const std::uint64_t count_;
    const std::uint64_t window_;
    const std::uint64_t chunkPoints_;
    const std::uint64_t chunks_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable ready_;  // a slot was filled
    std::condition_variable space_;  // the writer moved on, or the pipeline stops
    std::uint64_t next_ = 0;         // the next chunk a worker takes
    std::uint64_t written_ = 0;      // chunks handed to the writer
    bool stop_ = false;
    std::string refused_;
    std::vector<std::thread> threads_;  // last: started once everything above exists
};

// Where the k-th of n parts of rows ends: rows * k / n rounded down, without overflow.
int128 partEnd(int128 rows, std::uint64_t k, std::uint64_t n) {
    int128 whole = rows / static_cast<int128>(n);
    int128 rest = rows % static_cast<int128>(n);
    return whole * static_cast<int128>(k) + rest * static_cast<int128>(k) / static_cast<int128>(n);
}

std::string labelOf(const Axis& axis, std::uint64_t i) {
    InputValue v = axis.value(i);
    char buffer[32];
    auto result = axis.input() == Input::Z
                      ? std::to_chars(buffer, buffer + sizeof buffer, v.integer)
                      : std::to_chars(buffer, buffer + sizeof buffer, v.real);
    return std::string(buffer, result.ptr);
}

}  // namespace

bool FileSink::write(std::string_view bytes) {
    if (error_ != 0) {
        return false;
    }
    error_ = writeAll(fd_, bytes.data(), bytes.size());
    return error_ == 0;
}

void computeChunk(const DeckJob& job, std::uint64_t first, std::uint64_t count, std::string& text,
                  std::vector<ChartPoint>* points) {
    setUpArithmetic();
    const std::vector<Axis>& axes = job.grid->axes();
    std::vector<std::uint64_t> index = job.grid->indices(first);
    DesignInputs inputs = job.base;
    for (std::size_t a = 0; a < axes.size(); ++a) {
        setInput(inputs, axes[a].input(), axes[a].value(index[a]));
    }
    for (std::uint64_t p = 0; p < count; ++p) {
        Calculation c = calculate(inputs);
        appendRow(text, job.deckField, inputs, c, job.fields);
        if (points != nullptr) {
            ChartPoint point{inputAsDouble(inputs, axes[0].input()), axes.size() > 1 ? index[1] : 0,
                             std::nullopt, std::nullopt, job.deck};
            if (c.linesDone > static_cast<std::size_t>(ResultLine::AeAoKeller)) {
                point.aeao = c.results.AeAoKeller;
            }
            if (c.linesDone > static_cast<std::size_t>(ResultLine::PD)) {
                point.pd = c.results.PD;
            }
            points->push_back(point);
        }
        // The next point: the innermost input moves first.
        for (std::size_t a = axes.size(); a-- > 0;) {
            if (++index[a] < axes[a].size()) {
                setInput(inputs, axes[a].input(), axes[a].value(index[a]));
                break;
            }
            index[a] = 0;
            setInput(inputs, axes[a].input(), axes[a].value(0));
        }
    }
}

SweepOutcome runSweep(const SweepSettings& settings, ByteSink& table, ByteSink& errors) {
    ArithmeticScope arithmetic;  // the decks' values are converted on this thread
    SweepOutcome outcome;
    const Grid& grid = *settings.grid;
    if (settings.keepChart && grid.axes().size() > 1) {
        const Axis& second = grid.axes()[1];
        for (std::uint64_t i = 0; i < second.size(); ++i) {
            outcome.curveLabels.push_back(labelOf(second, i));
        }
    } else {
        outcome.curveLabels.push_back("");
    }
    // The rows are numbered over all decks, each deck's points in order; this run writes
    // rows begin .. end-1, the shard-th of the shards parts.
    const int128 rows =
        static_cast<int128>(grid.size()) * static_cast<int128>(settings.decks.size());
    const int128 begin = partEnd(rows, settings.shard - 1, settings.shards);
    const int128 end = partEnd(rows, settings.shard, settings.shards);
    Progress progress(settings.progress, static_cast<double>(end - begin));
    if (settings.shard == 1 && !table.write(kHeader)) {
        outcome.writeFailed = true;
        return outcome;
    }
    bool titled = false;
    std::string text;
    std::vector<ChartPoint> points;
    for (std::size_t d = 0; d < settings.decks.size(); ++d) {
        const int128 deckBegin = static_cast<int128>(grid.size()) * static_cast<int128>(d);
        const int128 first = std::max(begin, deckBegin);
        const int128 last = std::min(end, deckBegin + static_cast<int128>(grid.size()));
        if (first >= last) {
            continue;  // none of this deck's rows are in the part: the deck is not read
        }
        const std::string& path = settings.decks[d];
        DeckReading reading = readDeck(path, MissingDeck::refuse);
        if (reading.failure) {
            progress.clear();
            (void)errors.write(formatRunTimeError(*reading.failure));
            outcome.deckFailed = true;
            progress.skip(static_cast<double>(last - first));
            continue;
        }
        if (!titled) {
            outcome.title = reading.heading;
            titled = true;
        }
        DeckJob job;
        job.grid = &grid;
        job.base = reading.inputs;
        job.deckField = csvField(path) + ",";
        job.fields = settings.fields;
        job.keepChart = settings.keepChart;
        job.deck = d;
        ChunkPipeline pipeline(job, static_cast<std::uint64_t>(first - deckBegin),
                               static_cast<std::uint64_t>(last - first), settings.jobs,
                               settings.startThread);
        if (!pipeline.refused().empty()) {
            progress.clear();
            outcome.refused = pipeline.refused();
            return outcome;
        }
        for (std::uint64_t c = 0; c < pipeline.chunks(); ++c) {
            pipeline.take(c, text, points);
            if (settings.clearBeforeTable) {
                progress.clear();
            }
            if (!table.write(text)) {
                progress.clear();
                outcome.writeFailed = true;
                return outcome;
            }
            outcome.chart.insert(outcome.chart.end(), points.begin(), points.end());
            progress.advance(pipeline.pointsOf(c));
        }
    }
    progress.clear();
    return outcome;
}

}  // namespace korv::sweep
