// The viewer's caret model: every key with and without Ctrl and Shift at the
// ends of lines and texts, page moves near the ends, the view following the
// caret, the selection steps of Shift and the mouse button, and the word a
// double-click selects.
#include "core/viewer/caret_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/search/file_result.h"
#include "core/viewer/file_text.h"

namespace viewer {
// Found by gtest through the types' namespace.
void PrintTo(const CaretState& state, std::ostream* out) {
    *out << "caret (" << state.caret.line << "," << state.caret.column << ") anchor ("
         << state.anchor.line << "," << state.anchor.column << ")"
         << (state.selecting ? " selecting" : "") << (state.hasSelection ? " selection" : "");
}

void PrintTo(const KeyOutcome& outcome, std::ostream* out) {
    const auto step = [out](const char* bar, const std::optional<ScrollStep>& scroll) {
        if (scroll) *out << ", " << bar << " code " << scroll->code << " at " << scroll->position;
    };
    PrintTo(outcome.state, out);
    step("horizontal", outcome.horizontal);
    step("vertical", outcome.vertical);
    // Indexed by the value of the Repaint enumerator, so the words have to stand in the order of
    // the enumeration. An enumerator added there needs a word here, or the index would run past
    // the array.
    const char* const repaints[] = {"nothing", "caret lines", "whole"};
    *out << ", repaint " << repaints[static_cast<int>(outcome.repaint)]
         << (outcome.placeCaret ? ", caret placed" : "") << (outcome.passOn ? ", passed on" : "");
}
}  // namespace viewer

namespace {

using viewer::CaretState;
using viewer::KeyOutcome;
using viewer::Repaint;
using viewer::ScrollStep;
using viewer::ViewerKey;
using viewer::ViewPlace;

// Lines of 5, 2 and 9 bytes, each with a CR LF; line 3 is the empty place
// below the last line.
const std::string ThreeLines = "alpha\r\nbe\r\ngamma ray\r\n";
// Lines of 3, 3 and 5 bytes, the last without a line end.
const std::string NoFinalEnd = "one\ntwo\nthree";
const std::string Empty;
// 100 lines "line 0" .. "line 99".
const std::string HundredLines = [] {
    std::string text;
    for (int n = 0; n < 100; ++n) text += "line " + std::to_string(n) + "\n";
    return text;
}();
// A line of 40 bytes between two short ones.
const std::string WideLine = "short\r\n" + std::string(40, 'w') + "\r\nend\r\n";

// The caret model's view of `text`, through the viewer's own text model.
class TextFixture {
public:
    // Windows-1252 has one byte for each character, so columns and byte offsets agree and the
    // tables can count bytes. Lines() asks for line lengths through the index built here, so the
    // index has to be complete before a caret text is handed out.
    explicit TextFixture(const std::string& text)
        : text_(text, text::FileEncoding::Windows1252),
          record_(search::FileResult::NewFile("/folder", "name")) {
        viewer::BuildLineIndex(*record_, text);
    }

