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
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace viewer {
namespace {

constexpr int RowText = 1226;
constexpr int ColumnText = 1227;
constexpr int PaneNumberWidth = 8;

// The offset just after the `count`-th line feed at or after `from`, or
// text.size() when the text has fewer.
std::int64_t SkipLineEnds(std::string_view text, std::int64_t from, std::int64_t count) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin + from;
    for (; count > 0; --count) {
        const auto* feed =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (feed == nullptr) return static_cast<std::int64_t>(text.size());
        at = feed + 1;
    }
    return at - begin;
}

// The offset of `position` in the text: its line's start plus its column,
// never beyond the line's end.
std::int64_t ClippedOffset(const search::FileResult& file, std::string_view text,
                           TextPosition position, bool characters) {
    const std::int64_t start = LineStart(file, text, position.line);
    const std::int64_t length = LineLength(text, start);
    if (!characters) return start + std::clamp<std::int64_t>(position.column, 0, length);
    const std::string_view line =
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    return start +
           std::min(ColumnOffset(line, std::max<std::int64_t>(position.column, 0), true), length);
}

std::string PaneText(int item, std::int64_t number) {
    std::string text(app::Text(app::MessageGroup, item));
    const std::string digits = search::NumberText(number, PaneNumberWidth);
    text.append(PaneNumberWidth - std::min<std::size_t>(digits.size(), PaneNumberWidth), ' ');
    text += digits;
    return text;
}

}  // namespace

void BuildLineIndex(search::FileResult& file, std::string_view text) {
    if (!file.lineIndex.empty()) return;
    std::vector<std::int64_t>& index = file.lineIndex;
    if (file.lineCountKnown && file.lineCount >= 0) {
        index.reserve(static_cast<std::size_t>(file.lineCount / LinesPerIndexEntry + 1));
    }
    index.push_back(0);

    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    std::int64_t feeds = 0;
    while (at < end) {
        const auto* feed =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (feed == nullptr) break;
        at = feed + 1;
        if (++feeds % LinesPerIndexEntry == 0) index.push_back(at - begin);
    }

    if (!file.lineCountKnown) {
        // Bytes after the last line feed (or a text without any) form one more line.
        file.lineCount = feeds + (at < end ? 1 : 0);
        file.lineCountKnown = true;
    }
}

std::int64_t LineStart(const search::FileResult& file, std::string_view text, std::int64_t line) {
    if (line <= 0) return 0;
    const std::vector<std::int64_t>& index = file.lineIndex;
    std::int64_t from = 0;
    std::int64_t skip = line;
    if (!index.empty()) {
        const std::int64_t entry =
            std::min(line / LinesPerIndexEntry, static_cast<std::int64_t>(index.size()) - 1);
        from = std::clamp<std::int64_t>(index[static_cast<std::size_t>(entry)], 0,
                                        static_cast<std::int64_t>(text.size()));
        skip = line - entry * LinesPerIndexEntry;
    }
    return SkipLineEnds(text, from, skip);
}

std::int64_t LineLength(std::string_view text, std::int64_t start) {
    const auto size = static_cast<std::int64_t>(text.size());
    start = std::clamp<std::int64_t>(start, 0, size);
    const std::size_t feed = text.find('\n', static_cast<std::size_t>(start));
    if (feed == std::string_view::npos) return size - start;
    auto end = static_cast<std::int64_t>(feed);
    if (end > start && text[feed - 1] == '\r') --end;
    return end - start;
}

std::string_view LineBytes(const search::FileResult& file, std::string_view text,
                           std::int64_t line) {
    const std::int64_t start = LineStart(file, text, line);
    return text.substr(static_cast<std::size_t>(start),
                       static_cast<std::size_t>(LineLength(text, start)));
}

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
    return (at - begin) + (column - passed);
}

std::int64_t OffsetColumn(std::string_view line, std::int64_t offset, bool characters) {
    if (offset <= 0) return 0;
    if (!characters) return offset;
    const auto size = static_cast<std::int64_t>(line.size());
    if (offset >= size) return ColumnCount(line, true) + (offset - size);
    return ColumnCount(line.substr(0, static_cast<std::size_t>(offset)), true);
}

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

std::int64_t CharacterStops::Offset(std::string_view line, std::int64_t column) const {
    if (column <= 0 || stops_.empty()) return ColumnOffset(line, column, true);
    const auto stop = static_cast<std::size_t>(std::min<std::int64_t>(
        column / StopInterval, static_cast<std::int64_t>(stops_.size()) - 1));
    const std::int64_t from = stops_[stop];
    return from + ColumnOffset(line.substr(static_cast<std::size_t>(from)),
                               column - static_cast<std::int64_t>(stop) * StopInterval, true);
}

std::int64_t CharacterStops::Column(std::string_view line, std::int64_t offset) const {
    if (offset <= 0 || stops_.empty()) return OffsetColumn(line, offset, true);
    const auto after = std::upper_bound(stops_.begin(), stops_.end(), offset);
    const auto stop = static_cast<std::size_t>(after - stops_.begin() - 1);
    const std::int64_t from = stops_[stop];
    return static_cast<std::int64_t>(stop) * StopInterval +
           OffsetColumn(line.substr(static_cast<std::size_t>(from)), offset - from, true);
}

