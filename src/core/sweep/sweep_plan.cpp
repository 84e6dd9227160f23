#include "core/sweep/sweep_plan.h"

#include <algorithm>
#include <utility>

#include "core/arithmetic.h"
#include "core/run_time_error.h"
#include "core/sizing.h"
#include "core/sweep/chart_inputs.h"
#include "core/sweep/progress.h"

namespace korv::sweep {

namespace {

// The chart shows at most this many points: beyond it a browser draws it too slowly and its
// file grows past what a reader can open.
constexpr std::uint64_t kMostChartPoints = 100000;

// Where the k-th of n parts of rows ends: rows * k / n rounded down, without overflow.
int128 partEnd(int128 rows, std::uint64_t k, std::uint64_t n) {
    int128 whole = rows / static_cast<int128>(n);
    int128 rest = rows % static_cast<int128>(n);
    return whole * static_cast<int128>(k) + rest * static_cast<int128>(k) / static_cast<int128>(n);
}

// A value of the second varied input as the table writes it, for the chart's legend.
std::string labelOf(const Axis& axis, std::uint64_t i) {
    std::string label;
    appendInputText(label, axis.input(), axis.value(i));
    return label;
}

}  // namespace

void computeChunk(const DeckJob& job, std::uint64_t first, std::uint64_t count, std::string& text,
                  std::vector<ChartPoint>* points, NoteCounts* notes) {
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
        if (notes != nullptr) {
            notes->add(inputs, c);
        }
        if (points != nullptr) {
            // A charted grid has at most 100000 points, so the curve's index fits.
            points->push_back(chartPoint(inputs, axes[0].input(),
                                         axes.size() > 1 ? static_cast<std::size_t>(index[1]) : 0,
                                         c, job.deck));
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

SweepPlan::SweepPlan(const SweepRequest& request, std::uint64_t chunkPoints)
    : request_(request), chunkPoints_(chunkPoints) {
    const Grid& grid = *request.grid;
    // The rows are numbered over all decks, each deck's points in order; this run writes
    // rows begin .. end-1, the shard-th of the shards parts.
    const int128 rows =
        static_cast<int128>(grid.size()) * static_cast<int128>(request.decks.size());
    begin_ = partEnd(rows, request.shard - 1, request.shards);
    end_ = partEnd(rows, request.shard, request.shards);
    for (std::size_t d = 0; d < request.decks.size(); ++d) {
        const int128 deckBegin = static_cast<int128>(grid.size()) * static_cast<int128>(d);
        const int128 first = std::max(begin_, deckBegin);
        const int128 last = std::min(end_, deckBegin + static_cast<int128>(grid.size()));
        if (first >= last) {
            continue;  // none of this deck's rows are in the part: the deck is not read
        }
        const auto count = static_cast<std::uint64_t>(last - first);
        const std::uint64_t deckChunks = (count + chunkPoints - 1) / chunkPoints;
        if (chunks_ > UINT64_MAX / 2 - deckChunks) {
            break;  // beyond any sweep that could end; never reached
        }
        shares_.push_back(
            {d, static_cast<std::uint64_t>(first - deckBegin), count, chunks_, deckChunks});
        chunks_ += deckChunks;
    }
}

std::uint64_t SweepPlan::shareOf(std::uint64_t c) const {
    const auto share = std::upper_bound(shares_.begin(), shares_.end(), c,
                                        [](std::uint64_t chunk, const DeckShare& s) {
                                            return chunk < s.firstChunk;
                                        }) -
                       1;
    return static_cast<std::uint64_t>(share - shares_.begin());
}

void SweepPlan::produce(std::uint64_t c, const DeckReading& reading, ChunkResult& result) const {
    const DeckShare& share = shares_[shareOf(c)];
    if (c == share.firstChunk) {
        result.heading = reading.heading;
        result.failure = reading.failure ? formatRunTimeError(*reading.failure) : "";
        result.inputs = reading.inputs;
    }
    if (reading.failure) {
        return;
    }
    DeckJob job;
    job.base = reading.inputs;
    job.grid = request_.grid;
    job.deckField = csvField(request_.decks[share.deck]) + ",";
    job.fields = request_.fields;
    job.deck = share.deck;
    const std::uint64_t k = c - share.firstChunk;
    result.computed = std::min(chunkPoints_, share.count - k * chunkPoints_);
    computeChunk(job, share.first + k * chunkPoints_, result.computed, result.text,
                 request_.keepChart ? &result.points : nullptr, &result.notes);
}

SweepOutcome SweepPlan::write(ByteSink& table, ByteSink& errors,
                              const std::function<std::string()>& start,
                              const std::function<void(std::uint64_t, ChunkResult&)>& take) const {
    ArithmeticScope arithmetic;  // the curve labels are converted on this thread
    SweepOutcome outcome;
    const Grid& grid = *request_.grid;
    if (request_.keepChart && grid.axes().size() > 1) {
        const Axis& second = grid.axes()[1];
        for (std::uint64_t i = 0; i < second.size(); ++i) {
            outcome.curveLabels.push_back(labelOf(second, i));
        }
    } else {
        outcome.curveLabels.push_back("");
    }
    Progress progress(request_.progress, static_cast<double>(end_ - begin_));
    if (request_.shard == 1 && table.write(tableHeader()) != 0) {
        outcome.writeFailed = true;
        return outcome;
    }
    outcome.refused = start();
    if (!outcome.refused.empty()) {
        progress.clear();
        return outcome;
    }
    bool titled = false;
    bool failed = false;  // the deck of the chunks being taken could not be read
    ChunkResult result;
    NoteCounts notes;  // of the deck being taken
    std::size_t s = 0;
    for (std::uint64_t c = 0; c < chunks_; ++c) {
        while (s + 1 < shares_.size() && shares_[s + 1].firstChunk <= c) {
            ++s;
        }
        take(c, result);
        if (c == shares_[s].firstChunk) {
            notes = NoteCounts{};
            failed = !result.failure.empty();
            if (failed) {
                progress.clear();
                (void)errors.write(result.failure);
                outcome.deckFailed = true;
            } else if (!titled) {
                outcome.title = result.heading;
                outcome.deckInputs = result.inputs;
                titled = true;
            }
        }
        if (failed) {
            const std::uint64_t k = c - shares_[s].firstChunk;
            progress.skip(
                static_cast<double>(std::min(chunkPoints_, shares_[s].count - k * chunkPoints_)));
            continue;
        }
        if (!progress.writeRows(table, result.text, request_.clearBeforeTable)) {
            outcome.writeFailed = true;
            return outcome;
        }
        outcome.chart.insert(outcome.chart.end(), result.points.begin(), result.points.end());
        progress.advance(result.computed);
        // Once a deck's rows are all written, its notes, once.
        notes.merge(result.notes);
        if (c + 1 == shares_[s].firstChunk + shares_[s].chunks) {
            if (const std::string lines = noteLines(request_.decks[shares_[s].deck], notes);
                !lines.empty()) {
                progress.clear();
                (void)errors.write(lines);
            }
        }
    }
    progress.clear();
    return outcome;
}

SweepOutcome runSweepAlone(const SweepRequest& request, const DeckReader& read, ByteSink& table,
                           ByteSink& errors) {
    // The chunks only bound the text held at once; they change no byte of the table.
    constexpr std::uint64_t kChunkPoints = 2048;
    SweepPlan plan(request, kChunkPoints);
    std::uint64_t readShare = UINT64_MAX;
    DeckReading reading;
    return plan.write(
        table, errors, [] { return std::string(); },
        [&](std::uint64_t c, ChunkResult& result) {
            const std::uint64_t share = plan.shareOf(c);
            if (share != readShare) {
                reading = read(plan.deckOf(share));
                readShare = share;
            }
            result = ChunkResult{};
            plan.produce(c, reading, result);
        });
}

std::string drawChart(const Grid& grid, const SweepOutcome& outcome, std::size_t decks,
                      std::optional<double> targetPd) {
    ChartTexts texts;
    texts.title = outcome.title;
    texts.xName = std::string(inputName(grid.axes()[0].input()));
    texts.xIsBladeNumber = grid.axes()[0].input() == Input::Z;
    if (grid.axes().size() > 1) {
        texts.curveName = std::string(inputName(grid.axes()[1].input()));
    }
    texts.curveLabels = outcome.curveLabels;
    texts.targetPd = targetPd;
    if (outcome.deckInputs) {
        texts.fixedInputs = fixedInputItems(*outcome.deckInputs, grid.axes());
        if (decks > 1 && !texts.fixedInputs.empty()) {
            texts.fixedInputs.insert(texts.fixedInputs.begin(), "first deck:");
        }
        ArithmeticScope arithmetic;
        texts.deckPoint = deckPoint(*outcome.deckInputs, grid.axes()[0].input());
    }
    return renderChart(texts, outcome.chart);
}

std::optional<UsageError> chartRefusal(const Grid& grid, std::size_t decks, ChartKind kind) {
    if (kind == ChartKind::region) {
        if (grid.axes().size() > 1) {
            return UsageError{
                "--svg: the chart of the admissible region shows at most one varied input"};
        }
    } else if (grid.axes().empty()) {
        return UsageError{"--svg: the chart needs at least one --vary"};
    }
    if (grid.axes().size() > 2) {
        return UsageError{"--svg: the chart shows at most two varied inputs"};
    }
    if (grid.size() > kMostChartPoints / decks) {
        return UsageError{"--svg: the chart shows at most 100000 points"};
    }
    return std::nullopt;
}

}  // namespace korv::sweep