    // Gives the caret model a line count and a way to ask for a line's length in bytes without the
    // line end: "gamma ray" is 9. The callback keeps a pointer to this fixture, so the returned
    // value must not be used after the fixture is gone.
    viewer::CaretText Lines() const {
        return {
            record_->lineCount, [this](std::int64_t line) {
                return static_cast<std::int64_t>(viewer::LineBytes(*record_, text_, line).size());
            }};
    }

private:
    const viewer::FileText text_;
    std::unique_ptr<search::FileResult> record_;
};

// Horizontal scroll positions are columns times this width, vertical ones are plain line numbers.
// Sideways(10) thus sits at 80 with a page of 160, and a track to column 13 asks for 104.
constexpr std::int64_t CharWidth = 8;
// The whole text fits the window: no page, no horizontal scrolling.
constexpr ViewPlace Fits{0, 0, 0, 0, CharWidth};

// A window of 20 lines from `top`, no horizontal scrolling.
constexpr ViewPlace Paged(std::int64_t top) {
    return ViewPlace{top, 20, 0, 0, CharWidth};
}

// A window 20 columns wide, scrolled sideways to column `firstColumn`.
constexpr ViewPlace Sideways(std::int64_t firstColumn) {
    // Columns 10 to 29 are in view for Sideways(10). Right onto column 29 tracks to 10 + 3 = 13,
    // and Left onto column 10 tracks to 10 - 3 = 7. From Sideways(1) the same step left would give
    // -2 and is held at 0.
    return ViewPlace{0, 20, firstColumn * CharWidth, 20 * CharWidth, CharWidth};
}

// A caret without a selection; the anchor stays where the last one ended.
CaretState At(std::int64_t line, std::int64_t column) {
    // A plain key should leave the anchor alone, so an expected state built with this also checks
    // that the anchor did not move along with the caret.
    return CaretState{{line, column}, {0, 0}, false, false};
}
// A finished selection from `anchor` to the caret.
CaretState Selected(CaretState at, std::int64_t anchorLine, std::int64_t anchorColumn) {
    at.anchor = {anchorLine, anchorColumn};
    at.hasSelection = true;
    return at;
}
// A selection being made (Shift or the mouse button held).
CaretState Selecting(CaretState at, std::int64_t anchorLine, std::int64_t anchorColumn) {
    // Here hasSelection stays false: the selection is no more than anchor and caret until Shift or
    // the button is released and FinishSelection settles it. Both flags together, as some cases
    // write them out, mean Shift held over a finished selection.
    at.anchor = {anchorLine, anchorColumn};
    at.selecting = true;
    return at;
}

// The two flags are Ctrl and then Shift, in that order, here and in the two helpers below.
viewer::KeyPress Plain(ViewerKey key) {
    return {key, false, false};
}
viewer::KeyPress Ctrl(ViewerKey key) {
    return {key, true, false};
}
// Shift(ViewerKey::Shift) is the press of the Shift key itself, with its own flag already set.
// With another key it means that key while Shift is held.
viewer::KeyPress Shift(ViewerKey key) {
    return {key, false, true};
}

constexpr std::optional<ScrollStep> NoScroll;
// End tracks to the caret's column less 3: column 40 gives 37, and column 0 gives -3, which is not
// held at 0. Home asks for 0. The vertical track of Ctrl End is the line count less the page plus
// 2: 100 - 20 + 2 = 82, or 3 - 0 + 2 = 5 with no page.
ScrollStep Track(std::int64_t position) {
    return ScrollStep{viewer::ThumbTrack, position};
}
// The same code serves both bars: on the vertical one it means a line up, on the horizontal one a
// column left. Its position keeps the initial value, so a case also fails if PressKey puts another
// one there.
constexpr ScrollStep LineBack{viewer::LineUp};
constexpr ScrollStep LineOn{viewer::LineDown};
constexpr ScrollStep PageBack{viewer::PageUp};
constexpr ScrollStep PageOn{viewer::PageDown};

// A cursor key's answer: the caret placed after the scrolling and the repaint.
KeyOutcome Moved(CaretState state, Repaint repaint = Repaint::CaretLines,
                 std::optional<ScrollStep> horizontal = NoScroll,
                 std::optional<ScrollStep> vertical = NoScroll) {
    // The last two values are placeCaret and passOn. Placing is expected even where the caret
    // stays, as with Left at column 0, so a case for a key without effect still has to use this
    // helper.
    return KeyOutcome{state, horizontal, vertical, repaint, true, false};
}
// Shift's answer: the state alone, nothing to carry out.
KeyOutcome StateOnly(CaretState state) {
    KeyOutcome outcome;
    outcome.state = state;
    return outcome;
}
// A key that is not the viewer's own.
KeyOutcome PassedOn(CaretState state, Repaint repaint = Repaint::Nothing) {
    // The caret is not placed, since such a key does not move it. The repaint becomes Whole where
    // a typed character removed a selection that was on the screen.
    return KeyOutcome{state, NoScroll, NoScroll, repaint, false, true};
}

struct KeyCase {
    const char* name;
    // A reference, so the text has to outlive the whole test run. The named texts above do; a
    // temporary given in a table would be gone by the time the test reads it.
    const std::string& text;
    CaretState before;
    ViewPlace view;
    viewer::KeyPress press;
    KeyOutcome expected;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, GivesTheCaretTheSelectionAndTheSteps) {
    const KeyCase& c = GetParam();
    const TextFixture text(c.text);
    // PressKey gets what it works from as arguments and returns what is to be done, so a case is a
    // single call and needs no window. Comparing the whole outcome also catches a scroll or
    // repaint that the case does not expect.
    EXPECT_EQ(viewer::PressKey(text.Lines(), c.before, c.view, c.press), c.expected);
}

// While the whole text fits, the bars have no page: every Right and End asks
// for a sideways track (which the widget cannot carry out), every Down for a
// line down, an Up onto line 0 for a line up.
INSTANTIATE_TEST_SUITE_P(
    ArrowsHomeAndEnd, KeyTable,
    testing::Values(
        KeyCase{"Left at column 0 stays", ThreeLines, At(0, 0), Fits, Plain(ViewerKey::Left),
                Moved(At(0, 0))},
        KeyCase{"Left within a line", ThreeLines, At(0, 3), Fits, Plain(ViewerKey::Left),
                Moved(At(0, 2))},
        KeyCase{"Left from beyond the line's end", ThreeLines, At(1, 7), Fits,
                Plain(ViewerKey::Left), Moved(At(1, 6))},
        KeyCase{"Right past the line's end has no limit", ThreeLines, At(0, 5), Fits,
                Plain(ViewerKey::Right),
                Moved(At(0, 6), Repaint::CaretLines, Track(3 * CharWidth))},
        KeyCase{"Up on the first line stays and scrolls up", ThreeLines, At(0, 4), Fits,
                Plain(ViewerKey::Up), Moved(At(0, 4), Repaint::CaretLines, NoScroll, LineBack)},
        KeyCase{"Up onto line 0 scrolls up", ThreeLines, At(1, 4), Fits, Plain(ViewerKey::Up),
                Moved(At(0, 4), Repaint::CaretLines, NoScroll, LineBack)},
        KeyCase{"Up keeps the column beyond a short line", ThreeLines, At(2, 8), Fits,
                Plain(ViewerKey::Up), Moved(At(1, 8))},
        KeyCase{"Down from the first line", ThreeLines, At(0, 1), Fits, Plain(ViewerKey::Down),
                Moved(At(1, 1), Repaint::CaretLines, NoScroll, LineOn)},
        KeyCase{"Down from the last line reaches the line count", ThreeLines, At(2, 9), Fits,
                Plain(ViewerKey::Down), Moved(At(3, 9), Repaint::CaretLines, NoScroll, LineOn)},
        KeyCase{"Down at the line count stays", ThreeLines, At(3, 0), Fits, Plain(ViewerKey::Down),
                Moved(At(3, 0), Repaint::CaretLines, NoScroll, LineOn)},
        KeyCase{"Home goes to column 0 and tracks to the left edge", ThreeLines, At(2, 7), Fits,
                Plain(ViewerKey::Home), Moved(At(2, 0), Repaint::CaretLines, Track(0))},
        KeyCase{"End goes to the line's length", ThreeLines, At(2, 1), Fits, Plain(ViewerKey::End),
                Moved(At(2, 9), Repaint::CaretLines, Track(6 * CharWidth))},
        KeyCase{"End from beyond the line's end comes back", ThreeLines, At(0, 12), Fits,
                Plain(ViewerKey::End), Moved(At(0, 5), Repaint::CaretLines, Track(2 * CharWidth))},
        KeyCase{"End below the last line is column 0", ThreeLines, At(3, 4), Fits,
                Plain(ViewerKey::End), Moved(At(3, 0), Repaint::CaretLines, Track(-3 * CharWidth))},
        KeyCase{"End on a last line without line end", NoFinalEnd, At(2, 0), Fits,
                Plain(ViewerKey::End), Moved(At(2, 5), Repaint::CaretLines, Track(2 * CharWidth))},
        KeyCase{"Down below a last line without line end", NoFinalEnd, At(2, 5), Fits,
                Plain(ViewerKey::Down), Moved(At(3, 5), Repaint::CaretLines, NoScroll, LineOn)},
        KeyCase{"Down in an empty text stays", Empty, At(0, 0), Fits, Plain(ViewerKey::Down),
                Moved(At(0, 0), Repaint::CaretLines, NoScroll, LineOn)},
        KeyCase{"Right in an empty text", Empty, At(0, 0), Fits, Plain(ViewerKey::Right),
                Moved(At(0, 1), Repaint::CaretLines, Track(3 * CharWidth))},
        KeyCase{"End in an empty text", Empty, At(0, 2), Fits, Plain(ViewerKey::End),
                Moved(At(0, 0), Repaint::CaretLines, Track(-3 * CharWidth))}));

// The view follows the caret at the window's edges.
INSTANTIATE_TEST_SUITE_P(
    EdgesOfTheWindow, KeyTable,
    testing::Values(
        KeyCase{"Up onto the top line scrolls up", HundredLines, At(41, 0), Paged(40),
                Plain(ViewerKey::Up), Moved(At(40, 0), Repaint::CaretLines, NoScroll, LineBack)},
        KeyCase{"Up inside the window", HundredLines, At(45, 0), Paged(40), Plain(ViewerKey::Up),
                Moved(At(44, 0))},
        KeyCase{"Down onto the line below the window scrolls down", HundredLines, At(59, 0),
                Paged(40), Plain(ViewerKey::Down),
                Moved(At(60, 0), Repaint::CaretLines, NoScroll, LineOn)},
        KeyCase{"Down inside the window", HundredLines, At(50, 0), Paged(40),
                Plain(ViewerKey::Down), Moved(At(51, 0))},
        KeyCase{"Right onto the last column in view tracks 3 columns on", WideLine, At(1, 28),
                Sideways(10), Plain(ViewerKey::Right),
                Moved(At(1, 29), Repaint::CaretLines, Track(13 * CharWidth))},
        KeyCase{"Right inside the window", WideLine, At(1, 20), Sideways(10),
                Plain(ViewerKey::Right), Moved(At(1, 21))},
        KeyCase{"Left onto the first column in view tracks 3 columns before it", WideLine,
                At(1, 11), Sideways(10), Plain(ViewerKey::Left),
                Moved(At(1, 10), Repaint::CaretLines, Track(7 * CharWidth))},
        KeyCase{"Left near the start tracks to the left edge", WideLine, At(1, 2), Sideways(1),
                Plain(ViewerKey::Left), Moved(At(1, 1), Repaint::CaretLines, Track(0))},
        KeyCase{"Left inside the window", WideLine, At(1, 15), Sideways(10), Plain(ViewerKey::Left),
                Moved(At(1, 14))},
        KeyCase{"Left at the left edge unscrolled", WideLine, At(1, 0), Paged(0),
                Plain(ViewerKey::Left), Moved(At(1, 0))},
        KeyCase{"End beyond the window tracks to 3 columns before the end", WideLine, At(1, 0),
                Sideways(0), Plain(ViewerKey::End),
                Moved(At(1, 40), Repaint::CaretLines, Track(37 * CharWidth))},
        KeyCase{"End inside the window", WideLine, At(0, 0), Sideways(0), Plain(ViewerKey::End),
                Moved(At(0, 5))},
        KeyCase{"Home while scrolled sideways", WideLine, At(1, 30), Sideways(10),
                Plain(ViewerKey::Home), Moved(At(1, 0), Repaint::CaretLines, Track(0))}));

// Page moves repaint the whole window. Page Up goes back a page less one
// line; with no page (the whole text fits) both page keys leave the caret.
INSTANTIATE_TEST_SUITE_P(
    Pages, KeyTable,
    testing::Values(
        KeyCase{"Page Down in the middle", HundredLines, At(10, 3), Paged(0),
                Plain(ViewerKey::PageDown), Moved(At(30, 3), Repaint::Whole, NoScroll, PageOn)},
        KeyCase{"Page Down near the end stops at the line count", HundredLines, At(90, 3),
                Paged(80), Plain(ViewerKey::PageDown),
                Moved(At(100, 3), Repaint::Whole, NoScroll, PageOn)},
        KeyCase{"Page Down at the line count stays", HundredLines, At(100, 0), Paged(80),
                Plain(ViewerKey::PageDown), Moved(At(100, 0), Repaint::Whole, NoScroll, PageOn)},
        KeyCase{"Page Up in the middle", HundredLines, At(50, 3), Paged(40),
                Plain(ViewerKey::PageUp), Moved(At(31, 3), Repaint::Whole, NoScroll, PageBack)},
        KeyCase{"Page Up near the start stops at line 0", HundredLines, At(5, 3), Paged(0),
                Plain(ViewerKey::PageUp), Moved(At(0, 3), Repaint::Whole, NoScroll, PageBack)},
        KeyCase{"Page Down with no page stays", ThreeLines, At(1, 2), Fits,
                Plain(ViewerKey::PageDown), Moved(At(1, 2), Repaint::Whole, NoScroll, PageOn)},
        KeyCase{"Page Up with no page stays", ThreeLines, At(1, 2), Fits, Plain(ViewerKey::PageUp),
                Moved(At(1, 2), Repaint::Whole, NoScroll, PageBack)},
        KeyCase{"Page Down in an empty text", Empty, At(0, 0), Fits, Plain(ViewerKey::PageDown),
                Moved(At(0, 0), Repaint::Whole, NoScroll, PageOn)}));

// Ctrl: Home and Page Up, End and Page Down are the same jumps; the arrows
// scroll and leave the caret.
INSTANTIATE_TEST_SUITE_P(
    WithCtrl, KeyTable,
    testing::Values(
        KeyCase{"Ctrl Home goes to the start of the text", HundredLines, At(50, 4), Paged(40),
                Ctrl(ViewerKey::Home), Moved(At(0, 0), Repaint::Whole, Track(0), Track(0))},
        KeyCase{"Ctrl Page Up goes to the start of the text", HundredLines, At(50, 4), Paged(40),
                Ctrl(ViewerKey::PageUp), Moved(At(0, 0), Repaint::Whole, Track(0), Track(0))},
        KeyCase{"Ctrl End goes to the last line", HundredLines, At(3, 4), Paged(0),
                Ctrl(ViewerKey::End),
                Moved(At(99, 0), Repaint::Whole, Track(0), Track(100 - 20 + 2))},
        KeyCase{"Ctrl Page Down goes to the last line", HundredLines, At(3, 4), Paged(0),
                Ctrl(ViewerKey::PageDown),
                Moved(At(99, 0), Repaint::Whole, Track(0), Track(100 - 20 + 2))},
        KeyCase{"Ctrl End from below the last line", ThreeLines, At(3, 2), Fits,
                Ctrl(ViewerKey::End), Moved(At(2, 0), Repaint::Whole, Track(0), Track(5))},
        KeyCase{"Ctrl End on a last line without line end", NoFinalEnd, At(0, 1), Fits,
                Ctrl(ViewerKey::End), Moved(At(2, 0), Repaint::Whole, Track(0), Track(5))},
        KeyCase{"Ctrl End in an empty text", Empty, At(0, 0), Fits, Ctrl(ViewerKey::End),
                Moved(At(0, 0), Repaint::Whole, Track(0), Track(2))},
        KeyCase{"Ctrl Home in an empty text", Empty, At(0, 0), Fits, Ctrl(ViewerKey::Home),
                Moved(At(0, 0), Repaint::Whole, Track(0), Track(0))},
        KeyCase{"Ctrl Left scrolls a column left", WideLine, At(1, 12), Sideways(10),
                Ctrl(ViewerKey::Left), Moved(At(1, 12), Repaint::CaretLines, LineBack)},
        KeyCase{"Ctrl Right scrolls a column right", WideLine, At(1, 12), Sideways(10),
                Ctrl(ViewerKey::Right), Moved(At(1, 12), Repaint::CaretLines, LineOn)},
        KeyCase{"Ctrl Up scrolls a line up", HundredLines, At(40, 1), Paged(40),
                Ctrl(ViewerKey::Up), Moved(At(40, 1), Repaint::CaretLines, NoScroll, LineBack)},
        KeyCase{"Ctrl Down scrolls a line down", HundredLines, At(59, 1), Paged(40),
                Ctrl(ViewerKey::Down), Moved(At(59, 1), Repaint::CaretLines, NoScroll, LineOn)}));

// A cursor key without Shift drops a finished selection (and repaints all);
// with Shift it extends it. A selection being made goes on either way.
INSTANTIATE_TEST_SUITE_P(
    Selection, KeyTable,
    testing::Values(
        KeyCase{
            "Right drops a finished selection", ThreeLines, Selected(At(0, 3), 0, 0), Fits,
            Plain(ViewerKey::Right),
            Moved(CaretState{{0, 4}, {0, 0}, false, false}, Repaint::Whole, Track(3 * CharWidth))},
        KeyCase{"Shift Right extends a finished selection", ThreeLines, Selected(At(0, 3), 0, 0),
                Fits, Shift(ViewerKey::Right),
                Moved(Selected(At(0, 4), 0, 0), Repaint::CaretLines, Track(3 * CharWidth))},
        KeyCase{"Shift Up extends a selection being made", ThreeLines, Selecting(At(2, 1), 1, 1),
                Fits, Shift(ViewerKey::Up), Moved(Selecting(At(1, 1), 1, 1))},
        KeyCase{"Left while the mouse button holds a selection", ThreeLines,
                Selecting(At(0, 4), 0, 1), Fits, Plain(ViewerKey::Left),
                Moved(Selecting(At(0, 3), 0, 1))},
        KeyCase{
            "Ctrl Home drops a finished selection", HundredLines, Selected(At(50, 2), 45, 0),
            Paged(40), Ctrl(ViewerKey::Home),
            Moved(CaretState{{0, 0}, {45, 0}, false, false}, Repaint::Whole, Track(0), Track(0))},
        KeyCase{
            "Ctrl Down drops a finished selection", HundredLines, Selected(At(50, 2), 45, 0),
            Paged(40), Ctrl(ViewerKey::Down),
            Moved(CaretState{{50, 2}, {45, 0}, false, false}, Repaint::Whole, NoScroll, LineOn)},
        KeyCase{"Shift Page Down extends a finished selection", HundredLines,
                Selected(At(50, 2), 45, 0), Paged(40), Shift(ViewerKey::PageDown),
                Moved(Selected(At(70, 2), 45, 0), Repaint::Whole, NoScroll, PageOn)}));

// Shift starts a selection at the caret; other keys are passed on, and a key
// that types text drops the selection.
INSTANTIATE_TEST_SUITE_P(
    OtherKeys, KeyTable,
    testing::Values(KeyCase{"Shift anchors at the caret", ThreeLines, At(1, 2), Fits,
                            Shift(ViewerKey::Shift), StateOnly(Selecting(At(1, 2), 1, 2))},
                    KeyCase{"Shift keeps the anchor of a finished selection", ThreeLines,
                            Selected(At(1, 2), 0, 4), Fits, Shift(ViewerKey::Shift),
                            StateOnly(CaretState{{1, 2}, {0, 4}, true, true})},
                    KeyCase{"A character drops a finished selection", ThreeLines,
                            Selected(At(1, 2), 0, 4), Fits, Plain(ViewerKey::Character),
                            PassedOn(CaretState{{1, 2}, {0, 4}, false, false}, Repaint::Whole)},
                    KeyCase{"A character ends a selection being made", ThreeLines,
                            Selecting(At(1, 2), 0, 4), Fits, Shift(ViewerKey::Character),
                            PassedOn(CaretState{{1, 2}, {0, 4}, false, false}, Repaint::Whole)},
                    KeyCase{"A character without a selection", ThreeLines, At(1, 2), Fits,
                            Plain(ViewerKey::Character), PassedOn(At(1, 2))},
                    KeyCase{"Any other key leaves the selection", ThreeLines,
                            Selected(At(1, 2), 0, 4), Fits, Ctrl(ViewerKey::Other),
                            PassedOn(Selected(At(1, 2), 0, 4))}));

TEST(TopLineShowingCaret, BringsACaretOutsideTheWindowToItsMiddle) {
    struct Case {
        std::int64_t caretLine;
        ViewPlace view;
        std::optional<std::int64_t> top;
    };
    const Case cases[] = {
        {40, Paged(40), std::nullopt},  // the top line
        {60, Paged(40), std::nullopt},  // the line just below the window counts as in view
        {39, Paged(40), 29},
        {61, Paged(40), 51},
        {5, Paged(40), 0},  // never before line 0
        {0, Fits, std::nullopt},
        {2, Fits, 2},  // the widget's bars bring it back to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("caret line " + std::to_string(c.caretLine) + ", top " +
                     std::to_string(c.view.topLine));
        EXPECT_EQ(viewer::TopLineShowingCaret(c.caretLine, c.view), c.top);
    }
}

