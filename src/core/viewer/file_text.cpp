// The viewer's text of a file: the conversion of UTF-16 to UTF-8, and the
// checkpoints between file offsets and text offsets.
#include "core/viewer/file_text.h"

#include <algorithm>
#include <cstring>

#include "core/base/unicode_text.h"
#include "core/search/file_result.h"
#include "core/viewer/line_colouriser.h"
#include "platform/file_system.h"

namespace viewer {
namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Bytes of the UTF-8 form of `c` as text::AppendUtf8 writes it.
std::size_t Utf8Length(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000 || c > 0x10FFFF) return 3;
    return 4;
}

// Bytes of the character of valid UTF-8 that begins with `lead`.
std::int64_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// File bytes of a UTF-16 character whose UTF-8 form has `length` bytes: a
// surrogate pair for the four-byte characters beyond U+FFFF, one code unit
// for every other.
std::int64_t Utf16Bytes(std::int64_t length) {
    return length == 4 ? 4 : 2;
}

}  // namespace

FileText::FileText(std::string fileBytes, text::FileEncoding encoding) : encoding_(encoding) {
    fileSize_ = static_cast<std::int64_t>(fileBytes.size());
    const std::string_view head = std::string_view(fileBytes).substr(0, 4);
    const int mark = text::KeepsUtf8Text(encoding) ? text::ByteOrderMarkLength(encoding, head) : 0;
    if (!isUtf16()) {
        bytes_ = std::move(fileBytes);
        begin_ = mark;
        return;
    }

    const bool bigEndian = encoding == text::FileEncoding::Utf16Be;
    const char* const data = fileBytes.data();
    const char* const first = data + mark;
    const char* const end = data + fileBytes.size();
    const char* const pairedEnd = first + ((end - first) & ~std::ptrdiff_t{1});
    const bool oddByte = pairedEnd != end;

    // Measured first, so that the text takes exactly its size. ASCII, most
    // of a text, is one byte per code unit without decoding.
    const auto unitAt = [bigEndian](const char* at) {
        const auto first = static_cast<unsigned char>(at[0]);
        const auto second = static_cast<unsigned char>(at[1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::size_t size = oddByte ? Utf8Length(ReplacementCharacter) : 0;
    for (const char* at = first; at < pairedEnd;) {
        if (unitAt(at) < 0x80) {
            ++size;
            at += 2;
            continue;
        }
        std::size_t length = 0;
        size += Utf8Length(text::DecodeUtf16(at, pairedEnd, bigEndian, length));
        at += length;
    }
    bytes_.resize(size);
    checkpoints_.reserve(static_cast<std::size_t>((end - first) / CheckpointBytes + 1));
    checkpoints_.push_back({mark, 0});
    char* const textBegin = bytes_.data();
    char* out = textBegin;
    std::string encoded;
    const char* nextCheckpoint = first + CheckpointBytes;
    for (const char* at = first; at < pairedEnd;) {
        if (at >= nextCheckpoint) {
            checkpoints_.push_back({at - data, out - textBegin});
            nextCheckpoint = at + CheckpointBytes;
        }
        const int unit = unitAt(at);
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
            at += 2;
            continue;
        }
        std::size_t length = 0;
        encoded.clear();
        text::AppendUtf8(encoded, text::DecodeUtf16(at, pairedEnd, bigEndian, length));
        out = std::copy(encoded.begin(), encoded.end(), out);
        at += length;
    }
    if (oddByte) {
        encoded.clear();
        text::AppendUtf8(encoded, ReplacementCharacter);
        std::copy(encoded.begin(), encoded.end(), out);
    }
}

FileText::FileText(int fd, std::int64_t size, text::FileEncoding encoding, Cache cache)
    : fileSize_(std::max<std::int64_t>(size, 0)),
      encoding_(encoding),
      fd_(fd),
      cache_{std::max<std::int64_t>(cache.pageBytes, 1), std::max<std::size_t>(cache.pages, 1)},
      availableSize_(fileSize_) {
    pages_.reserve(cache_.pages + 1);  // a page's bytes stay where they are while it is kept
    if (text::KeepsUtf8Text(encoding) && fileSize_ > 0) {
        char head[4] = {};
        const long got = platform::ReadAt(fd_, head, sizeof head, 0);
        if (got > 0)
            begin_ = text::ByteOrderMarkLength(
                encoding, std::string_view(head, static_cast<std::size_t>(got)));
    }
}

int OpenViewedFile(const std::string& path, std::int64_t& size) {
    const int fd = platform::OpenFileForReading(path);
    if (fd < 0) return -1;
    platform::FileData data;
    if (!platform::FileDataOf(fd, data) || !data.isRegular || data.size < 0) {
        platform::CloseFile(fd);
        return -1;
    }
    size = data.size;
    return fd;
}

FileText::~FileText() {
    if (fd_ >= 0) platform::CloseFile(fd_);
}

std::int64_t FileText::Size() const {
    if (fd_ < 0) return static_cast<std::int64_t>(bytes_.size()) - begin_;
    return std::max<std::int64_t>(availableSize_ - begin_, 0);
}

void FileText::fileEndsAt(std::int64_t fileSize) const {
    if (fileSize >= availableSize_) return;
    availableSize_ = std::max<std::int64_t>(fileSize, 0);
    change_ = FileChange::shrunk;
    // Pages read before may hold bytes the file no longer has.
    pages_.clear();
}

const std::string& FileText::page(std::int64_t index) const {
    Page* oldest = nullptr;
    for (Page& kept : pages_) {
        if (kept.index == index) {
            kept.used = ++useCount_;
            return kept.bytes;
        }
        if (oldest == nullptr || kept.used < oldest->used) oldest = &kept;
    }
    Page* slot = oldest;
    if (pages_.size() < cache_.pages) {
        pages_.emplace_back();
        slot = &pages_.back();
    }
    slot->index = index;
    slot->used = ++useCount_;
    const std::int64_t first = index * cache_.pageBytes;
    const std::int64_t want = std::clamp<std::int64_t>(availableSize_ - first, 0, cache_.pageBytes);
    slot->bytes.resize(static_cast<std::size_t>(want));
    std::int64_t got = 0;
    while (got < want) {
        const long n = platform::ReadAt(fd_, slot->bytes.data() + got,
                                        static_cast<std::size_t>(want - got), first + got);
        if (n <= 0) break;  // the file is shorter now, or cannot be read there
        got += n;
    }
    slot->bytes.resize(static_cast<std::size_t>(got));
    if (got < want) {
        const std::int64_t end = first + got;
        fileEndsAt(end);
        // fileEndsAt() dropped every page; this one holds what is there.
        pages_.push_back(Page{index, ++useCount_, {}});
        std::string& bytes = pages_.back().bytes;
        bytes.resize(static_cast<std::size_t>(got));
        if (got > 0) {
            const long n =
                platform::ReadAt(fd_, bytes.data(), static_cast<std::size_t>(got), first);
            bytes.resize(static_cast<std::size_t>(std::max<long>(n, 0)));
        }
        return bytes;
    }
    return slot->bytes;
}

void FileText::Read(std::int64_t offset, std::int64_t length, std::string& out) const {
    out.clear();
    const std::int64_t size = Size();
    offset = std::clamp<std::int64_t>(offset, 0, size);
    length = std::clamp<std::int64_t>(length, 0, size - offset);
    if (length == 0) return;
    if (fd_ < 0) {
        out.assign(bytes_, static_cast<std::size_t>(begin_ + offset),
                   static_cast<std::size_t>(length));
        return;
    }
    out.reserve(static_cast<std::size_t>(length));
    std::int64_t at = offset + begin_;
    const std::int64_t end = at + length;
    while (at < end) {
        const std::int64_t index = at / cache_.pageBytes;
        const std::string& bytes = page(index);
        const std::int64_t within = at - index * cache_.pageBytes;
        if (within >= static_cast<std::int64_t>(bytes.size())) break;  // the file ended early
        const std::int64_t take =
            std::min<std::int64_t>(end - at, static_cast<std::int64_t>(bytes.size()) - within);
        out.append(bytes, static_cast<std::size_t>(within), static_cast<std::size_t>(take));
        at += take;
    }
}

std::string FileText::Copy(std::int64_t offset, std::int64_t length) const {
    std::string out;
    Read(offset, length, out);
    return out;
}

char FileText::ByteAt(std::int64_t offset) const {
    if (offset < 0 || offset >= Size()) return 0;
    if (fd_ < 0) return bytes_[static_cast<std::size_t>(begin_ + offset)];
    const std::int64_t at = offset + begin_;
    const std::string& bytes = page(at / cache_.pageBytes);
    const std::int64_t within = at % cache_.pageBytes;
    return within < static_cast<std::int64_t>(bytes.size())
               ? bytes[static_cast<std::size_t>(within)]
               : 0;
}

std::int64_t FileText::FindLineFeed(std::int64_t from, std::int64_t limit) const {
    limit = std::min(limit, Size());
    from = std::max<std::int64_t>(from, 0);
    if (from >= limit) return limit;
    if (fd_ < 0) {
        const char* const base = bytes_.data() + begin_;
        const void* feed = std::memchr(base + from, '\n', static_cast<std::size_t>(limit - from));
        return feed != nullptr ? static_cast<const char*>(feed) - base : limit;
    }
    for (std::int64_t at = from + begin_; at < limit + begin_;) {
        const std::int64_t index = at / cache_.pageBytes;
        const std::string& bytes = page(index);
        const std::int64_t within = at - index * cache_.pageBytes;
        const std::int64_t stop = std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()),
                                                         limit + begin_ - index * cache_.pageBytes);
        if (within >= stop) break;
        const void* feed =
            std::memchr(bytes.data() + within, '\n', static_cast<std::size_t>(stop - within));
        if (feed != nullptr)
            return index * cache_.pageBytes + (static_cast<const char*>(feed) - bytes.data()) -
                   begin_;
        at = index * cache_.pageBytes + stop;
    }
    return std::min(limit, Size());
}

