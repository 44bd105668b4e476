// The viewer's text model: the lines of a loaded file, found through an index
// of one offset per 20 lines, the displayed form of a line, the selection
// between two positions, the status pane texts, and reading a file in parts.
// No display is needed: the viewer widget draws what this model gives.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/comment_range.h"

namespace search {
class FileResult;
}

namespace viewer {

class FileText;

/// The line index keeps the start of every 20th line.
inline constexpr std::int64_t LinesPerIndexEntry = 20;

/// Lines of at least this many bytes are remembered with the index.
inline constexpr std::int64_t LongLineBytes = std::int64_t{1} << 20;

/// Builds a line index from a text handed over in blocks, in order, and the
/// list of its long lines.
class LineIndexBuilder {
public:
    /// Starts the index of `file`'s text: reserves for its known line count.
    explicit LineIndexBuilder(const search::FileResult& file);
    void Feed(std::string_view block);
    /// Stores the index and the long lines into `file`, and, when
    /// `file.lineCountKnown` is false, the line feeds counted, plus one when
    /// bytes follow the last of them, as `file.lineCount`, setting
    /// `lineCountKnown`.
    void Finish(search::FileResult& file);

private:
    /// A line ends at the line feed at `feed` (or the text's end): kept
    /// when it is long.
    void lineEnds(std::int64_t feed, bool carriageReturn);

    std::vector<std::int64_t> index_;
    std::vector<LineSpan> longLines_;
    std::int64_t offset_ = 0;  ///< text bytes fed so far
    std::int64_t feeds_ = 0;
    std::int64_t lineStart_ = 0;
    bool bytesAfterFeed_ = false;
    char lastByte_ = 0;  ///< of the block before
};

/// Builds `file.lineIndex` for `text` once; nothing happens when the record
/// already has one (a file selected again is not indexed again). Entry k is
/// the offset at which line 20k begins (entry 0 is 0). When
/// `file.lineCountKnown` is false, also counts the line feeds of the text,
/// plus one when bytes follow the last of them, into `file.lineCount` and
/// sets `lineCountKnown`.
void BuildLineIndex(search::FileResult& file, std::string_view text);

/// The offset at which 0-based `line` begins: the index entry of line / 20,
/// then line % 20 line ends skipped (a line ends at a line feed; the next
/// one starts after it). A line beyond the text begins at text.Size().
/// Negative lines count as 0. Without an index, from the text's anchor
/// (FileText::SetAnchor) when that is nearer; while the index is pending,
/// a line too far from both begins at text.Size().
std::int64_t LineStart(const search::FileResult& file, const FileText& text, std::int64_t line);

/// The length of the line that begins at `start`: the bytes up to the next
/// line feed, without a carriage return directly before it, or up to the
/// end of the text.
std::int64_t LineLength(const FileText& text, std::int64_t start);
/// The same, a long line of `file` (its longLines) without looking for its end.
std::int64_t LineLength(const search::FileResult& file, const FileText& text, std::int64_t start);

/// The raw bytes of 0-based `line` (without its line end).
std::string LineBytes(const search::FileResult& file, const FileText& text, std::int64_t line);

/// The line as the viewer shows it: DOS text turned into Windows text when
/// `showAscii` is on, every tab one blank, the length unchanged.
std::string DisplayLine(std::string_view rawLine, bool showAscii);

/// The columns of `line`: its bytes, or with `characters` its UTF-8
/// characters by text::DecodeUtf8's rule (an invalid byte is one).
std::int64_t ColumnCount(std::string_view line, bool characters);

/// The byte of `line` at which `column` begins; the columns beyond the
/// line's end count one byte each.
std::int64_t ColumnOffset(std::string_view line, std::int64_t column, bool characters);

/// The column at byte `offset` of `line` (the first byte of a character,
/// or at or beyond the line's end, one column for each byte beyond it).
std::int64_t OffsetColumn(std::string_view line, std::int64_t offset, bool characters);

/// Bytes of one part when a span of the text is read in parts.
inline constexpr std::int64_t TextPartBytes = std::int64_t{1} << 20;

/// The length of `bytes` without a UTF-8 sequence cut off at their end (its
/// lead byte and what follows of it), so that a piece ending there decodes as
/// it would within the whole text; bytes.size() when none is cut off.
std::size_t WithoutCutCharacter(std::string_view bytes);

/// Hands the text's bytes [first, last) (cut to the text) to `take` in
/// order, in parts of at most TextPartBytes read into one buffer, until
/// `take` answers false. With `characters` every part but the last ends
/// where a UTF-8 character begins (WithoutCutCharacter). Nothing in
/// proportion to the span is kept.
void ForEachTextPart(const FileText& text, std::int64_t first, std::int64_t last, bool characters,
                     const std::function<bool(std::string_view part)>& take);

/// ColumnCount of the text's bytes [first, last), read in parts (bytes
/// need no reading).
std::int64_t ColumnCountBetween(const FileText& text, std::int64_t first, std::int64_t last,
                                bool characters);

/// ColumnOffset for the line of `length` bytes at text offset `start`, read
/// in parts only as far as the column lies; the columns beyond the line's
/// end count one byte each.
std::int64_t ColumnOffsetIn(const FileText& text, std::int64_t start, std::int64_t length,
                            std::int64_t column, bool characters);

/// The columns of one long UTF-8 line, measured once: its character count
/// and the byte of every StopInterval-th character, so that a column in the
/// middle of a line of millions of characters is found without walking to it.
class CharacterStops {
public:
    static constexpr std::int64_t StopInterval = 4096;  // characters

