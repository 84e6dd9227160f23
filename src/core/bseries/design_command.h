// The propeller selection's command: the options as typed, found good or refused with one
// usage message; and its report and table, the same bytes wherever they are made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/bseries/design.h"
#include "core/input_deck.h"
#include "core/sweep/grid.h"
#include "core/sweep/usage.h"

namespace korv::bseries {

inline constexpr const char* kDesignProgramName = "korventapsilum-design";

// The options as given, each text as typed; none for an option not given.
struct DesignTexts {
    std::optional<std::string> given;      // D, N or DN
    std::optional<std::string> area;       // burrill, keller or a ratio
    std::optional<std::string> blades;     // Z1,Z2,...
    std::optional<std::string> viscosity;  // m^2/s
    std::optional<std::string> nRange;     // FROM:TO, RPM
    std::optional<std::string> dRange;     // FROM:TO, m
    std::optional<std::string> etaR;
    // The table of designs into FILE, the report staying; or "-": instead of the report.
    std::optional<std::string> csv;
    std::optional<std::string> svg;   // the diagram of the chosen design into FILE
    std::vector<std::string> varies;  // NAME=FROM:TO:STEP or NAME=V1,V2,..., as the sweep's
    std::optional<std::string> jobs;  // worker threads over the grid's points
    bool noReynolds = false;
    bool candidates = false;  // one design's scan of candidates instead of the report
};

// What goes to standard output.
enum class DesignOutput { report, table, candidates };

struct DesignCommand {
    DesignOptions options;
    std::vector<int> blades;  // empty: the deck's Z
    DesignOutput output = DesignOutput::report;
    std::string csvPath;              // the table's file; empty: none
    std::string svgPath;              // the diagram's file; empty: none
    std::optional<sweep::Grid> grid;  // with --vary: the table over its points
    unsigned jobs = 1;

    bool chart() const { return !svgPath.empty(); }
    bool tableFile() const { return !csvPath.empty(); }
};

// What a run of the program gives: its exit status, standard output and standard error, and
// the bytes of the files asked for.
struct DesignRun {
    int status = 0;
    std::string out;
    std::string err;
    std::string table;  // with csvPath: the table of designs (out has the report, if any)
    std::string svg;    // with svgPath: the diagram of the chosen design, if one was found
};

// The whole run on a deck as read (named deckName in messages and the table): the check's own
// report for a deck it cannot read, the designs and their warnings otherwise; with a grid, the
// table over all its points computed on the calling thread. The calling thread's arithmetic
// must be set up.
DesignRun runDesign(const DeckReading& reading, const std::string& deckName,
                    const DesignCommand& command);

// The command the texts ask for, or the first usage error among them. defaultJobs stands for
// --jobs when it is not given.
std::variant<DesignCommand, sweep::UsageError> makeDesignCommand(const DesignTexts& texts,
                                                                 unsigned defaultJobs = 1);

// The table over a grid: the header with the varied inputs' names after the deck's column, and
// the rows of one point, one per blade count, its varied values after the deck's name. A point
// whose check faults has the fault as its rows' status, as the sweep writes it; one the series
// cannot serve, "no propeller: ...". Its warnings are lines for standard error naming the
// point. The calling thread's arithmetic must be set up.
struct DesignPointRows {
    std::string rows;
    std::string warnings;
};
std::string designGridHeader(const sweep::Grid& grid);
DesignPointRows designPointRows(const DesignInputs& deck, const std::string& deckName,
                                const sweep::Grid& grid, std::uint64_t point,
                                const DesignCommand& command);

// The report of the designs for the deck, in English, each figure with its unit.
std::string designReport(const DesignInputs& deck, const DesignCommand& command,
                         const std::vector<std::variant<Design, DesignFailure>>& designs,
                         const std::vector<int>& blades);

// The table: a header, then one row per blade count with its status ("ok", or the reason no
// member delivers the thrust).
std::string designTableHeader();
std::string designTableRow(const std::string& deckName, int z, const DesignCommand& command,
                           const std::variant<Design, DesignFailure>& design);

// A single design's scan of candidates: for each pitch ratio tried, its J, diameter,
// revolutions, Ae/Ao, Reynolds number and efficiency, and whether it delivers the thrust within
// the bounds.
std::string candidatesTable(const Design& design);

// The warnings of a design as lines of text, each once.
std::vector<std::string> designWarnings(const Design& design);

}  // namespace korv::bseries
