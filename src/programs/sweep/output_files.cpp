#include "programs/sweep/output_files.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include "core/sweep/usage.h"
#include "programs/sweep/platform.h"
#include "runtime/platform_io.h"

namespace korv::sweep {

namespace {

// The temporary files being written, removed when the program is interrupted so that only
// whole files remain. The handler may run on any thread: it reads a name only while its flag
// (a lock-free atomic) says the name is complete.
struct Interruptible {
    char names[2][4096];
    std::atomic<bool> named[2];
    std::atomic<bool> clearLine;
};
Interruptible interruptible{};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may use only lock-free atomics");

void onInterrupt(int signal) {
    for (int slot = 0; slot < 2; ++slot) {
        if (interruptible.named[slot].load()) {
            removeFromHandler(interruptible.names[slot]);
        }
    }
    if (interruptible.clearLine.load()) {
        static const char blank[] =
            "\r                                                          \r";
        writeErrorFromHandler(blank, sizeof blank - 1);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void noteTemporary(int slot, const std::string& name) {
    interruptible.named[slot].store(false);
    if (name.empty()) {
        return;
    }
    std::size_t n = std::min(name.size(), sizeof interruptible.names[slot] - 1);
    std::memcpy(interruptible.names[slot], name.data(), n);
    interruptible.names[slot][n] = '\0';
    interruptible.named[slot].store(true);
}

void catchInterrupts(bool clearLine) {
    interruptible.clearLine.store(clearLine);
    catchInterruptSignals(onInterrupt);
}

int writeFailure(std::string_view program, const std::string& name, int error) {
    DescriptorSink err(kStandardError);
    (void)err.write(std::string(program) + ": cannot write " + name + ": " + systemMessage(error) +
                    "\n");
    return 1;
}

std::optional<std::string> clashingFiles(const std::vector<std::string>& decks,
                                         const OutputNames& outputs, int standardOutput,
                                         std::string_view who) {
    // A name the system keeps for a device is no file: a deck named so would be read from the
    // device (AUX waits for ever), a table or chart written to it. The null device takes a
    // table or chart and keeps nothing.
    for (const std::string& deck : decks) {
        if (std::optional<std::string> device = deviceName(deck)) {
            return "the deck " + shownText(deck) + " is the device " + *device + ", not a file";
        }
    }
    for (const auto& [option, path] : outputs) {
        if (std::optional<std::string> device = deviceName(path); device && *device != "NUL") {
            return std::string(option) + " " + shownText(path) + " is the device " + *device +
                   ", not a file (NUL takes a table or chart and keeps nothing)";
        }
    }
    std::vector<NamedFile> deckFiles;
    for (const std::string& deck : decks) {
        deckFiles.push_back(namedFile(deck));
    }
    auto deckAt = [&](const NamedFile& file) -> const std::string* {
        for (std::size_t d = 0; d < decks.size(); ++d) {
            if (sameFile(file, deckFiles[d])) {
                return &decks[d];
            }
        }
        return nullptr;
    };
    for (const auto& [option, path] : outputs) {
        if (path.empty()) {
            continue;
        }
        if (const std::string* deck = deckAt(namedFile(path))) {
            return std::string(option) + " " + shownText(path) + " is the deck " +
                   shownText(*deck) + ", which " + std::string(who) + " never overwrites";
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t k = i + 1; k < outputs.size(); ++k) {
            const auto& [a, pathA] = outputs[i];
            const auto& [b, pathB] = outputs[k];
            if (!pathA.empty() && !pathB.empty() && sameFile(namedFile(pathA), namedFile(pathB))) {
                return std::string(a) + " " + shownText(pathA) + " and " + b + " " +
                       shownText(pathB) + " are the same file";
            }
        }
    }
    if (standardOutput >= 0) {
        NamedFile output{identityOf(standardOutput), std::nullopt, ""};
        if (const std::string* deck = deckAt(output)) {
            return "standard output is the deck " + shownText(*deck) + ", which " +
                   std::string(who) + " never overwrites";
        }
    }
    return std::nullopt;
}

}  // namespace korv::sweep
