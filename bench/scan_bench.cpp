// scan_bench: the speed of FileScanner::scan alone, on one page-cached file,
// against the floor of merely reading that file in 32 KiB blocks.
//
//     build/release/bench/scan_bench [benchmark options]
//
// The file (128 MiB of source-like lines, LF line ends, the rare literal
// "zqxjunique" on 100 lines) is generated once into
// /tmp/deltrove-scan-bench-128m.txt, or into $DELTROVE_SCAN_BENCH_FILE, and
// reused while its size is right. Every benchmark reads it once before
// timing, so it is in the page cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/search/content_scanner.h"
#include "core/search/file_result.h"
#include "core/search/search_job.h"

namespace {

// MakeFile pads its output to exactly this many bytes (134217728), and compares a file found on
// disk with it before reusing that file.
constexpr std::int64_t FileSize = 128LL << 20;
// The spacing follows from this: 134217728 / 100 puts a rare line about every 1342177 bytes.
constexpr int RareLines = 100;
// No entry of Words contains this text, so it gets into the file only through the lines MakeFile
// inserts on purpose.
constexpr const char* Rare = "zqxjunique";

// A small fixed generator, so that the file is the same everywhere.
struct Rng {
    // The product and sum wrap modulo 2^64, which is well defined for an unsigned type.
    std::uint64_t state;
    // Returns the top 31 bits of the new state, because the low bits of such a generator repeat
    // after short periods.
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Gives 0 to n - 1; n must not be 0, as it is the divisor.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
};

// Lower-case ASCII only, which Line relies on to capitalise a sentence by clearing one bit.
// "return" is deliberately absent from the list as it stands, so its frequency is set by the cases
// in Line.
const char* const Words[] = {
    "the",      "of",      "and",      "to",     "in",      "is",      "that",    "it",
    "for",      "as",      "with",     "was",    "on",      "value",   "buffer",  "file",
    "folder",   "line",    "search",   "text",   "result",  "count",   "index",   "size",
    "length",   "offset",  "position", "window", "block",   "scanner", "reader",  "writer",
    "table",    "entry",   "name",     "path",   "status",  "message", "worker",  "thread",
    "option",   "format",  "record",   "header", "column",  "number",  "first",   "last",
    "next",     "begin",   "end",      "open",   "close",   "read",    "write",   "find",
    "match",    "pattern", "error",    "check",  "list",    "node",    "tree",    "walk",
    "parent",   "child",   "data",     "memory", "cache",   "page",    "order",   "handle",
    "function", "method",  "class",    "object", "member",  "field",   "type",    "string",
    "array",    "vector",  "byte",     "char",   "integer", "pointer", "because", "before",
    "after",    "every",   "each",     "some",   "many",    "most",    "always",  "never",
    "often",    "only",    "also"};
constexpr std::uint32_t WordCount = sizeof Words / sizeof Words[0];

// Joins two words, with an underscore half of the time and a number from 0 to 99 in one of three,
// as in "file_count42" or "linebuffer".
std::string Ident(Rng& rng) {
    std::string s = Words[rng.below(WordCount)];
    s += rng.below(2) ? "_" : "";
    s += Words[rng.below(WordCount)];
    if (rng.below(3) == 0) s += std::to_string(rng.below(100));
    return s;
}

// Returns one line without its line end, which the caller adds. Cases 0 to 12 each have a chance
// of 1 in 16; the default takes 13, 14 and 15, so prose makes up 3 in 16.
std::string Line(Rng& rng) {
    std::string ind(4 * rng.below(4), ' ');
    // One number in four ranges up to 99999, the others up to 255. It is drawn before the switch,
    // so it advances the generator even for lines that don't use it.
    const std::string n = std::to_string(rng.below(4) == 0 ? rng.below(100000) : rng.below(256));
    switch (rng.below(16)) {
        case 0: return ind + "return " + Ident(rng) + ";";
        case 1: return ind + "return " + Ident(rng) + " + " + n + ";";
        case 2: return ind + "if (" + Ident(rng) + " < " + n + ") {";
        case 3: return ind + "while (" + Ident(rng) + " != " + Ident(rng) + ") {";
        case 4: return ind + "for (int " + Ident(rng) + " = 0; i < " + n + "; ++i) {";
        case 5:
            return ind + "auto " + Ident(rng) + " = " + Ident(rng) + "(" + Ident(rng) + ", " + n +
                   ");";
        case 6: return ind + Ident(rng) + " = " + Ident(rng) + " * " + n + ";";
        case 7: {
            std::string s = ind + "//";
            for (std::uint32_t k = 4 + rng.below(8); k > 0; --k)
                s += std::string(" ") + Words[rng.below(WordCount)];
            return s;
        }
        case 8: return ind + "}";
        case 9: return "";
        case 10: return ind + "} else {";
        case 11: return ind + "case " + n + ": " + Ident(rng) + "(); break;";
        case 12: return ind + "std::vector<char> " + Ident(rng) + "(" + n + ");";
        default: {
            std::string s;
            for (std::uint32_t k = 6 + rng.below(14); k > 0; --k) {
                s += s.empty() ? "" : " ";
                s += Words[rng.below(WordCount)];
            }
            // The capital R makes these sentences match "return" only when case is ignored, which
            // sets the two common-word benchmarks apart.
            if (rng.below(5) == 0) s = "Return " + s;
            // Clearing 0x20 turns 't' (0x74) into 'T' (0x54) and leaves the 'R' of "Return" as it
            // is. The sentence has at least six words, so s[0] exists.
            s[0] = static_cast<char>(s[0] & ~0x20);
            return s + ".";
        }
    }
}

// Returns the path of the bench file, building it in memory and writing it first if none of the
// right size is there. A failed open or write ends the process with status 2.
std::string MakeFile() {
    const char* env = std::getenv("DELTROVE_SCAN_BENCH_FILE");
    std::string path = env && *env ? env : "/tmp/deltrove-scan-bench-128m.txt";
    struct stat st;
    // Only the size is compared. After a change to the word list, the seed or Line, delete the old
    // file, or it will go on being used.
    if (::stat(path.c_str(), &st) == 0 && st.st_size == FileSize) return path;

    Rng rng{20240611};
    // A pool of lines, cut into the file from random places.
    std::string pool;
    while (pool.size() < (8u << 20)) pool += Line(rng) + "\n";
    // Offsets at which a line begins. The pool ends in a line end, so the last entry equals
    // pool.size() and begins no line.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (pool[i] == '\n') starts.push_back(i + 1);
    }
    // Written under another name and renamed when complete, so an interrupted run leaves no
    // partial file under the final name.
    const std::string tmp = path + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::perror(tmp.c_str());
        std::exit(2);
    }
    std::vector<char> out;
    out.reserve(FileSize);
    const std::int64_t rareEvery = FileSize / RareLines;
    // Starting half a step in, at 671088, puts the hundredth rare line near 133546611, before the
    // loop's limit of 134213632; the next would fall beyond it.
    std::int64_t nextRare = rareEvery / 2;
    while (static_cast<std::int64_t>(out.size()) < FileSize - 4096) {
        if (static_cast<std::int64_t>(out.size()) >= nextRare) {
            const std::string line = "    return " + std::string(Rare) + "_" + Ident(rng) + ";\n";
            out.insert(out.end(), line.begin(), line.end());
            nextRare += rareEvery;
        }
        // Picking from the first half of the starts keeps each piece, at most 66559 bytes before
        // it is extended to a line end, well ahead of the pool's end.
        const std::size_t first = starts[rng.below(static_cast<std::uint32_t>(starts.size() / 2))];
        const std::size_t take = 1024 + rng.below(64 * 1024);
        std::size_t last = pool.find('\n', first + take);
        last = last == std::string::npos ? pool.size() : last + 1;
        const std::size_t room = static_cast<std::size_t>(FileSize - 4096) - out.size();
        // The last piece is cut back to a line end near the limit. If not even its first line
        // fits, the search lands on the line end before first, so last becomes first and the loop
        // stops. The cut may pass room by one byte, which the 4096 spare bytes absorb.
        if (last - first > room) {
            last = pool.rfind('\n', first + room);
            last = last == std::string::npos || last < first ? first : last + 1;
            if (last == first) break;
        }
        out.insert(out.end(), pool.begin() + static_cast<std::ptrdiff_t>(first),
                   pool.begin() + static_cast<std::ptrdiff_t>(last));
    }
    while (static_cast<std::int64_t>(out.size()) < FileSize - 1) out.push_back('x');
    // The spare bytes become one long line of 'x', and this line end brings the file to exactly
    // FileSize.
    out.push_back('\n');
    // fclose is checked too, since buffered data may fail to reach the disk only then.
    if (std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::perror(tmp.c_str());
        std::exit(2);
    }
    std::rename(tmp.c_str(), path.c_str());
    return path;
}

