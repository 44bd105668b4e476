// Drawing the printed pages: the layout of core/results/print_layout, the
// texts in the output font, hit lines through the viewer's line painter.
#include "gui/results/result_printer.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <string>
#include <unordered_map>

#include "gui/base/font_glue.h"
#include "gui/base/list_paint.h"
#include "gui/viewer/line_painter.h"

namespace results {

namespace {

constexpr int OutputPointSize = 10;  // points
constexpr int PointsPerInch = 72;
constexpr int MarkGrey = 210;       // red, green and blue of the grey mark
constexpr int BarTopOffset = -1;    // the black bar under a hit: from y + tm - 1 ...
constexpr int BarBottomOffset = 4;  // ... to y + tm + 4
// Rows measured between two looks at the clock.
constexpr std::size_t MeasureBatch = 256;

}  // namespace

namespace {

// Works in place and one for one: nothing is inserted or removed, so every column after a blanked
// character still holds. The test looks at the decoded character, not at the byte: in Windows-1252
// the byte 0x80 decodes to U+20AC and stays.
void BlankControls(QString& text) {
    for (QChar& c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0)) c = QChar(u' ');
    }
}

}  // namespace

QString PrintedLineText(std::string_view bytes) {
    QString text = DecodeAnsi(bytes);
    BlankControls(text);
    return text;
}

// An error hit passes false for the UTF-8 choice whatever the file's encoding, as its text is not
// taken from the file's characters in the way a hit's is.
viewer::PaintedLine PrintedHitLine(const search::SearchHit& hit, text::FileEncoding encoding) {
    viewer::PaintedLine line = viewer::PaintedLine::From(
        std::string(hit.lineText()), text::KeepsUtf8Text(encoding) && !hit.isError());
    BlankControls(line.EditText());
    return line;
}

// The height is set in pixels from the device's own resolution. The product comes before the
// division, as 10 / 72 alone would be 0: 600 dpi gives 6000 / 72 = 83 pixels, 96 dpi gives 13. At
// least 1 is kept because Qt refuses a pixel size of 0.
QFont PrintOutputFont(const settings::LogFont& printFont, int dotsPerInchY) {
    QFont font = gui::ToQFont(printFont);
    font.setPixelSize(std::max(1, OutputPointSize * dotsPerInchY / PointsPerInch));
    return font;
}

ResultPrinter::ResultPrinter(QPagedPaintDevice& device, const settings::CQsConfig& config,
                             const search::SearchJob& job,
                             std::vector<const search::FileResult*> rows,
                             const OutputOptions& options, const settings::LogFont& printFont,
                             std::function<void()> abortDocument)
    : device_(device),
      config_(config),
      job_(job),
      rows_(std::move(rows)),
      options_(options),
      printFont_(printFont),
      abortDocument_(std::move(abortDocument)) {}

// An active painter here means that printing stopped half way. The document is aborted while the
// device, which is only referenced, still has to exist.
ResultPrinter::~ResultPrinter() {
    if (painter_ != nullptr && painter_->isActive()) abort();
}

