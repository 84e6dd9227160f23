// A sweep's rows cut into chunks and written in order, the same whoever computes the chunks:
// the worker threads of the program, or the calling thread alone where there are no threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_sink.h"
#include "core/design.h"
#include "core/input_deck.h"
#include "core/sweep/chart.h"
#include "core/sweep/grid.h"
#include "core/sweep/notes.h"
#include "core/sweep/table.h"

namespace korv::sweep {

// One deck's share of a sweep.
struct DeckJob {
    const Grid* grid = nullptr;
    DesignInputs base;      // the deck's values; the varied inputs replace theirs
    std::string deckField;  // the deck's path as its CSV field, with the comma after it
    Fields fields = Fields::exact;
    std::size_t deck = 0;  // the deck's place among the decks, for the chart
};

// Appends the rows of points first .. first+count-1 of the job to text, their chart points
// when points is given, and counts their notes when asked. The calling thread's arithmetic
// must be set up (setUpArithmetic or an ArithmeticScope), as every worker sets up its own.
void computeChunk(const DeckJob& job, std::uint64_t first, std::uint64_t count, std::string& text,
                  std::vector<ChartPoint>* points, NoteCounts* notes = nullptr);

// What is swept and how it is written, whoever computes it.
struct SweepRequest {
    const Grid* grid = nullptr;
    std::vector<std::string> decks;  // the decks' names, as the table's deck column gives them
    Fields fields = Fields::exact;
    bool keepChart = false;
    ByteSink* progress = nullptr;   // where the progress line is shown, if anywhere
    bool clearBeforeTable = false;  // the table goes to the terminal of the progress line
    // Only the shard-th of shards contiguous parts of the rows over all decks (the header only
    // with the first): the parts' tables, one after the other, are the whole table.
    std::uint64_t shard = 1;
    std::uint64_t shards = 1;
};

struct SweepOutcome {
    bool deckFailed = false;   // a deck could not be read (its report went to errors)
    bool writeFailed = false;  // the table could not be written; the sweep stopped there
    std::string refused;       // why a worker thread could not be started; the sweep stopped
    std::vector<ChartPoint> chart;
    std::string title;                       // the first deck read's first heading line
    std::optional<DesignInputs> deckInputs;  // the first deck read's own values
    std::vector<std::string> curveLabels;    // the second varied input's values as written
};

// What is computed for one chunk.
struct ChunkResult {
    std::string text;
    std::vector<ChartPoint> points;
    std::uint64_t computed = 0;  // points computed (none when the deck could not be read)
    // With a deck's first chunk: its heading line, or its run-time error report.
    std::string heading;
    std::string failure;
    DesignInputs inputs;  // with a deck's first chunk: the deck's own values
    NoteCounts notes;
};

// The request's rows in chunks of at most chunkPoints points, each deck's rows in whole chunks
// of its own: the chunks are numbered over all decks in the table's order.
class SweepPlan {
  public:
    SweepPlan(const SweepRequest& request, std::uint64_t chunkPoints);
    std::uint64_t chunks() const { return chunks_; }
    // The place of chunk c's deck among the decks that have rows in the part written: the
    // chunks of one such deck all share it, and it grows with c.
    std::uint64_t shareOf(std::uint64_t c) const;
    // The place among the request's decks of the deck of that share.
    std::size_t deckOf(std::uint64_t share) const { return shares_[share].deck; }
    // Computes chunk c, its deck read as reading, on a thread whose arithmetic is set up (a
    // worker does it once a chunk, before it reads the deck; write() does it on its own thread).
    void produce(std::uint64_t c, const DeckReading& reading, ChunkResult& result) const;
    // Writes the header and then the chunks taken in order; start runs after the header and
    // may refuse the sweep (its reason, or empty), take(c, result) hands over chunk c.
    SweepOutcome write(ByteSink& table, ByteSink& errors, const std::function<std::string()>& start,
                       const std::function<void(std::uint64_t, ChunkResult&)>& take) const;

  private:
    // One deck's rows in the part being written: points first .. first+count-1 of its grid, as
    // the chunks firstChunk .. firstChunk+chunks-1.
    struct DeckShare {
        std::size_t deck;
        std::uint64_t first;
        std::uint64_t count;
        std::uint64_t firstChunk;
        std::uint64_t chunks;
    };
    const SweepRequest& request_;
    std::uint64_t chunkPoints_;
    std::vector<DeckShare> shares_;
    std::uint64_t chunks_ = 0;
    int128 begin_ = 0;
    int128 end_ = 0;
};

// Reads the deck at the place given among the request's decks.
using DeckReader = std::function<DeckReading(std::size_t deck)>;

// The whole sweep computed on the calling thread alone: the same table, reports and chart as
// any number of worker threads give. Each deck is read once, through read.
SweepOutcome runSweepAlone(const SweepRequest& request, const DeckReader& read, ByteSink& table,
                           ByteSink& errors);

// The design chart of the sweep's outcome over the grid and that many decks, as the SVG
// document, with the pitch ratio targetPd drawn when given.
std::string drawChart(const Grid& grid, const SweepOutcome& outcome, std::size_t decks,
                      std::optional<double> targetPd = std::nullopt);

// The design chart of the results, or the chart of the admissible region of a solve.
enum class ChartKind { design, region };

// Why the chart cannot be drawn for the grid over that many decks, or none when it can.
std::optional<UsageError> chartRefusal(const Grid& grid, std::size_t decks,
                                       ChartKind kind = ChartKind::design);

}  // namespace korv::sweep
