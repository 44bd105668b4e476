// The printed pages of the results without any drawing: the column widths
// measured over the rows and fitted to the page, where each text of the page
// head, of a file row and of a hit line stands and how wide it may be drawn,
// and which lines go on which page. Every position is in the printer's device
// units; the caller measures the texts in the printer's font and draws what
// this plans, shortening a text to its width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/results/result_text_writer.h"
#include "core/search/file_result.h"

namespace results {

/// Left edge of every printed text (x0).
inline constexpr int PrintLeftMargin = 50;  // device units
/// Gap between the right end of the page number and the printable area's right edge.
inline constexpr int PageNumberRightGap = 5;  // device units
/// What fitting the columns to the page leaves at the least, in gaps (twice
/// the average character width): of a name that has to be shortened, and of
/// a hit's line text beside its numbers.
inline constexpr int LeastNameGaps = 8;       // gaps: 16 average characters
inline constexpr int LeastLineTextGaps = 12;  // gaps: 24 average characters
/// The width of a text that may be drawn as wide as it is.
inline constexpr int NoWidthLimit = std::numeric_limits<int>::max();

/// What the page layout needs of the output font and the page: `tm` is the
/// font's character height, `gap` twice its average character width, the
/// printable area is `width` x `height`.
struct PrintMetrics {
    int tm = 0;
    int gap = 0;
    int width = 0;
    int height = 0;
};

/// The kinds of text a column is measured over.
enum class PrintText { name, hitCount, size, lastWrite, creation, row, column, heading };

/// The width of `text` of `kind` in the output font. Names are file-name
/// bytes (UTF-8), headings UTF-8 texts of the table; the other texts are ASCII.
using MeasurePrintText = std::function<int(PrintText kind, std::string_view text)>;

/// The number of a hit line as printed: decimal without blanks, or six '*'
/// when it needs more than 6 characters.
std::string PrintNumberText(std::int64_t value);

/// The column widths W0..W6: the widest text of each kind over every file
/// row plus the gap; 0 until a file row is measured.
struct PrintColumns {
    int name = 0;       ///< W0: names as chosen by withPath
    int hitCount = 0;   ///< W1
    int size = 0;       ///< W2
    int lastWrite = 0;  ///< W3
    int creation = 0;   ///< W4
    int row = 0;        ///< W5: the line numbers of all hits
    int column = 0;     ///< W6: every column() + 1
    /// The heading "File" plus the gap, with a head: the narrowest the name
    /// column is ever fitted to, so that the headings never run into each other.
    int fileHeading = 0;
};

/// Measures the columns row by row, so that a long list can be measured in
/// parts. Every width is measured whether or not its column is chosen.
class ColumnMeasure {
public:
    ColumnMeasure(const OutputOptions& options, int gap, MeasurePrintText measure);
    /// Takes one row of the list into the widths; folder rows do not count.
    void add(const search::FileResult& row);
    /// Widens the file-row columns to their headings plus the gap, so that
    /// the headings of a page head never run into each other ("Größe" is
    /// wider than most sizes).
    void addHeadings();
    const PrintColumns& columns() const { return columns_; }

private:
    void widen(int& width, PrintText kind, std::string_view text);

