// The viewer's text model: line index, line lookup, selection, status texts
// and the loader that reads a file in parts.
#include "core/viewer/viewer_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/base/text_table.h"
#include "core/base/unicode_text.h"
#include "core/search/file_result.h"
#include "core/viewer/file_text.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace viewer {
namespace {

constexpr int RowText = 1226;
constexpr int ColumnText = 1227;
// The number of a pane text: up to ten digits, right-aligned, after a blank.
constexpr int PaneNumberWidth = 10;

// The offset just after the `count`-th line feed at or after `from`, or
// text.Size() when the text has fewer, or none before `limit`.
std::int64_t SkipLineEnds(const FileText& text, std::int64_t from, std::int64_t count,
                          std::int64_t limit) {
    // With a count of 0 the result is `from` itself. Since the limit is capped at the text's size,
    // a feed at or past it counts as not found. For "a\nb\nc", two feeds from 0 lead to offset 4.
    const std::int64_t size = text.Size();
    limit = std::min(limit, size);
    std::int64_t at = from;
    for (; count > 0; --count) {
        const std::int64_t feed = text.FindLineFeed(at, limit);
        if (feed >= limit) return size;
        at = feed + 1;
    }
    return at;
}

// The offset just after the `count`-th line feed before `from` (a line
// start), or 0 when the text has fewer; text.Size() when that is not found
// at or after `floor`.
std::int64_t SkipLineEndsBack(const FileText& text, std::int64_t from, std::int64_t count,
                              std::int64_t floor) {
    // LineStart passes start - MaxWalkBytes, which is negative near the beginning of the text.
    floor = std::max<std::int64_t>(floor, 0);
    std::int64_t at = from;
    for (; count > 0 && at > 0; --count) {
        // `at` is a line start, so at - 1 is the feed that ends the line before; searching back
        // from there gives that line's start. In "a\nb\nc", one step back from 4 searches from 3
        // and gives 2.
        at = text.LineStartBefore(at - 1, floor);
        // Arriving exactly at a floor above 0 does not tell a line start from a search that was
        // cut short, so it counts as not found. At floor 0 the result is a real line start.
        if (at == floor && floor > 0) return text.Size();
    }
    return at;
}

// The bytes of the line that begins at `start`.
std::string LineAt(const search::FileResult& file, const FileText& text, std::int64_t start) {
    return text.Copy(start, LineLength(file, text, start));
}

// The length of the line that begins at `start` when it is at most
// `reach` bytes, else reach + 1: its end is looked for no further (a long
// line the index keeps is known at once). While the index is built, a line
// of gigabytes is then not searched through for a selection's end in it.
std::int64_t LengthUpTo(const search::FileResult& file, const FileText& text, std::int64_t start,
                        std::int64_t reach) {
    const std::int64_t size = text.Size();
    start = std::clamp<std::int64_t>(start, 0, size);
    reach = std::max<std::int64_t>(reach, 0);
    const bool indexed = !file.lineIndex.empty() && !text.IndexPending();
    if (indexed || size - start <= reach + 1) {
        const std::int64_t length = LineLength(file, text, start);
        return std::min(length, reach + 1);
    }
    // The line feed may stand just after `reach` bytes, a carriage return before it.
    const std::int64_t limit = start + reach + 1;
    const std::int64_t feed = text.FindLineFeed(start, limit);
    if (feed >= limit) return reach + 1;
    std::int64_t end = feed;
    if (end > start && text.ByteAt(feed - 1) == '\r') --end;
    return end - start;
}

// The bytes `column` columns take at most: one a byte, four a character.
std::int64_t ColumnReach(std::int64_t column, bool characters, std::int64_t size) {
    column = std::clamp<std::int64_t>(column, 0, size);
    return characters ? 4 * column : column;
}

// The offset of `position` in the text: its line's start plus its column,
// never beyond the line's end.
std::int64_t ClippedOffset(const search::FileResult& file, const FileText& text,
                           TextPosition position, bool characters) {
    const std::int64_t start = LineStart(file, text, position.line);
    const std::int64_t column = std::max<std::int64_t>(position.column, 0);
    const std::int64_t length =
        LengthUpTo(file, text, start, ColumnReach(column, characters, text.Size()));
    // A character takes at least one byte: a column at or beyond the
    // line's length in bytes is at its end, without reading the line.
    if (!characters || column >= length) return start + std::min(column, length);
    return start + std::min(ColumnOffsetIn(text, start, length, column, true), length);
}

std::string PaneText(int item, std::int64_t number) {
    std::string text(app::Text(app::MessageGroup, item));
    text += ' ';
    const std::string digits = search::NumberText(number, PaneNumberWidth);
    text.append(PaneNumberWidth - std::min<std::size_t>(digits.size(), PaneNumberWidth), ' ');
    text += digits;
    return text;
}

}  // namespace

