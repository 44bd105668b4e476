// The file viewer: painting, scrolling, caret, selection and commands.
#include "gui/viewer/show_text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <new>
#include <optional>

#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "core/viewer/file_text.h"
#include "core/viewer/line_colouriser.h"
#include "gui/base/font_glue.h"
#include "gui/base/language_dialogs.h"
#include "gui/base/list_paint.h"
#include "gui/base/menu_items.h"
#include "gui/viewer/line_painter.h"

namespace viewer {

namespace {

constexpr int SearchOnItem = 1255;       ///< "Search on ' "
constexpr int LargeCopyQuestion = 1261;  ///< "The selection holds %1 MB. ..."
constexpr int CopyRefusal = 1270;        ///< "The selection holds %1 MB, more than ..."
constexpr int MaxMenuCaption = 255;
// A search text holds at most search::MaxWindow bytes besides its '*', so a
// longer selection is refused by the search anyway: it is not copied whole.
constexpr std::int64_t MaxSearchSelection = 64 * 1024;  // bytes
// Lines longer than this are drawn only where they are in view, without
// syntax colours: colouring needs the line from its start.
constexpr std::int64_t LongLine = 64 * 1024;
// While the index is built, a line is looked at up to this many bytes.
constexpr std::int64_t PendingLineLimit = 4 << 20;

// A row holds the command that RunCommand switches on, then the German and the English caption.
constexpr gui::MenuItem MenuItems[] = {
    {CopyCommand, "Kopieren", "Copy"},
    {SearchSelectionCommand, "Starte Suche nach ... ", "Start Search on ... "},
    gui::MenuSeparator,
    {MarkAllCommand, "Alles markieren", "Mark all"},
    gui::MenuSeparator,
    {ChangeColorCommand, "Farben ändern", "Change Color"},
    {ChangeFontCommand, "Font ändern ", "Change Font "},
};

// Line and pixel numbers are 64 bits wide but Qt takes int; a value out of range stops at the
// nearest int rather than wrapping to the other sign.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

struct KeyName {
    int qtKey;
    ViewerKey key;
};

constexpr KeyName ViewerKeys[] = {
    {Qt::Key_Left, ViewerKey::Left},     {Qt::Key_Right, ViewerKey::Right},
    {Qt::Key_Up, ViewerKey::Up},         {Qt::Key_Down, ViewerKey::Down},
    {Qt::Key_Home, ViewerKey::Home},     {Qt::Key_End, ViewerKey::End},
    {Qt::Key_PageUp, ViewerKey::PageUp}, {Qt::Key_PageDown, ViewerKey::PageDown},
    {Qt::Key_Shift, ViewerKey::Shift},
};

// The caret model's name for a key; a key of no use to the viewer is a
// Character when it types text.
ViewerKey KeyOf(const QKeyEvent& event) {
    // The table is searched before the event's text is looked at, so a key listed there keeps its
    // name whatever text its event carries.
    for (const KeyName& name : ViewerKeys) {
        if (event.key() == name.qtKey) return name.key;
    }
    return event.text().isEmpty() ? ViewerKey::Other : ViewerKey::Character;
}

}  // namespace

CShowText::CShowText(settings::CQsConfig& config, QWidget* parent)
    : QAbstractScrollArea(parent), config_(config) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShadow(QFrame::Sunken);
    // Qt does not clear the viewport before painting with this attribute, so paintEvent has to
    // fill the whole area it was asked for before anything else.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    RefreshViewerFont();

    // Our own handling of every scroll code; the bars only show the state.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (settingBars_) return;
        QScrollBar* bar = verticalScrollBar();
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub: VerticalScroll(LineUp); break;
            case QAbstractSlider::SliderSingleStepAdd: VerticalScroll(LineDown); break;
            case QAbstractSlider::SliderPageStepSub: VerticalScroll(PageUp); break;
            case QAbstractSlider::SliderPageStepAdd: VerticalScroll(PageDown); break;
            case QAbstractSlider::SliderMove:
                VerticalScroll(ThumbTrack, bar->sliderPosition());
                break;
            case QAbstractSlider::SliderToMinimum: VerticalScroll(ThumbTrack, 0); break;
            case QAbstractSlider::SliderToMaximum:
                VerticalScroll(ThumbTrack, bar->maximum());
                break;
            default: break;
        }
        settingBars_ = true;
        // Qt emits actionTriggered after moving the slider position but before taking it over as
        // the value. Setting the position here to the line really reached makes the bar follow
        // topLine_ instead of its own step. The flag keeps the signals this causes from scrolling
        // again.
        bar->setSliderPosition(ClampToInt(topLine_));
        settingBars_ = false;
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Catches a value that reaches the bar by some way other than an action. Values set by
        // this class come with settingBars_ on, and one equal to topLine_ needs no move.
        if (!settingBars_ && value != topLine_) VerticalScroll(ThumbTrack, value);
    });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (settingBars_) return;
        QScrollBar* bar = horizontalScrollBar();
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub: HorizontalScroll(LineUp); break;
            case QAbstractSlider::SliderSingleStepAdd: HorizontalScroll(LineDown); break;
            case QAbstractSlider::SliderPageStepSub: HorizontalScroll(PageUp); break;
            case QAbstractSlider::SliderPageStepAdd: HorizontalScroll(PageDown); break;
            case QAbstractSlider::SliderMove:
                HorizontalScroll(ThumbTrack, bar->sliderPosition());
                break;
            default: break;
        }
        settingBars_ = true;
        bar->setSliderPosition(scrollX_);
        settingBars_ = false;
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!settingBars_ && value != scrollX_) HorizontalScroll(ThumbTrack, value);
    });
    updateScrollBars();
}

