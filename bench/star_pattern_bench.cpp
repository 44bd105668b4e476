// star_pattern_bench: wildcard search texts with many '*' against the plain
// literal search of the same file, by FileScanner::scan alone.
//
//     build/release/bench/star_pattern_bench [benchmark options]
//
// The file is 100 KiB of lines of 200 'a' (so every byte is a candidate of
// a*a*...*b and nothing matches), written once into
// /tmp/deltrove-star-bench/lines.txt, or into the folder named by
// $DELTROVE_STAR_BENCH_DIR. Each wildcard benchmark times the literal text
// "ab" on the same file first and reports its own time as a multiple of that
// (counter ratio_to_literal).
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

#include "search/content_scanner.h"
#include "search/file_result.h"
#include "search/search_job.h"

namespace {

constexpr std::size_t LineLength = 200;        // bytes before each line feed
constexpr std::size_t FileSize = 100 * 1024;   // bytes, whole lines only
constexpr const char* FileName = "lines.txt";

const std::string& Folder() {
    static const std::string folder = [] {
        const char* env = std::getenv("DELTROVE_STAR_BENCH_DIR");
        std::string path = env && *env ? env : "/tmp/deltrove-star-bench";
        ::mkdir(path.c_str(), 0755);
        const std::string file = path + "/" + FileName;
        const std::string line = std::string(LineLength, 'a') + "\n";
        std::string bytes;
        while (bytes.size() + line.size() <= FileSize) bytes += line;
        struct stat st;
        if (::stat(file.c_str(), &st) != 0 || static_cast<std::size_t>(st.st_size) != bytes.size()) {
            std::FILE* f = std::fopen(file.c_str(), "wb");
            if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
                std::fclose(f) != 0) {
                std::perror(file.c_str());
                std::exit(2);
            }
        }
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

// One search text, compiled once, scanned over the bench file.
class Scanner {
public:
    explicit Scanner(const std::string& text) : job_(Request(text)), compiled_(job_), scanner_(compiled_) {
        folderFd_ = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~Scanner() {
        if (folderFd_ >= 0) ::close(folderFd_);
    }
    bool ready() const { return folderFd_ >= 0; }

    /// Scans the file once; returns its hits.
    std::int64_t scan() {
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(Folder(), FileName));
        search::ScanContext context;
        context.folderFd = folderFd_;
        context.name = FileName;
        scanner_.scan(*file, cancelFlag_, context);
        return file->hits.count();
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
    const std::atomic<int> cancelFlag_{0};
    int folderFd_ = -1;
};

double SecondsOf(Scanner& scanner) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(scanner.scan());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of many scans with the plain literal "ab": the yardstick.
double LiteralSeconds() {
    static const double seconds = [] {
        Scanner literal("ab");
        std::vector<double> times;
        for (int i = 0; i < 201; ++i) times.push_back(SecondsOf(literal));
        std::nth_element(times.begin(), times.begin() + 100, times.end());
        return times[100];
    }();
    return seconds;
}

void RunScan(benchmark::State& state, const std::string& text) {
    const double literal = LiteralSeconds();
    Scanner scanner(text);
    if (!scanner.ready()) {
        state.SkipWithError("cannot open the bench folder");
        return;
    }
    double seconds = 0;
    for (auto _ : state) seconds += SecondsOf(scanner);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(FileSize / (LineLength + 1) * (LineLength + 1)));
    state.counters["ratio_to_literal"] =
        seconds / static_cast<double>(state.iterations()) / literal;
    state.counters["literal_us"] = literal * 1e6;
}

void BM_Literal(benchmark::State& state) { RunScan(state, "ab"); }
void BM_Stars10(benchmark::State& state) { RunScan(state, StarPattern(10)); }
void BM_Stars100(benchmark::State& state) { RunScan(state, StarPattern(100)); }

}  // namespace

BENCHMARK(BM_Literal)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Stars10)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Stars100)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
