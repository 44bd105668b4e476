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

/// The pages a text read on demand keeps: bytes of one page, and the most
/// pages kept (16 MiB unless told).
struct PageCache {
    std::int64_t pageBytes = 64 * 1024;
    std::size_t pages = 256;
};

/// A place of a UTF-16 file and of its UTF-8 text where a character begins.
struct TextCheckpoint {
    std::int64_t file = 0;
    std::int64_t text = 0;
};

/// Converts a UTF-16 file to UTF-8, handed over in blocks in order: an
/// unpaired surrogate becomes U+FFFD, and so does an odd last byte. Places a
/// checkpoint at the first character at or after every `checkpointBytes` of
/// the file from the one before; the first at `start`.
class Utf16Conversion {
public:
    Utf16Conversion(bool bigEndian, std::int64_t start, std::int64_t checkpointBytes);
    /// Converts the file's next bytes, appending their UTF-8 to `out`; a
    /// character cut off at the block's end waits for the next.
    void Feed(std::string_view fileBytes, std::string& out);
    /// The file's end: what waits is converted as it stands.
    void Finish(std::string& out);
    std::int64_t TextSize() const { return text_; }
    std::vector<TextCheckpoint>& Checkpoints() { return checkpoints_; }

private:
    /// Converts [p, end), but for a character cut off unless `last`; the
    /// first byte not converted.
    const char* convert(const char* p, const char* end, bool last, std::string& out);

    bool bigEndian_;
    std::int64_t checkpointBytes_;
    std::int64_t file_;  ///< file offset of the next byte to convert
    std::int64_t text_ = 0;
    std::int64_t nextCheckpoint_;
    std::string carry_;
    std::vector<TextCheckpoint> checkpoints_;
};

/// The change a shown file has gone through since it was opened: cut short,
/// grown, deleted, written at the same size (its contents changed), or no
/// longer readable beyond a place (a read failed there).
enum class FileChange { none, shrunk, grown, vanished, changed, unreadable };

/// A file as the viewer's text. Hits, comment ranges and the file's record
/// count file offsets; lines, columns and the line index count the text's.
/// For a single-byte file the two are the same; a UTF-8 file's text leaves
/// out the byte-order mark; a UTF-16 file is converted to UTF-8 once, and a
/// checkpoint every CheckpointBytes of the file leads from one kind of
/// offset to the other.
///
/// The text is held in memory, or, for a file of any size, read from the
/// open file on demand in pages, of which a bounded number is kept. Not
/// safe to use from two threads at once, but for ReadFileAt().
class FileText {
public:
    /// File bytes between two checkpoints of a UTF-16 text.
    static constexpr std::int64_t CheckpointBytes = 1024;
    using Cache = PageCache;

    FileText() = default;
    /// Takes the bytes of a whole file read as `encoding`. A UTF-16 file is
    /// converted here: an unpaired surrogate becomes U+FFFD, and so does an
    /// odd last byte.
    FileText(std::string fileBytes, text::FileEncoding encoding);
    /// Reads the file open as `fd` (taken over and closed with the text),
    /// `size` bytes long when opened and not UTF-16, on demand; its first
    /// bytes decide whether a byte-order mark is left out.
    FileText(int fd, std::int64_t size, text::FileEncoding encoding, Cache cache = Cache());
    /// Reads the UTF-16 file open as `fd` (taken over) on demand, converting
    /// it between the checkpoints its conversion placed into a text of
    /// `textSize` bytes.
    FileText(int fd, std::int64_t size, text::FileEncoding encoding,
             std::vector<TextCheckpoint> checkpoints, std::int64_t textSize, Cache cache = Cache());
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    ~FileText();

    /// Bytes of the text: of the file when it was opened, less a mark; less
    /// what reading has found missing since.
    std::int64_t Size() const;
    /// The text's bytes [offset, offset + length), cut to Size(), into `out`.
    void Read(std::int64_t offset, std::int64_t length, std::string& out) const;
    std::string Copy(std::int64_t offset, std::int64_t length) const;
    /// The offset of the first line feed in [from, limit), else `limit`
    /// (cut to Size()).
    std::int64_t FindLineFeed(std::int64_t from, std::int64_t limit) const;
    /// The offset just after the last line feed before `before` and at or
    /// after `floor`, else `floor`.
    std::int64_t LineStartBefore(std::int64_t before, std::int64_t floor) const;
    /// The byte at `offset` (within Size()).
    char ByteAt(std::int64_t offset) const;

    /// The text in memory, or empty for a text read on demand.
    std::string_view Text() const {
        return std::string_view(bytes_).substr(static_cast<std::size_t>(begin_));
    }
    bool ReadsOnDemand() const { return fd_ >= 0; }
    /// Reads file bytes at file offset `offset` for another thread (pread
    /// on the text's descriptor, the cache untouched): the count, 0 at the
    /// end, -1 on error or for a text in memory.
    long ReadFileAt(char* buffer, std::size_t length, std::int64_t offset) const;
    /// File offset of the text's first byte: the length of a left-out mark.
    std::int64_t TextBegin() const { return begin_; }

    text::FileEncoding Encoding() const { return encoding_; }
    /// Columns count UTF-8 characters (text::DecodeUtf8's rule), not bytes.
    bool ColumnsAreCharacters() const { return text::KeepsUtf8Text(encoding_); }