std::int64_t FileText::LineStartBefore(std::int64_t before, std::int64_t floor) const {
    floor = std::max<std::int64_t>(floor, 0);
    before = std::min(before, Size());
    if (before <= floor) return floor;
    if (fd_ < 0) {
        const char* const base = bytes_.data() + begin_;
        const void* feed = memrchr(base + floor, '\n', static_cast<std::size_t>(before - floor));
        return feed != nullptr ? static_cast<const char*>(feed) - base + 1 : floor;
    }
    for (std::int64_t at = before + begin_; at > floor + begin_;) {
        const std::int64_t index = (at - 1) / cache_.pageBytes;
        const std::string& bytes = page(index);
        const std::int64_t pageStart = index * cache_.pageBytes;
        const std::int64_t low = std::max<std::int64_t>(floor + begin_ - pageStart, 0);
        const std::int64_t high = std::min<std::int64_t>(at - pageStart, bytes.size());
        if (high > low) {
            const void* feed =
                memrchr(bytes.data() + low, '\n', static_cast<std::size_t>(high - low));
            if (feed != nullptr)
                return pageStart + (static_cast<const char*>(feed) - bytes.data()) + 1 - begin_;
        }
        at = pageStart;
    }
    return floor;
}

long FileText::ReadFileAt(char* buffer, std::size_t length, std::int64_t offset) const {
    if (fd_ < 0) return -1;
    return platform::ReadAt(fd_, buffer, length, offset);
}

