// star_pattern_bench: wildcard search texts with many '*' against the plain
// literal search of the same file, by FileScanner::scan alone.
//
//     build/release/bench/star_pattern_bench [benchmark options]
//
// Two files of 100 KiB, written once into /tmp/deltrove-star-bench, or into
// the folder named by $DELTROVE_STAR_BENCH_DIR:
// - lines.txt: lines of 200 'a'; every byte is a candidate of a*a*...*b and
//   nothing matches, as no line holds a 'b';
// - late_b.txt: lines of 99 'a', a 'b' and 100 'a'; every window holds a 'b',
//   so every candidate is compared, and none matches a*a*...*b with 100 stars.
// Each wildcard benchmark times the literal text "ab" on the same file first
// and reports its own time as a multiple of that (counter ratio_to_literal).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/search/content_scanner.h"
#include "core/search/file_result.h"
#include "core/search/search_job.h"

namespace {

constexpr std::size_t FileSize = 100 * 1024;  // bytes at most, whole lines only
constexpr const char* NoBFile = "lines.txt";
constexpr const char* LateBFile = "late_b.txt";

// Writes `name` of whole copies of `line` unless it is there already; returns its size.
std::size_t WriteFile(const std::string& folder, const char* name, const std::string& line) {
    const std::string file = folder + "/" + name;
    std::string bytes;
    while (bytes.size() + line.size() <= FileSize) bytes += line;
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) == bytes.size()) {
        return bytes.size();
    }
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0) {
        std::perror(file.c_str());
        std::exit(2);
    }
    return bytes.size();
}

const std::string& Folder() {
    static const std::string folder = [] {
        const char* env = std::getenv("DELTROVE_STAR_BENCH_DIR");
        std::string path = env && *env ? env : "/tmp/deltrove-star-bench";
        ::mkdir(path.c_str(), 0755);
        WriteFile(path, NoBFile, std::string(200, 'a') + "\n");
        WriteFile(path, LateBFile, std::string(99, 'a') + "b" + std::string(100, 'a') + "\n");
        return path;
    }();
    return folder;
}

// a*a*...*b with `stars` stars.
std::string StarPattern(int stars) {
    std::string text = "a";
    for (int i = 1; i < stars; ++i) text += "*a";
    return text + "*b";
}

// One search text, compiled once, scanned over one bench file.
class Scanner {
public:
    Scanner(const std::string& text, const char* fileName)
        : job_(Request(text)), compiled_(job_), scanner_(compiled_), fileName_(fileName) {
        folderFd_ = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~Scanner() {
        if (folderFd_ >= 0) ::close(folderFd_);
    }
    bool ready() const { return folderFd_ >= 0; }

    /// Scans the file once; returns its size.
    std::int64_t scan() {
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(Folder(), fileName_));
        search::ScanContext context;
        context.folderFd = folderFd_;
        context.name = fileName_;
        scanner_.scan(*file, cancelFlag_, context);
        return context.fileData.size;
    }

private:
    static search::JobRequest Request(const std::string& text) {
        search::JobRequest request;
        request.patternText = "*.txt";
        request.searchText = text;
        request.folderText = Folder();
        request.caseSensitive = true;
        return request;
    }

    search::SearchJob job_;
    search::CompiledSearch compiled_;
    search::FileScanner scanner_;
    const char* fileName_;
    const std::atomic<int> cancelFlag_{0};
    int folderFd_ = -1;
};

std::int64_t bytesScanned = 0;

double SecondsOf(Scanner& scanner) {
    const auto start = std::chrono::steady_clock::now();
    bytesScanned = scanner.scan();
    benchmark::DoNotOptimize(bytesScanned);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of many scans of `fileName` with the plain literal "ab", after
// as many to warm up: the yardstick.
double LiteralSeconds(const char* fileName) {
    Scanner literal("ab", fileName);
    std::vector<double> times;
    for (int i = 0; i < 402; ++i) times.push_back(SecondsOf(literal));
    times.erase(times.begin(), times.begin() + 201);
    std::nth_element(times.begin(), times.begin() + 100, times.end());
    return times[100];
}

void RunScan(benchmark::State& state, const std::string& text, const char* fileName) {
    Scanner scanner(text, fileName);
    if (!scanner.ready()) {
        state.SkipWithError("cannot open the bench folder");
        return;
    }
    const double literal = LiteralSeconds(fileName);
    double seconds = 0;
    for (auto _ : state) seconds += SecondsOf(scanner);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytesScanned);
    state.counters["ratio_to_literal"] =
        seconds / static_cast<double>(state.iterations()) / literal;
    state.counters["literal_us"] = literal * 1e6;
}

void BM_Literal(benchmark::State& state) {
    RunScan(state, "ab", NoBFile);
}
void BM_Stars10(benchmark::State& state) {
    RunScan(state, StarPattern(10), NoBFile);
}
void BM_Stars100(benchmark::State& state) {
    RunScan(state, StarPattern(100), NoBFile);
}
void BM_Stars100LateB(benchmark::State& state) {
    RunScan(state, StarPattern(100), LateBFile);
}

}  // namespace

BENCHMARK(BM_Literal)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Stars10)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Stars100)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Stars100LateB)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
