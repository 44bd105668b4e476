// Painting and focus reports of the colours page's own controls.
#include "gui/settings/colour_controls.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "core/settings/colour_page_model.h"
#include "core/settings/option_values.h"
#include "gui/base/colour_glue.h"

namespace options {

namespace {

// Draws the palette entries of the colours page and turns focus changes into signals. The button
// and the sample fill themselves with one palette entry, while the list leaves its rows to a
// delegate that asks the page model for both colours of a row at every paint. A row finds its
// model item through the number addSlot() stores with it, which painting and selectedSlotRow()
// both read back. The delegate's row measures and widthForText() rest on the same layout
// constants, so they have to change together.
constexpr int ItemRole = Qt::UserRole;  // the model item a list row shows

// A colour that stands out on `background`, for focus marks drawn over it.
QColor MarkColorOn(const QColor& background) {
    // A bright background such as white gets a black mark, a dark one such as black a white mark;
    // exactly 0.3 still counts as dark.
    return gui::RelativeLuminance(gui::FromQColor(background)) > 0.3 ? QColor(Qt::black)
                                                                     : QColor(Qt::white);
}

// Draws a dotted 1-pixel rectangle just inside `rect`.
void DrawDottedRect(QPainter& painter, const QRect& rect, const QColor& color) {
    painter.save();
    QPen pen(color);
    pen.setStyle(Qt::DotLine);
    // Width 0 makes the pen cosmetic: it stays one pixel wide whatever scale the painter has.
    pen.setWidth(0);
    painter.setPen(pen);
    // The painter comes from the caller, and a brush left in it would fill the rectangle and hide
    // what is below.
    painter.setBrush(Qt::NoBrush);
    // An outline covers one pixel more than its rectangle each way, so a 10-pixel area needs a
    // rectangle of 9 to stay inside.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

QColor SystemColor(const QPalette& palette, int number) {
    const gui::SystemColorRole& role = gui::SystemColorRoleOf(number);
    return palette.color(role.group, role.role);
}

// Paints the rows of CLBPPColor: strips in the selection or window colour,
// the middle in the item's background, the name in its foreground, and
// around a selected row's middle bands in the selection colour.
class SlotRowDelegate : public QAbstractItemDelegate {
public:
    // Holds the model by reference, so each paint sees its present colours, and the model must
    // outlive the delegate.
    SlotRowDelegate(const settings::ColourPageModel& model, QObject* parent)
        : QAbstractItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The model's item number, not the row's position in the view.
        const int row = index.data(ItemRole).toInt();
        const settings::CColorPalette& palette = model_.workPalette();
        const QRect rect = option.rect;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QColor strip = SystemColor(
            option.palette, selected ? settings::COLOR_HIGHLIGHT : settings::COLOR_WINDOW);
        // Limited to half the row so that the two strips cannot overlap: in a row 10 pixels wide
        // neither gets more than 5.
        const int stripWidth = std::min(CLBPPColor::StripWidth, rect.width() / 2);
        painter->fillRect(QRect(rect.left(), rect.top(), stripWidth, rect.height()), strip);
        painter->fillRect(
            QRect(rect.right() + 1 - stripWidth, rect.top(), stripWidth, rect.height()), strip);

        const QRect middle = rect.adjusted(stripWidth, 0, -stripWidth, 0);
        const QColor background =
            gui::ToQColor(model_.itemColor(row, settings::SlotPart::background), palette);
        painter->fillRect(middle, background);

        painter->save();
        // Keeps a long name from running over the right strip; the restore below lifts the clip
        // before the bands are drawn.
        painter->setClipRect(middle);
        painter->setFont(option.font);
        painter->setPen(
            gui::ToQColor(model_.itemColor(row, settings::SlotPart::foreground), palette));
        // The offsets count from the row's own edge, not from the middle. In a very narrow row the
        // width stops at 0 instead of turning negative.
        const QRect textRect(rect.left() + CLBPPColor::TextLeft, rect.top() + CLBPPColor::TextTop,
                             std::max(0, middle.right() + 1 - (rect.left() + CLBPPColor::TextLeft)),
                             rect.height() - CLBPPColor::TextTop);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();

        // The selected row is framed in the selection colour all round, the
        // strips and a band along its top and bottom, and its left strip
        // points at it, so that it shows plainly, also beside a row whose own
        // background is the selection colour; its own colours stay to be
        // seen in the middle.
        QRect focusRect = middle;
        if (selected) {
            // A quarter of the height at most, so a row 12 pixels high gets bands of 3 or less and
            // at least half of its own background stays visible.
            const int band = std::min(CLBPPColor::SelectionBand, rect.height() / 4);
            painter->fillRect(QRect(middle.left(), rect.top(), middle.width(), band), strip);
            painter->fillRect(QRect(middle.left(), rect.bottom() + 1 - band, middle.width(), band),
                              strip);
            // Moves the focus mark inside the bands, onto the background its colour is chosen to
            // contrast with.
            focusRect.adjust(0, band, 0, -band);
            // In a row 20 pixels high the inset is 4, so the pointer's base runs from 4 to 15
            // below the top and its tip lies near the strip's inner edge.
            const int inset = std::max(2, rect.height() / 5);
            const QPoint pointer[] = {
                QPoint(rect.left() + 4, rect.top() + inset),
                QPoint(rect.left() + 4, rect.bottom() - inset),
                QPoint(rect.left() + stripWidth - 4, rect.center().y()),
            };
            // Saved so that smoothing, brush and missing pen do not carry over to the focus mark
            // or to the next row.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(SystemColor(option.palette, settings::COLOR_HIGHLIGHTTEXT));
            painter->drawPolygon(pointer, 3);
            painter->restore();
        }
        if ((option.state & QStyle::State_HasFocus) != 0)
            DrawDottedRect(*painter, focusRect, MarkColorOn(background));
    }

    // Measures with the font paint() uses. The height has TextTop above and below the text, and
    // depends on the font alone, which lets the list treat its rows as equally high.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(option.font);
        const int width = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
        return QSize(CLBPPColor::TextLeft + width + CLBPPColor::StripWidth + 4,
                     metrics.height() + 2 * CLBPPColor::TextTop);
    }

private:
    const settings::ColourPageModel& model_;
};

}  // namespace