    OutputOptions options_;
    int gap_;
    MeasurePrintText measure_;
    PrintColumns columns_;
};

/// The right end of the texts of a page: where the page number ends.
int PrintRightEdge(const PrintMetrics& metrics);

/// Whether the chosen columns fit the printable width, with a name column
/// shortened to no less than LeastNameGaps gaps (its heading, or a narrower
/// measured name) and a hit's line text given at least LeastLineTextGaps
/// gaps: what decides to print on the page turned to landscape.
bool PrintColumnsFit(const PrintColumns& measured, const OutputOptions& options,
                     const PrintMetrics& metrics);

/// The measured columns fitted to the printable width: the name column is
/// shortened to what the other chosen file-row columns leave, down to at
/// least its heading, so that every chosen column and heading ends before
/// PrintRightEdge; the other columns keep their measured widths. Columns
/// that fit stay as measured.
PrintColumns FitPrintColumns(const PrintColumns& measured, const OutputOptions& options,
                             const PrintMetrics& metrics);

/// A text of the page at (x, y), its top-left corner; `rightAligned` texts
/// end at x instead. A text wider than `maxWidth` is drawn shortened to it.
struct PlacedText {
    int x = 0;
    int y = 0;
    bool rightAligned = false;
    std::string text;  ///< as the row or job holds it
    int maxWidth = NoWidthLimit;
};

/// The texts of the page head and the black bar under them.
struct PageHead {
    PlacedText title;       ///< text (1136, 1233)
    PlacedText pageNumber;  ///< right-aligned: "Page " and the number
    PlacedText searchLine;  ///< its place and width; its pieces are SearchLineParts (text empty)
    std::vector<PlacedText> headings;
    int ruleLeft = 0, ruleTop = 0, ruleRight = 0,
        ruleBottom = 0;  ///< [left, right) x [top, bottom)
    int rowsTop = 0;     ///< y of the first row: 3·tm + 16
};

/// The head of page `page` (from 1), what PrintPageHead draws: title and page
/// number at y 0, the search line at tm, the headings of the chosen file-row
/// columns at 2·tm + 2 and the bar from 3·tm + 9 to 3·tm + 14.
PageHead PrintPageHead(int page, const OutputOptions& options, const PrintColumns& columns,
                       const PrintMetrics& metrics);

/// The pieces of the search line in order: label, value, label, ... The
/// values at 1 (folders) and 3 (patterns) are file-name bytes, 5 (search
/// text) Windows-1252; labels are UTF-8 texts of the table.
std::vector<std::string> SearchLineParts(const search::SearchJob& job);

/// Where the texts of a file row stand at y; fields not chosen are left out.
/// The name may be as wide as its column leaves before the next one (the
/// rest of the line when no column follows).
std::vector<PlacedText> FileRowTexts(const search::FileResult& file, int y,
                                     const OutputOptions& options, const PrintColumns& columns,
                                     const PrintMetrics& metrics);

/// A folder row's text at y: its folder at the left margin, as wide as the
/// line; empty with withPath (the row is an empty line).
PlacedText FolderRowText(const search::FileResult& folder, int y, const OutputOptions& options,
                         const PrintMetrics& metrics);

/// Where the numbers of a hit line stand at y, and the x of its line text
/// (where its mark starts counting) and how wide it may be drawn, up to
/// PrintRightEdge; the line text itself is drawn only with showLine.
struct HitRowPlace {
    std::vector<PlacedText> numbers;
    int textX = 0;
    int textWidth = 0;
};
HitRowPlace HitRowTexts(const search::SearchHit& hit, int y, const OutputOptions& options,
                        const PrintColumns& columns, const PrintMetrics& metrics);

/// One line of a page: a row's file or folder line, or one of its hits.
struct PrintLine {
    enum class Kind { file, folder, hit };
    Kind kind = Kind::file;
    std::size_t row = 0;  ///< index into the rows
    long long hit = 0;    ///< 1-based hit number for Kind::hit
    int y = 0;
};

struct PrintPage {
    int number = 1;
    bool withHead = false;
    std::vector<PrintLine> lines;
};

/// Breaks the rows into pages one page at a time. A row's file line is
/// printed on the page where the row starts; its hits go on to the next
/// pages when they do not fit. Lines follow each other tm + 2 apart, down to
/// the limit printable height − tm − 2. Every page takes at least one line,
/// so that a head taller than the page cannot make pages without end. An
/// empty list still gives one page.
class PagePlanner {
public:
    PagePlanner(std::span<const search::FileResult* const> rows, const OutputOptions& options,
                const PrintMetrics& metrics);

    bool done() const { return done_; }
    /// The next page; call only while !done().
    PrintPage next();
    /// Lines planned so far (file, folder and hit lines).
    std::size_t linesPlanned() const { return linesPlanned_; }

private:
    int pageTop() const;
    bool rowsRemain() const { return row_ < rows_.size(); }

    std::span<const search::FileResult* const> rows_;
    OutputOptions options_;
    PrintMetrics metrics_;
    std::size_t row_ = 0;
    long long nextHit_ = 0;  ///< 0: the row's own line is next; else the hit to print next
    int page_ = 1;
    bool done_ = false;
    std::size_t linesPlanned_ = 0;
};

/// The number of lines the rows give: one per row and, unless names only,
/// one per hit of each file row.
std::size_t PrintLineCount(std::span<const search::FileResult* const> rows,
                           const OutputOptions& options);

}  // namespace results