LineIndexBuilder::LineIndexBuilder(const search::FileResult& file) {
    if (file.lineCountKnown && file.lineCount >= 0)
        index_.reserve(static_cast<std::size_t>(file.lineCount / LinesPerIndexEntry + 1));
    index_.push_back(0);
}

// The length tested includes a carriage return, the length stored does not. Lines end in text
// order, so longLines_ comes out sorted by start, as the binary search in LineLength needs.
void LineIndexBuilder::lineEnds(std::int64_t feed, bool carriageReturn) {
    const std::int64_t length = feed - lineStart_;
    if (length >= LongLineBytes)
        longLines_.push_back({lineStart_, carriageReturn ? length - 1 : length});
}

// Blocks must come in text order without gaps. A line may span several blocks: offset_,
// lineStart_, feeds_ and lastByte_ carry the state over, and offset_ is the text offset of the
// block's first byte until the end of the call.
void LineIndexBuilder::Feed(std::string_view block) {
    const char* const begin = block.data();
    const char* const end = begin + block.size();
    const char* at = begin;
    while (at < end) {
        const auto* feed =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (feed == nullptr) break;
        const std::int64_t feedOffset = offset_ + (feed - begin);
        // When the feed is the block's first byte, the byte before it was the last one of the
        // previous block, kept in lastByte_.
        if (feedOffset - lineStart_ >= LongLineBytes)
            lineEnds(feedOffset, (feed > begin ? feed[-1] : lastByte_) == '\r');
        at = feed + 1;
        lineStart_ = feedOffset + 1;
        // A text that ends on such a feed gets an entry equal to its size, though no line begins
        // there.
        if (++feeds_ % LinesPerIndexEntry == 0) index_.push_back(lineStart_);
    }
    // An empty block must not change what the previous block left behind. `at` now stands just
    // past the last feed, or at the beginning if there was none, so bytes remain exactly when it
    // is before `end`.
    if (!block.empty()) {
        bytesAfterFeed_ = at < end;
        lastByte_ = block.back();
    }
    offset_ += static_cast<std::int64_t>(block.size());
}

void LineIndexBuilder::Finish(search::FileResult& file) {
    // A count already known is kept. Otherwise "a\nb" gives 1 + 1 = 2 lines, "a\n" gives 1 and an
    // empty text 0.
    if (!file.lineCountKnown) {
        // Bytes after the last line feed (or a text without any) form one more line.
        file.lineCount = feeds_ + (bytesAfterFeed_ ? 1 : 0);
        file.lineCountKnown = true;
    }
    lineEnds(offset_, false);  // the last line, which has no line end
    file.lineIndex = std::move(index_);
    file.longLines = std::move(longLines_);
    // A moved-from vector has no specified content, so both are emptied. The offsets and counts
    // are not reset and entry 0 is not put back: a builder serves one text.
    index_.clear();
    longLines_.clear();
}

void BuildLineIndex(search::FileResult& file, std::string_view text) {
    if (!file.lineIndex.empty()) return;
    LineIndexBuilder builder(file);
    builder.Feed(text);
    builder.Finish(file);
}