// Without a text or a record the count is 0, whatever the record says, so scrolling and caret
// placement treat the view as empty.
std::int64_t CShowText::LineCount() const {
    return loaded_ && fileResult_ != nullptr ? fileResult_->lineCount : 0;
}

void CShowText::SetText(const std::string* text) {
    if (text == nullptr) {
        SetFileText(nullptr);
        return;
    }
    auto copy = std::make_unique<FileText>(*text, text::FileEncoding::Windows1252);
    SetFileText(copy.get());
    // Stored only after SetFileText, which drops ownText_ when it is given another text; stored
    // earlier, the old copy would be gone while fileText_ still pointed at it. Moving the
    // unique_ptr leaves the object where it is, so fileText_ stays valid.
    ownText_ = std::move(copy);
}

void CShowText::SetFileText(FileText* text) {
    fileText_ = text;
    if (text != ownText_.get()) ownText_.reset();
    characters_ = text != nullptr && text->ColumnsAreCharacters();
    longLineStart_ = -1;
    lastLineStart_ = -1;
    loaded_ = text != nullptr;
    if (!loaded_) {
        fileResult_ = nullptr;
        caretState_.hasSelection = caretState_.selecting = false;
        caretState_.caret = caretState_.anchor = TextPosition{};
        markedAll_.reset();
        topLine_ = 0;
        widestLine_ = scrollRangeX_ = scrollX_ = 0;
    }
    updateScrollBars();
    viewport()->update();
}

void CShowText::TextChanged() {
    // Lengths measured before may have changed with the text's index or size.
    longLineStart_ = -1;
    lastLineStart_ = -1;
    // The whole text selected still runs to the text's end, which the
    // index (or the file's change) may have moved.
    if (markedAll_ && caretState_ == *markedAll_ && loaded_ && fileResult_ != nullptr) {
        caretState_ = wholeTextSelected();
        markedAll_ = caretState_;
    }
    updateScrollBars();
    PlaceCaret();
    viewport()->update();
}

// Hits carry offsets in the file, while lines are found by offsets in the text, so a hit's place
// has to pass through here before it is compared with a line's start. Needs a loaded text.
std::int64_t CShowText::hitOffset(const search::SearchHit& hit) const {
    return fileText_->TextOffset(hit.offset);
}

void CShowText::anchorAt(const search::SearchHit& hit) {
    // The line's start is the line feed before the hit; looked for within
    // a bound, beyond which the lines wait for the index.
    constexpr std::int64_t AnchorSearchBytes = std::int64_t{1} << 20;
    const std::int64_t offset = hitOffset(hit);
    const std::int64_t floor = std::max<std::int64_t>(offset - AnchorSearchBytes, 0);
    const std::int64_t start = fileText_->LineStartBefore(offset, floor);
    // A start equal to a floor above 0 may just be where the search stopped, so it is not used as
    // an anchor. With a floor of 0 it is the beginning of the text, which is a true line start.
    if (start == floor && floor > 0) return;
    // Hits number their lines from 1, the text from 0.
    fileText_->SetAnchor(hit.line - 1, start);
    longLineStart_ = -1;
}

void CShowText::ViewerShow(search::FileResult* record, int hitNumber) {
    caretState_.hasSelection = caretState_.selecting = false;
    markedAll_.reset();
    scrollRangeX_ = 0;
    fileResult_ = record;
    currentHit_ = hitNumber;
    const search::SearchHit* hit =
        record != nullptr && hitNumber > 0 ? record->hits.at(hitNumber) : nullptr;
    // An error hit has no place in the text: shown like no hit.
    if (hit == nullptr || hit->isError()) {
        topLine_ = 0;
        caretState_.caret = TextPosition{};
    } else {
        const std::int64_t half = viewport()->height() / (2 * lineHeight_);
        const std::int64_t n = hit->line;
        topLine_ = 0;
        if (LineCount() >= viewport()->height() / lineHeight_ && n > half) topLine_ = n - half - 1;
        if (loaded_ && fileText_->IndexPending() && record->lineIndex.empty()) anchorAt(*hit);
        const std::int64_t start = loaded_ ? LineStart(*record, *fileText_, n - 1) : 0;
        caretState_.caret = TextPosition{n - 1, hitColumn(*hit, start)};
    }
    caretState_.anchor = caretState_.caret;
    scrollX_ = 0;
    PlaceCaret();
    scrollRangeX_ = 0;
    updateScrollBars();
    if (hit != nullptr && !hit->isError()) {
        const TextPosition& at = caretState_.caret;
        showColumns(at.line, at.column, at.column + hit->endColumn - hit->startColumn);
    }
    viewport()->update();
}

void CShowText::showColumns(std::int64_t line, std::int64_t first, std::int64_t last) {
    if (!loaded_ || fileResult_ == nullptr) return;
    const int width = viewport()->width();
    const int left = textWidth(line, first);
    const int right = textWidth(line, last);
    if (right - scrollX_ <= width && left >= scrollX_) return;
    // The line is in view: its width joins the range now, as it would once painted.
    widestLine_ = std::max(widestLine_, textWidth(line, lineLength(line)));
    updateScrollRangeX(width);
    const int middle = right - left > width ? left : left + (right - left - width) / 2;
    HorizontalScroll(ThumbTrack, std::clamp(middle, 0, std::max(0, scrollRangeX_ - width)));
    PlaceCaret();
}

void CShowText::RefreshViewerFont() {
    takeFont(gui::ToQFont(config_.Font(), gui::FontUse::Viewer));
}

void CShowText::ViewerFontChanged(const settings::LogFont& font) {
    takeFont(gui::ToQFont(font, gui::FontUse::Viewer));
}