std::size_t FileText::ExtraBytes() const {
    std::size_t pages = 0;
    for (const Page& kept : pages_) pages += kept.bytes.capacity();
    return checkpoints_.capacity() * sizeof(Checkpoint) + pages;
}

FileChange FileText::CheckFile() {
    if (fd_ < 0) return change_;
    platform::FileData data;
    if (platform::FileDataOf(fd_, data)) {
        if (data.size < availableSize_) fileEndsAt(data.size);
        if (change_ == FileChange::none && data.size > fileSize_) change_ = FileChange::grown;
        if (data.links == 0 && change_ != FileChange::shrunk) change_ = FileChange::vanished;
    }
    return change_;
}

const FileText::Checkpoint& FileText::checkpointBefore(std::int64_t offset, bool byFile) const {
    const auto after =
        std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
                         [byFile](std::int64_t value, const Checkpoint& checkpoint) {
                             return value < (byFile ? checkpoint.file : checkpoint.text);
                         });
    return after == checkpoints_.begin() ? checkpoints_.front() : *(after - 1);
}

std::int64_t FileText::TextOffset(std::int64_t fileOffset) const {
    const std::int64_t textSize = Size();
    if (!isUtf16()) return std::clamp<std::int64_t>(fileOffset - begin_, 0, textSize);
    if (fileOffset >= fileSize_) return textSize;
    const Checkpoint& from = checkpointBefore(fileOffset, true);
    std::int64_t file = from.file;
    std::int64_t at = from.text;
    while (at < textSize) {
        const std::int64_t length =
            SequenceLength(static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at)]));
        const std::int64_t step = Utf16Bytes(length);
        if (file + step > fileOffset) break;
        file += step;
        at += length;
    }
    return at;
}