OrderedEnds OrderEnds(TextPosition anchor, TextPosition caret) {
    const bool caretFirst =
        caret.line < anchor.line || (caret.line == anchor.line && caret.column < anchor.column);
    if (caretFirst) return {caret, anchor};
    return {anchor, caret};
}

bool IsSelected(TextPosition anchor, TextPosition caret, std::int64_t line, std::int64_t column) {
    const OrderedEnds ends = OrderEnds(anchor, caret);
    if (line < ends.start.line || line > ends.end.line) return false;
    if (ends.start.line == ends.end.line) {
        return ends.start.column <= column && column < ends.end.column;
    }
    if (line == ends.start.line) return column >= ends.start.column;
    if (line == ends.end.line) return column < ends.end.column;
    return true;
}

ByteRange SelectionBytes(const search::FileResult& file, std::string_view text, TextPosition anchor,
                         TextPosition caret, bool characters) {
    const OrderedEnds ends = OrderEnds(anchor, caret);
    return {ClippedOffset(file, text, ends.start, characters),
            ClippedOffset(file, text, ends.end, characters)};
}

std::string_view SelectedSearchText(const search::FileResult& file, std::string_view text,
                                    TextPosition anchor, TextPosition caret, bool characters) {
    const auto size = static_cast<std::int64_t>(text.size());
    std::int64_t column = std::max<std::int64_t>(std::min(anchor.column, caret.column), 0);
    std::int64_t length =
        std::max(anchor.column, caret.column) - std::min(anchor.column, caret.column);
    const std::int64_t lineStart = LineStart(file, text, anchor.line);
    if (characters) {
        const std::string_view line =
            text.substr(static_cast<std::size_t>(lineStart),
                        static_cast<std::size_t>(LineLength(text, lineStart)));
        const std::int64_t first = ColumnOffset(line, column, true);
        length = ColumnOffset(line, column + length, true) - first;
        column = first;
    }
    const std::int64_t first = column > size - lineStart ? size : lineStart + column;
    const std::int64_t count = std::min(length, size - first);
    return text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

std::string RowPaneText(std::int64_t number) {
    return PaneText(RowText, number);
}

std::string ColumnPaneText(std::int64_t number) {
    return PaneText(ColumnText, number);
}

std::string LoadPercentText(std::int64_t done, std::int64_t size) {
    std::int64_t percent = 0;
    if (size > 0) {
        // done * 100 could overflow only for sizes beyond any real file.
        percent = size <= std::numeric_limits<std::int64_t>::max() / 100 ? done * 100 / size
                                                                         : done / (size / 100);
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%4lld %%", static_cast<long long>(percent));
    return buffer;
}

FileTextLoader::~FileTextLoader() {
    platform::CloseFile(fd_);
}

bool FileTextLoader::Open(const std::string& path) {
    platform::CloseFile(fd_);
    fd_ = -1;
    size_ = 0;
    partSize_ = 1;
    done_ = false;
    text_.clear();

    // Opened through its folder, so that a path of any length works; a FIFO
    // without a writer does not block, and is refused below.
    const int fd = platform::OpenFileForReading(path);
    if (fd < 0) return false;
    platform::FileData data;
    if (!platform::FileDataOf(fd, data) || !data.isRegular || data.size < 0) {
        platform::CloseFile(fd);
        return false;
    }
    try {
        text_.reserve(static_cast<std::size_t>(data.size));
    } catch (const std::bad_alloc&) {
        platform::CloseFile(fd);
        return false;
    } catch (const std::length_error&) {
        platform::CloseFile(fd);
        return false;
    }
    fd_ = fd;
    size_ = data.size;
    partSize_ = size_ / 20 + 1;
    if (size_ == 0) {
        done_ = true;
        platform::CloseFile(fd_);
        fd_ = -1;
    }
    return true;
}

bool FileTextLoader::ReadNextPart() {
    if (done_) return true;
    if (fd_ < 0) return false;
    const std::int64_t read = BytesRead();
    const std::int64_t want = std::min(partSize_, size_ - read);
    text_.resize(static_cast<std::size_t>(read + want));  // within the reserved size
    std::int64_t got = 0;
    bool ended = false;
    while (got < want) {
        const long n = platform::ReadAt(fd_, text_.data() + read + got,
                                        static_cast<std::size_t>(want - got), read + got);
        if (n < 0) {
            text_.resize(static_cast<std::size_t>(read + got));
            return false;
        }
        if (n == 0) {  // the file has become shorter since it was opened
            ended = true;
            break;
        }
        got += n;
    }
    text_.resize(static_cast<std::size_t>(read + got));
    if (ended || BytesRead() >= size_) {
        done_ = true;
        platform::CloseFile(fd_);
        fd_ = -1;
    }
    return true;
}

std::string FileTextLoader::TakeText() {
    std::string text = std::move(text_);
    text_.clear();
    return text;
}

}  // namespace viewer