// Every pixel measure hangs on the font, so the widths seen so far are forgotten before bars and
// caret are worked out again. Line height and character width are kept at 1 or more because they
// are divisors throughout the class.
void CShowText::takeFont(const QFont& font) {
    font_ = font;
    setFont(font_);
    viewport()->setFont(font_);
    const QFontMetrics metrics(font_);
    lineHeight_ = std::max(1, metrics.height());
    charWidth_ = std::max(1, metrics.averageCharWidth());
    // The step for each column beyond the end of a line: a blank's width in a fixed-pitch font, so
    // the caret keeps its column from line to line, else two pixels.
    pastEndWidth_ = QFontInfo(font_).fixedPitch()
                        ? std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')))
                        : 2;
    widestLine_ = 0;
    scrollRangeX_ = 0;
    updateScrollBars();
    PlaceCaret();
    viewport()->update();
}

bool CShowText::focusedLook() const {
    return config_.UseFocus() != 0 && hasFocus();
}

// Reads and decodes the whole line, so callers first make sure the line is not a long one. Without
// a text or record it gives an empty line.
PaintedLine CShowText::displayLine(std::int64_t line) const {
    if (!loaded_ || fileResult_ == nullptr) return {};
    return paintedLine(DisplayLine(LineBytes(*fileResult_, *fileText_, line),
                                   config_.ShowASCII() != 0 && !characters_));
}

PaintedLine CShowText::paintedLine(std::string bytes) const {
    return PaintedLine::From(std::move(bytes), characters_);
}

QString CShowText::decode(std::string_view bytes) const {
    return characters_ ? results::DecodeFileName(bytes) : results::DecodeAnsi(bytes);
}

std::int64_t CShowText::hitColumn(const search::SearchHit& hit, std::int64_t start,
                                  const std::string* lineBytes) const {
    // A hit's kept text starts at most 255 bytes before it, so its
    // startColumn is the column only on lines that begin there; the file
    // offset gives the column on any line, the hit's own column() without
    // the text.
    if (!loaded_ || fileResult_ == nullptr) return hit.column();
    const std::int64_t offset = hitOffset(hit);
    if (offset < start) return hit.column();
    const std::int64_t length = lengthAt(start);
    if (length > LongLine)
        return characters_ ? longLineStops_.Column(*fileText_, start, offset - start)
                           : offset - start;
    if (lineBytes != nullptr) return OffsetColumn(*lineBytes, offset - start, characters_);
    return OffsetColumn(fileText_->Copy(start, length), offset - start, characters_);
}

// The length in columns, where lengthAt gives bytes. For one-byte text the two are the same; for
// UTF-8 the line is counted, or taken from the long line remembered.
std::int64_t CShowText::lineLength(std::int64_t line) const {
    if (!loaded_ || fileResult_ == nullptr) return 0;
    const std::int64_t start = LineStart(*fileResult_, *fileText_, line);
    const std::int64_t length = lengthAt(start);
    if (!characters_) return length;
    // Holds only after the lengthAt call above, which has just filled longLineColumns_ if this
    // line is a long one.
    if (start == longLineStart_) return longLineColumns_;
    return ColumnCount(fileText_->Copy(start, length), true);
}

std::int64_t CShowText::lengthAt(std::int64_t start) const {
    // The last long line measured is remembered: finding the end of a line
    // of millions of bytes on every paint and caret move would cost more
    // than drawing it.
    if (start == longLineStart_) return longLineLength_;
    const FileText& text = *fileText_;
    const std::int64_t size = text.Size();
    if (lastLineStart_ < 0 && fileResult_ != nullptr && !fileResult_->lineIndex.empty() &&
        fileResult_->lineCountKnown && !text.IndexPending()) {
        // After the last line feed, unless the text ends there: the line
        // before then.
        const std::int64_t count = fileResult_->lineCount;
        const std::int64_t afterFeeds = LineStart(*fileResult_, text, count);
        lastLineStart_ =
            afterFeeds < size || count == 0 ? afterFeeds : LineStart(*fileResult_, text, count - 1);
    }
    std::int64_t length = 0;
    if (text.IndexPending()) {
        // The index is being built: a line is looked at only so far, lest a
        // line of gigabytes keep the window waiting; it is measured again
        // when the index is there.
        const std::int64_t limit = std::min(size, start + PendingLineLimit);
        const std::int64_t feed = text.FindLineFeed(start, limit);
        length = feed < limit || limit == size ? LineLength(text, start) : limit - start;
    } else if (lastLineStart_ >= 0 && start >= lastLineStart_ && start < size) {
        // The last line ends with the text (and its line end, if it has one).
        std::int64_t end = size;
        if (text.ByteAt(end - 1) == '\n') --end;
        if (end > start && text.ByteAt(end - 1) == '\r' && end < size) --end;
        length = std::max<std::int64_t>(end - start, 0);
    } else {
        length = fileResult_ != nullptr ? LineLength(*fileResult_, text, start)
                                        : LineLength(text, start);
    }
    if (length > LongLine) {
        longLineStart_ = start;
        longLineLength_ = length;
        longLineStops_ = characters_ ? CharacterStops(text, start, length) : CharacterStops();
        longLineColumns_ = characters_ ? longLineStops_.Columns() : length;
    }
    return length;
}

// Gives the x of a column measured from the line's start, before scrollX_ is taken off. Columns
// beyond an ordinary line's end add nothing, because TextPlace clamps them; callers add
// pastEndWidth_ for those.
int CShowText::textWidth(std::int64_t line, std::int64_t columns) const {
    // A long line is measured by columns, as it is painted; it is never
    // turned into a text of its own.
    if (loaded_ && fileResult_ != nullptr &&
        lengthAt(LineStart(*fileResult_, *fileText_, line)) > LongLine)
        return ClampToInt(columns * charWidth_);
    // Fractional widths, as the line is painted.
    const PaintedLine shown = displayLine(line);
    return qRound(QFontMetricsF(font_).horizontalAdvance(
        shown.Text().left(shown.TextPlace(static_cast<qsizetype>(columns)))));
}

