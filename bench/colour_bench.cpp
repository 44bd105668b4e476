// colour_bench: the colouriser on a page-cached C source file of 10 MiB: the
// block-comment pass over the whole text, and colouring every line.
//
//     build/release/bench/colour_bench [benchmark options]
//
// The file is generated once into /tmp/deltrove-colour-bench-10m.c, or into
// $DELTROVE_COLOUR_BENCH_FILE, and reused while its size is right; it is read
// whole into memory (as the viewer holds a loaded file) before timing. The
// rules are the C set of our own data/hilight.txt.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/search/file_result.h"
#include "core/viewer/hilight_rules.h"
#include "core/viewer/line_colouriser.h"
#include "platform/whole_file.h"

namespace {

// 10 * 1048576 = 10485760 bytes. MakeFile accepts an existing file on this size alone, so after a
// change to the generator the old file must be deleted by hand or it goes on being measured.
constexpr std::size_t FileSize = 10u << 20;  // bytes

// A small fixed generator, so that the file is the same everywhere.
struct Rng {
    std::uint64_t state;
    std::uint32_t next() {
        // Unsigned arithmetic wraps modulo 2^64, which is the modulus the generator relies on.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 31 bits, because the low bits of such a generator repeat after short
        // periods and below() takes a remainder, which leans on them.
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Yields 0 to n - 1; n must not be 0.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
};

const char* const Words[] = {
    "value",   "buffer", "file",   "folder", "line",   "search",   "text",   "result",
    "count",   "index",  "size",   "length", "offset", "position", "window", "block",
    "scanner", "reader", "writer", "table",  "entry",  "name",     "path",   "status",
    "message", "worker", "thread", "option", "format", "record",   "header", "column",
    "number",  "first",  "last",   "next",   "begin",  "end",      "node",   "tree",
    "walk",    "parent", "child",  "data",   "memory", "cache",    "page",   "order"};
constexpr std::uint32_t WordCount = sizeof Words / sizeof Words[0];

const char* const Types[] = {"int", "char", "long", "unsigned", "size_t", "double", "struct node"};
constexpr std::uint32_t TypeCount = sizeof Types / sizeof Types[0];

// One word, in half the cases a second after an underscore, and in a quarter a number from 0 to 99
// at the end: "file", "file_index" or "file_index42".
std::string Ident(Rng& rng) {
    std::string s = Words[rng.below(WordCount)];
    if (rng.below(2)) s += std::string("_") + Words[rng.below(WordCount)];
    if (rng.below(4) == 0) s += std::to_string(rng.below(100));
    return s;
}

// Each word brings its own leading blank, so callers put the comment mark directly before the
// result; with words == 0 it is empty.
std::string Prose(Rng& rng, std::uint32_t words) {
    std::string s;
    for (; words > 0; --words) s += std::string(" ") + Words[rng.below(WordCount)];
    return s;
}

// One or more lines of C, each ending in '\n'.
std::string Lines(Rng& rng) {
    const std::string ind(4 * (1 + rng.below(3)), ' ');
    // One number in four may have up to five digits, the others stay below 256.
    const std::string n = std::to_string(rng.below(4) == 0 ? rng.below(100000) : rng.below(256));
    // Cases 0 to 16 take one draw each; 17, 18 and 19 fall to the default, so about 3 pieces in 20
    // are a closing brace. Braces need not balance, since the text is only coloured and never
    // compiled.
    switch (rng.below(20)) {
        case 0: return ind + "return " + Ident(rng) + ";\n";
        case 1:
            return ind + "if (" + Ident(rng) + " < " + n + " && *" + Ident(rng) + " != '\\0') {\n";
        case 2: return ind + "while (" + Ident(rng) + "->" + Ident(rng) + " != NULL) {\n";
        case 3: return ind + "for (int i = 0; i < " + n + "; ++i) {\n";
        case 4:
            return ind + Types[rng.below(TypeCount)] + " " + Ident(rng) + " = " + Ident(rng) + "(" +
                   Ident(rng) + ", " + n + ");\n";
        case 5:
            // The digits after 0x are printed in decimal, which still reads as a valid hexadecimal
            // literal, at most 0x998u.
            return ind + Ident(rng) + " = " + Ident(rng) + " * " + n + " + 0x" +
                   std::to_string(rng.below(999)) + "u;\n";
        case 6: return ind + "//" + Prose(rng, 4 + rng.below(8)) + "\n";
        case 7: return ind + "/*" + Prose(rng, 3 + rng.below(6)) + " */\n";
        // Three to six lines from column 0: the opening, one to four of prose, the closing. This
        // is the only case whose comment spans lines.
        case 8: {
            std::string s = "/*\n";
            for (std::uint32_t k = 1 + rng.below(4); k > 0; --k)
                s += " *" + Prose(rng, 5 + rng.below(8)) + "\n";
            return s + " */\n";
        }
        case 9:
            // The doubled backslash leaves \n as two characters inside the generated literal, so
            // the line isn't broken there.
            return ind + "printf(\"%s: %d " + Words[rng.below(WordCount)] + "\\n\", " + Ident(rng) +
                   ", " + n + ");\n";
        case 10: return ind + "} else {\n";
        case 11: return ind + "case " + n + ": " + Ident(rng) + "(); break;\n";
        case 12: return "#include <" + std::string(Words[rng.below(WordCount)]) + ".h>\n";
        case 13:
            return "#define " + Ident(rng) + " " + n + " /* " + Words[rng.below(WordCount)] +
                   " */\n";
        case 14: return "\n";
        case 15:
            return "static " + std::string(Types[rng.below(TypeCount)]) + " " + Ident(rng) +
                   "(const char *" + Ident(rng) + ", size_t " + Ident(rng) + ")\n{\n";
        case 16:
            // Comment marks inside a string literal, where C sees no comment.
            return ind + "const char *" + Ident(rng) + " = \"" + Words[rng.below(WordCount)] +
                   " /* in a string */\";\n";
        default: return ind + "}\n";
    }
}

std::string MakeFile() {
    const char* env = std::getenv("DELTROVE_COLOUR_BENCH_FILE");
    // A variable that is set but empty counts as unset.
    std::string path = env && *env ? env : "/tmp/deltrove-colour-bench-10m.c";
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) == FileSize)
        return path;

