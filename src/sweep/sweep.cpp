#include "sweep/sweep.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "check/input_deck.h"
#include "check/sizing.h"
#include "support/arithmetic.h"
#include "support/posix_io.h"
#include "support/run_time_error.h"

namespace korv::sweep {

namespace {

constexpr std::uint64_t kChunkPoints = 2048;

// The self-overwriting progress line: share done, points per second, time left. Shown only
// after half a second, and cleared at the end.
class Progress {
  public:
    Progress(bool enabled, std::uint64_t total)
        : enabled_(enabled), total_(total), start_(Clock::now()) {}

    void advance(std::uint64_t points) {
        done_ += points;
        if (!enabled_) {
            return;
        }
        auto now = Clock::now();
        double elapsed = std::chrono::duration<double>(now - start_).count();
        if (elapsed < 0.5 || (shown_ && now - lastShown_ < std::chrono::milliseconds(200))) {
            return;
        }
        lastShown_ = now;
        double rate = static_cast<double>(done_) / elapsed;
        double share = total_ == 0 ? 1.0 : static_cast<double>(done_) / static_cast<double>(total_);
        long left = rate > 0 ? static_cast<long>(static_cast<double>(total_ - done_) / rate) : 0;
        char line[128];
        int n = std::snprintf(line, sizeof line, "\r%5.1f%% done, %.0f points/s, %ld:%02ld left ",
                              share * 100.0, rate, left / 60, left % 60);
        if (n > 0) {
            std::size_t size = std::min(static_cast<std::size_t>(n), sizeof line - 1);
            width_ = std::max(width_, size);
            (void)writeAll(STDERR_FILENO, line, size);
            shown_ = true;
        }
    }

    // Removes the line, before an error report and at the end.
    void clear() {
        if (!shown_) {
            return;
        }
        // Built in place: g++ 12 at -O3 warns falsely (-Wrestrict) on "\r" + string.
        std::string blank(width_ + 2, ' ');
        blank.front() = '\r';
        blank.back() = '\r';
        (void)writeAll(STDERR_FILENO, blank.data(), blank.size());
        shown_ = false;
    }

  private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    Clock::time_point start_;
    Clock::time_point lastShown_;
    bool shown_ = false;
    std::size_t width_ = 0;
};

// The chunks of one deck in flight between the workers and the writer. Workers take chunks in
// order but only a window ahead of the writer, so memory stays bounded whatever the grid.
class ChunkPipeline {
  public:
    ChunkPipeline(const DeckJob& job, unsigned jobs)
        : job_(job),
          chunks_((job.grid->size() + kChunkPoints - 1) / kChunkPoints),
          window_(2 * static_cast<std::uint64_t>(jobs) + 2),
          slots_(window_) {
        unsigned workers = static_cast<unsigned>(std::min<std::uint64_t>(jobs, chunks_));
        for (unsigned i = 0; i < workers; ++i) {
            threads_.emplace_back([this] { work(); });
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

    std::uint64_t chunks() const { return chunks_; }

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
        space_.notify_all();
    }

  private:
    struct Slot {
        std::string text;
        std::vector<ChartPoint> points;
        bool ready = false;
    };

    void work() {
        std::string text;
        std::vector<ChartPoint> points;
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
            text.clear();
            points.clear();
            std::uint64_t first = c * kChunkPoints;
            std::uint64_t count = std::min(kChunkPoints, job_.grid->size() - first);
            computeChunk(job_, first, count, text, job_.keepChart ? &points : nullptr);
            {
                std::lock_guard lock(mutex_);
                Slot& slot = slots_[c % window_];
                slot.text.swap(text);
                slot.points.swap(points);
                slot.ready = true;
            }
            ready_.notify_all();
        }
    }

    const DeckJob& job_;
    const std::uint64_t chunks_;
    const std::uint64_t window_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable ready_;  // a slot was filled
    std::condition_variable space_;  // the writer moved on, or the pipeline stops
    std::uint64_t next_ = 0;         // the next chunk a worker takes
    std::uint64_t written_ = 0;      // chunks handed to the writer
    bool stop_ = false;
    std::vector<std::thread> threads_;  // last: started once everything above exists
};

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
    InputColumns columns;
    for (std::uint64_t p = 0; p < count; ++p) {
        Calculation c = calculate(inputs);
        appendRow(text, job.deckField, inputs, c, job.fields, columns);
        if (points != nullptr) {
            ChartPoint point{inputAsDouble(inputs, axes[0].input()), axes.size() > 1 ? index[1] : 0,
                             std::nullopt, std::nullopt};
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
    Progress progress(settings.progress, grid.size() * settings.decks.size());
    if (!table.write(kHeader)) {
        outcome.writeFailed = true;
        return outcome;
    }
    bool titled = false;
    std::string text;
    std::vector<ChartPoint> points;
    for (const std::string& path : settings.decks) {
        DeckReading reading = readDeck(path, MissingDeck::refuse);
        if (reading.failure) {
            progress.clear();
            (void)errors.write(formatRunTimeError(*reading.failure));
            outcome.deckFailed = true;
            progress.advance(grid.size());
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
        ChunkPipeline pipeline(job, settings.jobs);
        for (std::uint64_t c = 0; c < pipeline.chunks(); ++c) {
            pipeline.take(c, text, points);
            if (!table.write(text)) {
                progress.clear();
                outcome.writeFailed = true;
                return outcome;
            }
            outcome.chart.insert(outcome.chart.end(), points.begin(), points.end());
            progress.advance(std::min(kChunkPoints, grid.size() - c * kChunkPoints));
        }
    }
    progress.clear();
    return outcome;
}

}  // namespace korv::sweep
