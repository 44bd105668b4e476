// The printed pages without drawing: page breaks, the places of the texts of
// a row, the column widths measured over the rows and fitted to the page.
#include "core/results/print_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/search/file_result.h"

namespace {

using results::OutputOptions;
using results::PrintLine;
using results::PrintMetrics;

// tm 10: rows 12 apart; with the head they begin at 3·10 + 16 = 46; the
// limit is 200 − 10 − 2 = 188.
constexpr PrintMetrics Page{10, 6, 1000, 200};

// `owned` keeps the results alive and `rows` holds plain pointers to them in list order, the form
// the planner takes. When `owned` grows, only the smart pointers move, so the addresses in `rows`
// stay valid.
struct Rows {
    std::vector<std::unique_ptr<search::FileResult>> owned;
    std::vector<const search::FileResult*> rows;

    void heading(const std::string& folder) {
        owned.emplace_back(search::FileResult::NewHeading(folder));
        rows.push_back(owned.back().get());
    }
    // Each hit gets start column 2 and a line number counting from 1. In `hits` the first added
    // hit stands at index 1, so the tests reach the second one with hits.at(2).
    void file(const std::string& name, int hits, const std::string& folder = "/f") {
        owned.emplace_back(search::FileResult::NewFile(folder, name));
        for (int i = 0; i < hits; ++i) owned.back()->addHit("a hit here", i, 2, 5, i + 1);
        rows.push_back(owned.back().get());
    }
};

// Takes pages until the planner is done. The cap of 1000 turns a planner that never finishes into
// a failed page count instead of an endless loop.
std::vector<results::PrintPage> AllPages(const Rows& rows, const OutputOptions& options,
                                         const PrintMetrics& metrics = Page) {
    results::PagePlanner planner(rows.rows, options, metrics);
    std::vector<results::PrintPage> pages;
    while (!planner.done() && pages.size() < 1000) pages.push_back(planner.next());
    return pages;
}

// The list has 1 folder line, 1 + 25 lines for a.c and 1 + 2 for b.c: 30 lines, which split into
// 12, 12 and 6.
TEST(PrintPages, HitsRunOnToTheNextPagesWithoutTheirFileLine) {
    Rows rows;
    rows.heading("/f");
    rows.file("a.c", 25);
    rows.file("b.c", 2);
    const std::vector<results::PrintPage> pages = AllPages(rows, OutputOptions{});
    // 46, 58, ... 178: 12 lines fit under the head of each page.
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].number, static_cast<int>(i) + 1);
        EXPECT_TRUE(pages[i].withHead);
        EXPECT_EQ(pages[i].lines.front().y, 46);
    }
    ASSERT_EQ(pages[0].lines.size(), 12u);
    EXPECT_EQ(pages[0].lines[0].kind, PrintLine::Kind::folder);
    EXPECT_EQ(pages[0].lines[1].kind, PrintLine::Kind::file);
    // The folder and file lines take the first two places, so the twelfth line holds hit 10; hits
    // are counted from 1.
    EXPECT_EQ(pages[0].lines[11].hit, 10);
    // Page 2 goes on with hit 11 of a.c; its file line is not repeated.
    EXPECT_EQ(pages[1].lines[0].kind, PrintLine::Kind::hit);
    // `row` is the index in the list handed to the planner: 0 is the folder, 1 is a.c.
    EXPECT_EQ(pages[1].lines[0].row, 1u);
    EXPECT_EQ(pages[1].lines[0].hit, 11);
    EXPECT_EQ(pages[1].lines.size(), 12u);
    // Page 3: hits 23 to 25, then b.c with both its hits.
    ASSERT_EQ(pages[2].lines.size(), 6u);
    EXPECT_EQ(pages[2].lines[3].kind, PrintLine::Kind::file);
    EXPECT_EQ(pages[2].lines[3].y, 46 + 3 * 12);
}

// The folder line, the line of a.c and its 10 hits fill exactly 12 places. The page break then
// falls between two rows, and b.c must start the next page with its file line, not with a hit.
TEST(PrintPages, AFileLineStaysOnThePageWhereItsRowStarts) {
    Rows rows;
    rows.heading("/f");
    rows.file("a.c", 10);  // lines 46 .. 178: the page is full
    rows.file("b.c", 3);
    OutputOptions options;
    const std::vector<results::PrintPage> pages = AllPages(rows, options);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].lines.size(), 12u);
    EXPECT_EQ(pages[1].lines[0].kind, PrintLine::Kind::file);
    EXPECT_EQ(pages[1].lines[0].row, 2u);
}