    /// The text offset of the character at file offset `fileOffset` (for an
    /// offset inside a character, of that character), clamped to the text.
    std::int64_t TextOffset(std::int64_t fileOffset) const;
    /// The file offset of the character at text offset `textOffset` (for an
    /// offset inside a character, of the next one), clamped to the file.
    std::int64_t FileOffset(std::int64_t textOffset) const;

    /// Bytes kept besides the text: the checkpoints of a UTF-16 text and
    /// the pages read.
    std::size_t ExtraBytes() const;

    /// Looks at the open file again (a text read on demand only): a file
    /// shorter than the text drops the pages read and ends the text where
    /// the file ends now; a file written since (a new modification time)
    /// drops them too, so that they are read anew. The worst change seen so
    /// far: shrunk, then unreadable, changed (also when a UTF-16 page no
    /// longer converts to the text its checkpoints give), vanished, grown.
    FileChange CheckFile();
    /// A read of the file failed at file offset `fileOffset` (a text read on
    /// demand only): the text ends there, at `textEnd`, the text of the bytes
    /// before (of a UTF-16 text, where their conversion ended), and the change
    /// is `unreadable` unless the file was cut short. A read that fails while
    /// a page is read does the same.
    void ReadFailedAt(std::int64_t fileOffset, std::int64_t textEnd);
    /// How often the file was seen cut shorter or written, each time
    /// dropping the pages read: what is shown of it is to be read again.
    std::uint64_t ChangesSeen() const { return changesSeen_; }

    /// Line starts known before the line index exists, for a text whose
    /// index is being built: `line` begins at `start`. While pending, lines
    /// further than MaxAnchorWalk from the anchor (or the text's start) are
    /// not looked for; they read as empty lines at the text's end.
    static constexpr std::int64_t MaxAnchorWalk = 4096;
    /// ... and lines that begin more than this many bytes from it.
    static constexpr std::int64_t MaxWalkBytes = std::int64_t{16} << 20;
    void SetIndexPending(bool pending) { indexPending_ = pending; }
    bool IndexPending() const { return indexPending_; }
    void SetAnchor(std::int64_t line, std::int64_t start) {
        anchorLine_ = line;
        anchorStart_ = start;
    }
    std::int64_t AnchorLine() const { return anchorLine_; }
    std::int64_t AnchorStart() const { return anchorStart_; }

private:
    using Checkpoint = TextCheckpoint;
    struct Page {
        std::int64_t index = -1;
        std::uint64_t used = 0;
        std::string bytes;
    };
    bool isUtf16() const { return text::CodeUnitBytes(encoding_) == 2; }
    /// The checkpoint at or before `offset`, of file offsets or text offsets.
    const Checkpoint& checkpointBefore(std::int64_t offset, bool byFile) const;
    /// Pages hold the text read on demand: of a file read as it is, its
    /// bytes from index * pageBytes on (the first page also a left-out mark);
    /// of a UTF-16 file, the conversion of pagesPerGroup_ checkpoints' bytes.
    std::int64_t pageOf(std::int64_t textOffset) const;
    /// The text offset of a page's first byte (before 0 for a mark).
    std::int64_t pageStart(std::int64_t index) const;
    /// The page number `index`, read when it is not kept.
    const std::string& page(std::int64_t index) const;
    /// Reads a page's bytes; false when the file has fewer now.
    bool readPage(std::int64_t index, std::string& bytes) const;
    /// The file has bytes up to `fileSize` now (shrunk), or can be read up
    /// to there (unreadable): the text ends there and the pages are dropped.
    /// A UTF-16 text ends at `textEnd` when known, else at the last
    /// checkpoint the file still reaches.
    void fileEndsAt(std::int64_t fileSize, FileChange change = FileChange::shrunk,
                    std::int64_t textEnd = -1) const;
    /// Takes `change` when it is worse than the one seen so far.
    void noteChange(FileChange change) const;
    /// Takes the open file's modification time as the one the text was read at.
    void noteLastWrite();

    std::string bytes_;       ///< the file's bytes, or its UTF-16 text converted
    std::int64_t begin_ = 0;  ///< bytes of the file before the text: a UTF-8 byte-order mark
    std::int64_t fileSize_ = 0;
    text::FileEncoding encoding_ = text::FileEncoding::Windows1252;
    std::vector<Checkpoint> checkpoints_;  ///< UTF-16 only; the first at the mark's end
    // Read on demand.
    int fd_ = -1;
    Cache cache_;
    mutable std::int64_t availableSize_ = 0;  ///< file bytes found there
    mutable std::int64_t textSize_ = -1;      ///< of a UTF-16 text read on demand
    std::int64_t checkpointsPerPage_ = 1;
    mutable std::vector<Page> pages_;
    mutable std::uint64_t useCount_ = 0;
    mutable FileChange change_ = FileChange::none;
    std::int64_t lastWrite_ = 0;  ///< the file's modification time seen last, in nanoseconds
    mutable std::uint64_t changesSeen_ = 0;
    bool indexPending_ = false;
    std::int64_t anchorLine_ = -1;
    std::int64_t anchorStart_ = 0;
};

/// Opens the file at `path` for the viewer (through its folders, so that a
/// path of any length works; links followed; a FIFO without a writer is not
/// waited for): the descriptor and in `size` its size, or -1 when it cannot
/// be opened or is no regular file.
int OpenViewedFile(const std::string& path, std::int64_t& size);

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