// --- Scrolling ---

void CShowText::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CShowText::scrollContentsBy(int, int) {
    viewport()->update();
}

void CShowText::updateScrollBars() {
    const int height = viewport()->height();
    const std::int64_t lines = LineCount();
    if (loaded_ && height < lines * lineHeight_) {
        visibleLines_ = height / lineHeight_;
        // With 100 lines of 20 pixels in a window of 410, the top line is held to (2000 - 410) /
        // 20 = 79. A visibleLines_ of 0 in the other branch is the sign for VerticalScroll that
        // there is nothing to scroll.
        topLine_ = std::min(topLine_, (lines * lineHeight_ - height) / lineHeight_);
    } else {
        topLine_ = 0;
        visibleLines_ = 0;
    }
    setVerticalBar();
    updateScrollRangeX(viewport()->width());
}

void CShowText::setVerticalBar() {
    // Raised before setRange already, since a smaller range can change the bar's value and so send
    // valueChanged back into VerticalScroll.
    settingBars_ = true;
    QScrollBar* bar = verticalScrollBar();
    if (visibleLines_ > 0) {
        // For 100 lines with 20 visible the bar runs from 0 to 81.
        bar->setRange(0, ClampToInt(std::max<std::int64_t>(0, LineCount() - visibleLines_ + 1)));
        bar->setPageStep(ClampToInt(visibleLines_));
    } else {
        bar->setRange(0, 0);
        bar->setPageStep(0);
    }
    bar->setValue(ClampToInt(topLine_));
    settingBars_ = false;
}

void CShowText::updateScrollRangeX(int width) {
    // The range only grows while lines wider than the window come into view; it falls back to 0
    // below once everything fits, or where the font or the shown record changes.
    scrollRangeX_ = std::max(scrollRangeX_, widestLine_);
    if (width < scrollRangeX_) {
        pageWidth_ = width;
        // With a range of 1000 and a window of 800, an offset of 300 comes back to 200, so
        // widening the window pulls the text along.
        scrollX_ = std::min(scrollX_, scrollRangeX_ - width);
    } else {
        scrollX_ = pageWidth_ = scrollRangeX_ = 0;
    }
    setHorizontalBar();
}

void CShowText::setHorizontalBar() {
    settingBars_ = true;
    QScrollBar* bar = horizontalScrollBar();
    if (scrollRangeX_ > 0) {
        bar->setRange(0, std::max(0, scrollRangeX_ - pageWidth_ + 1));
        bar->setPageStep(std::max(1, pageWidth_));
        bar->setSingleStep(charWidth_);
    } else {
        // Visible, but scrolling does nothing while every line fits.
        bar->setRange(0, 20);
        bar->setPageStep(1);
    }
    bar->setValue(scrollX_);
    settingBars_ = false;
}

// `position` counts only for ThumbTrack; the other codes work from topLine_ or the bar. At the top
// or the end of the text the step codes return early and leave everything as it was.
void CShowText::VerticalScroll(int code, std::int64_t position) {
    if (visibleLines_ == 0) {
        // The whole text fits: it stays where it is, as the keys move the
        // caret (without this a short file would scroll out of view).
        topLine_ = 0;
        PlaceCaret();
        return;
    }
    const std::int64_t lines = LineCount();
    std::int64_t d = 0;
    switch (code) {
        case LineUp:
            if (topLine_ <= 0) return;
            d = -1;
            break;
        case LineDown:
            if (topLine_ >= lines) return;
            d = 1;
            break;
        case PageUp:
            if (topLine_ <= 0) return;
            d = -std::min(visibleLines_ - 1, topLine_);
            break;
        case PageDown:
            if (topLine_ >= lines) return;
            d = std::min(lines - topLine_, visibleLines_ - 1);
            break;
        case ThumbPosition: d = verticalScrollBar()->value() - topLine_; break;
        case ThumbTrack: d = position - topLine_; break;
        default: break;
    }
    // A page of one line would move by nothing; a position before the first
    // line is the first line.
    topLine_ = std::max<std::int64_t>(0, topLine_ + d);
    settingBars_ = true;
    verticalScrollBar()->setValue(ClampToInt(topLine_));
    settingBars_ = false;
    viewport()->update();
    if (scrollRangeX_ != widestLine_) updateScrollRangeX(viewport()->width());
    // Comes last because the caret's y is counted from topLine_, which has just changed.
    PlaceCaret();
}

void CShowText::HorizontalScroll(int code, int position) {
    // While the widest line known fits the window the offset stays at 0, though the bar itself can
    // still be moved.
    if (viewport()->width() >= scrollRangeX_) return;
    int change = 0;
    switch (code) {
        case LineUp:
            if (scrollX_ <= 0) return;
            change = -std::min(charWidth_, scrollX_);
            break;
        case LineDown:
            if (scrollX_ >= scrollRangeX_) return;
            change = std::min(scrollRangeX_ - scrollX_, charWidth_);
            break;
        case PageUp:
            if (scrollX_ <= 0) return;
            change = -std::min(pageWidth_, scrollX_);
            break;
        case PageDown:
            if (scrollX_ >= scrollRangeX_) return;
            change = std::min(scrollRangeX_ - scrollX_, pageWidth_);
            break;
        case ThumbPosition:
        case ThumbTrack: change = position - scrollX_; break;
        default: break;
    }
    // Never before the first pixel nor beyond the range (a key may ask for it).
    scrollX_ = std::clamp(scrollX_ + change, 0, scrollRangeX_);
    settingBars_ = true;
    horizontalScrollBar()->setValue(scrollX_);
    settingBars_ = false;
    viewport()->update();
}

