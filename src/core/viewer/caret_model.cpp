// Caret motion and selection of the file viewer: the key table and the
// selection steps of Shift, the mouse button and the double-click.
#include "core/viewer/caret_model.h"

#include <algorithm>
#include <array>

#include "core/base/unicode_text.h"
#include "platform/text_codec.h"

namespace viewer {
namespace {

// With Ctrl the keys scroll instead of moving the caret: the arrows by one
// line or column, Home and Page Up to the start of the text, End and Page
// Down to the last line, where the caret goes too.
void CtrlMove(ViewerKey key, const CaretText& text, const ViewPlace& view, KeyOutcome& outcome) {
    TextPosition& caret = outcome.state.caret;
    switch (key) {
        case ViewerKey::Home:
        case ViewerKey::PageUp:
            caret = TextPosition{};
            outcome.horizontal = ScrollStep{ThumbTrack, 0};
            outcome.vertical = ScrollStep{ThumbTrack, 0};
            outcome.repaint = Repaint::Whole;
            return;
        case ViewerKey::End:
        case ViewerKey::PageDown:
            caret = TextPosition{std::max<std::int64_t>(text.lineCount - 1, 0), 0};
            outcome.horizontal = ScrollStep{ThumbTrack, 0};
            outcome.vertical = ScrollStep{ThumbTrack, text.lineCount - view.visibleLines + 2};
            outcome.repaint = Repaint::Whole;
            return;
        case ViewerKey::Left: outcome.horizontal = ScrollStep{LineUp}; return;
        case ViewerKey::Right: outcome.horizontal = ScrollStep{LineDown}; return;
        case ViewerKey::Up: outcome.vertical = ScrollStep{LineUp}; return;
        case ViewerKey::Down: outcome.vertical = ScrollStep{LineDown}; return;
        default: return;
    }
}

// Without Ctrl the keys move the caret, and the view follows it when it
// reaches an edge of the window.
void PlainMove(ViewerKey key, const CaretText& text, const ViewPlace& view, KeyOutcome& outcome) {
    TextPosition& caret = outcome.state.caret;
    const std::int64_t firstColumnInView = view.scrollX / view.charWidth;
    const std::int64_t lastColumnInView = firstColumnInView + view.pageWidth / view.charWidth - 1;
    switch (key) {
        case ViewerKey::PageUp:
            // A page less one line back; with no page (the whole text fits)
            // the caret stays, as Page Down leaves it.
            caret.line = std::max<std::int64_t>(
                caret.line - std::max<std::int64_t>(view.visibleLines - 1, 0), 0);
            outcome.vertical = ScrollStep{PageUp};
            outcome.repaint = Repaint::Whole;
            return;
        case ViewerKey::PageDown:
            caret.line = std::min(caret.line + view.visibleLines, text.lineCount);
            outcome.vertical = ScrollStep{PageDown};
            outcome.repaint = Repaint::Whole;
            return;
        case ViewerKey::End:
            caret.column = text.lineLength(caret.line);
            if (caret.column >= lastColumnInView) {
                outcome.horizontal = ScrollStep{ThumbTrack, view.charWidth * (caret.column - 3)};
            }
            return;
        case ViewerKey::Home:
            caret.column = 0;
            outcome.horizontal = ScrollStep{ThumbTrack, 0};
            return;
        case ViewerKey::Left:
            if (caret.column > 0) --caret.column;
            if (caret.column <= firstColumnInView && view.scrollX != 0) {
                outcome.horizontal = ScrollStep{
                    ThumbTrack, std::max<std::int64_t>(view.charWidth * (caret.column - 3), 0)};
            }
            return;
        case ViewerKey::Right:
            ++caret.column;
            if (caret.column >= lastColumnInView) {
                outcome.horizontal = ScrollStep{ThumbTrack, view.scrollX + 3 * view.charWidth};
            }
            return;
        case ViewerKey::Up:
            if (caret.line > 0) --caret.line;
            if (caret.line <= view.topLine) outcome.vertical = ScrollStep{LineUp};
            return;
        case ViewerKey::Down:
            if (caret.line < text.lineCount) ++caret.line;
            if (caret.line >= view.topLine + view.visibleLines)
                outcome.vertical = ScrollStep{LineDown};
            return;
        default: return;
    }
}

// The letters of the lower-casing table: every byte it changes, and every
// byte it changes another one into.
std::array<bool, 256> TableLetters() {
    std::array<bool, 256> letters{};
    const unsigned char* lower = platform::LowerAnsiTable();
    for (int byte = 0; byte < 256; ++byte) {
        if (lower[byte] == byte) continue;
        letters[static_cast<std::size_t>(byte)] = true;
        letters[lower[byte]] = true;
    }
    return letters;
}

}  // namespace

std::optional<std::int64_t> TopLineShowingCaret(std::int64_t caretLine, const ViewPlace& view) {
    if (caretLine >= view.topLine && caretLine <= view.topLine + view.visibleLines)
        return std::nullopt;
    return std::max<std::int64_t>(caretLine - view.visibleLines / 2, 0);
}

KeyOutcome PressKey(const CaretText& text, const CaretState& state, const ViewPlace& view,
                    KeyPress press) {
    KeyOutcome outcome;
    outcome.state = state;
    switch (press.key) {
        case ViewerKey::Shift:
            if (!state.hasSelection) outcome.state.anchor = state.caret;
            outcome.state.selecting = true;
            return outcome;
        case ViewerKey::Character:
            if (state.hasSelection || state.selecting) {
                outcome.state.hasSelection = outcome.state.selecting = false;
                outcome.repaint = Repaint::Whole;
            }
            outcome.passOn = true;
            return outcome;
        case ViewerKey::Other: outcome.passOn = true; return outcome;
        default: break;
    }

    // `selecting` stays as it is: Shift or the mouse button still holds it.
    const bool dropsSelection = state.hasSelection && !press.shift;
    if (dropsSelection) outcome.state.hasSelection = false;
    if (press.ctrl) {
        CtrlMove(press.key, text, view, outcome);
    } else {
        PlainMove(press.key, text, view, outcome);
    }
    if (dropsSelection) outcome.repaint = Repaint::Whole;
    if (outcome.repaint == Repaint::Nothing) outcome.repaint = Repaint::CaretLines;
    outcome.placeCaret = true;
    return outcome;
}

CaretState FinishSelection(CaretState state) {
    state.selecting = false;
    if (state.caret != state.anchor) state.hasSelection = true;
    return state;
}

ClickOutcome PressButton(CaretState state) {
    ClickOutcome outcome{state};
    if (!state.selecting) {
        outcome.capture = true;
        outcome.state.selecting = true;
        outcome.state.anchor = state.caret;
    }
    if (state.hasSelection) {
        outcome.state.hasSelection = false;
        outcome.state.selecting = false;
    }
    return outcome;
}

bool IsWordByte(unsigned char byte) {
    static const std::array<bool, 256> letters = TableLetters();
    if (byte == '_' || (byte >= '0' && byte <= '9')) return true;
    return letters[byte];
}

std::optional<WordSpan> WordAt(std::string_view line, std::int64_t column) {
    const auto length = static_cast<std::int64_t>(line.size());
    const auto isWord = [line](std::int64_t at) {
        return IsWordByte(static_cast<unsigned char>(line[static_cast<std::size_t>(at)]));
    };
    if (column < 0 || column >= length || !isWord(column)) return std::nullopt;
    WordSpan span{column, column + 1};
    while (span.first > 0 && isWord(span.first - 1)) --span.first;
    while (span.last < length && isWord(span.last)) ++span.last;
    return span;
}

std::string CharacterWordBytes(std::string_view utf8Line) {
    std::string bytes;
    bytes.reserve(utf8Line.size());
    const char* const end = utf8Line.data() + utf8Line.size();
    for (const char* at = utf8Line.data(); at < end;) {
        std::size_t length = 0;
        const char32_t c = text::DecodeUtf8(at, end, length);
        at += length;
        // Latin-1's letters, ß and ÿ among them, which the table of
        // Windows-1252 case pairs leaves out.
        const bool latinLetter = (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || c == 0xAA ||
                                 c == 0xB5 || c == 0xBA;
        if (c < 0x100) {
            bytes += latinLetter ? 'a' : static_cast<char>(c);
            continue;
        }
        // General and supplemental punctuation, arrows to dingbats, CJK
        // punctuation, the forms and halfwidth punctuation, specials.
        const bool punctuation = (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x2E00 && c <= 0x2E7F) ||
                                 (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE10 && c <= 0xFE6F) ||
                                 (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFFF0 && c <= 0xFFFF);
        bytes += punctuation ? ' ' : 'a';
    }
    return bytes;
}

std::optional<CaretState> SelectWord(const CaretState& state, std::string_view line) {
    const std::optional<WordSpan> word = WordAt(line, state.caret.column);
    if (!word) return std::nullopt;
    CaretState selected = state;
    selected.anchor = TextPosition{state.caret.line, word->first};
    selected.caret = TextPosition{state.caret.line, word->last};
    selected.selecting = false;
    selected.hasSelection = true;
    return selected;
}

}  // namespace viewer
