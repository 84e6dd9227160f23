// Whole runs of the program on the worked deck with its Vs given as one value text of 1 GiB:
// fifteen followed by a gibibyte of zeros, which runs to the end like the worked deck, and a
// gibibyte of digits, which is refused with 6102. Each iteration is one run of the program;
// the kernel reports the run's peak resident memory when it ends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kValueBytes = std::size_t{1} << 30;

struct LongDeck {
    std::string directory;
    std::size_t bytes = 0;
};

// The worked deck with its twelfth line (the Vs value) replaced by head and kValueBytes of fill.
LongDeck writeLongDeck(const std::string& name, const std::string& head, char fill) {
    std::ifstream in(std::string(KORV_SOURCE_PATH) + "/examples/worked/KORVENTAPSILUM.TSK",
                     std::ios::binary);
    std::string deck((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    for (int line = 1; line < 12; ++line) start = deck.find('\n', start) + 1;
    std::size_t end = deck.find('\r', start);

    LongDeck made;
    made.directory = "/tmp/korv-bench-" + name;
    std::filesystem::create_directories(made.directory);
    std::string path = made.directory + "/KORVENTAPSILUM.TSK";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto put = [&](const char* p, std::size_t n) {
        if (::write(fd, p, n) != static_cast<ssize_t>(n))
            std::abort();
    };
    put(deck.data(), start);
    put(head.data(), head.size());
    std::vector<char> chunk(1u << 20, fill);
    for (std::size_t done = 0; done < kValueBytes; done += chunk.size()) {
        put(chunk.data(), chunk.size());
    }
    put(deck.data() + end, deck.size() - end);
    ::close(fd);
    made.bytes = start + head.size() + kValueBytes + deck.size() - end;
    std::string enter = made.directory + "/enter";
    std::ofstream(enter) << '\n';
    return made;
}

struct RunResult {
    int status = -1;
    long peakKiB = 0;
    std::string err;
};

// One whole run in the deck's directory; Enter on standard input, the console to the null
// device, standard error to a file read back afterwards.
RunResult runProgram(const LongDeck& deck) {
    std::string errPath = deck.directory + "/stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(deck.directory.c_str()) != 0)
            ::_exit(126);
        int in = ::open("enter", O_RDONLY);
        int out = ::open("/dev/null", O_WRONLY);
        int err = ::open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execl(KORV_PROGRAM_PATH, KORV_PROGRAM_PATH, nullptr);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    RunResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKiB = usage.ru_maxrss;
    std::ifstream err(errPath, std::ios::binary);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return result;
}

void runLongDeck(benchmark::State& state, const LongDeck& deck, int status,
                 const std::string& errContains) {
    long peak = 0;
    for (auto _ : state) {
        RunResult r = runProgram(deck);
        if (r.status != status || r.err.find(errContains) == std::string::npos) {
            state.SkipWithError(
                ("unexpected end of the run: status " + std::to_string(r.status) + ", " + r.err)
                    .c_str());
            break;
        }
        peak = std::max(peak, r.peakKiB);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(deck.bytes));
    state.counters["program_peak_rss_KiB"] = static_cast<double>(peak);
}

void BM_ValueTextOfOneGiBOfZeros(benchmark::State& state) {
    static LongDeck deck = writeLongDeck("long-zeros", "15.", '0');
    runLongDeck(state, deck, 0, "");
}
BENCHMARK(BM_ValueTextOfOneGiBOfZeros)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValueTextOfOneGiBOfDigitsRefused(benchmark::State& state) {
    static LongDeck deck = writeLongDeck("long-digits", "", '7');
    runLongDeck(state, deck, 1, "F6102");
}
BENCHMARK(BM_ValueTextOfOneGiBOfDigitsRefused)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same 1 GiB deck read in blocks of the program's buffer size, nothing
// else done with the bytes.
void BM_ReadingTheSameDeckInBlocks(benchmark::State& state) {
    static LongDeck deck = writeLongDeck("long-zeros", "15.", '0');
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        int fd = ::open((deck.directory + "/KORVENTAPSILUM.TSK").c_str(), O_RDONLY);
        std::size_t total = 0;
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            total += static_cast<std::size_t>(n);
        benchmark::DoNotOptimize(total);
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(deck.bytes));
}
BENCHMARK(BM_ReadingTheSameDeckInBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
