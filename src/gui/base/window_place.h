// Where a window stands when its place comes from the settings: on a screen, at a usable size.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "core/settings/settings_record.h"

class QWidget;

namespace gui {

/// How far from the desktop's far edge a corner beyond that edge is put back.
inline constexpr int OnScreenMargin = 300;  // pixels

/// The work area of the screen that holds `corner`, else that of the primary screen.
QRect DesktopAt(QPoint corner);

/// The corner rule: a top-left corner (left, top) on `desktop` (its right and
/// bottom edges excluded) stays. Otherwise each coordinate before the desktop
/// becomes the desktop's first one, and each at or beyond its end becomes the
/// end minus OnScreenMargin (never before the first); a coordinate inside stays.
QPoint CornerOnDesktop(int left, int top, const QRect& desktop);

/// The top-left corner for a window of its own size whose outer rectangle
/// (frame included) was stored: the corner rule on the desktop that holds the
/// stored corner.
QPoint CornerOnScreen(const settings::Rect& stored);

/// The client rectangle for a window whose client rectangle (right and bottom
/// outside) was stored, with a frame of `frame` around it: the corner rule
/// applies to the frame's corner, so that the caption stays on the desktop,
/// and the client size is the stored one, at least `minimum`; a width or
/// height beyond the desktop's becomes the largest whose frame fits it. A
/// zero, negative or huge stored size so still gives a window that shows and
/// can be used.
QRect PlaceOnScreen(const settings::Rect& stored, QSize minimum, const QMargins& frame = {});

/// The room the window system's frame takes around a shown window's client
/// area; none for a window not shown.
QMargins FrameMargins(const QWidget& window);

}  // namespace gui
