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

/// The client rectangle for a window whose outer rectangle (frame included,
/// right and bottom outside) was stored, with a frame of `frame` around its
/// client area: the corner rule applies to the stored corner, which is the
/// frame's, so that a title bar does not shift the window; the client size is
/// the stored outer size less the frame, at least `minimum`. An outer width or
/// height beyond the desktop's becomes the desktop's. A zero, negative or huge
/// stored size so still gives a window that shows and can be used.
QRect PlaceOnScreen(const settings::Rect& stored, QSize minimum, const QMargins& frame = {});

/// The room the window system's frame takes around a shown window's client
/// area; none for a window not shown.
QMargins FrameMargins(const QWidget& window);

/// Moves a window that is about to show so that its frame, `frame` around its
/// client area, lies on the desktop that holds its centre, as far as it fits:
/// a window taller or wider than the desktop keeps its title bar on it.
void KeepFrameOnDesktop(QWidget& window, const QMargins& frame);

/// The settings' outer rectangle of a client rectangle with `frame` around it.
settings::Rect OuterRect(const QRect& client, const QMargins& frame);

/// How far a window opened after another is put down and to the right of it:
/// the height of the title bar above `window`'s client area, which is the top
/// of its `frame`; the style's title bar height where the window system
/// draws no title bar (a frame no thicker at its top than at its sides).
int TitleBarStep(const QWidget& window, const QMargins& frame);

/// The outer rectangle (frame included) of a window of outer size `size`
/// opened while `last`, the outer rectangle of the window opened before it,
/// shows: `step` pixels down and to the right of `last` on `desktop`, so that
/// the title bar of `last` stays in sight. On each axis a window that would
/// reach past the desktop's far edge is made shorter to end there, never
/// shorter than `minimum`; where even that does not fit, it wraps to the
/// desktop's near edge, as long as `size` (at most the desktop's).
QRect CascadeBelow(const QRect& last, QSize size, int step, const QRect& desktop, QSize minimum);

/// Where the first result window goes when no place is stored yet: below the
/// main form's frame `form`, across the whole width of the desktop that holds
/// the form and down to its bottom, but never lower than 200 pixels above
/// that bottom.
settings::Rect PlaceBelow(const QRect& form);

}  // namespace gui
