// Column widths fitted to the page, text places and page breaks of the
// printed results.
#include "core/results/print_layout.h"

#include <algorithm>
#include <charconv>

#include "core/base/text_table.h"

namespace results {

namespace {

// Column widths are measured row by row, then fitted to the page, and the placing functions add up
// the fitted widths from the left margin to find where each text stands. A measured width already
// includes the gap, and both the fitting and the placing rely on that. Page breaking is
// independent of the widths: PagePlanner works from the line height and the hit counts and hands
// out a row index, a hit number and a y for each line. The head's height, 3 * tm + 16, is computed
// in both PrintPageHead and PagePlanner::pageTop, so the two must change together.
constexpr int OutputGroup = 1162;
constexpr int TitleText = 1233;
constexpr int PageText = 1234;
constexpr int FileHeading = 1216;
constexpr int SizeHeading = 1217;
constexpr int LastWriteHeading = 1218;
constexpr int CreationHeading = 1219;
constexpr int SearchPathText = 113;
constexpr int FilePatternText = 211;
constexpr int SearchPatternText = 212;
constexpr int MaxNumberLength = 6;  // characters

std::string TableText(int group, int item) {
    return std::string(app::Text(group, item));
}

}  // namespace

// The buffer holds any 64-bit value with its sign, so the conversion cannot run out of room. A
// minus sign counts towards the length: 999999 and -12345 are printed, 1000000 and -123456 become
// asterisks.
std::string PrintNumberText(std::int64_t value) {
    char digits[24];
    const auto length =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    if (length > MaxNumberLength) return std::string(MaxNumberLength, '*');
    return std::string(digits, length);
}

ColumnMeasure::ColumnMeasure(const OutputOptions& options, int gap, MeasurePrintText measure)
    : options_(options), gap_(gap), measure_(std::move(measure)) {}

// Widths only ever grow, so rows and headings may be added in any order. With a gap of 12, texts
// 40 and 55 wide leave a width of 67.
void ColumnMeasure::widen(int& width, PrintText kind, std::string_view text) {
    width = std::max(width, measure_(kind, text) + gap_);
}

void ColumnMeasure::add(const search::FileResult& row) {
    if (!row.isFile) return;
    // The same choice between path and name as in FileRowTexts; if the two differed, the column
    // would be fitted to a text that is not printed.
    widen(columns_.name, PrintText::name, options_.withPath ? row.path : row.name());
    widen(columns_.hitCount, PrintText::hitCount, row.hitCountText);
    widen(columns_.size, PrintText::size, row.sizeText);
    widen(columns_.lastWrite, PrintText::lastWrite, row.lastWriteText);
    widen(columns_.creation, PrintText::creation, row.creationText);
    for (const search::SearchHit* hit : row.hits) {
        // Measured as printed, so a number that is too long counts with the width of its six
        // asterisks.
        widen(columns_.row, PrintText::row, PrintNumberText(hit->line));
        widen(columns_.column, PrintText::column, PrintNumberText(hit->column() + 1));
    }
}

// The heading's width is also kept apart from the name column, because fitting needs it as a lower
// bound after long names have widened that column. The row and column numbers of hits have no
// heading and are left alone.
void ColumnMeasure::addHeadings() {
    widen(columns_.fileHeading, PrintText::heading, TableText(app::MessageGroup, FileHeading));
    widen(columns_.name, PrintText::heading, TableText(app::MessageGroup, FileHeading));
    widen(columns_.hitCount, PrintText::heading, "#");
    widen(columns_.size, PrintText::heading, TableText(app::MessageGroup, SizeHeading));
    widen(columns_.lastWrite, PrintText::heading, TableText(app::MessageGroup, LastWriteHeading));
    widen(columns_.creation, PrintText::heading, TableText(app::MessageGroup, CreationHeading));
}

namespace {

// The chosen file-row columns right of the name.
int FollowingColumns(const PrintColumns& columns, const OutputOptions& options) {
    return (options.showHitCount ? columns.hitCount : 0) + (options.showSize ? columns.size : 0) +
           (options.showLastWrite ? columns.lastWrite : 0) +
           (options.showCreation ? columns.creation : 0);
}

// The narrowest the name column is shortened to while the page still fits.
int LeastName(const PrintColumns& columns, int gap) {
    // With a gap of 12 and a heading width of 50, a name column of 300 may shrink to 96, while one
    // of 70 stays at 70.
    return std::min(columns.name, std::max(LeastNameGaps * gap, columns.fileHeading));
}

}  // namespace

int PrintRightEdge(const PrintMetrics& metrics) {
    return metrics.width - PageNumberRightGap;
}

bool PrintColumnsFit(const PrintColumns& measured, const OutputOptions& options,
                     const PrintMetrics& metrics) {
    const int room = PrintRightEdge(metrics) - PrintLeftMargin;
    // File rows and hit lines share the page but not their columns, so each kind is checked
    // against the full room on its own.
    if (LeastName(measured, metrics.gap) + FollowingColumns(measured, options) > room) return false;
    if (options.namesOnly) return true;
    const int numbers =
        (options.showRow ? measured.row : 0) + (options.showColumn ? measured.column : 0);
    // The single gap is the one HitRowTexts puts between the last number and the line text; with a
    // gap of 12 the text asks for 12 + 144 = 156.
    const int text = options.showLine ? metrics.gap + LeastLineTextGaps * metrics.gap : 0;
    return numbers + text <= room;
}

PrintColumns FitPrintColumns(const PrintColumns& measured, const OutputOptions& options,
                             const PrintMetrics& metrics) {
    PrintColumns fitted = measured;
    const int following = FollowingColumns(measured, options);
    if (following == 0) return fitted;  // the name may take the whole line
    // May be negative when the other columns alone are wider than the page; the lower bound below
    // then decides.
    const int room = PrintRightEdge(metrics) - PrintLeftMargin - following;
    // On a page too narrow even for that, the name keeps its heading and a
    // few characters; the columns after it then run over the edge.
    const int floor = std::max(measured.fileHeading, 2 * metrics.gap);
    // For a measured name of 300 and a lower bound of 60, a room of 200 gives 200 and a room of 20
    // gives 60. A name measured at 40 stays at 40, since fitting never widens it.
    fitted.name = std::min(measured.name, std::max(room, floor));
    return fitted;
}

std::vector<std::string> SearchLineParts(const search::SearchJob& job) {
    // The quote that closes a value opens the next label, which keeps each value a piece of its
    // own at a fixed index for its own decoding.
    return {TableText(OutputGroup, SearchPathText) + " '",
            job.folderText,
            "'   , " + TableText(OutputGroup, FilePatternText) + " '",
            job.patternText,
            "'   , " + TableText(OutputGroup, SearchPatternText) + " '",
            job.searchText,
            "'"};
}

PageHead PrintPageHead(int page, const OutputOptions& options, const PrintColumns& columns,
                       const PrintMetrics& metrics) {
    const int tm = metrics.tm;
    const int x0 = PrintLeftMargin;
    PageHead head;
    head.title = {x0, 0, false, TableText(app::MessageGroup, TitleText)};
    head.pageNumber = {metrics.width - PageNumberRightGap, 0, true,
                       TableText(app::MessageGroup, PageText) + std::to_string(page)};
    head.searchLine = {x0, tm, false, {}, PrintRightEdge(metrics) - x0};

    const int y = 2 * tm + 2;
    head.headings.push_back({x0, y, false, TableText(app::MessageGroup, FileHeading)});
    // Must advance through the columns in the same order and by the same widths as FileRowTexts,
    // or headings and values drift apart.
    int x = x0 + columns.name;
    if (options.showHitCount) {
        head.headings.push_back({x, y, false, "#"});
        x += columns.hitCount;
    }
    if (options.showSize) {
        head.headings.push_back({x, y, false, TableText(app::MessageGroup, SizeHeading)});
        x += columns.size;
    }
    if (options.showLastWrite) {
        head.headings.push_back({x, y, false, TableText(app::MessageGroup, LastWriteHeading)});
        x += columns.lastWrite;
    }
    if (options.showCreation)
        head.headings.push_back({x, y, false, TableText(app::MessageGroup, CreationHeading)});

    head.ruleLeft = x0;
    head.ruleTop = 3 * tm + 9;
    head.ruleRight = metrics.width;
    head.ruleBottom = 3 * tm + 14;
    head.rowsTop = 3 * tm + 16;
    return head;
}

std::vector<PlacedText> FileRowTexts(const search::FileResult& file, int y,
                                     const OutputOptions& options, const PrintColumns& columns,
                                     const PrintMetrics& metrics) {
    std::vector<PlacedText> texts;
    const int x0 = PrintLeftMargin;
    // The column's width includes the gap, so it is taken off to keep a shortened name clear of
    // the next column: 212 with a gap of 12 leaves 200.
    const int nameWidth = FollowingColumns(columns, options) > 0 ? columns.name - metrics.gap
                                                                 : PrintRightEdge(metrics) - x0;
    texts.push_back(
        {x0, y, false, options.withPath ? file.path : std::string(file.name()), nameWidth});
    int x = x0 + columns.name;
    if (options.showHitCount) {
        // Right-aligned at the column's end, so the gap within the width falls to the left of the
        // digits.
        texts.push_back({x + columns.hitCount, y, true, file.hitCountText.str()});
        x += columns.hitCount;
    }
    if (options.showSize) {
        texts.push_back({x + columns.size, y, true, file.sizeText.str()});
        x += columns.size;
    }
    if (options.showLastWrite) {
        // Dates are left-aligned and start one gap in, so the widest one ends exactly at the
        // column's end.
        texts.push_back({x + metrics.gap, y, false, file.lastWriteText.str()});
        x += columns.lastWrite;
    }
    if (options.showCreation) texts.push_back({x + metrics.gap, y, false, file.creationText.str()});
    return texts;
}

PlacedText FolderRowText(const search::FileResult& folder, int y, const OutputOptions& options,
                         const PrintMetrics& metrics) {
    const int x0 = PrintLeftMargin;
    if (options.withPath) return {x0, y, false, {}, 0};
    return {x0, y, false, std::string(folder.folder()), PrintRightEdge(metrics) - x0};
}

HitRowPlace HitRowTexts(const search::SearchHit& hit, int y, const OutputOptions& options,
                        const PrintColumns& columns, const PrintMetrics& metrics) {
    HitRowPlace place;
    int x = PrintLeftMargin;
    if (options.showRow) {
        // From here x is the right end of the last number placed. Widths of 52 and 40 with a gap
        // of 12 put the numbers' ends at 102 and 142 and the line text at 154.
        x = PrintLeftMargin + columns.row;
        place.numbers.push_back({x, y, true, PrintNumberText(hit.line)});
    }
    if (options.showColumn) {
        x += columns.column;
        place.numbers.push_back({x, y, true, PrintNumberText(hit.column() + 1)});
    }
    place.textX = x + metrics.gap;
    // Numbers reaching past the right edge leave a width of 0 rather than a negative one.
    place.textWidth = std::max(0, PrintRightEdge(metrics) - place.textX);
    return place;
}

// Counts by the same rules as PagePlanner::next, so it equals linesPlanned() once the planner is
// done.
std::size_t PrintLineCount(std::span<const search::FileResult* const> rows,
                           const OutputOptions& options) {
    std::size_t lines = rows.size();
    if (options.namesOnly) return lines;
    for (const search::FileResult* row : rows)
        if (row->isFile) lines += static_cast<std::size_t>(row->hits.count());
    return lines;
}

// Only the span is kept, so the row pointers must outlive the planner; options and metrics are
// copied.
PagePlanner::PagePlanner(std::span<const search::FileResult* const> rows,
                         const OutputOptions& options, const PrintMetrics& metrics)
    : rows_(rows), options_(options), metrics_(metrics) {}

int PagePlanner::pageTop() const {
    return options_.withHead ? 3 * metrics_.tm + 16 : 0;
}

// Fills one page and remembers where it stopped in row_ and nextHit_. With tm 20, height 200 and a
// head, lines start at 76 and must lie above 178, so five fit. A file with 10 hits then gives its
// own line and hits 1 to 4, next hits 5 to 9, then hit 10.
PrintPage PagePlanner::next() {
    PrintPage page;
    page.number = page_;
    page.withHead = options_.withHead;
    if (done_) return page;
    const int limit = metrics_.height - metrics_.tm - 2;
    const int pitch = metrics_.tm + 2;
    int y = pageTop();
    // Hit lines of the row before carry on here; the row's own line does not repeat.
    const auto addHits = [&](const search::FileResult& row) {
        // Hit numbers start at 1 so that 0 can mean that no hits are pending.
        for (long long n = nextHit_ == 0 ? 1 : nextHit_; n <= row.hits.count(); ++n) {
            // An empty page takes the hit even below the limit; otherwise the planner would never
            // advance on a very low page.
            if (y >= limit && !page.lines.empty()) {
                nextHit_ = n;
                return false;
            }
            page.lines.push_back({PrintLine::Kind::hit, row_, n, y});
            y += pitch;
        }
        nextHit_ = 0;
        return true;
    };
    // The page before stopped without advancing row_, so it still names the row whose hits are
    // unfinished.
    if (nextHit_ != 0) {
        if (!addHits(*rows_[row_])) {
            ++page_;
            linesPlanned_ += page.lines.size();
            return page;
        }
        ++row_;
    }
    while ((y < limit || page.lines.empty()) && rowsRemain()) {
        const search::FileResult& row = *rows_[row_];
        page.lines.push_back(
            {row.isFile ? PrintLine::Kind::file : PrintLine::Kind::folder, row_, 0, y});
        y += pitch;
        // A file line may be the last on its page: nextHit_ is then 1, and the next page starts
        // with the first hit. This early exit has to update the page number and line count itself.
        if (row.isFile && !options_.namesOnly && !addHits(row)) {
            ++page_;
            linesPlanned_ += page.lines.size();
            return page;
        }
        ++row_;
    }
    ++page_;
    linesPlanned_ += page.lines.size();
    // Set only here, since both early exits leave hits to print. An empty list ends after one page
    // without lines, and a last page that is exactly full is not followed by a blank one.
    done_ = !rowsRemain();
    return page;
}

}  // namespace results