TEST(PrintPages, WithoutHeadRowsBeginAtTheTopAndNamesOnlyLeavesOutHits) {
    Rows rows;
    rows.heading("/f");
    for (int i = 0; i < 20; ++i) rows.file(std::to_string(i) + ".c", 5);
    OutputOptions options;
    options.withHead = false;
    options.namesOnly = true;
    const std::vector<results::PrintPage> pages = AllPages(rows, options);
    // 0, 12, ... 180 would pass the limit 188 at 192: 16 lines a page.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_FALSE(pages[0].withHead);
    EXPECT_EQ(pages[0].lines.front().y, 0);
    EXPECT_EQ(pages[0].lines.size(), 16u);
    // One folder and 20 files make 21 lines, so 5 are left after the first 16.
    EXPECT_EQ(pages[1].lines.size(), 5u);
    for (const auto& page : pages)
        for (const PrintLine& line : page.lines) EXPECT_NE(line.kind, PrintLine::Kind::hit);
    EXPECT_EQ(results::PrintLineCount(rows.rows, options), 21u);
    options.namesOnly = false;
    // The 20 files now add 5 hits each: 21 + 100 = 121. The count covers the lines of the rows and
    // needs no page size.
    EXPECT_EQ(results::PrintLineCount(rows.rows, options), 121u);
}

// Even the first line lies past the limit here. Each page must still take one line, or the planner
// would never advance; the folder, the file and two hits therefore give four pages.
TEST(PrintPages, AHeadTallerThanThePageStillPrintsALinePerPage) {
    Rows rows;
    rows.heading("/f");
    rows.file("a.c", 2);
    const PrintMetrics tiny{40, 6, 1000, 100};  // rows would begin at 136, the limit is 58
    const std::vector<results::PrintPage> pages = AllPages(rows, OutputOptions{}, tiny);
    ASSERT_EQ(pages.size(), 4u);
    for (const auto& page : pages) EXPECT_EQ(page.lines.size(), 1u);
}

// AllPages asks for a page only while the planner is not done, so a planner over no rows must
// still report one page to come.
TEST(PrintPages, AnEmptyListGivesOnePageWithItsHead) {
    const Rows rows;
    const std::vector<results::PrintPage> pages = AllPages(rows, OutputOptions{});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].lines.empty());
}

TEST(PrintPlaces, RowsAndHeadsStandInTheirColumns) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/src", "main.c"));
    file->setDirectoryData(876713040, 0, 854791200, 1234);
    file->makeHitCountText();
    // Widths in order: name, hit count, size, the two dates, then row and column number of a hit.
    // The sums below start from the left margin of 50.
    const results::PrintColumns columns{300, 40, 80, 200, 200, 60, 50};
    OutputOptions options;
    const auto texts = results::FileRowTexts(*file, 100, options, columns, Page);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].x, 50);
    EXPECT_EQ(texts[0].text, "/src/main.c");
    EXPECT_TRUE(texts[1].rightAligned);
    // For right-aligned text x is the right end, here the end of the hit count column at 390. The
    // size likewise ends at 470, and the first date starts at 476.
    EXPECT_EQ(texts[1].x, 50 + 300 + 40);
    EXPECT_EQ(texts[2].x, 50 + 300 + 40 + 80);
    EXPECT_EQ(texts[3].x, 50 + 300 + 40 + 80 + 6);  // dates begin a gap into their column
    EXPECT_EQ(texts[4].x, 50 + 300 + 40 + 80 + 200 + 6);

    // A column that is switched off takes no room: the first date heading moves left by the size
    // column's 80, from 470 to 390.
    options.showSize = false;
    const results::PageHead head = results::PrintPageHead(7, options, columns, Page);
    EXPECT_EQ(head.pageNumber.text, "Page 7");
    EXPECT_EQ(head.pageNumber.x, 1000 - 5);
    EXPECT_EQ(head.searchLine.y, 10);
    ASSERT_EQ(head.headings.size(), 4u);  // File, #, the two dates
    // The "#" heading is placed at 350, where its column begins, while the count in a file row is
    // placed by its right end at 390.
    EXPECT_EQ(head.headings[1].x, 50 + 300);
    EXPECT_EQ(head.headings[2].x, 50 + 300 + 40);
    // The headings stand one row of 12 below the search line at 10.
    EXPECT_EQ(head.headings[0].y, 22);
    EXPECT_EQ(head.ruleTop, 39);
    EXPECT_EQ(head.ruleBottom, 44);
    EXPECT_EQ(head.ruleRight, 1000);
    EXPECT_EQ(head.rowsTop, 46);

    // A hit that only carries an error text has no position. Its line prints as -1, and its column
    // as 0, since the printed column is the stored one plus 1.
    search::SearchHit error;
    error.setLineText("Error during Reading !");
    const auto hit = results::HitRowTexts(error, 100, options, columns, Page);
    ASSERT_EQ(hit.numbers.size(), 2u);
    EXPECT_EQ(hit.numbers[0].text, "-1");
    EXPECT_EQ(hit.numbers[0].x, 50 + 60);
    EXPECT_EQ(hit.numbers[1].text, "0");
    EXPECT_EQ(hit.numbers[1].x, 50 + 60 + 50);
    EXPECT_EQ(hit.textX, 50 + 60 + 50 + 6);
    // Without both number columns the line text starts one gap after the left margin, at 56
    // instead of 166.
    options.showRow = options.showColumn = false;
    EXPECT_EQ(results::HitRowTexts(error, 100, options, columns, Page).textX, 50 + 6);
    // Six characters are the most a number may take; a longer one becomes six stars, which also
    // bounds the width of the number columns.
    EXPECT_EQ(results::PrintNumberText(1234567), "******");
    EXPECT_EQ(results::PrintNumberText(123456), "123456");
}