std::int64_t LineStart(const search::FileResult& file, const FileText& text, std::int64_t line) {
    if (line <= 0) return 0;
    const std::int64_t size = text.Size();
    const std::vector<std::int64_t>& index = file.lineIndex;
    if (!index.empty()) {
        // Beyond the last line: no need to look for line feeds that are not
        // there. Line lineCount is the last line when bytes follow the last
        // line feed (lineCount counts line feeds, as the search found them).
        if (file.lineCountKnown && !text.IndexPending() &&
            (line > file.lineCount ||
             (line == file.lineCount && size > 0 && text.ByteAt(size - 1) == '\n')))
            return size;
        const std::int64_t entry =
            std::min(line / LinesPerIndexEntry, static_cast<std::int64_t>(index.size()) - 1);
        const std::int64_t from =
            std::clamp<std::int64_t>(index[static_cast<std::size_t>(entry)], 0, size);
        return SkipLineEnds(text, from, line - entry * LinesPerIndexEntry, size);
    }
    // Without an index: from the anchor when it is nearer than the start.
    // While the index is being built, the walk is bounded in lines and bytes.
    const bool pending = text.IndexPending();
    const std::int64_t anchor = text.AnchorLine();
    const std::int64_t distance = anchor >= 0 ? std::abs(line - anchor) : line;
    if (anchor >= 0 && distance < line) {
        if (pending && distance > FileText::MaxAnchorWalk) return size;
        const std::int64_t start = std::clamp<std::int64_t>(text.AnchorStart(), 0, size);
        if (line >= anchor)
            return SkipLineEnds(text, start, line - anchor,
                                pending ? start + FileText::MaxWalkBytes : size);
        return SkipLineEndsBack(text, start, anchor - line,
                                pending ? start - FileText::MaxWalkBytes : 0);
    }
    if (pending && line > FileText::MaxAnchorWalk) return size;
    return SkipLineEnds(text, 0, line, pending ? FileText::MaxWalkBytes : size);
}

std::int64_t LineLength(const search::FileResult& file, const FileText& text, std::int64_t start) {
    const std::vector<LineSpan>& lines = file.longLines;
    // Only an exact line start matches; an offset inside a long line is measured by searching for
    // its feed.
    const auto found = std::lower_bound(
        lines.begin(), lines.end(), start,
        [](const LineSpan& line, std::int64_t value) { return line.start < value; });
    // The text may be shorter than when the line was recorded: the test on `start` keeps the
    // difference from going negative, and the min keeps the length inside the text.
    if (found != lines.end() && found->start == start && start <= text.Size())
        return std::min(found->length, text.Size() - start);
    return LineLength(text, start);
}

std::int64_t LineLength(const FileText& text, std::int64_t start) {
    const std::int64_t size = text.Size();
    start = std::clamp<std::int64_t>(start, 0, size);
    const std::int64_t feed = text.FindLineFeed(start, size);
    // Without a feed the line runs to the text's end, and a final carriage return counts as part
    // of it.
    if (feed >= size) return size - start;
    std::int64_t end = feed;
    // For "ab\r\n" the feed is at 3 and the length is 2. On an empty line the byte before the feed
    // belongs to the previous line, or does not exist at offset 0, hence the test against `start`.
    if (end > start && text.ByteAt(feed - 1) == '\r') --end;
    return end - start;
}

std::string LineBytes(const search::FileResult& file, const FileText& text, std::int64_t line) {
    return LineAt(file, text, LineStart(file, text, line));
}

// Each byte becomes exactly one byte, so offsets in the result match those in the raw line. Tabs
// are handled before the table and turn into blanks in both modes.
std::string DisplayLine(std::string_view rawLine, bool showAscii) {
    std::string line(rawLine);
    const unsigned char* oem = platform::OemToAnsiTable();
    for (char& byte : line) {
        if (byte == '\t') {
            byte = ' ';
        } else if (showAscii) {
            byte = static_cast<char>(oem[static_cast<unsigned char>(byte)]);
        }
    }
    return line;
}

std::int64_t ColumnCount(std::string_view line, bool characters) {
    if (!characters) return static_cast<std::int64_t>(line.size());
    return static_cast<std::int64_t>(text::CountUtf8Characters(line));
}

