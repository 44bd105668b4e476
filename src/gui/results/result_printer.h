// Printing the results on a paged device (a printer or a PDF file): the
// columns measured in the printer's font, then page by page the head, the
// rows and the hit lines with their marks, in steps short enough to keep the
// window answering between them.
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

    /// Starts the document and selects the output font; false when the
    /// device refuses to start it: then nothing is printed.
    bool begin();
    /// Measures, then prints, until `deadline` has passed (a page is never
    /// left half drawn). True while there is more to do.
    bool step(const QDeadlineTimer& deadline);
    /// Stops printing and aborts the document.
    void abort();

    bool finished() const { return state_ == State::finished; }
    bool failed() const { return state_ == State::failed; }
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
    enum class State { idle, measuring, printing, finished, failed };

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
