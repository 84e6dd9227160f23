// korventapsilum-design: chooses the Wageningen B-series propeller of the highest open-water
// efficiency that delivers the thrust the cavitation check computes from the deck, and checks
// it: the report (or the table) on standard output, the table and the diagram into files on
// request, warnings on standard error; with --vary, the table over a grid of the deck's inputs,
// computed by worker threads.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/arithmetic.h"
#include "core/bseries/design_command.h"
#include "core/input_deck.h"
#include "core/run_time_error.h"
#include "core/sweep/command.h"
#include "programs/sweep/command_line.h"
#include "programs/sweep/ordered_pipeline.h"
#include "programs/sweep/output_files.h"
#include "programs/sweep/platform.h"
#include "runtime/allocation_failure.h"
#include "runtime/deck_file.h"
#include "runtime/file_sinks.h"
#include "runtime/platform_io.h"
#include "runtime/process.h"

namespace {

using namespace korv::bseries;

void say(const std::string& line) {
    korv::DescriptorSink err(korv::kStandardError);
    (void)err.write(std::string(kDesignProgramName) + ": " + line + "\n");
}

int usageError(const std::string& message) {
    korv::DescriptorSink err(korv::kStandardError);
    (void)err.write(korv::sweep::usageLine(message, kDesignProgramName));
    return 2;
}

int written(korv::DescriptorSink& out, const std::string& bytes) {
    if (out.write(bytes) != 0) {
        say("cannot write standard output: error " + std::to_string(out.systemError()));
        return 1;
    }
    return 0;
}

// The bytes as the whole file path (0), or the status after the message.
int writtenFile(const std::string& path, int slot, const std::string& bytes) {
    return korv::sweep::writeFile(
        kDesignProgramName, path, slot, [&](korv::DescriptorSink& sink, int) {
            return sink.write(bytes) == 0
                       ? 0
                       : korv::sweep::writeFailure(kDesignProgramName, path, sink.systemError());
        });
}

// The table over the grid, its points computed by the command's worker threads and written in
// grid order as they come, into table; the warnings to standard error. 0, or the status after
// the message.
int writeGridTable(const korv::DesignInputs& deck, const std::string& deckName,
                   const DesignCommand& command, korv::DescriptorSink& table,
                   const std::string& tableName) {
    const korv::sweep::Grid& grid = *command.grid;
    if (table.write(designGridHeader(grid)) != 0) {
        return korv::sweep::writeFailure(kDesignProgramName, tableName, table.systemError());
    }
    // As the sweep's: each worker at most a point or two ahead of the writer.
    const std::uint64_t window = 2 * static_cast<std::uint64_t>(command.jobs) + 2;
    korv::sweep::OrderedPipeline<DesignPointRows> pipeline(
        grid.size(), command.jobs, window,
        [&](std::uint64_t p, DesignPointRows& rows) {
            korv::setUpArithmetic();
            rows = designPointRows(deck, deckName, grid, p, command);
        },
        korv::sweep::startStdThread);
    if (!pipeline.refused().empty()) {
        say(pipeline.refused());
        return 1;
    }
    korv::DescriptorSink err(korv::kStandardError);
    DesignPointRows rows;
    for (std::uint64_t p = 0; p < grid.size(); ++p) {
        pipeline.take(p, rows);
        (void)err.write(rows.warnings);
        if (table.write(rows.rows) != 0) {
            return korv::sweep::writeFailure(kDesignProgramName, tableName, table.systemError());
        }
    }
    return 0;
}

int run(int argc, char** argv) {
    CLI::App app{
        "Chooses the Wageningen B-series propeller of the highest open-water efficiency that "
        "delivers the thrust the cavitation check computes from the deck, and checks it.",
        kDesignProgramName};
    DesignTexts texts;
    std::string given, area, blades, viscosity, nRange, dRange, etaR, csv, svg;
    std::string deckPath = korv::kDeckName;
    CLI::Option* givenOption =
        app.add_option("--given", given,
                       "What the deck fixes: D (its diameter: the revolutions and P/D are "
                       "chosen), N (its revolutions: the diameter and P/D), DN (both: the P/D "
                       "that delivers the thrust); default D")
            ->type_name("D|N|DN");
    CLI::Option* areaOption =
        app.add_option("--area", area,
                       "The blade area: burrill (the larger of Keller's minimum and Burrill's "
                       "need at each candidate's P/D; default), keller, or a fixed Ae/Ao")
            ->type_name("burrill|keller|AEAO");
    CLI::Option* bladesOption =
        app.add_option("--blades", blades, "Blade counts compared, 2 to 7 (default the deck's Z)")
            ->type_name("Z1,Z2,...");
    CLI::Option* viscosityOption =
        app.add_option("--viscosity", viscosity,
                       "Kinematic viscosity of the water, m2/s (default 1.18831e-6: sea water "
                       "at 15 C, ITTC 2011)")
            ->type_name("NU");
    app.add_flag("--no-reynolds", texts.noReynolds,
                 "Leaves out the Reynolds-number correction (the series at Rn = 2e6)");
    CLI::Option* nOption =
        app.add_option("--n-range", nRange, "The revolutions searched, RPM (default 20:1000)")
            ->type_name("FROM:TO");
    CLI::Option* dOption =
        app.add_option("--d-range", dRange, "The diameters searched, m (default 0.3:12)")
            ->type_name("FROM:TO");
    CLI::Option* etaROption =
        app.add_option("--eta-r", etaR, "Relative rotative efficiency (default 1)")->type_name("X");
    CLI::Option* csvOption =
        app.add_option("--csv", csv,
                       "Writes the table of designs (one row per blade count) into FILE, the "
                       "report still on standard output; - writes it there instead of the report")
            ->type_name("FILE|-");
    CLI::Option* svgOption =
        app.add_option("--svg", svg,
                       "Draws the chosen design's diagram (the best of the blade counts) into FILE")
            ->type_name("FILE");
    app.add_option("--vary", texts.varies,
                   "Replaces the deck's value of an input (" + korv::inputNames() +
                       ") by the points FROM + i*STEP up to TO, or by the values listed; "
                       "repeatable, the first one the outermost loop; the table of designs over "
                       "the grid instead of the report")
        ->type_name("NAME=FROM:TO:STEP|NAME=V1,V2,...")
        ->allow_extra_args(false);
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned defaultJobs = cores == 0 ? 1 : std::min<unsigned>(cores, korv::sweep::kMostJobs);
    std::string jobs = std::to_string(defaultJobs);
    CLI::Option* jobsOption =
        app.add_option("--jobs", jobs,
                       "Worker threads over the grid's points, 1 to 1024; the output is the same "
                       "for every number")
            ->type_name("N")
            ->capture_default_str();
    app.add_flag("--candidates", texts.candidates,
                 "Writes the design's scan of candidates (one row per pitch ratio tried) instead "
                 "of the report; one blade count only");
    app.add_option("DECK", deckPath, "The deck (default KORVENTAPSILUM.TSK)")->type_name("DECK");
    app.set_help_flag();
    bool help = false;
    app.add_flag("-h,--help", help, "Print this help message and exit");
    bool version = false;
    app.add_flag("--version", version, "Display program version information and exit");
    if (const std::optional<std::string> refused = korv::sweep::parseCommandLine(app, argc, argv)) {
        return usageError(*refused);
    }
    korv::DescriptorSink out(korv::kStandardOutput);
    if (help) {
        return written(out, app.help());
    }
    if (version) {
        return written(out, std::string(kDesignProgramName) + " " KORV_VERSION "\n");
    }
    auto option = [](const CLI::Option* o, const std::string& text) {
        return o->count() > 0 ? std::optional<std::string>(text) : std::nullopt;
    };
    texts.given = option(givenOption, given);
    texts.area = option(areaOption, area);
    texts.blades = option(bladesOption, blades);
    texts.viscosity = option(viscosityOption, viscosity);
    texts.nRange = option(nOption, nRange);
    texts.dRange = option(dOption, dRange);
    texts.etaR = option(etaROption, etaR);
    texts.csv = option(csvOption, csv);
    texts.svg = option(svgOption, svg);
    texts.jobs = option(jobsOption, jobs);
    auto made = makeDesignCommand(texts, defaultJobs);
    if (const auto* refused = std::get_if<korv::sweep::UsageError>(&made)) {
        return usageError(refused->message);
    }
    const DesignCommand& command = std::get<DesignCommand>(made);
    // Standard output takes the report or a table unless the grid's table goes to a file.
    const bool toStandardOutput = !(command.grid && command.tableFile());
    if (const std::optional<std::string> refused = korv::sweep::clashingFiles(
            {deckPath}, {{"--csv", command.csvPath}, {"--svg", command.svgPath}},
            toStandardOutput ? korv::kStandardOutput : -1, kDesignProgramName)) {
        return usageError(*refused);
    }
    korv::sweep::catchInterrupts(false);

    // The deck as the check reads it: a deck it cannot read gets its report and status.
    korv::ArithmeticScope arithmetic;
    const korv::DeckReading reading = korv::readDeck(deckPath, korv::MissingDeck::refuse);
    korv::DescriptorSink err(korv::kStandardError);
    if (command.grid && !reading.failure) {
        if (command.tableFile()) {
            return korv::sweep::writeFile(
                kDesignProgramName, command.csvPath, 0, [&](korv::DescriptorSink& table, int) {
                    return writeGridTable(reading.inputs, deckPath, command, table,
                                          command.csvPath);
                });
        }
        return writeGridTable(reading.inputs, deckPath, command, out, "standard output");
    }
    const DesignRun run = runDesign(reading, deckPath, command);
    (void)err.write(run.err);
    // The files first: a run whose file fails ends there, its status 1.
    if (command.tableFile() && !run.table.empty()) {
        if (int status = writtenFile(command.csvPath, 0, run.table); status != 0) {
            return status;
        }
    }
    if (!run.svg.empty()) {
        if (int status = writtenFile(command.svgPath, 1, run.svg); status != 0) {
            return status;
        }
    }
    if (int status = written(out, run.out); status != 0) {
        return status;
    }
    return run.status;
}

}  // namespace

int main(int argc, char** argv) {
    korv::installAllocationFailureHandler();
    korv::prepareProcess();
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        say(e.what());
        return 1;
    }
}