// The printed column of a hit is its column in its line, also for a hit
// more than 255 bytes into it, and the column's width is measured on it.
TEST(PrintPlaces, AHitDeepInItsLineShowsItsColumnInTheLine) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/src", "long.c"));
    // The last argument is the zero-based column in the whole line, and it is the one printed:
    // 12344 + 1 = 12345. The 255 would have given 256.
    file->addHit(std::string(300, 'x'), 5000, 255, 261, 2, 12344);
    const results::PrintColumns widths{300, 40, 80, 200, 200, 60, 50};
    const auto hit = results::HitRowTexts(*file->hits.at(1), 100, OutputOptions{}, widths, Page);
    ASSERT_EQ(hit.numbers.size(), 2u);
    EXPECT_EQ(hit.numbers[1].text, "12345");
    results::ColumnMeasure columns(OutputOptions{}, 6,
                                   [](results::PrintText, std::string_view text) {
                                       return static_cast<int>(text.size()) * 10;
                                   });
    columns.add(*file);
    EXPECT_EQ(columns.columns().column, 5 * 10 + 6);
}

// With 10 units a character and a gap of 6, the folder row of 500 characters would make the name
// column 5006 wide if it were measured; 476 shows that it is not.
TEST(PrintColumns, TheWidestTextOfEachKindPlusTheGapAndNoFolderRows) {
    Rows rows;
    rows.heading(std::string(500, 'x'));
    rows.file("a_name_longer_than_thirty_characters_for_sure.c", 1);
    rows.file("b.c", 2);
    // Changed before the rows are measured, as the widths are taken from the values at the time of
    // add().
    rows.owned.back()->hits.at(2)->line = 1234567;  // printed as six '*'
    const auto measure = [](results::PrintText, std::string_view text) {
        return static_cast<int>(text.size()) * 10;
    };
    OutputOptions options;
    options.withPath = false;
    results::ColumnMeasure columns(options, 6, measure);
    for (const search::FileResult* row : rows.rows) columns.add(*row);
    EXPECT_EQ(columns.columns().name, 47 * 10 + 6);  // printed in full, not cut to 30
    EXPECT_EQ(columns.columns().row, 6 * 10 + 6);
    EXPECT_EQ(columns.columns().column, 10 + 6);  // startColumn 2 + 1
    // A size column narrower than its heading widens to it on a page with a head.
    EXPECT_EQ(columns.columns().size, 6);  // no size known
    columns.addHeadings();
    EXPECT_EQ(columns.columns().size, 4 * 10 + 6);  // "Size"
    EXPECT_EQ(columns.columns().name, 47 * 10 + 6);
}

// Every character 23 units wide, as 10 points are at 300 dots per inch; the
// gap is two characters.
constexpr int CharWidth = 23;  // device units
// Ignores the kind of text, so all texts share one fixed character width and callers may pass {}
// as the kind.
int Measure(results::PrintText, std::string_view text) {
    return static_cast<int>(text.size()) * CharWidth;
}

