// Caret motion and selection of the file viewer: what a key, Shift or a click
// does to the caret and the selection, and which scrolling and repainting the
// viewer carries out for it. No display is needed: the widget maps its events
// to these calls and acts on the answers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/viewer/scroll_code.h"
#include "core/viewer/viewer_text.h"

namespace viewer {

/// The keys the viewer acts on. Any other key is a Character when it types
/// text, else Other.
enum class ViewerKey {
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Shift,
    Character,
    Other
};

struct KeyPress {
    ViewerKey key = ViewerKey::Other;
    bool ctrl = false;
    bool shift = false;
};

/// The caret and the selection, which is the text between the anchor and the
/// caret (the moving end).
struct CaretState {
    TextPosition caret;
    TextPosition anchor;
    bool selecting = false;     ///< being made: the mouse button or Shift is held
    bool hasSelection = false;  ///< finished, with two different ends
    bool operator==(const CaretState&) const = default;
};

/// The part of the text in view.
struct ViewPlace {
    std::int64_t topLine = 0;
    std::int64_t visibleLines = 0;  ///< whole lines in the window; 0 while the whole text fits
    std::int64_t scrollX = 0;       ///< pixels
    std::int64_t pageWidth = 0;     ///< pixels; 0 while every line fits
    std::int64_t charWidth = 1;     ///< average character width in pixels, never 0
};

/// What the caret moves need of the text.
struct CaretText {
    /// The record's line count; the caret may stand on line lineCount, one
    /// below the last line of a text that ends with a line end.
    std::int64_t lineCount = 0;
    /// The columns of a 0-based line, without its line end: its bytes, or
    /// its characters in a UTF-8 text.
    std::function<std::int64_t(std::int64_t line)> lineLength;
};

/// One call of a scroll handler; the position counts for ThumbTrack only
/// (lines for the vertical bar, pixels for the horizontal one).
struct ScrollStep {
    ScrollCode code = LineUp;
    std::int64_t position = 0;
    bool operator==(const ScrollStep&) const = default;
};

enum class Repaint {
    Nothing,
    CaretLines,  ///< the caret's line and one line on either side, without erasing
    Whole,       ///< the whole window, erased
};

/// The answer to a key: the new caret and selection, then what the widget
/// does, in this order: the horizontal scroll, the vertical scroll, the
/// repaint, and then either the caret placed or the key passed on.
struct KeyOutcome {
    CaretState state;
    std::optional<ScrollStep> horizontal;
    std::optional<ScrollStep> vertical;
    Repaint repaint = Repaint::Nothing;
    bool placeCaret = false;  ///< the caret image and the status panes follow the caret
    bool passOn = false;      ///< not the viewer's key: the widget's default handling gets it
    bool operator==(const KeyOutcome&) const = default;
};

/// Before a key acts, a caret outside the lines in view
/// [topLine, topLine + visibleLines] brings the view back to it: the top line
/// becomes caretLine - visibleLines / 2, at least 0, and the widget resets its
/// scroll bars and repaints. Nothing while the caret is in view.
std::optional<std::int64_t> TopLineShowingCaret(std::int64_t caretLine, const ViewPlace& view);

/// What `press` does, with the view as it is after TopLineShowingCaret.
/// The arrows move the caret by one line or column (the column has no upper
/// limit, the line stops at lineCount), Home and End go to the start and the
/// end of the caret's line, Page Up and Page Down move by a page. With Ctrl the
/// arrows scroll by a line or a column and leave the caret, Home and Page Up go
/// to the start of the text, End and Page Down to column 0 of line
/// lineCount - 1. A move without Shift drops a finished selection; with Shift
/// held it extends the selection. Shift itself starts a selection at the caret
/// unless one is finished. A Character drops the selection.
KeyOutcome PressKey(const CaretText& text, const CaretState& state, const ViewPlace& view,
                    KeyPress press);

/// Shift or the left mouse button came up while selecting: the selection is
/// finished, and it exists if the caret is away from the anchor.
CaretState FinishSelection(CaretState state);

/// The left button went down, the caret already moved to the click.
struct ClickOutcome {
    CaretState state;
    bool capture = false;  ///< the viewer takes the mouse for a new selection
};
/// A click starts a selection at the caret unless one is being made; a click
/// while a finished selection exists only removes it.
ClickOutcome PressButton(CaretState state);

/// Whether a Windows-1252 byte belongs to a word: an ASCII letter or digit,
/// '_', or a letter of the lower-casing table (a byte it changes or a byte it
/// yields for another one, such as 0xC4 and 0xE4).
bool IsWordByte(unsigned char byte);

/// The columns [first, last) of a line's word.
struct WordSpan {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool operator==(const WordSpan&) const = default;
};

/// The word of `line` (its bytes as displayed, without the line end) that
/// holds `column`: the longest run of word bytes around it. Nothing when
/// `column` lies on a byte that is no word byte or at or past the line's end.
std::optional<WordSpan> WordAt(std::string_view line, std::int64_t column);

/// A UTF-8 line as WordAt reads it, one byte for each character: a letter
/// ('a') for every letter of Latin-1 and every character from U+0100 on but
/// punctuation, symbols and U+FFFD, which are no word bytes; any other
/// character below U+0100 as itself.
std::string CharacterWordBytes(std::string_view utf8Line);

/// A double-click with the caret already moved to it, on `line`, the caret's
/// line as displayed: the word there becomes a finished selection, anchor at
/// its start and caret at its end. Nothing when no word is under the caret.
std::optional<CaretState> SelectWord(const CaretState& state, std::string_view line);

}  // namespace viewer
