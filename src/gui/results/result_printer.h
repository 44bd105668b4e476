// Printing the results on a paged device (a printer or a PDF file): the
// columns measured in the printer's font and fitted to the page (turned to
// landscape when they need it), then page by page the head, the rows and the
// hit lines with their marks, in steps short enough to keep the window
// answering between them.
#pragma once

#include <QDeadlineTimer>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/results/print_layout.h"
#include "core/results/result_text_writer.h"
#include "core/search/file_result.h"
#include "core/search/search_job.h"
#include "core/settings/log_font.h"
#include "core/settings/settings_record.h"
#include "gui/viewer/painted_line.h"

class QFontMetricsF;
class QPagedPaintDevice;
class QPainter;

namespace results {

/// The name the print document is started with.
inline constexpr const char* PrintDocumentName = "Deltrove Results ";

/// The text a printed line shows of a hit's kept bytes: one character per
/// byte, decoded as Windows-1252, tabs and other control characters as
/// blanks, so that every byte keeps its column, the hit's mark falls on its
/// characters and nothing in the line can move the rest of the page.
QString PrintedLineText(std::string_view bytes);

/// The printed line of `hit`, a hit in a file read as `encoding`: its kept
/// text as the hit list decodes it (UTF-8 characters for a file whose
/// encoding text::KeepsUtf8Text), control characters as blanks, so that the
/// hit's columns still index its characters.
viewer::PaintedLine PrintedHitLine(const search::SearchHit& hit, text::FileEncoding encoding);

/// The output font: the face and attributes of `printFont` at 10 points on
/// a device of `dotsPerInchY`, that is a character height of
/// 10 × dotsPerInchY ÷ 72 pixels, cut to a whole number.
QFont PrintOutputFont(const settings::LogFont& printFont, int dotsPerInchY);

/// How a text too wide for its place is shortened: characters taken out of
/// its middle (a name or folder, whose start and end both tell) or off its end.
enum class Elide { middle, end };

/// `text` shortened to at most `width` in `metrics`, an ellipsis standing
/// for what is left out; unchanged when it fits. Never parts a surrogate pair.
QString ElideText(const QString& text, qreal width, const QFontMetricsF& metrics, Elide where);

/// A hit's printed line fitted to a width: the line, and the hit's
/// characters [start, end) in it.
struct FittedHitLine {
    viewer::PaintedLine line;
    qsizetype start = -1;
    qsizetype end = -1;
};

/// `line` with its hit at characters [start, end) shortened to at most
/// `width` around the hit, so that the hit stays in view: an ellipsis
/// stands for the characters left out before and after, the text before
/// the hit keeps at most a third of the width when the line has to be cut
/// on both sides, and what the line's end leaves goes to the text before.
/// A hit too wide itself begins the line and is cut at its end. A line
/// without a hit in it (an error hit) keeps its start. Unchanged when it fits.
FittedHitLine FitHitLine(const viewer::PaintedLine& line, qsizetype start, qsizetype end,
                         qreal width, const QFontMetricsF& metrics);

class ResultPrinter {
public:
    /// Prints `rows` (not owned; they must stay until the end) of `job` on
    /// `device`. `abortDocument` is called when printing stops before the end
    /// (a page that cannot end, or abort()), before the painter ends.
    ResultPrinter(QPagedPaintDevice& device, const settings::CQsConfig& config,
                  const search::SearchJob& job, std::vector<const search::FileResult*> rows,
                  const OutputOptions& options, const settings::LogFont& printFont,
                  std::function<void()> abortDocument = {});
    ~ResultPrinter();
    ResultPrinter(const ResultPrinter&) = delete;
    ResultPrinter& operator=(const ResultPrinter&) = delete;

    /// Chooses the output font and starts measuring the columns.
    void begin();
    /// Measures, then starts the document and prints, until `deadline` has
    /// passed (a page is never left half drawn). The document starts once
    /// the columns are measured: on the page turned to landscape when they
    /// do not fit its width and the turned page is wider. True while there
    /// is more to do.
    bool step(const QDeadlineTimer& deadline);
    /// Stops printing and aborts the document.
    void abort();

    bool finished() const { return state_ == State::finished; }
    bool failed() const { return state_ == State::failed || state_ == State::notStarted; }
    /// The device refused to start the document: nothing is printed.
    bool notStarted() const { return state_ == State::notStarted; }
    /// Work done and work in all, in units of rows measured plus lines printed.
    std::size_t progress() const;
    std::size_t progressTotal() const;
    int pagesPrinted() const { return pagesPrinted_; }

    /// Draws the page head of `page` on the current page and returns the y
    /// at which the rows begin.
    int PrintPageHead(int page);

    const PrintMetrics& metrics() const { return metrics_; }
    const PrintColumns& columns() const { return columns_; }

private:
    enum class State { idle, measuring, printing, finished, failed, notStarted };

    /// Fits the measured columns to the page, turning it when that helps,
    /// and starts the document; false when the device refuses it.
    bool startDocument();
    void printPage(const PrintPage& page);
    void drawText(const PlacedText& text, const QString& shown);
    void drawFileRow(const search::FileResult& row, int y);
    void drawFolderRow(const search::FileResult& row, int y);
    void drawHitLine(const search::SearchHit& hit, text::FileEncoding encoding, int y);
    void stop(State state);

    QPagedPaintDevice& device_;
    const settings::CQsConfig& config_;
    const search::SearchJob& job_;
    std::vector<const search::FileResult*> rows_;
    OutputOptions options_;
    settings::LogFont printFont_;
    std::function<void()> abortDocument_;
    std::unique_ptr<QPainter> painter_;
    QFont font_;
    PrintMetrics metrics_;
    PrintColumns columns_;
    std::unique_ptr<ColumnMeasure> measure_;
    std::unique_ptr<PagePlanner> planner_;
    std::size_t measured_ = 0;
    std::size_t lineTotal_ = 0;
    int pagesPrinted_ = 0;
    State state_ = State::idle;
};

}  // namespace results