// --- Painting ---

void CShowText::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const bool focused = focusedLook();
    // During a selection the whole viewport is painted, since a moving caret can change the look
    // of lines outside the area Qt asks for.
    const QRect area = caretState_.selecting ? viewport()->rect() : event->rect();
    painter.fillRect(area, results::SlotBrush(config_, settings::FileViewTextSlot, focused));
    paintedLines_ = 0;
    if (!loaded_ || fileResult_ == nullptr || !fileResult_->isFile) return;

    const FileText& text = *fileText_;
    const std::int64_t textSize = text.Size();
    const QFontMetrics metrics(font_);
    painter.setFont(font_);
    painter.setBackgroundMode(Qt::TransparentMode);
    LinePainter linePainter(painter, metrics, config_, focused);
    const HilightRuleSet* rules = config_.UseHilighting() != 0 ? fileResult_->ruleSet : nullptr;
    const bool showSelection = caretState_.selecting || caretState_.hasSelection;
    const int height = viewport()->height();
    const std::int64_t first = std::max<std::int64_t>(topLine_ - 1, 0);
    const std::int64_t stop = first + height / lineHeight_ + 2;

    // The first hit whose line is drawn: hits are in file order.
    const search::FileResult& record = *fileResult_;
    long long hitAt = 1;
    for (long long high = record.hits.count() + 1; hitAt < high;) {
        const long long middle = (hitAt + high) / 2;
        if (record.hits.at(middle)->line - 1 < first) {
            hitAt = middle + 1;
        } else {
            high = middle;
        }
    }
    while (hitAt <= record.hits.count() && record.hits.at(hitAt)->isError()) ++hitAt;

    std::int64_t start = LineStart(record, text, first);
    for (std::int64_t line = first; line < stop; ++line) {
        if (start >= textSize && line > 0) break;
        const std::int64_t length = lengthAt(start);
        const int y = ClampToInt((line - topLine_) * lineHeight_);
        const bool longLine = length > LongLine;
        // A long line is read only where it is in view; `firstColumn` is where that begins.
        std::int64_t firstColumn = 0;
        std::string shown;
        if (longLine) {
            // lengthAt() has just measured the line's columns, too.
            const std::int64_t columns = longLineColumns_;
            firstColumn = std::min<std::int64_t>(scrollX_ / charWidth_, columns);
            const std::int64_t count = viewport()->width() / charWidth_ + 2;
            const std::int64_t from =
                characters_ ? longLineStops_.Offset(text, start, firstColumn) : firstColumn;
            // A UTF-8 character takes up to four bytes, so four times the wanted columns are read.
            // A window of 800 pixels at 8 a character wants 102 columns and reads up to 408 bytes.
            shown =
                text.Copy(start + from, std::min(length - from, characters_ ? count * 4 : count));
            // Where characters took fewer than four bytes, more columns were read than wanted; the
            // rest is cut off at a character's start.
            shown.resize(static_cast<std::size_t>(std::min<std::int64_t>(
                ColumnOffset(shown, count, characters_), static_cast<std::int64_t>(shown.size()))));
        } else {
            text.Read(start, length, shown);
        }
        const PaintedLine display =
            paintedLine(DisplayLine(shown, config_.ShowASCII() != 0 && !characters_));
        // x makes up for the part of a column scrolled away: at offset 1003 and 8 pixels a column,
        // firstColumn is 125 and the line is drawn from -3. For ordinary lines firstColumn is 0
        // and x is just minus the offset.
        const LinePlace place{ClampToInt(firstColumn * charWidth_ - scrollX_), y, lineHeight_};
        const auto selected = [&](qsizetype column) {
            return IsSelected(line, firstColumn + column);
        };
        // Left empty when nothing is selected, which lets the painter draw whole runs instead of
        // one character after another.
        const std::function<bool(qsizetype)> selection =
            showSelection ? std::function<bool(qsizetype)>(selected)
                          : std::function<bool(qsizetype)>();
        int width = 0;
        // A line is drawn again also when it lies up to a line's height above the area, not just
        // when it touches it.
        if (area.top() < y + 2 * lineHeight_ + 1 && y <= area.bottom()) {
            ++paintedLines_;
            if (rules != nullptr && !longLine) {
                // Comment ranges are kept in offsets of the file, so the line's start is turned
                // back from a text offset into a file offset first.
                const LineComments comments(
                    *rules, std::span<const CommentRange>(record.commentRanges), display.Bytes(),
                    fileText_ != nullptr ? fileText_->FileOffset(start) : start,
                    fileText_ != nullptr ? fileText_->Encoding() : text::FileEncoding::Windows1252);
                width = linePainter.PaintColoured(*rules, display, comments.LineOffset(),
                                                  comments.Ranges(), place, selection);
            } else {
                width = linePainter.PaintPlain(
                    display, results::SlotForeground(config_, settings::FileViewTextSlot), place,
                    selection);
            }
            // The painter measured only the part in view; the horizontal range needs the width of
            // the whole line.
            if (longLine) width = ClampToInt(longLineColumns_ * charWidth_);
            widestLine_ = std::max(widestLine_, width);
        }
        // Hit marks, whether or not the line's text was drawn again.
        while (hitAt <= record.hits.count()) {
            const search::SearchHit& hit = *record.hits.at(hitAt);
            // A hit on a later line ends the loop without being used up, so the next pass begins
            // with it. This rests on the hits being in file order.
            if (hit.line - 1 > line) break;
            ++hitAt;
            if (hit.line - 1 < line) continue;
            // hitAt has already moved on, so the hit at hand is number hitAt - 1.
            const int slot =
                hitAt - 1 == currentHit_ ? settings::CurrentHitMarkSlot : settings::HitMarkSlot;
            // A line not cut is in `shown` as read: no need to read it again.
            const std::int64_t markStart =
                hitColumn(hit, start, longLine ? nullptr : &shown) - firstColumn;
            linePainter.PaintMark(
                display, static_cast<qsizetype>(markStart),
                static_cast<qsizetype>(markStart + hit.endColumn - hit.startColumn), slot, false,
                place);
        }
        // While the index is built, a line end far away is not looked for:
        // the lines below wait for the index.
        const std::int64_t limit =
            text.IndexPending() ? std::min(textSize, start + length + PendingLineLimit) : textSize;
        const std::int64_t next = text.FindLineFeed(start + length, limit);
        // The search starts behind the line's content: for a start of 10, a length of 5 and CR LF
        // at 15 and 16, the next line begins at 17. With no feed before the limit, start becomes
        // the size of the text and the loop ends.
        start = next >= limit ? textSize : next + 1;
    }
    // Drawn after all lines, as their backgrounds would otherwise cover it.
    if (hasFocus()) {
        painter.fillRect(QRect(caretPoint_, QSize(2, lineHeight_)),
                         results::SlotForeground(config_, settings::FileViewTextSlot));
    }
    // A line wider than the window was painted: the horizontal bar learns
    // its width now, not only at the next scroll or resize.
    if (widestLine_ > scrollRangeX_ && widestLine_ > viewport()->width() && !rangeUpdateQueued_) {
        rangeUpdateQueued_ = true;
        // Put off until this paint event is over, because changing the bars asks for new painting.
        // The flag keeps several paints in a row from queueing it more than once.
        QTimer::singleShot(0, this, [this] {
            rangeUpdateQueued_ = false;
            updateScrollRangeX(viewport()->width());
        });
    }
}