struct ColumnChoice {
    const char* name;
    OutputOptions options;
    bool turnsNarrowPage;  // too wide for A6 upright
};

// Builds changed options in one expression, so they can stand inside the table of choices. Lambdas
// without captures convert to the plain function pointer.
OutputOptions Choose(void (*change)(OutputOptions&)) {
    OutputOptions options;
    change(options);
    return options;
}

// A stretch of the page from `left` up to, but not including, `right`.
struct Span {
    int left = 0;
    int right = 0;
};

// Where a placed text of `width` lies, shortened to its width limit.
Span SpanOf(const results::PlacedText& text, int width) {
    // Text wider than its limit is cut when printed, so only the shown part counts as occupied.
    const int shown = std::min(width, text.maxWidth);
    return text.rightAligned ? Span{text.x - shown, text.x} : Span{text.x, text.x + shown};
}

// Each span inside [left, right), and each ending before the next begins.
void ExpectSideBySide(std::vector<Span> spans, int left, int right) {
    // Spans may touch: one may end exactly where the next begins. The spans must come in
    // left-to-right order, as only neighbours are compared.
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_GE(spans[i].left, left) << "text " << i;
        EXPECT_LE(spans[i].right, right) << "text " << i;
        if (i > 0) {
            EXPECT_LE(spans[i - 1].right, spans[i].left) << "text " << i;
        }
    }
}