std::int64_t ColumnOffset(std::string_view line, std::int64_t column, bool characters) {
    if (column <= 0) return 0;
    // Not clipped to the line; callers that need an offset inside it clip the result themselves.
    if (!characters) return column;
    // One walk up to the column: a long line is not counted through first.
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* at = begin;
    std::int64_t passed = 0;
    for (; passed < column && at < end; ++passed) {
        std::size_t length = 0;
        text::DecodeUtf8(at, end, length);
        at += length;
    }
    // Columns past the end count one byte each. In "aé", three bytes long, column 2 gives 3 and
    // column 5 gives 3 + 3 = 6; OffsetColumn turns 6 back into 5.
    return (at - begin) + (column - passed);
}

std::int64_t OffsetColumn(std::string_view line, std::int64_t offset, bool characters) {
    if (offset <= 0) return 0;
    if (!characters) return offset;
    const auto size = static_cast<std::int64_t>(line.size());
    if (offset >= size) return ColumnCount(line, true) + (offset - size);
    return ColumnCount(line.substr(0, static_cast<std::size_t>(offset)), true);
}

std::size_t WithoutCutCharacter(std::string_view bytes) {
    const std::size_t size = bytes.size();
    // A sequence is at most four bytes: its lead byte is among the last three.
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if (byte < 0x80) return size;
        if (byte < 0xC0) continue;  // a continuation byte
        // C0, C1 and F5 to FF begin no sequence: each is a character by itself.
        const std::size_t needs = byte < 0xC2 || byte > 0xF4 ? 1
                                  : byte >= 0xF0             ? 4
                                  : byte >= 0xE0             ? 3
                                                             : 2;
        return needs > back ? size - back : size;
    }
    return size;
}

void ForEachTextPart(const FileText& text, std::int64_t first, std::int64_t last, bool characters,
                     const std::function<bool(std::string_view part)>& take) {
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, text.Size());
    std::string part;
    while (first < last) {
        const std::int64_t wanted = std::min(TextPartBytes, last - first);
        text.Read(first, wanted, part);
        if (part.empty()) return;  // the text has become shorter
        const bool final =
            static_cast<std::int64_t>(part.size()) < wanted || first + wanted >= last;
        std::string_view piece(part);
        if (characters && !final) piece = piece.substr(0, WithoutCutCharacter(piece));
        if (!take(piece) || final) return;
        first += static_cast<std::int64_t>(piece.size());
    }
}

std::int64_t ColumnCountBetween(const FileText& text, std::int64_t first, std::int64_t last,
                                bool characters) {
    if (!characters) return std::max<std::int64_t>(last - first, 0);
    std::int64_t columns = 0;
    ForEachTextPart(text, first, last, true, [&columns](std::string_view part) {
        columns += static_cast<std::int64_t>(text::CountUtf8Characters(part));
        return true;
    });
    return columns;
}

std::int64_t ColumnOffsetIn(const FileText& text, std::int64_t start, std::int64_t length,
                            std::int64_t column, bool characters) {
    if (column <= 0) return 0;
    if (!characters) return column;
    std::int64_t passed = 0;  // columns before `offset`
    std::int64_t offset = 0;
    ForEachTextPart(text, start, start + length, true, [&](std::string_view part) {
        const auto columns = static_cast<std::int64_t>(text::CountUtf8Characters(part));
        if (passed + columns < column) {
            passed += columns;
            offset += static_cast<std::int64_t>(part.size());
            return true;
        }
        offset += static_cast<std::int64_t>(
            text::Utf8CharacterOffset(part, static_cast<std::size_t>(column - passed)));
        passed = column;
        return false;
    });
    return offset + (column - passed);
}

// stops_[k] is the byte offset of the character at column k * StopInterval, so a lookup decodes
// from the nearest stop before its target instead of from the line's start. An empty line has no
// stops, which the lookups allow for.
CharacterStops::CharacterStops(std::string_view line) {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    stops_.reserve(line.size() / StopInterval + 1);
    for (const char* at = begin; at < end; ++columns_) {
        if (columns_ % StopInterval == 0) stops_.push_back(at - begin);
        std::size_t length = 0;
        text::DecodeUtf8(at, end, length);
        at += length;
    }
}