// The static is initialised on the first call, so the file is made once per process, before any
// timed loop.
const std::string& FilePath() {
    static const std::string path = MakeFile();
    return path;
}

// "/tmp/a.txt" gives "/tmp", "/a.txt" gives "/", and a bare "a.txt" gives ".".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns the number of bytes read, or -1 if the file can't be opened.
std::int64_t ReadAll(const std::string& path) {
    // Static, so allocating it isn't timed again on each pass; calls from several threads would
    // share it.
    static std::vector<char> buffer(search::BlockSize);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::int64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0) break;
        total += got;
    }
    ::close(fd);
    return total;
}

// The timed part includes opening and closing the file, not just the reads.
void BM_ReadFloor(benchmark::State& state) {
    const std::string& path = FilePath();
    ReadAll(path);  // into the page cache
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::int64_t got = ReadAll(path);
        benchmark::DoNotOptimize(got);
        bytes += got;
    }
    state.SetBytesProcessed(bytes);
}

// Compiles the search once outside the timed loop. Each iteration then covers creating a
// FileResult, scanning, counting and freeing the hits.
void RunScan(benchmark::State& state, const char* text, bool caseSensitive) {
    const std::string& path = FilePath();
    ReadAll(path);  // into the page cache
    const std::string folder = FolderOf(path);

    search::JobRequest request;
    request.patternText = "*";
    request.searchText = text;
    request.folderText = folder;
    request.caseSensitive = caseSensitive;
    search::SearchJob job(request);
    const search::CompiledSearch compiled(job);
    search::FileScanner scanner(compiled);
    const std::atomic<int> cancelFlag{0};

    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        state.SkipWithError("cannot open the folder of the bench file");
        return;
    }
    std::int64_t bytes = 0;
    std::int64_t hits = 0;
    for (auto _ : state) {
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(folder, NameOf(path)));
        search::ScanContext context;
        context.folderFd = folderFd;
        context.name = NameOf(path);
        // As the command-line tool does: hits leave in parts of 4096.
        context.hitBatchLimit = 4096;
        // The count is read before takeHitsIntoCopy is called, and the object that returns is
        // deleted here. Hits still in the record after the scan are added below: with parts of
        // exactly 4096, 10000 hits would be 4096 twice here and 1808 there.
        context.flushHits = [&hits](search::FileResult& record) {
            hits += record.hits.count();
            delete record.takeHitsIntoCopy();
        };
        const bool listed = scanner.scan(*file, cancelFlag, context);
        benchmark::DoNotOptimize(listed);
        hits += file->hits.count();
        bytes += context.fileData.size;
    }  // the FileResult destructor frees the hits
    ::close(folderFd);
    state.SetBytesProcessed(bytes);
    // Every iteration scans the same file, so the average is the count for one scan and shows
    // whether two runs did the same work.
    state.counters["hits"] =
        benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}

void BM_ScanCommonCase(benchmark::State& state) {
    RunScan(state, "return", true);
}
void BM_ScanCommonNoCase(benchmark::State& state) {
    RunScan(state, "return", false);
}
void BM_ScanRareCase(benchmark::State& state) {
    RunScan(state, Rare, true);
}
// The rare word is in the file in lower case only, so the difference from the case-sensitive run
// is the cost of ignoring case.
void BM_ScanRareNoCase(benchmark::State& state) {
    RunScan(state, Rare, false);
}
// The generated sentences that begin with "Return " contain no ';', unlike the code lines with
// "return".
void BM_ScanWildcardNoCase(benchmark::State& state) {
    RunScan(state, "ret?rn *;", false);
}
void BM_ScanWildcardRareCase(benchmark::State& state) {
    RunScan(state, "zqx*unique", true);
}

}  // namespace

// UseRealTime bases the rates on wall-clock time, so time spent waiting counts as well as
// processor time.
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanCommonCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanCommonNoCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanRareCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanRareNoCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanWildcardNoCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanWildcardRareCase)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