// Runs each choice of columns with each name on each page size, 5 × 3 × 3 = 45 cases, through the
// steps of a real printout: measure the rows, turn the page if needed, fit the columns, place the
// texts.
TEST(PrintFit, EveryChosenColumnAndHeadingStaysInsideThePrintableArea) {
    const ColumnChoice choices[] = {
        {"every column", OutputOptions{}, true},
        {"names without path", Choose([](OutputOptions& o) { o.withPath = false; }), true},
        {"names only, without head", Choose([](OutputOptions& o) {
             o.namesOnly = true;
             o.withHead = false;
         }),
         true},
        {"name and dates, line text alone", Choose([](OutputOptions& o) {
             o.showHitCount = o.showSize = o.showRow = o.showColumn = false;
         }),
         true},
        {"no file-row columns, numbers without text", Choose([](OutputOptions& o) {
             // Only the name and the two hit numbers remain, few enough for A6 upright, so this
             // choice never turns the page.
             o.showHitCount = o.showSize = o.showLastWrite = o.showCreation = o.showLine = false;
         }),
         false},
    };
    struct Names {
        const char* name;
        std::string folder;
        std::string file;
    };
    // 158 characters at 23 units are 3634 units, wider than each of the pages, so with paths shown
    // the name column has to be shortened.
    const std::string deep = "/usr/include/" + std::string(140, 'd') + "/bits";
    const Names names[] = {
        {"short", "/src", "main.c"},
        {"long folder", deep, "stl_algo.h"},
        {"long folder and name", deep, std::string(90, 'n') + ".h"},
    };
    struct PageSize {
        const char* name;
        int width;
        int height;
        bool narrow;
    };
    // Printable areas at 300 dots per inch with margins of a quarter inch.
    const PageSize pages[] = {
        {"A4", 2331, 3358, false},
        {"Letter", 2400, 3150, false},
        {"A6", 1090, 1599, true},
    };
    for (const ColumnChoice& choice : choices) {
        for (const Names& name : names) {
            for (const PageSize& size : pages) {
                SCOPED_TRACE(std::string(choice.name) + ", " + name.name + ", " + size.name);
                Rows rows;
                rows.heading(name.folder);
                rows.file(name.file, 2, name.folder);
                rows.owned.back()->setDirectoryData(876713040, 0, 854791200, 123456789);
                rows.owned.back()->makeHitCountText();
                // Prints as six stars, the widest number, so the row column is tested at its full
                // width of 6 × 23 + 46 = 184.
                rows.owned.back()->hits.at(2)->line = 1234567;
                const OutputOptions& options = choice.options;
                results::ColumnMeasure measure(options, 2 * CharWidth, Measure);
                for (const search::FileResult* row : rows.rows) measure.add(*row);
                // Headings widen the columns only when they are printed; otherwise they would take
                // room from the name for nothing.
                if (options.withHead) measure.addHeadings();
                const results::PrintColumns measured = measure.columns();

                // The page turns only when its own width cannot take the columns.
                PrintMetrics metrics{42, 2 * CharWidth, size.width, size.height};
                const bool fitsUpright = results::PrintColumnsFit(measured, options, metrics);
                // The name's length plays no part: a path of 3634 units still counts as fitting on
                // A4 with its 2331, because the name column can shrink. Only the page and the
                // chosen columns decide.
                const bool needsTurn = size.narrow && choice.turnsNarrowPage;
                EXPECT_EQ(fitsUpright, !needsTurn);
                // Turning swaps width and height, so A6 offers 1599 units across instead of 1090.
                if (!fitsUpright) metrics = {42, 2 * CharWidth, size.height, size.width};
                ASSERT_TRUE(results::PrintColumnsFit(measured, options, metrics));
                const results::PrintColumns columns =
                    results::FitPrintColumns(measured, options, metrics);
                const int left = results::PrintLeftMargin;
                const int right = results::PrintRightEdge(metrics);
                EXPECT_EQ(right, metrics.width - 5);

                const search::FileResult& file = *rows.rows[1];
                const auto texts = results::FileRowTexts(file, 100, options, columns, metrics);
                // Each option adds 0 or 1 to the name, which is always there: 5 texts with every
                // column, 3 with the name and dates, 1 with the name alone.
                const std::size_t chosen = 1u + options.showHitCount + options.showSize +
                                           options.showLastWrite + options.showCreation;
                ASSERT_EQ(texts.size(), chosen);
                std::vector<Span> spans;
                for (const auto& text : texts)
                    spans.push_back(SpanOf(text, Measure(results::PrintText::name, text.text)));
                ExpectSideBySide(spans, left, right);
                // A name that fits is printed in full, one that does not as
                // wide as its least.
                const int nameWidth = Measure(results::PrintText::name, texts[0].text);
                if (std::string(name.name) == "short") {
                    EXPECT_GE(texts[0].maxWidth, nameWidth);
                }
                // One gap less than LeastNameGaps, because the column's width includes the gap
                // after the name. Taking the minimum on both sides keeps a short name from having
                // to be wider than it is.
                EXPECT_GE(std::min(texts[0].maxWidth, nameWidth),
                          std::min(nameWidth, (results::LeastNameGaps - 1) * 2 * CharWidth));

                if (options.withHead) {
                    const results::PageHead head =
                        results::PrintPageHead(1, options, columns, metrics);
                    // One heading for each text of a file row, so the two line up column by
                    // column.
                    ASSERT_EQ(head.headings.size(), chosen);
                    spans.clear();
                    for (const auto& heading : head.headings)
                        spans.push_back(SpanOf(heading, Measure({}, heading.text)));
                    ExpectSideBySide(spans, left, right);
                    // The search line may use all the room up to the right edge, but no more.
                    EXPECT_EQ(head.searchLine.x + head.searchLine.maxWidth, right);
                    EXPECT_LE(head.pageNumber.x, right);
                }
                const results::PlacedText folder =
                    results::FolderRowText(*rows.rows[0], 100, options, metrics);
                // With paths shown, each file name already carries its folder, so the folder row
                // has no text. Without them the row keeps the whole folder name, and its width
                // limit alone keeps a long one on the page.
                if (options.withPath) {
                    EXPECT_TRUE(folder.text.empty());
                } else {
                    EXPECT_EQ(folder.text, name.folder);
                    ExpectSideBySide({SpanOf(folder, Measure({}, folder.text))}, left, right);
                }

                for (const search::SearchHit* hit : file.hits) {
                    const auto place = results::HitRowTexts(*hit, 100, options, columns, metrics);
                    // `spans` is reused, so it is emptied for each hit; texts of another row would
                    // break the left-to-right comparison.
                    spans.clear();
                    for (const auto& number : place.numbers)
                        spans.push_back(SpanOf(number, Measure({}, number.text)));
                    // The line text is checked with its whole reserved width, whatever the hit
                    // holds, so a long line cannot run over the edge. That width must also stay
                    // readable, at least LeastLineTextGaps gaps.
                    if (options.showLine) {
                        spans.push_back({place.textX, place.textX + place.textWidth});
                        EXPECT_GE(place.textWidth, results::LeastLineTextGaps * 2 * CharWidth);
                    }
                    ExpectSideBySide(spans, left, right);
                }
            }
        }
    }
}

}  // namespace