TEST(FinishSelection, LeavesASelectionWhenTheCaretMovedAway) {
    // Letting go of Shift or the button clears selecting in all these cases. Whether hasSelection
    // is set depends on caret and anchor being apart, unless it was set before, in which case it
    // stays.
    EXPECT_EQ(viewer::FinishSelection(Selecting(At(0, 3), 0, 0)), Selected(At(0, 3), 0, 0));
    // The columns are equal and the lines differ, so a comparison of columns alone would lose this
    // selection.
    EXPECT_EQ(viewer::FinishSelection(Selecting(At(2, 0), 0, 0)), Selected(At(2, 0), 0, 0));
    // Back at the anchor: nothing selected.
    EXPECT_EQ(viewer::FinishSelection(Selecting(At(0, 3), 0, 3)),
              (CaretState{{0, 3}, {0, 3}, false, false}));
    // Shift pressed and released over a finished selection keeps it.
    EXPECT_EQ(viewer::FinishSelection(CaretState{{0, 3}, {0, 3}, true, true}),
              (CaretState{{0, 3}, {0, 3}, false, true}));
}

TEST(PressButton, StartsASelectionOrOnlyRemovesOne) {
    struct Case {
        const char* name;
        CaretState before;
        CaretState after;
        // In these cases it is the opposite of before.selecting: a selection already under way
        // through Shift asks for no capture, while a press that just removes a finished selection
        // still does.
        bool capture;
    };
    // Two questions decide the state. A finished selection is removed and no new one begins, so
    // both flags end false; without one, selecting is set. Shift held, seen as selecting being
    // true already, keeps the anchor at 0,1; otherwise the anchor moves to the caret at 2,5.
    const Case cases[] = {
        {"no selection: starts one at the caret", At(2, 5), Selecting(At(2, 5), 2, 5), true},
        {"Shift held: the anchor stays", Selecting(At(2, 5), 0, 1), Selecting(At(2, 5), 0, 1),
         false},
        {"a finished selection: only removed", Selected(At(2, 5), 0, 1),
         CaretState{{2, 5}, {2, 5}, false, false}, true},
        {"a finished selection with Shift held: removed, the anchor stays",
         CaretState{{2, 5}, {0, 1}, true, true}, CaretState{{2, 5}, {0, 1}, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const viewer::ClickOutcome click = viewer::PressButton(c.before);
        EXPECT_EQ(click.state, c.after);
        EXPECT_EQ(click.capture, c.capture);
    }
}

TEST(WordAt, FindsTheRunOfWordBytesAroundTheColumn) {
    struct Case {
        const char* name;
        std::string line;
        std::int64_t column;
        // The span is half-open: first is the word's first byte, last is one past its end. In "ab
        // cd_9x ef" the word takes columns 3 to 7, so the span is 3 to 8. It is empty where the
        // column is not on a word byte.
        std::optional<viewer::WordSpan> word;
    };
    // Columns 3, 5 and 7 give the same span, so the search has to run both ways. The accented run
    // is ten bytes from column 1, hence 11. Some literals are split before "b" because a hex
    // escape takes in the hex digits that follow, and b is one. Columns at the line's end, past it
    // or below 0 have to be caught before the line is indexed.
    const Case cases[] = {
        {"in the middle of a word", "ab cd_9x ef", 5, viewer::WordSpan{3, 8}},
        {"on its first byte", "ab cd_9x ef", 3, viewer::WordSpan{3, 8}},
        {"on its last byte", "ab cd_9x ef", 7, viewer::WordSpan{3, 8}},
        {"the first word of the line", "ab cd", 0, viewer::WordSpan{0, 2}},
        {"the last word of the line", "ab cd", 4, viewer::WordSpan{3, 5}},
        {"digits and '_' alone", "x=_42;", 3, viewer::WordSpan{2, 5}},
        {"a tab ends a word", "ab\tcd", 3, viewer::WordSpan{3, 5}},
        {"dots and hyphens end a word", "a.bc-d", 2, viewer::WordSpan{2, 4}},
        {"Windows-1252 letters: \xC4, \xE4, \xDE, \xFE, \x8A, \x9A, \x9F, \xFF",
         "(x\xC4\xE4\xDE\xFE\x8A\x9A\x9F\xFFy)", 4, viewer::WordSpan{1, 11}},
        {"on a space", "ab cd", 2, std::nullopt},
        {"on punctuation", "ab,cd", 2, std::nullopt},
        {"the multiplication sign is no letter",
         "a\xD7"
         "b",
         1, std::nullopt},
        {"the division sign is no letter",
         "a\xF7"
         "b",
         1, std::nullopt},
        {"a no-break space is no letter",
         "a\xA0"
         "b",
         1, std::nullopt},
        {"at the line end", "ab", 2, std::nullopt},
        {"past the line end", "ab", 7, std::nullopt},
        {"an empty line", "", 0, std::nullopt},
        {"a negative column", "ab", -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<viewer::WordSpan>& expected = c.word;
        const std::optional<viewer::WordSpan> word = viewer::WordAt(c.line, c.column);
        // ASSERT, because both values are dereferenced below and an empty optional must not be.
        // Where both are empty there is nothing more to compare.
        ASSERT_EQ(word.has_value(), expected.has_value());
        if (word) {
            EXPECT_EQ(word->first, expected->first);
            EXPECT_EQ(word->last, expected->last);
        }
    }
}

TEST(IsWordByte, TakesTheLettersOfTheLowerCasingTable) {
    int words = 0;
    // The counter is an int, since an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int byte = 0; byte < 256; ++byte)
        if (viewer::IsWordByte(static_cast<unsigned char>(byte))) ++words;
    // 26 + 26 letters, 10 digits, '_', 30 + 30 accented letters of 0xC0-0xFE
    // without 0xD7 and 0xF7 and 0xDF, and Š Œ Ž Ÿ with š œ ž ÿ.
    EXPECT_EQ(words, 26 + 26 + 10 + 1 + 30 + 30 + 4 + 4);
    // The sum, 131, does not tell which bytes were counted, so near misses are checked singly: '-'
    // is out although '_' is in, and '@' stands right before 'A', where a range that starts one
    // too early would take it.
    EXPECT_FALSE(viewer::IsWordByte('-'));
    EXPECT_FALSE(viewer::IsWordByte('@'));
    EXPECT_FALSE(viewer::IsWordByte(0x80));  // the euro sign
}

TEST(SelectWord, MakesTheWordUnderTheCaretAFinishedSelection) {
    // A click before the double-click left a selection being made.
    const CaretState clicked = Selecting(At(4, 5), 4, 5);
    EXPECT_EQ(viewer::SelectWord(clicked, "ab cd_9x ef"), Selected(At(4, 8), 4, 3));
    // On a space or past the end, the click's state stays.
    EXPECT_EQ(viewer::SelectWord(Selecting(At(4, 2), 4, 2), "ab cd"), std::nullopt);
    // Column 9 is past the five bytes of "ab cd". The caller gets no new state and goes on with
    // the one it passed in, where the click's selection is still being made.
    EXPECT_EQ(viewer::SelectWord(Selecting(At(4, 9), 4, 9), "ab cd"), std::nullopt);
}

}  // namespace