void CShowText::repaintAll() {
    viewport()->update();
}

// --- Caret and selection ---

bool CShowText::IsSelected(std::int64_t line, std::int64_t column) const {
    return viewer::IsSelected(caretState_.anchor, caretState_.caret, line, column);
}

// Turns the caret's line and column into caretPoint_ and reports both, counted from 1, to the
// status panes. It has to run after a change of caret, top line, offset or font, since paintEvent
// only draws at the point found here.
void CShowText::PlaceCaret() {
    const QPoint before = caretPoint_;
    if (loaded_ && fileResult_ != nullptr) {
        // The caret may stand one line below a last line without a line end
        // (the keys allow lineCount); it is drawn on the last line then.
        std::int64_t caretLine = caretState_.caret.line;
        const FileText& text = *fileText_;
        const std::int64_t size = text.Size();
        if (caretLine > 0 && LineStart(*fileResult_, text, caretLine) >= size &&
            (size == 0 || text.ByteAt(size - 1) != '\n'))
            --caretLine;
        const std::int64_t length = lineLength(caretLine);
        std::int64_t x = 0;
        if (length < caretState_.caret.column) {
            // A column past the line's end adds fixed steps: a line of 10 characters 80 pixels
            // wide, with the caret in column 14 and steps of 8, gives x = 112.
            x = textWidth(caretLine, length) + (caretState_.caret.column - length) * pastEndWidth_;
        } else {
            x = textWidth(caretLine, caretState_.caret.column);
        }
        x -= scrollX_;
        caretPoint_ = QPoint(ClampToInt(x), ClampToInt((caretLine - topLine_) * lineHeight_));
    } else {
        caretPoint_ = QPoint(0, 0);
    }
    // Both the old and the new place are repainted, the first to wipe the caret and the second to
    // draw it.
    viewport()->update(QRect(before, QSize(2, lineHeight_)));
    viewport()->update(QRect(caretPoint_, QSize(2, lineHeight_)));
    if (statusWriter_) {
        statusWriter_(1, QString::fromStdString(RowPaneText(caretState_.caret.line + 1)));
        statusWriter_(2, QString::fromStdString(ColumnPaneText(caretState_.caret.column + 1)));
    }
}

// Sets line and column only; callers follow with PlaceCaret, or with a scroll that does so, to
// move the drawn caret. Points outside the text are brought to the nearest line, but a column may
// lie beyond the line's end.
void CShowText::PointToCaret(QPoint point) {
    const std::int64_t lines = LineCount();
    std::int64_t line = point.y() / lineHeight_ + topLine_;
    // Division rounds toward 0, so -5 / 20 would still give the top line. With the shift it is -24
    // / 20 = -1, the line above, which a drag out of the window needs.
    if (point.y() < 0) line = (point.y() - lineHeight_ + 1) / lineHeight_ + topLine_;
    if (line >= lines) line = lines - 1;
    if (line < 0) line = 0;
    caretState_.caret.line = line;
    const std::int64_t length = lineLength(line);
    const std::int64_t x = static_cast<std::int64_t>(point.x()) + scrollX_;
    // -1 stands for "right of the text", to be settled after both ways of searching.
    std::int64_t column = -1;
    if (length > LongLine) {
        column = std::min<std::int64_t>(x / charWidth_, length);
        if (column == length) column = -1;
    } else {
        const PaintedLine display = displayLine(line);
        const QFontMetricsF metrics(font_);
        qreal width = 0;
        for (qsizetype k = 0; k < display.Characters(); ++k) {
            width += characters_ ? metrics.horizontalAdvance(display.Mid(k, k + 1))
                                 : metrics.horizontalAdvance(display.Text().at(k));
            // The character whose cell holds the point is taken, even when the point is in its
            // right half.
            if (static_cast<qreal>(x) < width) {
                column = k;
                break;
            }
        }
    }
    if (column < 0) {
        const std::int64_t whole = textWidth(line, length);
        // For a line of 10 columns 80 pixels wide and steps of 8, x = 100 gives column 10 + 20 / 8
        // = 12. PlaceCaret goes the opposite way with the same step.
        column = length + (x - whole) / pastEndWidth_;
    }
    caretState_.caret.column = std::max<std::int64_t>(column, 0);
}

