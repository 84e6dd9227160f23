// Prints a digest of what the check computes for many seeded random decks: the bytes of each
// report as the report file would hold them (up to a fault, with the fault's error report) and
// the bits of the eighteen stored single-precision fields. Builds for different machines that
// print the same digest computed the same bits for every one of those decks.
//
//   korv_digest [DECKS [SEED]]      (100000 decks and seed 1 unless given)
//
// The decks are written as text and read back through the deck reader, so value conversion
// takes part. Half of them hold realistic values, half arbitrary finite single-precision bit
// patterns (faults, huge and tiny values, negative ones). Everything here is deterministic on
// every machine: the generator is the project's own and the values are written in their
// shortest exact form.
//
// Every 100th realistic deck is also given to the propeller selection (the three problems and
// the three area rules in turn, the deck's own blade count): the table row of the design, in
// the shortest text of every figure, its scan of candidates, warnings and evaluation count.
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/arithmetic.h"
#include "core/bseries/design.h"
#include "core/bseries/design_command.h"
#include "core/design.h"
#include "core/input_deck.h"
#include "core/record_destination.h"
#include "core/report_layout.h"
#include "core/run_time_error.h"
#include "core/sizing.h"
#include "core/text_input_file.h"

namespace {

using namespace korv;

// SplitMix64: a fixed sequence on every machine (the standard library's distributions are not).
class Generator {
  public:
    explicit Generator(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // A value in [low, high) on a grid of 2^-24 of the range, computed exactly in double.
    double uniform(double low, double high) {
        return low + (high - low) * static_cast<double>(next() >> 40) * 0x1p-24;
    }
    float anyFinite() {
        for (;;) {
            std::uint32_t bits = static_cast<std::uint32_t>(next() >> 32);
            if ((bits & 0x7F800000u) != 0x7F800000u) {
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return f;
            }
        }
    }

  private:
    std::uint64_t state_;
};

// FNV-1a over 64 bits: enough to tell two machines' outputs apart.
class Digest {
  public:
    void add(std::string_view bytes) {
        for (unsigned char c : bytes) {
            hash_ = (hash_ ^ c) * 0x100000001B3u;
        }
    }
    void addBits(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        char bytes[4];
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);  // little-endian everywhere
        }
        add(std::string_view(bytes, 4));
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

// The report as the report file holds it: each record with CR LF.
class ReportBytes : public RecordDestination {
  public:
    void writeRecord(std::string_view record) override {
        bytes.append(record);
        bytes.append("\r\n");
    }
    std::string bytes;
};

std::string shortest(float f) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    return std::string(buffer, result.ptr);
}

DesignInputs randomInputs(Generator& g, bool realistic) {
    DesignInputs in;
    if (realistic) {
        in.Vs = static_cast<float>(g.uniform(3, 35));
        in.Pe = static_cast<float>(g.uniform(50, 60000));
        in.w = static_cast<float>(g.uniform(0, 0.5));
        in.t = static_cast<float>(g.uniform(0, 0.4));
        in.Z = static_cast<std::int32_t>(2 + g.next() % 6);
        in.D = static_cast<float>(g.uniform(0.5, 12));
        in.N = static_cast<float>(g.uniform(40, 800));
        in.Ds = static_cast<float>(g.uniform(0.5, 25));
        in.Pa = static_cast<float>(g.uniform(90000, 110000));
        in.Pv = static_cast<float>(g.uniform(800, 4500));
        in.RHO = static_cast<float>(g.uniform(995, 1030));
        in.G = static_cast<float>(g.uniform(9.78, 9.84));
        in.k = static_cast<float>(g.uniform(0, 0.3));
    } else {
        float* fields[] = {&in.Vs, &in.Pe, &in.w,  &in.t,   &in.D, &in.N,
                           &in.Ds, &in.Pa, &in.Pv, &in.RHO, &in.G, &in.k};
        for (float* f : fields) {
            *f = g.anyFinite();
        }
        in.Z = static_cast<std::int32_t>(static_cast<std::uint32_t>(g.next() >> 32));
    }
    return in;
}

std::string deckText(const DesignInputs& in) {
    std::string deck;
    for (int i = 0; i < 10; ++i) {
        deck += "HEADING\n";
    }
    deck += "Vs\n" + shortest(in.Vs) + "\n";
    deck += "Pe\n" + shortest(in.Pe) + "\n";
    deck += "w t\n" + shortest(in.w) + " " + shortest(in.t) + "\n";
    deck += "Z D N\n" + std::to_string(in.Z) + " " + shortest(in.D) + " " + shortest(in.N) + "\n";
    deck += "Ds\n" + shortest(in.Ds) + "\n";
    deck += "Pa Pv\n" + shortest(in.Pa) + " " + shortest(in.Pv) + "\n";
    deck += "RHO G\n" + shortest(in.RHO) + " " + shortest(in.G) + "\n";
    deck += "k\n" + shortest(in.k) + "\n";
    return deck;
}

// Reads the deck text through the deck reader.
bool readThroughDeckReader(const std::string& text, DesignInputs& in, std::string& failure) {
    MemorySource source(text);
    TextInputFile file(source, kDeckName);
    if (int error = readDeckContents(file, in); error != 0) {
        failure = "read failure " + std::to_string(error) + "\n";
        return false;
    }
    return true;
}

// The design of a deck the check reads, with the options chosen by its number i.
void addDesign(Digest& designs, const DesignInputs& in, unsigned long long i,
               unsigned long long& failed) {
    using namespace korv::bseries;
    DesignCommand command;
    constexpr Given givens[] = {Given::diameter, Given::revolutions, Given::both};
    constexpr AreaRule rules[] = {AreaRule::kellerAndBurrill, AreaRule::keller, AreaRule::fixed};
    command.options.given = givens[i % 3];
    command.options.area = rules[(i / 3) % 3];
    command.options.fixedAeAo = 0.55;
    const int z = in.Z >= 2 && in.Z <= 7 ? in.Z : 4;
    const auto design = designPropeller(in, z, command.options);
    designs.add(designTableRow("deck", z, command, design));
    if (const auto* d = std::get_if<Design>(&design)) {
        designs.add(candidatesTable(*d));
        for (const std::string& line : designWarnings(*d)) {
            designs.add(line);
        }
        designs.add(std::to_string(d->evaluations));
    } else {
        ++failed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long decks = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
    unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    setUpArithmetic();
    Generator g(seed);
    Digest reports, fields, designs;
    unsigned long long faulted = 0, unreadable = 0, designed = 0, failed = 0;
    for (unsigned long long i = 0; i < decks; ++i) {
        DesignInputs written = randomInputs(g, i % 2 == 0);
        std::string text = deckText(written);
        DesignInputs in;
        std::string failure;
        if (!readThroughDeckReader(text, in, failure)) {
            ++unreadable;
            reports.add(failure);
            continue;
        }
        // As the run sequence does: each line computed just before it is written.
        CavitationResults r;
        ReportBytes report;
        writeHeadingBlock(report, in);
        writeResultsHeading(report);
        for (ResultLine line : kResultLines) {
            LineOutcome outcome = computeResult(in, r, line);
            if (outcome.fault) {
                ++faulted;
                report.bytes += formatRunTimeError(mathError(*outcome.fault));
                break;
            }
            writeResultLine(report, line, outcome.value);
        }
        reports.add(report.bytes);
        if (i % 200 == 0) {
            addDesign(designs, in, i / 200, failed);
            ++designed;
        }
        for (float f : {r.Rt, r.T, r.AeAoKeller, r.Va, r.Vr, r.Sigma, r.TauC, r.Ap, r.Ao, r.Ae,
                        r.PD, r.KellerLoad, r.KellerHead, r.Vr2, r.StaticHead, r.SigmaDynamic,
                        r.ThrustNewtons, r.BurrillDynamic}) {
            fields.addBits(f);
        }
    }
    std::printf("decks %llu seed %llu: %llu faulted, %llu unreadable\n", decks, seed, faulted,
                unreadable);
    std::printf("reports %016" PRIx64 "\n", reports.value());
    std::printf("fields  %016" PRIx64 "\n", fields.value());
    std::printf("designs %016" PRIx64 " (%llu designs, %llu without a propeller)\n",
                designs.value(), designed, failed);
    return 0;
}