    CharacterStops() = default;
    explicit CharacterStops(std::string_view line);
    /// The line of `length` bytes at text offset `start`, read in parts.
    CharacterStops(const FileText& text, std::int64_t start, std::int64_t length);
    std::int64_t Columns() const { return columns_; }
    /// ColumnOffset(line, column, true) for the line measured.
    std::int64_t Offset(std::string_view line, std::int64_t column) const;
    /// OffsetColumn(line, offset, true) for the line measured.
    std::int64_t Column(std::string_view line, std::int64_t offset) const;
    /// The same for the line measured in `text` at `start`, reading only
    /// from the stop before.
    std::int64_t Offset(const FileText& text, std::int64_t start, std::int64_t column) const;
    std::int64_t Column(const FileText& text, std::int64_t start, std::int64_t offset) const;

private:
    std::int64_t columns_ = 0;
    std::int64_t length_ = 0;
    std::vector<std::int64_t> stops_;  ///< stops_[k]: the byte of character k * StopInterval
};

/// A place in the text: 0-based line and column (a column may lie beyond
/// the end of its line).
struct TextPosition {
    std::int64_t line = 0;
    std::int64_t column = 0;
    bool operator==(const TextPosition&) const = default;
};

/// The two ends of a selection in text order: the one with the smaller
/// line, or for equal lines the smaller column, first.
struct OrderedEnds {
    TextPosition start;
    TextPosition end;
};
OrderedEnds OrderEnds(TextPosition anchor, TextPosition caret);

/// Whether (line, column) lies in the selection between `anchor` and
/// `caret`; the end is exclusive. On one line: start column <= column < end
/// column. Over several lines: every column of the lines between, the start
/// line from the start column on, the end line before the end column.
bool IsSelected(TextPosition anchor, TextPosition caret, std::int64_t line, std::int64_t column);

/// The byte range [first, last) of the text that the selection covers: each
/// end at its line's start plus its column (ColumnOffset), but never beyond
/// its line's end. first == last for an empty selection. With `characters`,
/// columns count UTF-8 characters, read in parts up to each end.
struct ByteRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};
ByteRange SelectionBytes(const search::FileResult& file, const FileText& text, TextPosition anchor,
                         TextPosition caret, bool characters = false);

/// The text a search on the selection takes: on the anchor's line, from its
/// start plus the smaller of the two columns, as many bytes as the columns
/// differ, never past the end of the text (it may reach into the line end).
/// With `characters`, columns count UTF-8 characters (ColumnOffset). At
/// most `maxBytes` bytes, a UTF-8 character cut off there left out.
std::string SelectedSearchText(const search::FileResult& file, const FileText& text,
                               TextPosition anchor, TextPosition caret, bool characters = false,
                               std::int64_t maxBytes = std::numeric_limits<std::int64_t>::max());

/// Status pane 1 and 2: text (1136, 1226) "Row" / text (1136, 1227)
/// "Column" in the current language, a blank, and `number` (counted from 1)
/// right-aligned in 10 characters, or 10 '*' when it needs more. UTF-8.
std::string RowPaneText(std::int64_t number);
std::string ColumnPaneText(std::int64_t number);

/// Status pane 2 while loading: done * 100 / size as an integer right-aligned
/// in 4 characters, a blank and "%". A size of 0 counts as 0 %.
std::string LoadPercentText(std::int64_t done, std::int64_t size);

}  // namespace viewer
