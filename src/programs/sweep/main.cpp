// korventapsilum-sweep: runs the cavitation check over a grid of input values and over many
// decks, writes the CSV table and, on request, the design chart as SVG.
#include <CLI/CLI.hpp>
#include <charconv>
#include <exception>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/input_deck.h"
#include "core/sweep/chart.h"
#include "core/sweep/chart_inputs.h"
#include "core/sweep/command.h"
#include "core/sweep/grid.h"
#include "programs/sweep/command_line.h"
#include "programs/sweep/output_files.h"
#include "programs/sweep/platform.h"
#include "programs/sweep/solve_run.h"
#include "programs/sweep/sweep.h"
#include "runtime/allocation_failure.h"
#include "runtime/file_sinks.h"
#include "runtime/process.h"

namespace {

using namespace korv::sweep;

// Messages of the sweep itself, one line each; a failure to write them changes nothing.
void say(const std::string& line) {
    std::string bytes = std::string(kProgramName) + ": " + line + "\n";
    korv::DescriptorSink err(korv::kStandardError);
    (void)err.write(bytes);
}

int usageError(const std::string& message) {
    korv::DescriptorSink err(korv::kStandardError);
    (void)err.write(usageLine(message));
    return kUsageStatus;
}

int writeFailure(const std::string& name, int error) {
    return korv::sweep::writeFailure(kProgramName, name, error);
}

template <typename Write>
int writeFile(const std::string& path, int slot, Write write) {
    return korv::sweep::writeFile(kProgramName, path, slot, write);
}

// The names are compared before anything is created. 0, or the usage status after the message.
int refuseClashingFiles(const SweepCommand& command, int standardOutput) {
    const std::optional<std::string> refused =
        clashingFiles(command.decks, {{"--csv", command.csvPath}, {"--svg", command.svgPath}},
                      command.csvPath.empty() ? standardOutput : -1, "the sweep");
    return refused ? usageError(*refused) : 0;
}

// Runs the sweep or the solve into the table and draws the chart; the exit status.
int sweepAndDraw(const SweepCommand& command, int standardOutput) {
    const std::string& csvPath = command.csvPath;
    const std::string& svgPath = command.svgPath;
    const std::optional<Solve>& solve = command.solve;
    const bool chart = command.chart();
    bool progress = isTerminal(korv::kStandardError);
    catchInterrupts(progress);
    korv::DescriptorSink progressLine(korv::kStandardError);
    SweepSettings settings;
    settings.grid = &command.grid;
    settings.decks = command.decks;
    settings.fields = command.fields;
    settings.jobs = command.jobs;
    settings.keepChart = chart;
    settings.progress = progress ? &progressLine : nullptr;
    settings.shard = command.shard;
    settings.shards = command.shards;
    SweepOutcome outcome;
    std::vector<RegionPoint> region;
    auto sweepInto = [&](korv::DescriptorSink& table, int fd) {
        korv::DescriptorSink errors(korv::kStandardError);
        // A table on the progress line's terminal: the line is cleared before every row.
        settings.clearBeforeTable = progress && isTerminal(fd) &&
                                    korv::identityOf(fd) == korv::identityOf(korv::kStandardError);
        outcome = solve ? runSolve(settings, *solve, table, errors, region)
                        : runSweep(settings, table, errors);
        if (!outcome.refused.empty()) {
            say(outcome.refused);
            return 1;
        }
        return outcome.writeFailed ? writeFailure(csvPath.empty() ? "standard output" : csvPath,
                                                  table.systemError())
                                   : 0;
    };
    if (csvPath.empty()) {
        korv::DescriptorSink table(standardOutput);
        if (int status = sweepInto(table, standardOutput); status != 0) {
            return status;
        }
    } else if (int status = writeFile(csvPath, 0, sweepInto); status != 0) {
        return status;
    }

    if (chart && solve) {
        std::string document = drawRegionChart(command.grid, *solve, outcome.title, region);
        int status = writeFile(svgPath, 1, [&](korv::DescriptorSink& svg, int) {
            return svg.write(document) == 0 ? 0 : writeFailure(svgPath, svg.systemError());
        });
        return status != 0 ? status : (outcome.deckFailed ? 1 : 0);
    }
    if (chart) {
        std::string document =
            drawChart(command.grid, outcome, command.decks.size(), command.targetPd);
        int status = writeFile(svgPath, 1, [&](korv::DescriptorSink& svg, int) {
            return svg.write(document) == 0 ? 0 : writeFailure(svgPath, svg.systemError());
        });
        if (status != 0) {
            return status;
        }
    }
    return outcome.deckFailed ? 1 : 0;
}

// standardOutput is the descriptor of standard output, or -1 when it was closed at start.
int run(int argc, char** argv, int standardOutput) {
    CLI::App app{
        "Runs the propeller cavitation check over ranges of the inputs and over many "
        "decks; writes the CSV table and the design chart as SVG.",
        std::string(kProgramName)};
    SweepOptions options;
    std::string fields = "exact";
    std::string csvPath, svgPath, targetText, shardText, solveText, scanText;
    unsigned cores = std::thread::hardware_concurrency();
    std::string jobsText = std::to_string(cores == 0 ? 1 : std::min<unsigned>(cores, kMostJobs));
    app.add_option("--vary", options.varies,
                   "Replaces the deck's value of an input (" + korv::inputNames() +
                       ") by the points FROM + i*STEP up to TO, or by the values listed; "
                       "repeatable, the first one the outermost loop")
        ->type_name("NAME=FROM:TO:STEP|NAME=V1,V2,...")
        ->allow_extra_args(false);
    app.add_option("--fields", fields,
                   "Results as exact shortest values, or as the report's field texts")
        ->check(
            CLI::Validator([](const std::string& text) { return fieldsRefusal(text).value_or(""); },
                           "{exact,report}"))
        ->capture_default_str();
    CLI::Option* csvOption =
        app.add_option("--csv", csvPath, "Writes the table to FILE instead of standard output")
            ->type_name("FILE");
    CLI::Option* svgOption =
        app.add_option("--svg", svgPath,
                       "Draws the design chart of P/D and Ae/Ao over the first varied input into "
                       "FILE")
            ->type_name("FILE");
    CLI::Option* targetOption =
        app.add_option("--target-pd", targetText,
                       "Draws the pitch ratio X in the chart's P/D panel and the Ae/Ao Burrill "
                       "needs at it beside Keller's")
            ->type_name("X");
    app.add_option("--jobs", jobsText,
                   "Worker threads, 1 to 1024; the output is the same for every number")
        ->type_name("N")
        ->capture_default_str();
    CLI::Option* shardOption =
        app.add_option("--shard", shardText,
                       "Writes only the K-th of N contiguous parts of the rows (the header only "
                       "with K = 1); the parts one after the other are the whole table")
            ->type_name("K/N");
    CLI::Option* solveOption =
        app.add_option("--solve", solveText,
                       "Finds, for each point of the grid, every limit of the admissible values "
                       "of an input (not Z) between FROM and TO, exact to adjacent "
                       "single-precision values; adds the column limit")
            ->type_name("NAME=FROM:TO");
    app.add_option("--for", options.conditions,
                   "A condition of admissibility for --solve, RESULT>=VALUE or RESULT<=VALUE; "
                   "repeatable, all must hold")
        ->type_name("CONDITION")
        ->allow_extra_args(false);
    CLI::Option* scanOption =
        app.add_option("--scan", scanText,
                       "Points of --solve's range scanned before the limits are narrowed, 2 to "
                       "10000000 (default 1000)")
            ->type_name("M");
    app.add_option("DECK", options.decks, "Deck files (default KORVENTAPSILUM.TSK)")
        ->type_name("DECK");
    // Help and version are ordinary flags, acted on only once the whole command line was
    // found good: an unknown option is a usage error whatever else is given.
    app.set_help_flag();
    bool help = false;
    app.add_flag("-h,--help", help, "Print this help message and exit");
    bool version = false;
    app.add_flag("--version", version, "Display program version information and exit");
    korv::DescriptorSink out(standardOutput);
    if (const std::optional<std::string> refused = parseCommandLine(app, argc, argv)) {
        return usageError(*refused);
    }
    if (help) {
        return out.write(app.help()) == 0 ? 0 : writeFailure("standard output", out.systemError());
    }
    if (version) {
        return out.write(std::string(kProgramName) + " " KORV_VERSION "\n") == 0
                   ? 0
                   : writeFailure("standard output", out.systemError());
    }
    options.fields = fields;
    options.jobs = jobsText;
    auto given = [](const CLI::Option* option, const std::string& text) {
        return option->count() > 0 ? std::optional<std::string>(text) : std::nullopt;
    };
    options.csv = given(csvOption, csvPath);
    options.svg = given(svgOption, svgPath);
    options.targetPd = given(targetOption, targetText);
    options.shard = given(shardOption, shardText);
    options.solve = given(solveOption, solveText);
    options.scan = given(scanOption, scanText);
    std::variant<SweepCommand, UsageError> made = makeCommand(options, 1);
    if (const UsageError* refused = std::get_if<UsageError>(&made)) {
        return usageError(refused->message);
    }
    const SweepCommand& command = std::get<SweepCommand>(made);
    if (int status = refuseClashingFiles(command, standardOutput); status != 0) {
        return status;
    }
    return sweepAndDraw(command, standardOutput);
}

}  // namespace

int main(int argc, char** argv) {
    // A table for a closed standard output fails as a write (EBADF), as it always has, rather
    // than vanishing into the null device that takes the descriptor's place below.
    int standardOutput = descriptorOpen(korv::kStandardOutput) ? korv::kStandardOutput : -1;
    // As the main program starts: closed standard descriptors become the null device, so that
    // no file the sweep opens takes their place; a closed pipe or a file-size limit becomes a
    // failed write with its message, not a silent death; a failed allocation is reported.
    korv::installAllocationFailureHandler();
    korv::prepareProcess();
    try {
        return run(argc, argv, standardOutput);
    } catch (const std::exception& e) {
        say(e.what());
        return 1;
    }
}