// Has to succeed before step() does any work: it fixes the font and metrics that measuring,
// planning and drawing share, all in device pixels.
bool ResultPrinter::begin() {
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&device_)) {
        painter_.reset();
        state_ = State::failed;
        return false;
    }
    font_ = PrintOutputFont(printFont_, device_.logicalDpiY());
    painter_->setFont(font_);
    // Text must not fill its own background, or it would wipe out the mark that drawHitLine() puts
    // under it.
    painter_->setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(painter_->font(), &device_);
    metrics_.tm = metrics.height();
    metrics_.gap = 2 * metrics.averageCharWidth();
    metrics_.width = device_.width();
    metrics_.height = device_.height();

    // Many texts repeat (line numbers, sizes, dates): each is measured once.
    auto cache = std::make_shared<std::unordered_map<std::string, int>>();
    // The callable outlives this method, so it holds its own copy of the font; copies of the
    // callable share one cache through the shared pointer.
    const QFont measured = painter_->font();
    measure_ = std::make_unique<ColumnMeasure>(
        options_, metrics_.gap, [cache, measured](PrintText kind, std::string_view text) {
            const QFontMetricsF widths(measured);
            // Names and headings go past the cache. Each kind is decoded here as it is when drawn,
            // so that the measured width is that of the printed text.
            if (kind == PrintText::name)
                return qCeil(widths.horizontalAdvance(DecodeFileName(text)));
            if (kind == PrintText::heading)
                return qCeil(widths.horizontalAdvance(
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
            // The kind leads the key as one character, which keeps equal texts of different kinds
            // apart: kind 3 with "120" is stored as "3120".
            std::string key(1, static_cast<char>('0' + static_cast<int>(kind)));
            key.append(text);
            const auto found = cache->find(key);
            if (found != cache->end()) return found->second;
            // Rounded up, so that a column is not narrower than its text: 41.2 becomes 42.
            const int width = qCeil(widths.horizontalAdvance(QString::fromLatin1(text)));
            cache->emplace(std::move(key), width);
            return width;
        });
    if (options_.withHead) measure_->addHeadings();
    lineTotal_ = PrintLineCount(rows_, options_);
    state_ = State::measuring;
    return true;
}

// The planner exists only once measuring is over; until then the rows measured are all the
// progress there is.
std::size_t ResultPrinter::progress() const {
    const std::size_t printed = planner_ != nullptr ? planner_->linesPlanned() : 0;
    return measured_ + printed;
}

std::size_t ResultPrinter::progressTotal() const {
    return rows_.size() + lineTotal_;
}

// The deadline is looked at after a batch or a page, so even an expired one lets a call do one
// unit of work. Measuring can run straight into printing within the same call.
bool ResultPrinter::step(const QDeadlineTimer& deadline) {
    while (state_ == State::measuring) {
        // 600 rows are measured as 256, 256 and 88. With no rows the batch is empty and printing
        // starts at once.
        const std::size_t end = std::min(rows_.size(), measured_ + MeasureBatch);
        for (; measured_ < end; ++measured_) measure_->add(*rows_[measured_]);
        if (measured_ == rows_.size()) {
            // The columns are final only after the last row is measured, which is why no page is
            // drawn earlier.
            columns_ = measure_->columns();
            planner_ = std::make_unique<PagePlanner>(rows_, options_, metrics_);
            state_ = State::printing;
        }
        if (deadline.hasExpired()) return true;
    }
    while (state_ == State::printing) {
        const PrintPage page = planner_->next();
        // The first page is the one begin() started; every further one is a new page.
        if (pagesPrinted_ > 0 && !device_.newPage()) {
            stop(State::failed);
            return false;
        }
        printPage(page);
        ++pagesPrinted_;
        if (planner_->done()) {
            painter_->end();
            state_ = State::finished;
            return false;
        }
        if (deadline.hasExpired()) return true;
    }
    return false;
}

// Does nothing once printing has ended, so the abort callback is not called a second time.
void ResultPrinter::abort() {
    if (state_ == State::finished || state_ == State::failed) return;
    stop(State::failed);
}

// The callback runs while the painter is still active, because ending the painter completes the
// document. The callback may be empty.
void ResultPrinter::stop(State state) {
    if (abortDocument_) abortDocument_();
    if (painter_ != nullptr && painter_->isActive()) painter_->end();
    state_ = state;
}

// A placed text gives the top of its line, while QPainter wants the baseline, hence the ascent.
// For right-aligned text x is the right edge: x = 500 and a width of 120 start it at 380.
void ResultPrinter::drawText(const PlacedText& text, const QString& shown) {
    const QFontMetricsF metrics(painter_->font());
    const qreal x = text.rightAligned ? text.x - metrics.horizontalAdvance(shown) : text.x;
    painter_->drawText(QPointF(x, text.y + metrics.ascent()), shown);
}

int ResultPrinter::PrintPageHead(int page) {
    // The qualified name picks the layout function; unqualified it would find this method.
    const PageHead head = results::PrintPageHead(page, options_, columns_, metrics_);
    painter_->setPen(Qt::black);
    drawText(head.title, QString::fromUtf8(head.title.text));
    drawText(head.pageNumber, QString::fromUtf8(head.pageNumber.text));
    // Folders and patterns are file-name bytes, the search text Windows-1252.
    const std::vector<std::string> parts = SearchLineParts(job_);
    QString searchLine;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // These positions depend on the order in which SearchLineParts() returns its parts; a
        // change there has to be made here too.
        if (i == 1 || i == 3) {
            searchLine += DecodeFileName(parts[i]);
        } else if (i == 5) {
            searchLine += PrintedLineText(parts[i]);
        } else {
            searchLine += QString::fromUtf8(parts[i]);
        }
    }
    drawText(head.searchLine, searchLine);
    for (const PlacedText& heading : head.headings)
        drawText(heading, QString::fromUtf8(heading.text));
    painter_->fillRect(QRect(head.ruleLeft, head.ruleTop, head.ruleRight - head.ruleLeft,
                             head.ruleBottom - head.ruleTop),
                       Qt::black);
    return head.rowsTop;
}

