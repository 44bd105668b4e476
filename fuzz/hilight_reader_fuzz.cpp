// Fuzz target: any bytes read as a hilight.txt give prepared sets without a
// crash or an out-of-bounds read, and colouring the same bytes with each set
// gives sorted comment ranges and runs that cover every line exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/search/file_result.h"
#include "core/viewer/hilight_rules.h"
#include "core/viewer/line_colouriser.h"

namespace {

// Aborts rather than using assert, so a broken rule still stops the fuzzer in builds where NDEBUG
// removes asserts.
void Check(bool condition) {
    if (!condition) std::abort();
}

// An empty list passes, and so do equal neighbours, since is_sorted rejects only a decrease.
void CheckPrepared(const std::vector<std::string>& list) {
    Check(std::is_sorted(list.begin(), list.end()));
    for (const std::string& item : list) Check(!item.empty());
}

void CheckSet(const viewer::HilightRuleSet& set) {
    for (const auto* list :
         {&set.keywords, &set.stringDelimiters, &set.blockCommentStarts, &set.blockCommentEnds,
          &set.lineCommentStarts, &set.charCommentStarts}) {
        CheckPrepared(*list);
    }
    // keywordIndex maps an ASCII first byte to the first keyword starting with it, a negative
    // entry meaning none. With the keywords "do", "if", "int", the entry for 'i' must be 1:
    // keywords[1] starts with 'i' and keywords[0] does not. The list is known to be sorted here,
    // so looking at one neighbour is enough.
    for (int c = 0; c < 128; ++c) {
        const int first = set.keywordIndex[c];
        if (first < 0) continue;
        Check(static_cast<std::size_t>(first) < set.keywords.size());
        Check(static_cast<unsigned char>(set.keywords[first][0]) == c);
        Check(first == 0 || static_cast<unsigned char>(set.keywords[first - 1][0]) != c);
    }
}

void ColourWith(const viewer::HilightRuleSet& set, std::string_view text) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/f", "f"));
    // The scan is handed no rule set of its own, so the file must point to it first.
    file->ruleSet = &set;
    viewer::ScanBlockComments(*file, text, true);
    const auto& ranges = file->commentRanges;
    Check(ranges.size() == file->commentRangeCount);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        Check(ranges[i].start >= 0 && ranges[i].start < ranges[i].end);
        // A range's end has to be the index of a byte in the text: in 7 bytes the largest end is
        // 6. An empty text can therefore have no range.
        Check(ranges[i].end < static_cast<std::int64_t>(text.size()));
        Check(i == 0 || ranges[i - 1].start < ranges[i].start);
    }
    std::string display;
    std::string lower;
    std::size_t lineStart = 0;
    // Runs once more after a final line feed, for the empty line behind it; "a\n" gives the lines
    // "a" and "". An empty text is one empty line.
    for (;;) {
        const std::size_t lineFeed = text.find('\n', lineStart);
        const std::size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        viewer::PrepareLineText(text.substr(lineStart, end - lineStart), display, lower);
        std::size_t covered = 0;
        // Ranges count from the start of the text, so the line's own offset goes along. Each run
        // must start where the last one stopped, which rules out gaps and overlaps, and an empty
        // line must yield no run.
        viewer::ColorLine(set, display, lower, static_cast<std::int64_t>(lineStart), ranges,
                          [&](int slot, std::size_t start, std::size_t length) {
                              Check(start == covered && length >= 1);
                              Check(slot == 5 || (slot >= 8 && slot <= 12));
                              covered += length;
                          });
        Check(covered == display.size());
        if (lineFeed == std::string_view::npos) break;
        lineStart = lineFeed + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    viewer::HilightRuleSets sets;
    viewer::ParseHilightText(sets, text);
    int coloured = 0;
    for (const viewer::HilightRuleSet* set : sets.sets) {
        CheckSet(*set);
        // A few sets are enough; a file of many "{" lines would only repeat the work.
        if (coloured++ < 4) ColourWith(*set, text);
    }
    (void)viewer::FindRuleSet(sets, text.substr(0, std::min<std::size_t>(size, 64)));
    return 0;
}
