// The icon buttons' own drawing and the tool tips of the result window.
#include "gui/base/icon_button.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstdlib>

#include "gui/base/icons.h"

namespace gui {

namespace {

// A one-pixel horizontal or vertical line, both end points included.
void Line(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& colour) {
    // Taking the smaller coordinate and the absolute distance lets the end points come in either
    // order. The + 1 counts both ends: from 0 to 22 is 23 pixels.
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    painter.fillRect(QRect(left, top, std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1), colour);
}

// Two lines that meet at a corner: from `a` to `corner` to `b`.
void Corner(QPainter& painter, QPoint a, QPoint corner, QPoint b, const QColor& colour) {
    Line(painter, a.x(), a.y(), corner.x(), corner.y(), colour);
    Line(painter, corner.x(), corner.y(), b.x(), b.y(), colour);
}

}  // namespace

CIconButton::CIconButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(ButtonWidth, ButtonHeight);
}

CIconButton::CIconButton(int normalIcon, int disabledIcon, QWidget* parent) : CIconButton(parent) {
    // 0 is handled before the lookup and becomes a null pixmap, the form in which DrawItem
    // recognises a missing disabled icon.
    SetIcons(IconPixmap(normalIcon), disabledIcon == 0 ? QPixmap() : IconPixmap(disabledIcon));
}

void CIconButton::SetIcons(const QPixmap& normal, const QPixmap& disabled) {
    normal_ = normal;
    disabled_ = disabled;
    update();
}

bool CIconButton::LooksPressed() const {
    // The mouse state comes first; the flag is read anew at each call, since its owner can change
    // the int without telling the button.
    if (isDown()) return true;
    return pressedFlag_ != nullptr && *pressedFlag_ != 0;
}

QSize CIconButton::sizeHint() const {
    return QSize(ButtonWidth, ButtonHeight);
}

QSize CIconButton::minimumSizeHint() const {
    return sizeHint();
}

void CIconButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    DrawItem(painter);
}

void CIconButton::DrawItem(QPainter& painter) {
    // The system colours do not change with the button's state, so they are
    // always read from the active group.
    const QPalette& colours = palette();
    const QColor highlight = colours.color(QPalette::Active, QPalette::Light);
    const QColor shadow = colours.color(QPalette::Active, QPalette::Dark);
    const QColor face = colours.color(QPalette::Active, QPalette::Button);
    const QColor black(Qt::black);

    const bool pressed = LooksPressed();
    const int w = width();
    const int h = height();

    // The order of the four corners matters where they overlap. The outer pair shares the bottom
    // left pixel and the inner pair both its bottom left and top right pixels, and there the
    // later, lower right colour wins. The third call stops at y = 1, so the outer top right pixel
    // keeps the colour of the top edge.
    Corner(painter, {0, h - 1}, {0, 0}, {w - 1, 0}, pressed ? black : highlight);
    Corner(painter, {1, h - 2}, {1, 1}, {w - 2, 1}, pressed ? shadow : face);
    Corner(painter, {0, h - 1}, {w - 1, h - 1}, {w - 1, 1}, pressed ? highlight : black);
    Corner(painter, {1, h - 2}, {w - 2, h - 2}, {w - 2, 1}, pressed ? face : shadow);

    // The disabled picture is used only when the button is disabled and has one; otherwise the
    // normal picture is drawn in both states.
    const QPixmap& icon = !isEnabled() && !disabled_.isNull() ? disabled_ : normal_;
    if (!icon.isNull()) {
        // On the 23 x 24 button the icon starts at (3, 4), as 7 / 2 is cut to 3. The target
        // rectangle scales a pixmap of another size to 16 x 16.
        painter.drawPixmap(QRect((w - IconSize) / 2, (h - IconSize) / 2, IconSize, IconSize), icon);
    }
}

CMyToolTipCtrl::CMyToolTipCtrl(QObject* parent) : QObject(parent) {}

void CMyToolTipCtrl::AddTool(QWidget* button, const QString& text) {
    if (button == nullptr) return;
    // A QPointer turns null when its widget is destroyed. Dropping those entries here keeps the
    // list from growing as buttons come and go.
    std::erase_if(tools_, [](const QPointer<QWidget>& tool) { return tool.isNull(); });
    // Only the entry is conditional; the text is set below in either case, so a repeated call does
    // not add a second tool.
    if (!HasTool(button)) tools_.emplace_back(button);
    button->setToolTip(text);
}

void CMyToolTipCtrl::UpdateTipText(QWidget* button, const QString& text) {
    if (HasTool(button)) button->setToolTip(text);
}

bool CMyToolTipCtrl::HasTool(const QWidget* button) const {
    if (button == nullptr) return false;
    // Entries of destroyed widgets compare as null, so a new widget that happens to get an old
    // one's address is not taken for a tool.
    return std::any_of(tools_.begin(), tools_.end(),
                       [button](const QPointer<QWidget>& tool) { return tool.data() == button; });
}

QString CMyToolTipCtrl::TipText(const QWidget* button) const {
    // The text is kept in the widget's own tool tip property and not in the list, so a tip changed
    // directly on the button is seen here as well.
    return HasTool(button) ? button->toolTip() : QString();
}

}  // namespace gui
