#include "programs/sweep/sweep.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "core/arithmetic.h"
#include "programs/sweep/ordered_pipeline.h"
#include "runtime/deck_file.h"

namespace korv::sweep {

namespace {

// The rows computed but not yet written are bounded in all, whatever the number of workers:
// each worker may be a chunk or two ahead of the writer, so the chunks get smaller as the
// workers get more. About 260 bytes a row, 4.3 MB of rows in flight at most.
constexpr std::uint64_t kMostPointsInFlight = 16384;
constexpr std::uint64_t kLargestChunk = 2048;
constexpr std::uint64_t kSmallestChunk = 8;

// The decks being swept, each read once by the first worker that needs it. Each deck has at
// least one chunk, so the decks with chunks in flight are never more than the window plus
// one: a ring of that many places holds them, a place taken over only once the writer has
// taken every chunk of the deck that held it.
class DeckReadings {
  public:
    explicit DeckReadings(std::uint64_t places) : places_(places) {}

    // The reading of share s of the decks, read now if it is not yet.
    DeckReading get(std::uint64_t s, const std::string& path) {
        Place& place = places_[s % places_.size()];
        std::lock_guard lock(place.mutex);
        if (place.share != s) {
            place.reading = readDeck(path, MissingDeck::refuse);
            place.share = s;
        }
        return place.reading;
    }

  private:
    struct Place {
        std::mutex mutex;
        std::uint64_t share = UINT64_MAX;
        DeckReading reading;
    };
    std::vector<Place> places_;
};

}  // namespace

SweepOutcome runSweep(const SweepSettings& settings, ByteSink& table, ByteSink& errors) {
    // One pool of workers serves all decks' chunks, reading each deck as its first chunk
    // comes up.
    const std::uint64_t window = 2 * static_cast<std::uint64_t>(settings.jobs) + 2;
    const std::uint64_t chunkPoints =
        std::clamp(kMostPointsInFlight / window, kSmallestChunk, kLargestChunk);
    const SweepPlan plan(settings, chunkPoints);
    DeckReadings readings(window + 2);
    auto produce = [&](std::uint64_t c, ChunkResult& result) {
        setUpArithmetic();  // once a chunk: the deck's values are converted and its points computed
        const std::uint64_t share = plan.shareOf(c);
        plan.produce(c, readings.get(share, settings.decks[plan.deckOf(share)]), result);
    };
    std::optional<OrderedPipeline<ChunkResult>> pipeline;
    return plan.write(
        table, errors,
        [&] {
            pipeline.emplace(plan.chunks(), settings.jobs, window, produce, settings.startThread);
            return pipeline->refused();
        },
        [&](std::uint64_t c, ChunkResult& result) { pipeline->take(c, result); });
}

}  // namespace korv::sweep
