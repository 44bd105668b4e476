// The text the viewer shows for a file: the file's own bytes when it is read
// one byte per character or as UTF-8, its conversion to UTF-8 when it is
// UTF-16, and the way between the file's offsets and the text's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/comment_range.h"
#include "core/base/text_encoding.h"

namespace search {
struct SearchHit;
}

namespace viewer {

struct HilightRuleSet;

/// A loaded file as the viewer's text. Hits, comment ranges and the file's
/// record count file offsets; lines, columns and the line index count the
/// text's. For a single-byte file the two are the same; a UTF-8 file's text
/// leaves out the byte-order mark (its bytes are kept, so nothing is copied);
/// a UTF-16 file is converted to UTF-8 once, and a checkpoint every
/// CheckpointBytes of the file leads from one kind of offset to the other.
class FileText {
public:
    /// File bytes between two checkpoints of a UTF-16 text.
    static constexpr std::int64_t CheckpointBytes = 1024;

    FileText() = default;
    /// Takes the bytes of a whole file read as `encoding`. A UTF-16 file is
    /// converted here: an unpaired surrogate becomes U+FFFD, and so does an
    /// odd last byte.
    FileText(std::string fileBytes, text::FileEncoding encoding);

    /// The text shown: UTF-8 for a file whose encoding text::KeepsUtf8Text
    /// (valid but for a UTF-8 file's invalid bytes), else one byte per
    /// character.
    std::string_view Text() const {
        return std::string_view(bytes_).substr(static_cast<std::size_t>(begin_));
    }
    /// The string Text() lies in.
    const std::string& Bytes() const { return bytes_; }
    text::FileEncoding Encoding() const { return encoding_; }
    /// Columns count UTF-8 characters (text::DecodeUtf8's rule), not bytes.
    bool ColumnsAreCharacters() const { return text::KeepsUtf8Text(encoding_); }

    /// The text offset of the character at file offset `fileOffset` (for an
    /// offset inside a character, of that character), clamped to the text.
    std::int64_t TextOffset(std::int64_t fileOffset) const;
    /// The file offset of the character at text offset `textOffset` (for an
    /// offset inside a character, of the next one), clamped to the file.
    std::int64_t FileOffset(std::int64_t textOffset) const;

    /// Bytes kept besides the text: the checkpoints of a UTF-16 text.
    std::size_t ExtraBytes() const { return checkpoints_.capacity() * sizeof(Checkpoint); }

private:
    struct Checkpoint {
        std::int64_t file = 0;
        std::int64_t text = 0;
    };
    bool isUtf16() const { return text::CodeUnitBytes(encoding_) == 2; }
    /// The checkpoint at or before `offset`, of file offsets or text offsets.
    const Checkpoint& checkpointBefore(std::int64_t offset, bool byFile) const;

    std::string bytes_;
    std::int64_t begin_ = 0;  ///< bytes of bytes_ before the text: a UTF-8 byte-order mark
    std::int64_t fileSize_ = 0;
    text::FileEncoding encoding_ = text::FileEncoding::Windows1252;
    std::vector<Checkpoint> checkpoints_;  ///< UTF-16 only; the first at the mark's end
};

/// Converts `ranges`, found in file.Text() (text offsets, ends inclusive), to
/// file offsets, the last byte of a closing marker staying the last byte of
/// its character.
void RangesToFileOffsets(const FileText& file, std::vector<CommentRange>& ranges);

/// The file offset of the first byte of a hit's kept text, from the hit's
/// offset and startColumn: in a file read as `encoding`, the kept text
/// begins that many columns (bytes, or characters of its UTF-8) before it.
std::int64_t KeptTextFileOffset(const search::SearchHit& hit, text::FileEncoding encoding);

/// The block comments of one line, as the colouriser takes them with
/// lineOffset(): the file's `fileRanges` for a line whose bytes are the
/// file's (every encoding but UTF-16), else ranges of their own in the
/// line's own offsets, the line's first byte at 0. `line` is the line's UTF-8
/// (UTF-16 only) and `lineFileOffset` the file offset of its first byte.
class LineComments {
public:
    LineComments(const HilightRuleSet& rules, std::span<const CommentRange> fileRanges,
                 std::string_view line, std::int64_t lineFileOffset, text::FileEncoding encoding);
    std::int64_t LineOffset() const { return lineOffset_; }
    std::span<const CommentRange> Ranges() const {
        return converted_ ? std::span<const CommentRange>(own_) : fileRanges_;
    }

private:
    std::int64_t lineOffset_ = 0;
    bool converted_ = false;
    std::span<const CommentRange> fileRanges_;
    std::vector<CommentRange> own_;
};

}  // namespace viewer