CharacterStops::CharacterStops(const FileText& text, std::int64_t start, std::int64_t length)
    : length_(length) {
    constexpr std::int64_t PartBytes = 1 << 20;
    stops_.reserve(static_cast<std::size_t>(length / StopInterval + 1));
    std::string part;
    for (std::int64_t done = 0; done < length;) {
        const std::int64_t asked = std::min(PartBytes, length - done);
        text.Read(start + done, asked, part);
        if (part.empty()) break;
        // A part shorter than asked for is the text's end (a file changed
        // under it): its last character counts as it stands, and no later
        // part is looked for.
        const auto got = static_cast<std::int64_t>(part.size());
        const bool last = got < asked || done + got >= length;
        const char* const begin = part.data();
        const char* const end = begin + part.size();
        // A character cut off at the end of a part is read again with the next.
        const char* const stop = last ? end : end - 3;
        const char* at = begin;
        for (; at < stop; ++columns_) {
            if (columns_ % StopInterval == 0) stops_.push_back(done + (at - begin));
            std::size_t bytes = 0;
            text::DecodeUtf8(at, end, bytes);
            at += bytes;
        }
        done += at - begin;
        if (last) break;
    }
}

std::int64_t CharacterStops::Offset(std::string_view line, std::int64_t column) const {
    if (column <= 0 || stops_.empty()) return ColumnOffset(line, column, true);
    // A column past the last stop is walked from that stop. `line` must be the one the stops were
    // built from: substr throws if the stop lies beyond its end.
    const auto stop = static_cast<std::size_t>(std::min<std::int64_t>(
        column / StopInterval, static_cast<std::int64_t>(stops_.size()) - 1));
    const std::int64_t from = stops_[stop];
    return from + ColumnOffset(line.substr(static_cast<std::size_t>(from)),
                               column - static_cast<std::int64_t>(stop) * StopInterval, true);
}

std::int64_t CharacterStops::Column(std::string_view line, std::int64_t offset) const {
    if (offset <= 0 || stops_.empty()) return OffsetColumn(line, offset, true);
    // The first stop is 0 and `offset` is above 0, so the result is never begin() and the
    // subtraction of 1 cannot wrap. An offset equal to a stop uses that stop.
    const auto after = std::upper_bound(stops_.begin(), stops_.end(), offset);
    const auto stop = static_cast<std::size_t>(after - stops_.begin() - 1);
    const std::int64_t from = stops_[stop];
    return static_cast<std::int64_t>(stop) * StopInterval +
           OffsetColumn(line.substr(static_cast<std::size_t>(from)), offset - from, true);
}

std::int64_t CharacterStops::Offset(const FileText& text, std::int64_t start,
                                    std::int64_t column) const {
    if (column <= 0) return 0;
    const auto stop =
        stops_.empty() ? 0
                       : static_cast<std::size_t>(std::min<std::int64_t>(
                             column / StopInterval, static_cast<std::int64_t>(stops_.size()) - 1));
    const std::int64_t from = stops_.empty() ? 0 : stops_[stop];
    const std::int64_t rest = column - static_cast<std::int64_t>(stop) * StopInterval;
    // Reads only what `rest` characters can take, four bytes each, and nothing past the line's
    // end.
    const std::string part = text.Copy(start + from, std::min(length_ - from, rest * 4));
    const auto size = static_cast<std::int64_t>(part.size());
    const std::int64_t within = ColumnOffset(part, rest, true);
    // Columns beyond the line's end count one byte each, from its end.
    return from + (within <= size || from + size >= length_ ? within : size);
}

