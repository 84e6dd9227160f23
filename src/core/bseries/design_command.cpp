/*
 * Turns the design command's option texts into a DesignCommand, runs it on a deck and writes what
 * it asked for: a text report, CSV rows, the scan of candidates, or an SVG diagram.
 * makeDesignCommand checks each option and picks one output; runDesign then takes one of two
 * paths. With a grid, designPointRows varies the deck per point and adds rows under
 * designGridHeader. Without one, it runs the check on the deck, calls designPropeller once per
 * blade count and keeps the design of highest efficiency for the candidates and the diagram.
 * tableRow and designTableHeader must keep the same column order.
 */
#include "core/bseries/design_command.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <system_error>

#include "core/bseries/design_chart.h"
#include "core/run_time_error.h"
#include "core/sweep/command.h"
#include "core/sweep/table.h"

namespace korv::bseries {

namespace {

// Accepts only text that parses whole. "12" gives 12, but "12 " and "" give nothing. x - x is NaN
// for an infinity or a NaN, so those are refused as well.
std::optional<double> number(const std::string& text) {
    double x = 0.0;
    const char* last = text.data() + text.size();
    auto [end, ec] = fast_float::from_chars(text.data(), last, x);
    if (text.empty() || ec != std::errc{} || end != last || x - x != 0.0) {
        return std::nullopt;
    }
    return x;
}

// Splits at the first colon: "20:1000" gives (20, 1000). A second colon stays in the TO part,
// which then fails to parse. The order of the two ends is left to the caller.
std::optional<std::pair<double, double>> range(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const auto from = number(text.substr(0, colon));
    const auto to = number(text.substr(colon + 1));
    if (!from || !to) {
        return std::nullopt;
    }
    return std::pair{*from, *to};
}

// A figure with the places given, correctly rounded, whatever the C library.
std::string fixed(double x, int places) {
    // to_chars writes the value correctly rounded to the given places. If the text does not fit
    // the buffer, "?" is returned rather than a cut-off figure.
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, places);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

// The shortest text that reads back to the same value.
std::string shortest(double x) {
    // With no format given, to_chars writes the shortest digits that read back exactly.
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}
// The float overload writes the float's own shortest digits. A float then prints as, say, "1.1"
// and not as the long expansion of its widening to double.
std::string shortest(float x) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

// These are the words --given accepts, so the table's given column reads back as the option. The
// empty string is only reached for a value outside the enum.
const char* givenName(Given g) {
    switch (g) {
        case Given::diameter:
            return "D";
        case Given::revolutions:
            return "N";
        case Given::both:
            return "DN";
    }
    return "";
}

// A fixed area shows as its ratio to four places; the other rules show as the word --area takes.
std::string areaName(const DesignOptions& o) {
    switch (o.area) {
        case AreaRule::fixed:
            return fixed(o.fixedAeAo, 4);
        case AreaRule::keller:
            return "keller";
        case AreaRule::kellerAndBurrill:
            return "burrill";
    }
    return "";
}

// One line of the report: the label, dots to the figures' column, the figure and its unit.
std::string line(const std::string& label, const std::string& figure, int indent = 2) {
    // Pads the label with dots to column 47, then writes a space and the figure. For example, "
    // thrust T " (11 characters) gets 36 dots, then " 3.000 kN". A label of 46 characters or more
    // gets no dots.
    constexpr std::size_t kColumn = 48;
    std::string text = std::string(static_cast<std::size_t>(indent), ' ') + label + " ";
    while (text.size() < kColumn - 1) {
        text += '.';
    }
    return text + " " + figure + "\n";
}

// One row of the table after its lead (the deck's field and the varied values, each with its
// comma): the design's figures and "ok", or its columns empty and the status (the check's fault
// when given, else why no member delivers the thrust).
std::string tableRow(const std::string& lead, int z, const DesignCommand& command,
                     const std::variant<Design, DesignFailure>& design, const std::string& fault) {
    const DesignOptions& o = command.options;
    std::string row = lead + std::to_string(z) + "," + givenName(o.given) + "," + areaName(o) + ",";
    if (const auto* failure = std::get_if<DesignFailure>(&design)) {
        // A fault from the check comes first. Grid rows pass an empty DesignFailure{} with it,
        // whose message is never shown.
        const std::string status = fault.empty() ? "no propeller: " + failure->message : fault;
        // The 20 commas leave empty the 17 figures and the 3 verdict columns of the header, so the
        // status still lands in the last column.
        return row + std::string(20, ',') + sweep::csvField(status) + "\r\n";
    }
    const Design& d = std::get<Design>(design);
    const Candidate& b = d.best;
    const Powering& p = d.powering;
    // The flat band, the pitch ratios within 0.5 % of the best efficiency, beside it: within
    // it the pitch may be chosen for other reasons at little cost.
    const double values[] = {b.pd,
                             b.d,
                             b.n,
                             b.j,
                             b.aeao,
                             b.rn,
                             b.c.kt,
                             b.c.kq,
                             b.eta0,
                             d.flatFrom,
                             d.flatTo,
                             p.thrust,
                             p.torque,
                             p.deliveredPower,
                             p.etaH,
                             p.etaD,
                             p.quasiPropulsive};
    // This order follows the header from PD to PePD; each figure carries its own trailing comma.
    for (double v : values) {
        row += shortest(v) + ",";
    }
    // Without a verdict, three empty fields keep largestPD, within and neededAeAo in their
    // columns.
    if (d.verdict) {
        row += shortest(d.verdict->largestPd) + ",";
        row += std::string(d.verdict->within ? "yes" : "no") + ",";
        row += shortest(d.verdict->neededAeAo) + ",";
    } else {
        row += ",,,";
    }
    return row + "ok\r\n";
}

// The diagram's line under the title: what the deck fixed and what the selection chose.
std::string chartSubtitle(const DesignInputs& deck, const DesignCommand& command, const Design& d,
                          bool ownZ) {
    const Given g = command.options.given;
    const std::string z = "Z = " + std::to_string(d.z);
    const std::string diameter = "D = " + fixed(d.best.d, 3) + " m";
    const std::string revolutions = "N = " + fixed(d.best.n, 2) + " RPM";
    // When the deck's own Z was used, Z is shown among what was given. When it was picked from
    // --blades, it is shown among what was chosen.
    std::string given = ownZ ? z + ", " : "";
    std::string chosen = ownZ ? "" : z + ", ";
    if (g == Given::diameter) {
        given += "D = " + fixed(deck.D, 3) + " m";
        chosen += revolutions + ", ";
    } else if (g == Given::revolutions) {
        given += "N = " + fixed(deck.N, 2) + " RPM";
        chosen += diameter + ", ";
    } else {
        // With D and N both given, neither is chosen: only Z (if picked), P/D, Ae/Ao and eta0
        // follow.
        given += "D = " + fixed(deck.D, 3) + " m, N = " + fixed(deck.N, 2) + " RPM";
    }
    // η0 as its UTF-8 bytes, which the diagram shows as they are.
    return "Given " + given + "; chosen " + chosen + "P/D = " + fixed(d.best.pd, 4) +
           ", Ae/Ao = " + fixed(d.best.aeao, 4) +
           ", \xCE\xB7"
           "0 = " +
           fixed(d.best.eta0, 4);
}

}  // namespace

// An option that is absent keeps the DesignOptions default. The first option found wrong returns
// its UsageError, so the order of these checks decides which mistake is reported.
std::variant<DesignCommand, sweep::UsageError> makeDesignCommand(const DesignTexts& t,
                                                                 unsigned defaultJobs) {
    DesignCommand command;
    DesignOptions& o = command.options;
    if (t.given) {
        if (*t.given == "D") {
            o.given = Given::diameter;
        } else if (*t.given == "N") {
            o.given = Given::revolutions;
        } else if (*t.given == "DN") {
            o.given = Given::both;
        } else {
            return sweep::UsageError{"--given " + sweep::shownText(*t.given) +
                                     ": D (the deck's diameter), N (its revolutions) or DN (both)"};
        }
    }
    if (t.area) {
        if (*t.area == "burrill") {
            o.area = AreaRule::kellerAndBurrill;
        } else if (*t.area == "keller") {
            o.area = AreaRule::keller;
        } else if (const auto x = number(*t.area); x && *x > 0.0 && *x <= 1.5) {
            o.area = AreaRule::fixed;
            o.fixedAeAo = *x;
        } else {
            return sweep::UsageError{"--area " + sweep::shownText(*t.area) +
                                     ": burrill, keller, or an Ae/Ao above 0 and at most 1.5"};
        }
    }
    // Each item must be one digit: "3,4,5" gives {3, 4, 5}. An empty item, from "" or "3,,4" or a
    // trailing comma, is refused. "10" fails as a format and not by range. Repeats such as "4,4"
    // are kept as given.
    if (t.blades) {
        std::string rest = *t.blades;
        for (;;) {
            const std::size_t comma = rest.find(',');
            const std::string item = rest.substr(0, comma);
            if (item.size() != 1 || item[0] < '0' || item[0] > '9') {
                return sweep::UsageError{"--blades " + sweep::shownText(*t.blades) +
                                         ": blade counts separated by commas, such as 3,4,5"};
            }
            const int z = item[0] - '0';
            if (z < 2 || z > 7) {
                return sweep::UsageError{"--blades: the B-series has no member of " + item +
                                         " blades: it has 2 to 7"};
            }
            command.blades.push_back(z);
            if (comma == std::string::npos) {
                break;
            }
            rest = rest.substr(comma + 1);
        }
    }
    if (t.viscosity) {
        const auto nu = number(*t.viscosity);
        if (!nu || !(*nu > 0.0)) {
            return sweep::UsageError{
                "--viscosity " + sweep::shownText(*t.viscosity) +
                ": a kinematic viscosity above 0, in m2/s, such as 1.18831e-6"};
        }
        o.viscosity = *nu;
    }
    if (t.nRange) {
        const auto r = range(*t.nRange);
        // The negated comparisons also refuse a NaN, and FROM must lie strictly below TO.
        if (!r || !(r->first > 0.0) || !(r->first < r->second)) {
            return sweep::UsageError{"--n-range " + sweep::shownText(*t.nRange) +
                                     ": FROM:TO in RPM with 0 < FROM < TO"};
        }
        o.nMin = r->first;
        o.nMax = r->second;
    }
    if (t.dRange) {
        const auto r = range(*t.dRange);
        if (!r || !(r->first > 0.0) || !(r->first < r->second)) {
            return sweep::UsageError{"--d-range " + sweep::shownText(*t.dRange) +
                                     ": FROM:TO in m with 0 < FROM < TO"};
        }
        o.dMin = r->first;
        o.dMax = r->second;
    }
    if (t.etaR) {
        const auto x = number(*t.etaR);
        if (!x || !(*x > 0.0) || *x > 2.0) {
            return sweep::UsageError{"--eta-r " + sweep::shownText(*t.etaR) +
                                     ": a relative rotative efficiency above 0 and at most 2"};
        }
        o.etaR = *x;
    }
    // The correction is on unless --no-reynolds style text asked for it off.
    o.reynolds = !t.noReynolds;
    command.jobs = defaultJobs;
    if (t.jobs) {
        const std::optional<unsigned> jobs = sweep::parseJobs(*t.jobs);
        if (!jobs) {
            return sweep::UsageError{"--jobs " + sweep::shownText(*t.jobs) +
                                     ": N is a decimal whole number from 1 to 1024"};
        }
        command.jobs = *jobs;
    }
    // An empty name is refused for either file; "-" as the CSV name means the table goes to
    // standard output.
    if (t.csv && t.csv->empty()) {
        return sweep::UsageError{"--csv: the file name is empty"};
    }
    if (t.svg && t.svg->empty()) {
        return sweep::UsageError{"--svg: the file name is empty"};
    }
    // "-" stands for standard output only where a table may go.
    if (t.svg && *t.svg == "-") {
        return sweep::UsageError{"--svg -: the diagram is written to a file, not standard output"};
    }
    if (!t.varies.empty()) {
        std::variant<sweep::Grid, sweep::UsageError> grid = sweep::gridOf(t.varies);
        if (auto* refused = std::get_if<sweep::UsageError>(&grid)) {
            return std::move(*refused);
        }
        command.grid = std::move(std::get<sweep::Grid>(grid));
    }
    // The candidates list is one design's scan, so it needs a single blade count and excludes the
    // CSV table.
    if (t.candidates && (t.csv || command.blades.size() > 1)) {
        return sweep::UsageError{
            "--candidates: the scan of one design, without --csv and with one blade count"};
    }
    if (t.candidates && command.grid) {
        return sweep::UsageError{"--candidates: the scan of one design, not with --vary"};
    }
    if (t.svg && command.grid) {
        return sweep::UsageError{"--svg: the diagram of one choice, not with --vary"};
    }
    // candidates wins over everything else. Otherwise a table to standard output or a grid gives
    // the table, and anything else the report. csvPath stays empty when the table goes to standard
    // output.
    const bool tableOut = t.csv && *t.csv == "-";
    command.csvPath = t.csv && !tableOut ? *t.csv : "";
    command.svgPath = t.svg.value_or("");
    command.output = t.candidates               ? DesignOutput::candidates
                     : tableOut || command.grid ? DesignOutput::table
                                                : DesignOutput::report;
    return command;
}

DesignRun runDesign(const DeckReading& reading, const std::string& deckName,
                    const DesignCommand& command) {
    DesignRun run;
    const std::string program = std::string(kDesignProgramName) + ": ";
    // A deck that could not be read ends the run with status 1 and only the error text.
    if (reading.failure) {
        run.err = formatRunTimeError(*reading.failure);
        run.status = 1;
        return run;
    }
    const DesignInputs& deck = reading.inputs;
    // On a grid the deck's own values are never checked, so a deck that faults as written can
    // still be varied into working points.
    if (command.grid) {
        // Each point is checked on its own values, the deck's own not among them.
        std::string& table = command.tableFile() ? run.table : run.out;
        table = designGridHeader(*command.grid);
        for (std::uint64_t p = 0; p < command.grid->size(); ++p) {
            DesignPointRows rows = designPointRows(deck, deckName, *command.grid, p, command);
            table += rows.rows;
            run.err += rows.warnings;
        }
        return run;
    }
    // Without a grid, a fault on the deck's values stops the run before any design. The message
    // names the quantity at the index where the check stopped.
    const Calculation check = calculate(deck);
    if (check.fault) {
        run.err = program + deckName + ": the check faults on the deck's own values (" +
                  std::string(kResultQuantities[check.linesDone].name) +
                  "): run korventapsilum on it for the report\n";
        run.status = 1;
        return run;
    }
    std::vector<int> counts = command.blades;
    const bool ownZ = counts.empty();
    // With no --blades, the deck's own Z is the only blade count designed.
    if (ownZ) {
        counts.push_back(deck.Z);
    }
    std::vector<std::variant<Design, DesignFailure>> designs;
    const Design* best = nullptr;  // the highest efficiency, the first of equals
    for (int z : counts) {
        designs.push_back(designPropeller(deck, z, command.options));
        if (const auto* d = std::get_if<Design>(&designs.back())) {
            for (const std::string& line : designWarnings(*d)) {
                run.err += program + "warning: " + line + "\n";
            }
        } else {
            run.err += program + deckName + ": Z = " + std::to_string(z) +
                       ": no propeller: " + std::get<DesignFailure>(designs.back()).message + "\n";
        }
    }
    // The best is picked only after every push_back, because adding to the vector may move its
    // elements and would leave an earlier pointer dangling. The strict > keeps the first of equal
    // efficiencies.
    for (const auto& made : designs) {
        if (const auto* d = std::get_if<Design>(&made);
            d && (!best || d->best.eta0 > best->best.eta0)) {
            best = d;
        }
    }
    // A single design that found no propeller (or the deck's own Z outside the series) is a
    // failure of that deck; a list compared reports each in its row.
    run.status = best != nullptr || (!ownZ && counts.size() > 1) ? 0 : 1;
    std::string table;
    // The table is built for table output and also beside the report when a CSV file is named.
    if (command.output == DesignOutput::table || command.tableFile()) {
        table = designTableHeader();
        for (std::size_t i = 0; i < counts.size(); ++i) {
            table += designTableRow(deckName, counts[i], command, designs[i]);
        }
    }
    switch (command.output) {
        case DesignOutput::candidates:
            // With no design found, the candidates output stays empty; the failures are already in
            // run.err.
            if (best != nullptr) {
                run.out = candidatesTable(*best);
            }
            break;
        case DesignOutput::table:
            run.out = table;
            break;
        case DesignOutput::report:
            run.out = designReport(deck, command, designs, counts);
            run.table = std::move(table);
            break;
    }
    // The diagram always shows the best design, which is the only one among several blade counts.
    if (command.chart()) {
        if (best != nullptr) {
            DesignChartTexts texts;
            texts.title = reading.heading;
            texts.subtitle = chartSubtitle(deck, command, *best, ownZ);
            run.svg = renderDesignChart(texts, *best, command.options);
        } else {
            run.err += program + "no diagram for --svg " + sweep::shownText(command.svgPath) +
                       ": no design found a propeller\n";
        }
    }
    return run;
}

std::string designGridHeader(const sweep::Grid& grid) {
    std::string header = designTableHeader();
    std::string names;
    for (const sweep::Axis& axis : grid.axes()) {
        names += std::string(sweep::inputName(axis.input())) + ",";
    }
    // The axis names go right after "deck,". The columns then read deck, each varied input, and
    // then Z onward, matching the lead that designPointRows writes.
    return header.insert(std::string("deck,").size(), names);
}

// Works on a copy of the deck with each axis set to its value at this point. The same texts make
// both the row's lead and the point's name in warnings.
DesignPointRows designPointRows(const DesignInputs& deck, const std::string& deckName,
                                const sweep::Grid& grid, std::uint64_t point,
                                const DesignCommand& command) {
    DesignPointRows out;
    DesignInputs inputs = deck;
    std::string lead = sweep::csvField(deckName) + ",";
    std::string named;  // the point as the warnings name it: "D=4.5, N=120"
    const std::vector<std::uint64_t> index = grid.indices(point);
    for (std::size_t a = 0; a < grid.axes().size(); ++a) {
        const sweep::Axis& axis = grid.axes()[a];
        const InputValue value = axis.value(index[a]);
        setInput(inputs, axis.input(), value);
        std::string text;
        sweep::appendInputText(text, axis.input(), value);
        lead += text + ",";
        named += (a == 0 ? "" : ", ") + std::string(sweep::inputName(axis.input())) + "=" + text;
    }
    std::vector<int> counts = command.blades;
    // The Z taken here is the point's own, so a grid that varies Z changes the blade count
    // designed.
    if (counts.empty()) {
        counts.push_back(inputs.Z);
    }
    const Calculation check = calculate(inputs);
    for (int z : counts) {
        // A fault of the check at this point fills one status row per blade count, with no design
        // attempted.
        if (check.fault) {
            out.rows += tableRow(lead, z, command, DesignFailure{}, sweep::statusText(check));
            continue;
        }
        const auto design = designPropeller(inputs, z, command.options);
        out.rows += tableRow(lead, z, command, design, "");
        if (const auto* d = std::get_if<Design>(&design)) {
            for (const std::string& line : designWarnings(*d)) {
                out.warnings +=
                    std::string(kDesignProgramName) + ": warning: " + named + ": " + line + "\n";
            }
        }
    }
    return out;
}

// Each flag set in the design gives one line, always in this fixed order, each prefixed with its
// blade count.
std::vector<std::string> designWarnings(const Design& d) {
    std::vector<std::string> lines;
    auto has = [&](Warning w) { return (d.warnings & static_cast<std::uint32_t>(w)) != 0; };
    const std::string z = "Z = " + std::to_string(d.z) + ": ";
    if (has(Warning::outsideArea)) {
        // The range printed is the series' own for this blade count, so the line shows how far the
        // chosen area lies outside it.
        const auto [lo, hi] = areaRange(d.z);
        lines.push_back(z + "Ae/Ao " + fixed(d.best.aeao, 4) + " lies outside the series' " +
                        fixed(lo, 2) + " to " + fixed(hi, 2) + " for this blade count: the " +
                        "polynomials are extrapolated");
    }
    if (has(Warning::outsidePd)) {
        lines.push_back(z + "P/D outside the series' 0.5 to 1.4");
    }
    if (has(Warning::pinned)) {
        lines.push_back(z +
                        "the optimum lies at a bound of the search (P/D 0.5 or 1.4, or the "
                        "revolutions or diameter bounds): a better member may lie beyond it");
    }
    if (has(Warning::severalMaxima)) {
        lines.push_back(z +
                        "the efficiency has several local maxima over P/D; the highest was "
                        "taken");
    }
    if (has(Warning::sigmaOutside)) {
        lines.push_back(z +
                        "the cavitation number at 0.7R lies outside 0.1 to 1.0, where "
                        "Burrill's line was fitted");
    }
    if (has(Warning::twoBlades)) {
        lines.push_back(z + "the series' two-bladed members are few: treat this design with care");
    }
    if (has(Warning::beyondRnCorrection)) {
        lines.push_back(z + "Rn above 2e9, beyond the range the Reynolds correction was fitted to");
    }
    return lines;
}

// blades and designs pair by index. The heading states the options once, then each blade count
// gets its block, or its failure.
std::string designReport(const DesignInputs& deck, const DesignCommand& command,
                         const std::vector<std::variant<Design, DesignFailure>>& designs,
                         const std::vector<int>& blades) {
    const DesignOptions& o = command.options;
    std::string r;
    r += "Propeller selection from the Wageningen B-series\n";
    r += "  given: ";
    r += o.given == Given::diameter ? "the deck's diameter D = " + fixed(deck.D, 3) + " m"
         : o.given == Given::revolutions
             ? "the deck's revolutions N = " + fixed(deck.N, 2) + " RPM"
             : "the deck's D = " + fixed(deck.D, 3) + " m and N = " + fixed(deck.N, 2) + " RPM";
    r += "\n  blade area: ";
    r += o.area == AreaRule::fixed    ? "fixed, Ae/Ao = " + fixed(o.fixedAeAo, 4)
         : o.area == AreaRule::keller ? std::string("Keller's minimum at each candidate")
                                      : std::string(
                                            "the larger of Keller's minimum and Burrill's "
                                            "need at each candidate's P/D");
    r += "\n  Reynolds correction: ";
    r += o.reynolds ? "above Rn = 2e6, kinematic viscosity " + shortest(o.viscosity) + " m2/s"
                    : std::string("left out (Rn = 2e6)");
    r += "\n\n";
    for (std::size_t i = 0; i < designs.size(); ++i) {
        r += "Z = " + std::to_string(blades[i]) + "\n";
        if (const auto* failure = std::get_if<DesignFailure>(&designs[i])) {
            r += "  no propeller: " + failure->message + "\n\n";
            continue;
        }
        const Design& d = std::get<Design>(designs[i]);
        const Candidate& b = d.best;
        const Powering& p = d.powering;
        r += line("pitch ratio P/D", fixed(b.pd, 4), 2);
        r += line("diameter D", fixed(b.d, 3) + " m", 2);
        r += line("revolutions N", fixed(b.n, 2) + " RPM", 2);
        r += line("advance coefficient J", fixed(b.j, 4), 2);
        r += line("expanded area ratio Ae/Ao", fixed(b.aeao, 4), 2);
        r += line("Reynolds number at 0.75R", fixed(b.rn, 0), 2);
        r += line("thrust coefficient KT", fixed(b.c.kt, 5), 2);
        r += line("torque coefficient KQ", fixed(b.c.kq, 6), 2);
        r += line("open-water efficiency eta0", fixed(b.eta0, 4), 2);
        // With D and N both given only one pitch ratio is tried, so there is no flat band to show.
        if (o.given != Given::both) {
            r += line("P/D within 0.5 % of the best eta0",
                      fixed(d.flatFrom, 2) + " to " + fixed(d.flatTo, 2), 2);
        }
        r += line("thrust T", fixed(p.thrust, 3) + " kN", 2);
        r += line("torque Q (open water)", fixed(p.torque, 3) + " kN m", 2);
        r += line("delivered power PD", fixed(p.deliveredPower, 1) + " kW", 2);
        r += line("hull efficiency (1 - t) / (1 - w)", fixed(p.etaH, 4), 2);
        r += line("relative rotative efficiency etaR", fixed(o.etaR, 4), 2);
        r += line("quasi-propulsive efficiency etaD", fixed(p.etaD, 4), 2);
        r += line("Pe / PD", fixed(p.quasiPropulsive, 4), 2);
        r += line("polynomial evaluations", std::to_string(d.evaluations), 2);
        r += "  The check on this propeller:\n";
        // The cavitation figures need both a check that ran and a verdict; otherwise the block
        // ends with that note.
        if (d.check.fault || !d.verdict) {
            r += "    the check faults on this propeller: no verdict\n\n";
            continue;
        }
        const CavitationResults& c = d.check.results;
        r += line("Keller's minimum Ae/Ao", fixed(c.AeAoKeller, 4), 4);
        r += line("Burrill's projected area Ap", fixed(c.Ap, 4) + " m2", 4);
        r += line("Ae/Ao Burrill needs at P/D " + fixed(b.pd, 4), fixed(d.verdict->neededAeAo, 4),
                  4);
        r += line("largest admissible P/D", shortest(d.verdict->largestPd), 4);
        r += d.verdict->within
                 ? "    the chosen P/D is within it: Keller's area meets Burrill's limit\n\n"
                 : "    the chosen P/D is above it: Keller's area is too small for Burrill's "
                   "limit at this pitch; give the blades at least the Ae/Ao Burrill needs\n\n";
    }
    return r;
}

std::string candidatesTable(const Design& design) {
    std::string table = "Z,PD,J,D,N,AeAo,Rn,KT,KQ,eta0,delivers\r\n";
    for (const Candidate& c : design.scan) {
        table += std::to_string(design.z) + "," + shortest(c.pd) + ",";
        // A J of 0 marks a pitch ratio where no J was found. Its eight fields from J to eta0 are
        // left empty, but the row still says whether it delivers.
        if (c.j > 0.0) {
            table += shortest(c.j) + "," + shortest(c.d) + "," + shortest(c.n) + "," +
                     shortest(c.aeao) + "," + shortest(c.rn) + "," + shortest(c.c.kt) + "," +
                     shortest(c.c.kq) + "," + shortest(c.eta0) + ",";
        } else {
            table += ",,,,,,,,";  // no J up to 2 delivers the thrust
        }
        table += c.delivers ? "yes\r\n" : "no\r\n";
    }
    return table;
}

// Must list exactly the columns tableRow writes, in the same order: 4 leading, 17 figures, 3
// verdict columns, then the status.
std::string designTableHeader() {
    return "deck,Z,given,area,PD,D,N,J,AeAo,Rn,KT,KQ,eta0,flatPDFrom,flatPDTo,T,Q,PDelivered,"
           "etaH,etaD,PePD,largestPD,within,neededAeAo,status\r\n";
}

std::string designTableRow(const std::string& deckName, int z, const DesignCommand& command,
                           const std::variant<Design, DesignFailure>& design) {
    // The deck name is quoted as a CSV field, so a name with commas or quotes stays in one column.
    return tableRow(sweep::csvField(deckName) + ",", z, command, design, "");
}

}  // namespace korv::bseries