CColorButton::CColorButton(int paletteIndex, const settings::CColorPalette& palette,
                           QWidget* parent)
    : QPushButton(parent), paletteIndex_(paletteIndex), palette_(palette) {
    // Focus comes by Tab as well as by click, which the focus mark in paintEvent() relies on.
    setFocusPolicy(Qt::StrongFocus);
}

void CColorButton::setCurrent(bool current) {
    if (current_ == current) return;
    current_ = current;
    update();
}

// The base class is not called, so no style frame, caption or pressed look appears; the button is
// its colour and a border, white when current and black otherwise.
void CColorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    const QColor fill = gui::ToQColor(palette_.GetDrawColor(paletteIndex_), palette_);
    painter.fillRect(area, fill);
    painter.setPen(QPen(current_ ? Qt::white : Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    // A keyboard user needs to see which button Space would press.
    if (hasFocus()) DrawDottedRect(painter, area.adjusted(3, 3, -3, -3), MarkColorOn(fill));
}

CColorSample::CColorSample(const settings::CColorPalette& palette, QWidget* parent)
    : QWidget(parent), palette_(palette) {}

void CColorSample::setPaletteIndex(int index) {
    // An index the palette does not have is ignored, and the sample goes on showing the one
    // before.
    if (!settings::CColorPalette::IsValidIndex(index)) return;
    paletteIndex_ = index;
    update();
}

void CColorSample::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), gui::ToQColor(palette_.GetDrawColor(paletteIndex_), palette_));
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

CColorEdit::CColorEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(settings::ComponentWidth);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CColorEdit::focusOutEvent(QFocusEvent* event) {
    // The base class goes first, so any editingFinished() it sends reaches its slots before
    // focusLost() does.
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

CLBPPColor::CLBPPColor(const settings::ColourPageModel& model, QWidget* parent)
    : QListWidget(parent), model_(model) {
    // A view does not own its delegate; the parent given here is what deletes it.
    setItemDelegate(new SlotRowDelegate(model_, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the room widthForText() adds for the scroll bar is right however many rows
    // there are.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void CLBPPColor::addSlot(int row, const QString& name) {
    // Giving the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(name, this);
    item->setData(ItemRole, row);
}

// Gives the model's number of the selected row, or -1 when none is selected. Single selection
// means the first item is the only one.
int CLBPPColor::selectedSlotRow() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) return -1;
    return selected.first()->data(ItemRole).toInt();
}

// Gives the width of the whole control, not of a row: a text of 100 with a frame of 1 comes to 108
// plus TextLeft, StripWidth and the scroll bar. Its 6 spare pixels exceed the 4 in sizeHint(), so
// that text fits its row.
int CLBPPColor::widthForText(int textWidth) const {
    return TextLeft + textWidth + StripWidth + 6 + 2 * frameWidth() +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void CLBPPColor::focusInEvent(QFocusEvent* event) {
    // The list updates its own focus state first, so slots of focusChanged() meet it already
    // settled; focusOutEvent() keeps the same order.
    QListWidget::focusInEvent(event);
    emit focusChanged(true);
}

void CLBPPColor::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    emit focusChanged(false);
}

}  // namespace options