std::int64_t FileText::FileOffset(std::int64_t textOffset) const {
    const std::int64_t textSize = Size();
    textOffset = std::clamp<std::int64_t>(textOffset, 0, textSize);
    if (!isUtf16()) return textOffset + begin_;
    const Checkpoint& from = checkpointBefore(textOffset, false);
    std::int64_t file = from.file;
    std::int64_t at = from.text;
    while (at < textOffset) {
        const std::int64_t length =
            SequenceLength(static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at)]));
        file += Utf16Bytes(length);
        at += length;
    }
    return std::min(file, fileSize_);
}

void RangesToFileOffsets(const FileText& file, std::vector<CommentRange>& ranges) {
    if (!text::KeepsUtf8Text(file.Encoding())) return;
    for (CommentRange& range : ranges) {
        range.start = file.FileOffset(range.start);
        range.end = file.FileOffset(range.end + 1) - 1;
    }
}

std::int64_t KeptTextFileOffset(const search::SearchHit& hit, text::FileEncoding encoding) {
    if (!text::KeepsUtf8Text(encoding)) return hit.offset - hit.startColumn;
    const std::string_view kept = hit.lineText();
    const std::size_t before =
        text::Utf8CharacterOffset(kept, static_cast<std::size_t>(std::max(hit.startColumn, 0)));
    if (encoding == text::FileEncoding::Utf8) return hit.offset - static_cast<std::int64_t>(before);
    std::int64_t fileBytes = 0;
    for (std::size_t at = 0; at < before;) {
        std::size_t length = 0;
        text::DecodeUtf8(kept.data() + at, kept.data() + kept.size(), length);
        fileBytes += Utf16Bytes(static_cast<std::int64_t>(length));
        at += length;
    }
    return hit.offset - fileBytes;
}

LineComments::LineComments(const HilightRuleSet& rules, std::span<const CommentRange> fileRanges,
                           std::string_view line, std::int64_t lineFileOffset,
                           text::FileEncoding encoding)
    : lineOffset_(lineFileOffset), fileRanges_(fileRanges) {
    if (text::CodeUnitBytes(encoding) != 2) return;
    converted_ = true;
    lineOffset_ = 0;
    if (fileRanges.empty()) return;

    // Where each character of the line begins, in the file and in the line.
    std::vector<std::int64_t> fileStarts;
    std::vector<std::int64_t> lineStarts;
    std::int64_t file = lineFileOffset;
    for (std::size_t at = 0; at < line.size();) {
        fileStarts.push_back(file);
        lineStarts.push_back(static_cast<std::int64_t>(at));
        std::size_t length = 0;
        text::DecodeUtf8(line.data() + at, line.data() + line.size(), length);
        file += Utf16Bytes(static_cast<std::int64_t>(length));
        at += length;
    }
    const std::int64_t lineFileEnd = file;
    const auto lineSize = static_cast<std::int64_t>(line.size());
    // Offsets before and behind the line keep their distance to it, so the
    // ranges stay in order; inside, an offset within a character (the last
    // byte of a closing marker) is that character's last byte.
    const auto toLine = [&](std::int64_t offset) -> std::int64_t {
        if (offset < lineFileOffset) return offset - lineFileOffset;
        if (offset >= lineFileEnd) return lineSize + (offset - lineFileEnd);
        const auto k = static_cast<std::size_t>(
            std::upper_bound(fileStarts.begin(), fileStarts.end(), offset) - fileStarts.begin() -
            1);
        if (fileStarts[k] == offset) return lineStarts[k];
        return (k + 1 < lineStarts.size() ? lineStarts[k + 1] : lineSize) - 1;
    };
    const std::span<const CommentRange> relevant = CommentRangesOfLine(
        rules, fileRanges, lineFileOffset, static_cast<std::size_t>(lineFileEnd - lineFileOffset));
    own_.reserve(relevant.size());
    for (const CommentRange& range : relevant)
        own_.push_back({toLine(range.start), toLine(range.end)});
}

}  // namespace viewer