void CShowText::CopySelection() {
    if (!caretState_.hasSelection || fileResult_ == nullptr || !loaded_) return;
    // The whole text marked is the whole text, its lines not looked at.
    const ByteRange range = markedAll_ && caretState_ == *markedAll_
                                ? ByteRange{0, fileText_->Size()}
                                : SelectionBytes(*fileResult_, *fileText_, caretState_.anchor,
                                                 caretState_.caret, characters_);
    if (range.last <= range.first) return;
    const std::int64_t size = range.last - range.first;
    const std::int64_t megabytes = (size + (1 << 20) - 1) >> 20;
    if (size > MaxCopyBytes) {
        gui::ShowMessage(
            this,
            gui::TableText(app::MessageGroup, CopyRefusal).arg(megabytes).arg(MaxCopyBytes >> 20));
        return;
    }
    if (size > largeCopyLimit_) {
        const QString question =
            gui::TableText(app::MessageGroup, LargeCopyQuestion).arg(megabytes);
        QMessageBox box(QMessageBox::Question, QString::fromLatin1(gui::ApplicationName), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) return;
    }
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard == nullptr) {
        gui::ShowMessage(this, QStringLiteral("Error while Copying !"));
        return;
    }
    // One text at its final size (a byte gives at most one UTF-16 unit),
    // filled part by part: no copy of the bytes, nor of the text.
    QString copied;
    try {
        copied.reserve(static_cast<qsizetype>(size));
        ForEachTextPart(*fileText_, range.first, range.last, characters_,
                        [this, &copied](std::string_view part) {
                            copied += decode(part);
                            return true;
                        });
    } catch (const std::bad_alloc&) {
        return;
    }
    clipboard->setText(copied);
}

CaretState CShowText::wholeTextSelected() const {
    const FileText& text = *fileText_;
    const std::int64_t size = text.Size();
    CaretState state = caretState_;
    state.anchor = TextPosition{};
    state.caret.line = LineCount();
    // The caret's line runs to the end of the text. Its columns are its
    // bytes, or its characters: those of the long line measured, or counted.
    const std::int64_t start = LineStart(*fileResult_, text, state.caret.line);
    if (!characters_) {
        state.caret.column = size - start;
    } else if (start == longLineStart_ && start + longLineLength_ == size) {
        state.caret.column = longLineColumns_;
    } else {
        state.caret.column = ColumnCountBetween(text, start, size, true);
    }
    state.hasSelection = true;
    return state;
}

void CShowText::MarkAll() {
    if (!loaded_ || fileResult_ == nullptr) return;
    caretState_ = wholeTextSelected();
    markedAll_ = caretState_;
    repaintAll();
}

// --- Keyboard ---

ViewPlace CShowText::viewPlace() const {
    return ViewPlace{topLine_, visibleLines_, scrollX_, pageWidth_, charWidth_};
}

// PressKey decides from the text, the caret and the view what a key does; this method only carries
// out the result. Without a text or record the key goes to the base class.
void CShowText::keyPressEvent(QKeyEvent* event) {
    if (!loaded_ || fileResult_ == nullptr) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The view comes back to the caret first; the key then works on the bars
    // as that leaves them (they may move the top line and the sideways offset).
    if (const std::optional<std::int64_t> top =
            TopLineShowingCaret(caretState_.caret.line, viewPlace())) {
        topLine_ = *top;
        updateScrollBars();
        repaintAll();
    }
    const KeyPress press{KeyOf(*event), (event->modifiers() & Qt::ControlModifier) != 0,
                         (event->modifiers() & Qt::ShiftModifier) != 0};
    const CaretText text{LineCount(), [this](std::int64_t line) { return lineLength(line); }};
    // viewPlace() is asked again here, as updateScrollBars may have changed top line and offset
    // since the first call.
    const KeyOutcome outcome = PressKey(text, caretState_, viewPlace(), press);

    // Taken over before scrolling, because VerticalScroll places the caret from caretState_. The
    // sideways scroll goes first so that this placing already sees the new offset.
    caretState_ = outcome.state;
    if (outcome.horizontal)
        HorizontalScroll(outcome.horizontal->code, ClampToInt(outcome.horizontal->position));
    if (outcome.vertical) VerticalScroll(outcome.vertical->code, outcome.vertical->position);
    switch (outcome.repaint) {
        case Repaint::Nothing: break;
        case Repaint::CaretLines:
            viewport()->update(
                QRect(0, ClampToInt((caretState_.caret.line - topLine_ - 1) * lineHeight_), 2048,
                      3 * lineHeight_));
            break;
        case Repaint::Whole: repaintAll(); break;
    }
    if (outcome.passOn) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (outcome.placeCaret) {
        PlaceCaret();
        event->accept();
    }
}

