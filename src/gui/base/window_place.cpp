// The corner rule and the size bounds for windows placed from the settings.
#include "gui/base/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace gui {

namespace {

// Used when the platform reports no screen at all.
constexpr QRect FallbackDesktop(0, 0, 1024, 768);

// One coordinate of a corner, put onto [first, end) by the corner rule.
int OntoDesktop(int value, int first, int end) {
    if (value < first) return first;
    if (value >= end) return std::max(first, end - OnScreenMargin);
    return value;
}

int Saturated(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// A client extent from a stored outer extent (far edge minus near edge) less
// the frame's share, at least `minimum`. An outer extent beyond the desktop's
// cannot have been a window's: it becomes the desktop's. The minimum wins on a
// desktop smaller than it.
int Extent(std::int32_t near, std::int32_t far, int minimum, int desktop, int frame) {
    const std::int64_t outer = std::min<std::int64_t>(std::int64_t{far} - near, desktop);
    return Saturated(std::max<std::int64_t>(minimum, outer - frame));
}

// One axis of a cascaded window: its near edge and extent, `step` beyond the
// near edge of the window before, on the desktop's [first, first + room).
std::pair<int, int> CascadeAxis(int lastNear, int extent, int step, int first, int room,
                                int minimum) {
    const std::int64_t end = std::int64_t{first} + room;
    const std::int64_t near = std::max<std::int64_t>(first, std::int64_t{lastNear} + step);
    const std::int64_t fits = end - near;
    if (fits >= extent) return {Saturated(near), extent};
    if (fits >= minimum) return {Saturated(near), Saturated(fits)};
    return {first, std::max(std::min(extent, room), minimum)};
}

}  // namespace

QRect DesktopAt(QPoint corner) {
    const QScreen* screen = QGuiApplication::screenAt(corner);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : FallbackDesktop;
}

QPoint CornerOnDesktop(int left, int top, const QRect& desktop) {
    // Each coordinate inside the desktop stays, so a corner on it stays as a whole.
    return {OntoDesktop(left, desktop.left(), desktop.left() + desktop.width()),
            OntoDesktop(top, desktop.top(), desktop.top() + desktop.height())};
}

QPoint CornerOnScreen(const settings::Rect& stored) {
    return CornerOnDesktop(stored.left, stored.top, DesktopAt({stored.left, stored.top}));
}

QRect PlaceOnScreen(const settings::Rect& stored, QSize minimum, const QMargins& frame) {
    const QRect desktop = DesktopAt({stored.left, stored.top});
    const QPoint corner = CornerOnDesktop(stored.left, stored.top, desktop);
    const int width = Extent(stored.left, stored.right, minimum.width(), desktop.width(),
                             frame.left() + frame.right());
    const int height = Extent(stored.top, stored.bottom, minimum.height(), desktop.height(),
                              frame.top() + frame.bottom());
    return {corner + QPoint(frame.left(), frame.top()), QSize(width, height)};
}

QMargins FrameMargins(const QWidget& window) {
    if (!window.isVisible()) return {};
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void KeepFrameOnDesktop(QWidget& window, const QMargins& frame) {
    const QRect outer = window.geometry().marginsAdded(frame);
    const QRect desktop = DesktopAt(outer.center());
    const int left =
        std::max(desktop.left(), std::min(outer.left(), desktop.right() + 1 - outer.width()));
    const int top =
        std::max(desktop.top(), std::min(outer.top(), desktop.bottom() + 1 - outer.height()));
    // The client rectangle, not move(): before a window manager has framed the
    // window, Qt cannot tell its frame's corner from its client area's.
    if (left != outer.left() || top != outer.top())
        window.setGeometry(QRect(QPoint(left + frame.left(), top + frame.top()), window.size()));
}

settings::Rect OuterRect(const QRect& client, const QMargins& frame) {
    const QRect outer = client.marginsAdded(frame);
    return {outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height()};
}

int TitleBarStep(const QWidget& window, const QMargins& frame) {
    // A frame no thicker at its top than at its sides has no title bar.
    if (frame.top() > frame.left()) return frame.top();
    return std::max(1, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
}

QRect CascadeBelow(const QRect& last, QSize size, int step, const QRect& desktop, QSize minimum) {
    const auto [left, width] = CascadeAxis(last.left(), size.width(), step, desktop.left(),
                                           desktop.width(), minimum.width());
    const auto [top, height] = CascadeAxis(last.top(), size.height(), step, desktop.top(),
                                           desktop.height(), minimum.height());
    return {left, top, width, height};
}

settings::Rect PlaceBelow(const QRect& form) {
    const QRect desktop = DesktopAt(form.topLeft());
    const int bottom = desktop.top() + desktop.height();
    const int top = std::clamp(form.top() + form.height(), desktop.top(),
                               std::max(desktop.top(), bottom - 200));
    return {desktop.left(), top, desktop.left() + desktop.width(), bottom};
}

}  // namespace gui