void ResultPrinter::printPage(const PrintPage& page) {
    painter_->setFont(font_);
    painter_->setPen(Qt::black);
    if (page.withHead) PrintPageHead(page.number);
    for (const PrintLine& line : page.lines) {
        const search::FileResult& row = *rows_[line.row];
        switch (line.kind) {
            case PrintLine::Kind::file: drawFileRow(row, line.y); break;
            case PrintLine::Kind::folder: drawFolderRow(row, line.y); break;
            case PrintLine::Kind::hit:
                // Without a hit at that index the line stays blank; the other lines keep the y the
                // planner gave them.
                if (const search::SearchHit* hit = row.hits.at(line.hit))
                    drawHitLine(*hit, row.encoding, line.y);
                break;
        }
    }
}

// The first text is the file's name and needs the file-name decoding; the others are read as
// Latin-1, as they were measured.
void ResultPrinter::drawFileRow(const search::FileResult& row, int y) {
    const std::vector<PlacedText> texts = FileRowTexts(row, y, options_, columns_, metrics_);
    for (std::size_t i = 0; i < texts.size(); ++i)
        drawText(texts[i],
                 i == 0 ? DecodeFileName(texts[i].text) : QString::fromLatin1(texts[i].text));
}

void ResultPrinter::drawFolderRow(const search::FileResult& row, int y) {
    if (options_.withPath) return;  // an empty line
    drawText({PrintLeftMargin, y, false, {}}, DecodeFileName(row.folder()));
}

void ResultPrinter::drawHitLine(const search::SearchHit& hit, text::FileEncoding encoding, int y) {
    const HitRowPlace place = HitRowTexts(hit, y, options_, columns_, metrics_);
    for (const PlacedText& number : place.numbers)
        drawText(number, QString::fromLatin1(number.text));
    if (!options_.showLine) return;
    const viewer::PaintedLine line = PrintedHitLine(hit, encoding);
    const QFontMetrics metrics(painter_->font(), &device_);
    viewer::LinePainter painter(*painter_, metrics, config_, false);
    const int tm = metrics_.tm;
    // The mark goes first, the line over it; an error hit has no span to mark.
    if (options_.markGray) {
        painter.PaintUnderlay(line, hit.startColumn, hit.endColumn,
                              QColor(MarkGrey, MarkGrey, MarkGrey), {place.textX, y, tm});
    } else {
        // The bar starts at y + tm - 1 and is 4 - (-1) = 5 pixels high: with y = 1000 and tm = 80
        // its top is 1079, so it reaches below the line's own height.
        painter.PaintUnderlay(line, hit.startColumn, hit.endColumn, Qt::black,
                              {place.textX, y + tm + BarTopOffset, BarBottomOffset - BarTopOffset});
    }
    painter.PaintPlain(line, Qt::black, {place.textX, y, tm});
}

}  // namespace results
