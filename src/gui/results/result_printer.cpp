// Drawing the printed pages: the layout of core/results/print_layout, the
// texts in the output font, hit lines through the viewer's line painter.
#include "gui/results/result_printer.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QStringList>
#include <algorithm>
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

namespace {

// "…" where the font has it, else three dots.
QString Ellipsis(const QFontMetricsF& metrics) {
    constexpr char32_t HorizontalEllipsis = 0x2026;
    return metrics.inFontUcs4(HorizontalEllipsis) ? QString(QChar(HorizontalEllipsis))
                                                  : QStringLiteral("...");
}

// The largest n in [low, high] for which fits(n) holds, fits falling from
// true to false as n grows; low when none does.
qsizetype LastFitting(qsizetype low, qsizetype high, const std::function<bool(qsizetype)>& fits) {
    while (low < high) {
        const qsizetype middle = low + (high - low + 1) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

}  // namespace

QString ElideText(const QString& text, qreal width, const QFontMetricsF& metrics, Elide where) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QString ellipsis = Ellipsis(metrics);
    // `kept` code units of the text around the ellipsis, without a half pair.
    const auto shortened = [&](qsizetype kept) {
        qsizetype head = where == Elide::middle ? (kept + 1) / 2 : kept;
        qsizetype tail = text.size() - (kept - head);
        if (head > 0 && text[head - 1].isHighSurrogate()) --head;
        if (tail < text.size() && text[tail].isLowSurrogate()) ++tail;
        return text.left(head) + ellipsis + text.mid(tail);
    };
    const qsizetype kept = LastFitting(0, text.size() - 1, [&](qsizetype n) {
        return metrics.horizontalAdvance(shortened(n)) <= width;
    });
    return shortened(kept);
}

FittedHitLine FitHitLine(const viewer::PaintedLine& line, qsizetype start, qsizetype end,
                         qreal width, const QFontMetricsF& metrics) {
    if (metrics.horizontalAdvance(line.Text()) <= width) return {line, start, end};
    const qsizetype count = line.Characters();
    const QString ellipsis = Ellipsis(metrics);
    // Characters [first, last) with an ellipsis for each side left out.
    const auto shown = [&](qsizetype first, qsizetype last) {
        return (first > 0 ? ellipsis : QString()) + line.Mid(first, last) +
               (last < count ? ellipsis : QString());
    };
    const auto fits = [&](qsizetype first, qsizetype last) {
        return metrics.horizontalAdvance(shown(first, last)) <= width;
    };
    // The characters to keep in view: the hit, or the line's start for none.
    const bool hasHit = start >= 0 && start < count;
    const qsizetype keepStart = hasHit ? start : 0;
    const qsizetype keepEnd = hasHit ? std::clamp(end, start, count) : 0;
    qsizetype first = 0;
    if (!fits(0, keepEnd)) {
        // Cut on both sides: at most a third of the width before the hit.
        first = keepStart - LastFitting(0, keepStart, [&](qsizetype before) {
                    return metrics.horizontalAdvance(
                               ellipsis + line.Mid(keepStart - before, keepStart)) <= width / 3;
                });
        if (!fits(first, keepEnd)) first = keepStart;  // the hit alone is too wide
    }
    const qsizetype last = LastFitting(first, count, [&](qsizetype n) { return fits(first, n); });
    // The line's end is in view: the room left goes to the text before.
    if (last == count)
        first -= LastFitting(0, first, [&](qsizetype more) { return fits(first - more, last); });
    const QByteArray bytes = shown(first, last).toUtf8();
    const qsizetype shift = first - (first > 0 ? ellipsis.size() : 0);
    FittedHitLine fitted{viewer::PaintedLine::FromUtf8(bytes.toStdString()), start, end};
    if (start >= 0) {
        fitted.start = start - shift;
        fitted.end = std::min(end, last) - shift;
    }
    return fitted;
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

void ResultPrinter::begin() {
    font_ = PrintOutputFont(printFont_, device_.logicalDpiY());
    // The font as the device resolves it, before any painter is made on it.
    const QFont measured(font_, &device_);
    const QFontMetrics metrics(measured, &device_);
    metrics_.tm = metrics.height();
    metrics_.gap = 2 * metrics.averageCharWidth();
    metrics_.width = device_.width();
    metrics_.height = device_.height();

    // Many texts repeat (line numbers, sizes, dates): each is measured once.
    auto cache = std::make_shared<std::unordered_map<std::string, int>>();
    measure_ = std::make_unique<ColumnMeasure>(
        options_, metrics_.gap, [cache, measured](PrintText kind, std::string_view text) {
            const QFontMetricsF widths(measured);
            if (kind == PrintText::name)
                return qCeil(widths.horizontalAdvance(DecodeFileName(text)));
            if (kind == PrintText::heading)
                return qCeil(widths.horizontalAdvance(
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
            std::string key(1, static_cast<char>('0' + static_cast<int>(kind)));
            key.append(text);
            const auto found = cache->find(key);
            if (found != cache->end()) return found->second;
            const int width = qCeil(widths.horizontalAdvance(QString::fromLatin1(text)));
            cache->emplace(std::move(key), width);
            return width;
        });
    if (options_.withHead) measure_->addHeadings();
    lineTotal_ = PrintLineCount(rows_, options_);
    state_ = State::measuring;
}

bool ResultPrinter::startDocument() {
    const PrintColumns measured = measure_->columns();
    if (!PrintColumnsFit(measured, options_, metrics_)) {
        const QPageLayout layout = device_.pageLayout();
        device_.setPageOrientation(layout.orientation() == QPageLayout::Portrait
                                       ? QPageLayout::Landscape
                                       : QPageLayout::Portrait);
        if (device_.width() > metrics_.width) {
            metrics_.width = device_.width();
            metrics_.height = device_.height();
        } else {
            device_.setPageLayout(layout);
        }
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&device_)) {
        painter_.reset();
        return false;
    }
    painter_->setFont(font_);
    painter_->setBackgroundMode(Qt::TransparentMode);
    columns_ = FitPrintColumns(measured, options_, metrics_);
    planner_ = std::make_unique<PagePlanner>(rows_, options_, metrics_);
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

bool ResultPrinter::step(const QDeadlineTimer& deadline) {
    while (state_ == State::measuring) {
        const std::size_t end = std::min(rows_.size(), measured_ + MeasureBatch);
        for (; measured_ < end; ++measured_) measure_->add(*rows_[measured_]);
        if (measured_ == rows_.size()) {
            if (!startDocument()) {
                state_ = State::notStarted;
                return false;
            }
            state_ = State::printing;
        }
        if (deadline.hasExpired()) return true;
    }
    while (state_ == State::printing) {
        const PrintPage page = planner_->next();
        // The first page is the one the painter started; every further one is a new page.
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

void ResultPrinter::abort() {
    if (state_ == State::finished || state_ == State::failed || state_ == State::notStarted) return;
    stop(State::failed);
}

void ResultPrinter::stop(State state) {
    // Before the columns are measured no document has started.
    if (painter_ != nullptr && painter_->isActive()) {
        if (abortDocument_) abortDocument_();
        painter_->end();
    }
    state_ = state;
}

void ResultPrinter::drawText(const PlacedText& text, const QString& shown) {
    const QFontMetricsF metrics(painter_->font());
    const QString fitted = text.maxWidth == NoWidthLimit
                               ? shown
                               : ElideText(shown, text.maxWidth, metrics, Elide::middle);
    const qreal x = text.rightAligned ? text.x - metrics.horizontalAdvance(fitted) : text.x;
    painter_->drawText(QPointF(x, text.y + metrics.ascent()), fitted);
}

int ResultPrinter::PrintPageHead(int page) {
    const PageHead head = results::PrintPageHead(page, options_, columns_, metrics_);
    painter_->setPen(Qt::black);
    drawText(head.title, QString::fromUtf8(head.title.text));
    drawText(head.pageNumber, QString::fromUtf8(head.pageNumber.text));
    // Folders and patterns are file-name bytes, the search text Windows-1252.
    const std::vector<std::string> parts = SearchLineParts(job_);
    QStringList shown;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i == 1 || i == 3) {
            shown += DecodeFileName(parts[i]);
        } else if (i == 5) {
            shown += PrintedLineText(parts[i]);
        } else {
            shown += QString::fromUtf8(parts[i]);
        }
    }
    // A line too wide shortens its folders, then its patterns, in their
    // middle, down to a few characters, so that the search text stays in
    // view; what is still too wide is cut at its end.
    const QFontMetricsF metrics(painter_->font());
    const qreal width = head.searchLine.maxWidth;
    for (const int value : {1, 3}) {
        const qreal others = metrics.horizontalAdvance(shown.join(QString())) -
                             metrics.horizontalAdvance(shown[value]);
        const qreal room = std::max<qreal>(width - others, 2 * metrics_.gap);
        shown[value] = ElideText(shown[value], room, metrics, Elide::middle);
    }
    drawText({head.searchLine.x, head.searchLine.y, false, {}},
             ElideText(shown.join(QString()), width, metrics, Elide::end));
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
    const PlacedText folder = FolderRowText(row, y, options_, metrics_);
    if (folder.text.empty()) return;  // an empty line
    drawText(folder, DecodeFileName(folder.text));
}

void ResultPrinter::drawHitLine(const search::SearchHit& hit, text::FileEncoding encoding, int y) {
    const HitRowPlace place = HitRowTexts(hit, y, options_, columns_, metrics_);
    for (const PlacedText& number : place.numbers)
        drawText(number, QString::fromLatin1(number.text));
    if (!options_.showLine) return;
    const FittedHitLine fitted =
        FitHitLine(PrintedHitLine(hit, encoding), hit.startColumn, hit.endColumn, place.textWidth,
                   QFontMetricsF(painter_->font()));
    const viewer::PaintedLine& line = fitted.line;
    const QFontMetrics metrics(painter_->font(), &device_);
    viewer::LinePainter painter(*painter_, metrics, config_, false);
    const int tm = metrics_.tm;
    // The mark goes first, the line over it; an error hit has no span to mark.
    if (options_.markGray) {
        painter.PaintUnderlay(line, fitted.start, fitted.end, QColor(MarkGrey, MarkGrey, MarkGrey),
                              {place.textX, y, tm});
    } else {
        painter.PaintUnderlay(line, fitted.start, fitted.end, Qt::black,
                              {place.textX, y + tm + BarTopOffset, BarBottomOffset - BarTopOffset});
    }
    painter.PaintPlain(line, Qt::black, {place.textX, y, tm});
}

}  // namespace results
