// korventapsilum-sweep: runs the cavitation check over a grid of input values and over many
// decks, writes the CSV table and, on request, the design chart as SVG.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "check/input_deck.h"
#include "check/run_sequence.h"
#include "support/allocation_failure.h"
#include "support/arithmetic.h"
#include "sweep/chart.h"
#include "sweep/grid.h"
#include "sweep/sweep.h"

namespace {

using namespace korv::sweep;

constexpr const char* kProgram = "korventapsilum-sweep";
constexpr const char* kVersion = "korventapsilum-sweep " KORV_VERSION;
constexpr std::uint64_t kMostChartPoints = 100000;
constexpr int kUsage = 2;

// Messages of the sweep itself, one line each; a failure to write them changes nothing.
void say(const std::string& line) {
    std::string bytes = std::string(kProgram) + ": " + line + "\n";
    FileSink err(STDERR_FILENO);
    (void)err.write(bytes);
}

int usageError(std::string message) {
    for (char& c : message) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    say(message + " (see --help)");
    return kUsage;
}

int writeFailure(const std::string& name, int error) {
    say("cannot write " + name + ": " + std::strerror(error));
    return 1;
}

int openForWriting(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// The deck among the decks that names the same file as path, if any: a table or chart written
// over a deck would destroy the input it is computed from.
const std::string* deckAt(const std::string& path, const std::vector<std::string>& decks) {
    struct stat out {};
    if (path.empty() || ::stat(path.c_str(), &out) != 0) {
        return nullptr;
    }
    for (const std::string& deck : decks) {
        struct stat in {};
        if (::stat(deck.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
            return &deck;
        }
    }
    return nullptr;
}

// standardOutput is the descriptor of standard output, or -1 when it was closed at start.
int run(int argc, char** argv, int standardOutput) {
    CLI::App app{
        "Runs the propeller cavitation check over ranges of the inputs and over many "
        "decks; writes the CSV table and the design chart as SVG.",
        kProgram};
    std::vector<std::string> varies;
    std::vector<std::string> decks;
    std::string fields = "exact";
    std::string csvPath;
    std::string svgPath;
    unsigned cores = std::thread::hardware_concurrency();
    int jobs = cores == 0 ? 1 : static_cast<int>(cores);
    app.add_option("--vary", varies,
                   "Replaces the deck's value of an input (Vs Pe w t Z D N Ds Pa Pv RHO G k) by "
                   "the points FROM + i*STEP up to TO, or by the values listed; repeatable, the "
                   "first one the outermost loop")
        ->type_name("NAME=FROM:TO:STEP|NAME=V1,V2,...")
        ->allow_extra_args(false);
    app.add_option("--fields", fields,
                   "Results as exact shortest values, or as the report's field texts")
        ->check(CLI::IsMember({"exact", "report"}))
        ->capture_default_str();
    app.add_option("--csv", csvPath, "Writes the table to FILE instead of standard output")
        ->type_name("FILE");
    app.add_option("--svg", svgPath,
                   "Draws the design chart of P/D and Ae/Ao over the first varied input into FILE")
        ->type_name("FILE");
    app.add_option("--jobs", jobs, "Worker threads; the output is the same for every number")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    app.add_option("DECK", decks, "Deck files (default KORVENTAPSILUM.TSK)")->type_name("DECK");
    app.set_version_flag("--version", kVersion);
    FileSink out(standardOutput);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return out.write(app.help()) ? 0 : writeFailure("standard output", out.error());
    } catch (const CLI::CallForVersion&) {
        return out.write(std::string(kVersion) + "\n")
                   ? 0
                   : writeFailure("standard output", out.error());
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }
    if (decks.empty()) {
        decks.push_back(korv::kDeckName);
    }

    std::vector<Axis> axes;
    try {
        for (const std::string& vary : varies) {
            axes.push_back(Axis::parse(vary));
        }
    } catch (const GridError& e) {
        return usageError(e.message);
    }
    std::optional<Grid> grid;
    try {
        grid.emplace(std::move(axes));
    } catch (const GridError& e) {
        return usageError(e.message);
    }
    bool chart = !svgPath.empty();
    if (chart) {
        if (grid->axes().empty()) {
            return usageError("--svg: the chart needs at least one --vary");
        }
        if (grid->axes().size() > 2) {
            return usageError("--svg: the chart shows at most two varied inputs");
        }
        if (grid->size() > kMostChartPoints / decks.size()) {
            return usageError("--svg: the chart shows at most 100000 points");
        }
    }

    for (const auto& [option, path] :
         {std::pair{"--csv", &csvPath}, std::pair{"--svg", &svgPath}}) {
        if (const std::string* deck = deckAt(*path, decks)) {
            return usageError(std::string(option) + " " + *path + " is the deck " + *deck +
                              ", which the sweep never overwrites");
        }
    }

    std::string tableName = "standard output";
    int tableFd = standardOutput;
    if (!csvPath.empty()) {
        tableName = csvPath;
        tableFd = openForWriting(csvPath);
        if (tableFd < 0) {
            return writeFailure(csvPath, errno);
        }
    }
    FileSink table(tableFd);
    FileSink errors(STDERR_FILENO);
    SweepSettings settings;
    settings.grid = &*grid;
    settings.decks = decks;
    settings.fields = fields == "report" ? Fields::report : Fields::exact;
    settings.jobs = static_cast<unsigned>(jobs);
    settings.keepChart = chart;
    settings.progress = ::isatty(STDERR_FILENO) == 1;
    SweepOutcome outcome = runSweep(settings, table, errors);
    if (!outcome.refused.empty()) {
        say(outcome.refused);
        return 1;
    }
    if (outcome.writeFailed) {
        return writeFailure(tableName, table.error());
    }
    if (!csvPath.empty() && ::close(tableFd) != 0) {
        return writeFailure(tableName, errno);
    }

    if (chart) {
        ChartTexts texts;
        texts.title = outcome.title;
        texts.xName = std::string(inputName(grid->axes()[0].input()));
        if (grid->axes().size() > 1) {
            texts.curveName = std::string(inputName(grid->axes()[1].input()));
        }
        texts.curveLabels = outcome.curveLabels;
        std::string document = renderChart(texts, outcome.chart);
        int fd = openForWriting(svgPath);
        if (fd < 0) {
            return writeFailure(svgPath, errno);
        }
        FileSink svg(fd);
        if (!svg.write(document)) {
            ::close(fd);
            return writeFailure(svgPath, svg.error());
        }
        if (::close(fd) != 0) {
            return writeFailure(svgPath, errno);
        }
    }
    return outcome.deckFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A table for a closed standard output fails as a write (EBADF), as it always has, rather
    // than vanishing into the null device that takes the descriptor's place below.
    int standardOutput = ::fcntl(STDOUT_FILENO, F_GETFD) < 0 ? -1 : STDOUT_FILENO;
    // As the main program starts: closed standard descriptors become the null device, so that
    // no file the sweep opens takes their place; a closed pipe or a file-size limit becomes a
    // failed write with its message, not a silent death; a failed allocation is reported.
    korv::prepareProcess();
    try {
        return run(argc, argv, standardOutput);
    } catch (const std::exception& e) {
        // A resource the system refused (a worker thread that could not be started, say).
        say(e.what());
        return 1;
    }
}