std::int64_t CharacterStops::Column(const FileText& text, std::int64_t start,
                                    std::int64_t offset) const {
    if (offset <= 0) return 0;
    const auto after = std::upper_bound(stops_.begin(), stops_.end(), offset);
    const auto stop =
        after == stops_.begin() ? 0 : static_cast<std::size_t>(after - stops_.begin() - 1);
    const std::int64_t from = stops_.empty() ? 0 : stops_[stop];
    // The read stops at the line's end while offset - from stays uncut, so OffsetColumn adds one
    // column for each byte beyond it.
    const std::string part = text.Copy(start + from, std::min(offset, length_) - from);
    return static_cast<std::int64_t>(stop) * StopInterval + OffsetColumn(part, offset - from, true);
}

OrderedEnds OrderEnds(TextPosition anchor, TextPosition caret) {
    // With both ends at the same position the anchor comes first.
    const bool caretFirst =
        caret.line < anchor.line || (caret.line == anchor.line && caret.column < anchor.column);
    if (caretFirst) return {caret, anchor};
    return {anchor, caret};
}

bool IsSelected(TextPosition anchor, TextPosition caret, std::int64_t line, std::int64_t column) {
    const OrderedEnds ends = OrderEnds(anchor, caret);
    if (line < ends.start.line || line > ends.end.line) return false;
    if (ends.start.line == ends.end.line) {
        // The end column is exclusive: from 2 to 5, columns 2, 3 and 4 are selected, and with
        // equal ends none is.
        return ends.start.column <= column && column < ends.end.column;
    }
    if (line == ends.start.line) return column >= ends.start.column;
    if (line == ends.end.line) return column < ends.end.column;
    return true;
}

ByteRange SelectionBytes(const search::FileResult& file, const FileText& text, TextPosition anchor,
                         TextPosition caret, bool characters) {
    const OrderedEnds ends = OrderEnds(anchor, caret);
    // Each end is clipped to its own line. A start past its line's text lands before the line end,
    // so that line end still belongs to a range that goes on to a later line.
    return {ClippedOffset(file, text, ends.start, characters),
            ClippedOffset(file, text, ends.end, characters)};
}

std::string SelectedSearchText(const search::FileResult& file, const FileText& text,
                               TextPosition anchor, TextPosition caret, bool characters,
                               std::int64_t maxBytes) {
    const std::int64_t size = text.Size();
    std::int64_t column = std::max<std::int64_t>(std::min(anchor.column, caret.column), 0);
    std::int64_t length =
        std::max(anchor.column, caret.column) - std::min(anchor.column, caret.column);
    const std::int64_t lineStart = LineStart(file, text, anchor.line);
    if (characters) {
        // The selection's first byte, then its bytes from there: the line is
        // read in parts only as far as the selection reaches.
        const std::int64_t lineLength =
            LengthUpTo(file, text, lineStart, ColumnReach(column + length, true, size));
        const std::int64_t first = ColumnOffsetIn(text, lineStart, lineLength, column, true);
        length = ColumnOffsetIn(text, lineStart + first,
                                std::max<std::int64_t>(lineLength - first, 0), length, true);
        column = first;
    }
    const std::int64_t first = column > size - lineStart ? size : lineStart + column;
    const std::int64_t taken = std::min(length, size - first);
    std::string selected = text.Copy(first, std::min(taken, std::max<std::int64_t>(maxBytes, 0)));
    if (characters && static_cast<std::int64_t>(selected.size()) < taken)
        selected.erase(WithoutCutCharacter(selected));
    return selected;
}

std::string RowPaneText(std::int64_t number) {
    return PaneText(RowText, number);
}

std::string ColumnPaneText(std::int64_t number) {
    return PaneText(ColumnText, number);
}

std::string LoadPercentText(std::int64_t done, std::int64_t size) {
    std::int64_t percent = 0;
    // An empty file shows 0 and avoids a division by zero. The division rounds down: 999 of 1000
    // bytes is 99.
    if (size > 0) {
        // done * 100 could overflow only for sizes beyond any real file.
        percent = size <= std::numeric_limits<std::int64_t>::max() / 100 ? done * 100 / size
                                                                         : done / (size / 100);
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%4lld %%", static_cast<long long>(percent));
    return buffer;
}

}  // namespace viewer
