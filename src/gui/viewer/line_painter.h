// Painting one line of a file as the hit list and the viewer show it: the
// colouriser's runs on their slot backgrounds, selected characters, and hit
// marks over it all.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/base/colour_slots.h"
#include "core/base/comment_range.h"
#include "core/settings/settings_record.h"
#include "core/viewer/hilight_rules.h"
#include "gui/viewer/painted_line.h"

class QPainter;

namespace viewer {

/// Where and how a line is painted.
struct LinePlace {
    int x = 0;       ///< left edge of the line's first character
    int top = 0;     ///< top of the line
    int height = 0;  ///< the line's height
};

class LinePainter {
public:
    /// Paints with `painter` in the font `metrics` measures; `focused` is the
    /// focus rule's flag of the control (UseFocus on and it has the focus).
    LinePainter(QPainter& painter, const QFontMetrics& metrics, const settings::CQsConfig& config,
                bool focused);

    /// Paints `line`, the displayed line, in syntax colours: every run of the
    /// colouriser over the line's bytes on its slot's background (focus rule)
    /// in its slot's foreground. `lineOffset` is the offset of the line's
    /// first byte in the coordinates of `commentRanges`. With `selected`
    /// (asked for character numbers), each character is painted on its own,
    /// a selected one on the background of the text-marking slot in that
    /// slot's foreground (black or white instead where the foreground is too
    /// weak on that background to read). Returns the line's width.
    int PaintColoured(const HilightRuleSet& rules, const PaintedLine& line, std::int64_t lineOffset,
                      std::span<const CommentRange> commentRanges, const LinePlace& place,
                      const std::function<bool(qsizetype)>& selected = {});

    /// Paints `line` in `color` without backgrounds; selected characters (if
    /// any) are painted on the text-marking background in the selection's
    /// text colour, as PaintColoured paints them. Returns the line's width.
    int PaintPlain(const PaintedLine& line, QColor color, const LinePlace& place,
                   const std::function<bool(qsizetype)>& selected = {});

    /// Marks characters [start, end) of `line` (clipped to it) with `slot`'s
    /// background, under the focus rule when `focusRule`, and draws them over
    /// it in the slot's foreground.
    void PaintMark(const PaintedLine& line, qsizetype start, qsizetype end, int slot,
                   bool focusRule, const LinePlace& place);

    /// Fills the cells of characters [start, end) of `line` (clipped to it),
    /// the line drawn from place.x, with `brush` from place.top down
    /// place.height: a mark laid under a line before the line is painted over
    /// it, as the printed output marks its hits.
    void PaintUnderlay(const PaintedLine& line, qsizetype start, qsizetype end, const QBrush& brush,
                       const LinePlace& place);

private:
    QPainter& painter_;
    const QFontMetrics& metrics_;
    const settings::CQsConfig& config_;
    bool focused_;
};

}  // namespace viewer