    Rng rng{20240611};
    std::string text;
    // The loop below stops only once FileSize is reached or passed; the spare 4096 bytes hold the
    // last piece's excess without a reallocation.
    text.reserve(FileSize + 4096);
    while (text.size() < FileSize) text += Lines(rng);
    // The cut can fall in the middle of a line, so the last byte is overwritten to end the text
    // with a line feed.
    text.resize(FileSize);
    text.back() = '\n';
    // Written under another name and renamed when complete, so that an interrupted run leaves no
    // partial file under the final name.
    const std::string tmp = path + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    // fclose is checked too, as buffered bytes may reach the disk only then.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::perror(tmp.c_str());
        std::exit(2);
    }
    std::rename(tmp.c_str(), path.c_str());
    return path;
}

// The file's bytes and the C rule set, made once.
struct Fixture {
    std::string text;
    viewer::HilightRuleSets sets;
    // Null only until the constructor has looked it up; it ends the program if nothing is found,
    // so the benchmarks dereference this unchecked.
    const viewer::HilightRuleSet* rules = nullptr;

    Fixture() {
        const std::string path = MakeFile();
        if (!platform::ReadWholeFile(path, text)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            std::exit(2);
        }
        // Messages are only printed and don't stop the run; a missing C set shows up in the null
        // check below.
        viewer::LoadHilightFile(
            sets, DELTROVE_SOURCE_DIR "/data/hilight.txt",
            [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });
        rules = viewer::FindRuleSet(sets, "bench.c");
        if (rules == nullptr) {
            std::fprintf(stderr, "no rule set for *.c\n");
            std::exit(2);
        }
    }
};

const Fixture& TheFixture() {
    // Built on the first call and kept until the program ends. Both benchmarks call this before
    // their timed loop, so making and reading the file isn't measured.
    static const Fixture fixture;
    return fixture;
}

std::unique_ptr<search::FileResult> NewFile(const Fixture& fixture) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/tmp", "bench.c"));
    // Borrowed from the fixture, which outlives every FileResult made here.
    file->ruleSet = fixture.rules;
    file->size = static_cast<std::int64_t>(fixture.text.size());
    return file;
}

void BM_BlockCommentPass(benchmark::State& state) {
    const Fixture& fixture = TheFixture();
    std::size_t ranges = 0;
    for (auto _ : state) {
        // A new record for each pass, so no ranges from the pass before are present; making and
        // freeing it is part of the measured time.
        auto file = NewFile(fixture);
        viewer::ScanBlockComments(*file, fixture.text, true);
        ranges = file->commentRangeCount;
        benchmark::DoNotOptimize(ranges);
    }
    // Bytes over all iterations, from which the library works out the throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture.text.size()));
    state.counters["ranges"] = static_cast<double>(ranges);
}

// Every line as the viewer paints it: tabs as blanks, a lower-case copy, then
// the runs; the sink adds up run lengths so that nothing is left out.
void BM_ColourWholeFile(benchmark::State& state) {
    const Fixture& fixture = TheFixture();
    auto file = NewFile(fixture);
    // Done once before timing: the loop only reads the ranges, so this benchmark leaves out the
    // cost of finding them.
    viewer::ScanBlockComments(*file, fixture.text, true);
    const std::string_view text = fixture.text;
    // Declared outside the loops so that their storage can be reused from line to line.
    std::string display;
    std::string lower;
    std::size_t runs = 0;
    for (auto _ : state) {
        std::size_t covered = 0;
        // Reset for each pass, so the counter reports the runs of one pass and not a sum over
        // iterations.
        runs = 0;
        std::size_t lineStart = 0;
        while (lineStart < text.size()) {
            // For "ab\n\ncd" the lines are [0,2), the empty [3,3) and [4,6). The last has no line
            // feed, so memchr gives null and the text's size ends it; lineStart then becomes 7 and
            // the loop stops.
            const void* found = std::memchr(text.data() + lineStart, '\n', text.size() - lineStart);
            const std::size_t lineEnd =
                found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                      : text.size();
            viewer::PrepareLineText(text.substr(lineStart, lineEnd - lineStart), display, lower);
            // The line's offset goes along because the comment ranges were found over the whole
            // text, not line by line.
            viewer::ColorLine(*fixture.rules, display, lower, static_cast<std::int64_t>(lineStart),
                              file->commentRanges, [&](int, std::size_t, std::size_t length) {
                                  covered += length;
                                  ++runs;
                              });
            lineStart = lineEnd + 1;
        }
        benchmark::DoNotOptimize(covered);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["runs"] = static_cast<double>(runs);
}

}  // namespace

BENCHMARK(BM_BlockCommentPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