void CShowText::keyReleaseEvent(QKeyEvent* event) {
    // Letting go of Shift ends a selection made with the keys. While the mouse is dragging,
    // capturing_ leaves the ending to the mouse button.
    if (event->key() == Qt::Key_Shift && caretState_.selecting && !capturing_) {
        caretState_ = FinishSelection(caretState_);
        repaintAll();
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

// --- Mouse ---

void CShowText::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (!loaded_ || fileResult_ == nullptr) return;
    // The caret has to be at the clicked place before PressButton is handed the state.
    PointToCaret(event->position().toPoint());
    PlaceCaret();
    setFocus(Qt::MouseFocusReason);
    const ClickOutcome click = PressButton(caretState_);
    caretState_ = click.state;
    if (click.capture) capturing_ = true;
    repaintAll();
}

void CShowText::mouseMoveEvent(QMouseEvent* event) {
    if (!caretState_.selecting || !capturing_) return;
    const QPoint point = event->position().toPoint();
    PointToCaret(point);
    // Dragging below the window scrolls only from 10 pixels past its edge; above it, at once. Each
    // move event scrolls one line, and VerticalScroll places the caret itself when it moves the
    // text.
    if (point.y() > viewport()->height() + 10) {
        VerticalScroll(LineDown);
    } else if (point.y() < 0) {
        VerticalScroll(LineUp);
    } else {
        PlaceCaret();
    }
    repaintAll();
}

void CShowText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    capturing_ = false;
    if (caretState_.selecting) {
        caretState_ = FinishSelection(caretState_);
        repaintAll();
    }
}

void CShowText::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !loaded_ || fileResult_ == nullptr) {
        mousePressEvent(event);
        return;
    }
    PointToCaret(event->position().toPoint());
    // A long line is looked at only around the caret: its columns from
    // `firstColumn` on, the caret's column moved with them.
    constexpr std::int64_t WordWindow = 4096;
    const std::int64_t start = LineStart(*fileResult_, *fileText_, caretState_.caret.line);
    const std::int64_t length = lengthAt(start);
    std::int64_t firstColumn = 0;
    std::string bytes;
    if (length > LongLine) {
        // For a caret in column 10000 the window starts at column 5904 and spans 8192 columns,
        // which leaves the caret in column 4096 of it. Nearer to the line's start than 4096 it
        // begins at 0.
        firstColumn = std::max<std::int64_t>(caretState_.caret.column - WordWindow, 0);
        const std::int64_t from =
            characters_ ? longLineStops_.Offset(*fileText_, start, firstColumn) : firstColumn;
        bytes = fileText_->Copy(
            start + std::min(from, length),
            std::min(length - std::min(from, length), (characters_ ? 4 : 1) * 2 * WordWindow));
        // The read allowed four bytes a character; the surplus is cut so that the window again
        // holds at most 8192 columns.
        if (characters_) {
            bytes.resize(static_cast<std::size_t>(
                std::min<std::int64_t>(ColumnOffset(bytes, 2 * WordWindow, true),
                                       static_cast<std::int64_t>(bytes.size()))));
        }
    } else {
        fileText_->Read(start, length, bytes);
    }
    const std::string line =
        characters_ ? CharacterWordBytes(bytes) : DisplayLine(bytes, config_.ShowASCII() != 0);
    CaretState shifted = caretState_;
    // SelectWord sees just the window, so the columns are moved into it and moved back by the same
    // amount afterwards. The shift is 0 for ordinary lines.
    shifted.caret.column -= firstColumn;
    shifted.anchor.column -= firstColumn;
    std::optional<CaretState> word = SelectWord(shifted, line);
    if (word) {
        word->caret.column += firstColumn;
        word->anchor.column += firstColumn;
    }
    // With no word under the pointer the second click counts as an ordinary press and can start a
    // drag.
    if (!word) {
        mousePressEvent(event);
        return;
    }
    // The word is a finished selection at once: the button coming up changes
    // nothing, and a move while it is held does not drag.
    caretState_ = *word;
    capturing_ = false;
    setFocus(Qt::MouseFocusReason);
    PlaceCaret();
    repaintAll();
}

void CShowText::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    PlaceCaret();
    // Text backgrounds depend on the focus through focusedLook, so the whole view is painted again
    // and not just the caret.
    repaintAll();
}

void CShowText::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    repaintAll();
}

// --- Context menu and commands ---

void CShowText::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const CaretState& state = caretState_;
    for (const gui::MenuItem& item : MenuItems) {
        QAction* action = gui::AddMenuItem(*menu, item, app::Language());
        if (action == nullptr) continue;
        const int command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        if (command == CopyCommand) action->setEnabled(state.hasSelection);
        if (command == SearchSelectionCommand) {
            const bool oneLine = state.hasSelection && state.anchor.line == state.caret.line &&
                                 fileResult_ != nullptr;
            action->setEnabled(oneLine);
            if (oneLine) {
                // The caption shows the selection's first characters only.
                const QString selected =
                    decode(SelectedSearchText(*fileResult_, *fileText_, state.anchor, state.caret,
                                              characters_, std::int64_t{4} * MaxMenuCaption));
                action->setText((gui::TableText(app::MessageGroup, SearchOnItem) + selected +
                                 QStringLiteral(" '"))
                                    .left(MaxMenuCaption));
            }
        }
    }
    menu_ = menu;
    menu->popup(event->globalPos());
}

void CShowText::RunCommand(int command) {
    const CaretState& state = caretState_;
    switch (command) {
        case CopyCommand: CopySelection(); break;
        case MarkAllCommand: MarkAll(); break;
        case ChangeFontCommand: changeFont(); break;
        case ChangeColorCommand: emit changeColorRequested(); break;
        case SearchSelectionCommand:
            if (state.hasSelection && state.anchor.line == state.caret.line &&
                fileResult_ != nullptr && loaded_)
                emit searchForText(
                    decode(SelectedSearchText(*fileResult_, *fileText_, state.anchor, state.caret,
                                              characters_, MaxSearchSelection)));
            break;
        default: break;
    }
}

void CShowText::changeFont() {
    settings::LogFont described = config_.Font();
    if (!gui::ChooseFont(this, described, gui::FontUse::Viewer)) return;
    // SetFont announces the font to the main form, which hands it to every viewer.
    if (config_.SetFont(described)) takeFont(gui::ToQFont(config_.Font(), gui::FontUse::Viewer));
}

}  // namespace viewer
