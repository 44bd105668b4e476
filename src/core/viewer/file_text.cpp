// The viewer's text of a file: the conversion of UTF-16 to UTF-8, and the
// checkpoints between file offsets and text offsets.
#include "core/viewer/file_text.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/base/unicode_text.h"
#include "core/search/file_result.h"
#include "core/viewer/line_colouriser.h"
#include "platform/file_system.h"

namespace viewer {
namespace {

// Serves a file's text for display, either whole from memory or page by page from an open
// descriptor, and maps between offsets in the file and in the text. UTF-16 passes through a
// converter that leaves checkpoints behind; a page read converts the bytes between two of them,
// and an offset is translated by walking characters on from the nearest one. The page cache, the
// known sizes and the change seen are shared by the const reads, so a read that meets a shorter
// file shrinks the text for later calls. Helpers carry comment ranges and search hits between the
// two kinds of offset.
constexpr char32_t ReplacementCharacter = 0xFFFD;

// Bytes of the character of valid UTF-8 that begins with `lead`.
std::int64_t SequenceLength(unsigned char lead) {
    // The lead must be the first byte of a character: a continuation byte (0x80 to 0xBF) falls
    // through to 1 and would put a walk out of step. A zero byte also gives 1, so a walk over
    // missing text still moves on.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// File bytes of a UTF-16 character whose UTF-8 form has `length` bytes: a
// surrogate pair for the four-byte characters beyond U+FFFF, one code unit
// for every other.
std::int64_t Utf16Bytes(std::int64_t length) {
    // U+FFFD in place of an unpaired surrogate has three bytes and so counts as the one code unit
    // it came from. An odd last byte also became U+FFFD and is counted as two here, one more than
    // the file has; FileOffset() cuts that off.
    return length == 4 ? 4 : 2;
}

}  // namespace

// The spacing is at least one code unit, so each checkpoint lies beyond the one before. The
// checkpoint at `start` is placed at once, which means that even an empty file has one.
Utf16Conversion::Utf16Conversion(bool bigEndian, std::int64_t start, std::int64_t checkpointBytes)
    : bigEndian_(bigEndian),
      checkpointBytes_(std::max<std::int64_t>(checkpointBytes, 2)),
      file_(start),
      nextCheckpoint_(start + checkpointBytes_) {
    checkpoints_.push_back({start, 0});
}

// `file_` moves on with each character, while `text_` is brought up to date at the end of the
// call. In between, the text offset is `text_` plus what has been written since `begin`.
const char* Utf16Conversion::convert(const char* p, const char* end, bool last, std::string& out) {
    // Written in place, with room for the most a code unit can give (three
    // bytes), cut to what was written at the end.
    const std::size_t base = out.size();
    // A surrogate pair gives four bytes for two code units, well within the six reserved for them.
    // The writes through `w` are unchecked, so this bound must hold for whatever the loop writes.
    out.resize(base + static_cast<std::size_t>(end - p) / 2 * 3 + 4);
    char* const begin = out.data() + base;
    char* w = begin;
    const int lowByte = bigEndian_ ? 1 : 0;
    std::string encoded;
    while (end - p >= 2) {
        // Checked between characters, so a checkpoint cannot split one. With a start of 2 and a
        // spacing of 1024 the first is due at 1026; if a surrogate pair fills bytes 1024 to 1027,
        // it is placed at 1028 and the next is due at 2052.
        if (file_ >= nextCheckpoint_) {
            checkpoints_.push_back({file_, text_ + (w - begin)});
            nextCheckpoint_ = file_ + checkpointBytes_;
        }
        // ASCII, most of a text, is one byte per code unit without decoding:
        // a run of it, up to the next checkpoint.
        const std::int64_t units = std::min<std::int64_t>(
            (end - p) / 2, std::max<std::int64_t>((nextCheckpoint_ - file_ + 1) / 2, 1));
        // The distance is rounded up to whole code units: with 5 bytes to the next checkpoint the
        // run covers 3 units, 6 bytes, and so ends at the first place where the checkpoint may go.
        const char* const runEnd = p + 2 * units;
        const char* q = p;
        while (q < runEnd && q[1 - lowByte] == 0 && static_cast<unsigned char>(q[lowByte]) < 0x80) {
            *w++ = q[lowByte];
            q += 2;
        }
        file_ += q - p;
        p = q;
        // A run that went through to its end goes back to the top, where a due checkpoint is
        // placed or the block is found used up. Otherwise `p` stands at a code unit that is not
        // ASCII.
        if (q == runEnd) continue;
        // A high surrogate at the block's end waits for its other half.
        const auto high = static_cast<unsigned char>(p[1 - lowByte]);
        // High bytes 0xD8 to 0xDB mark a high surrogate. With `last` set nothing more will come,
        // so it is decoded alone instead of being held back.
        if (!last && high >= 0xD8 && high < 0xDC && end - p < 4) break;
        std::size_t length = 0;
        encoded.clear();
        text::AppendUtf8(encoded, text::DecodeUtf16(p, end, bigEndian_, length));
        w = std::copy(encoded.begin(), encoded.end(), w);
        file_ += static_cast<std::int64_t>(length);
        p += length;
    }
    text_ += w - begin;
    // Earlier contents of `out` below `base` are untouched; the unused part of the room is
    // dropped, so that the size of `out` is again the true length.
    out.resize(base + static_cast<std::size_t>(w - begin));
    return p;
}

// At most three bytes are carried over: a high surrogate and half of the next code unit. In
// little-endian order, a block ending in 3D and a next one of D8 00 DE join to 3D D8 00 DE, one
// character of four UTF-8 bytes.
void Utf16Conversion::Feed(std::string_view fileBytes, std::string& out) {
    // With nothing carried, the block is converted where it lies, without a copy.
    if (carry_.empty()) {
        const char* const end = fileBytes.data() + fileBytes.size();
        const char* rest = convert(fileBytes.data(), end, false, out);
        carry_.assign(rest, end);
        return;
    }
    carry_.append(fileBytes);
    // The bytes are moved out of `carry_` first because `rest` points into them, and `carry_` is
    // assigned from that range below.
    const std::string joined = std::move(carry_);
    const char* const end = joined.data() + joined.size();
    const char* rest = convert(joined.data(), end, false, out);
    carry_.assign(rest, end);
}

void Utf16Conversion::Finish(std::string& out) {
    const char* const end = carry_.data() + carry_.size();
    const char* rest = convert(carry_.data(), end, true, out);
    // With `last` set, convert() stops only when fewer than two bytes remain, so a single byte is
    // all that can be left.
    if (rest != end) {  // an odd last byte
        const std::size_t before = out.size();
        text::AppendUtf8(out, ReplacementCharacter);
        text_ += static_cast<std::int64_t>(out.size() - before);
        file_ += 1;
    }
    // Emptied so that a second call adds nothing more.
    carry_.clear();
}

// `fileSize_` and the mark are taken before the bytes are moved away. A UTF-8 mark stays in
// `bytes_` and is skipped through `begin_`. A UTF-16 mark is not converted at all: `begin_` stays
// 0 and the first checkpoint starts behind the mark.
FileText::FileText(std::string fileBytes, text::FileEncoding encoding) : encoding_(encoding) {
    fileSize_ = static_cast<std::int64_t>(fileBytes.size());
    const std::string_view head = std::string_view(fileBytes).substr(0, 4);
    const int mark = text::KeepsUtf8Text(encoding) ? text::ByteOrderMarkLength(encoding, head) : 0;
    if (!isUtf16()) {
        bytes_ = std::move(fileBytes);
        begin_ = mark;
        return;
    }
    Utf16Conversion conversion(encoding == text::FileEncoding::Utf16Be, mark, CheckpointBytes);
    bytes_.reserve(fileBytes.size() / 2 + 4);
    conversion.Feed(std::string_view(fileBytes).substr(static_cast<std::size_t>(mark)), bytes_);
    conversion.Finish(bytes_);
    checkpoints_ = std::move(conversion.Checkpoints());
}

// Both cache limits are raised to at least 1: pageOf() divides by the page's bytes, and page()
// needs a slot to replace when the cache is full.
FileText::FileText(int fd, std::int64_t size, text::FileEncoding encoding, Cache cache)
    : fileSize_(std::max<std::int64_t>(size, 0)),
      encoding_(encoding),
      fd_(fd),
      cache_{std::max<std::int64_t>(cache.pageBytes, 1), std::max<std::size_t>(cache.pages, 1)},
      availableSize_(fileSize_) {
    pages_.reserve(cache_.pages + 1);  // a page's bytes stay where they are while it is kept
    // The time is noted before the first bytes are read, so that a later write shows in
    // CheckFile() as a different time.
    noteLastWrite();
    if (text::KeepsUtf8Text(encoding) && fileSize_ > 0) {
        char head[4] = {};
        // If this read fails or gives nothing, `begin_` stays 0 and the text starts at the file's
        // first byte.
        const long got = platform::ReadAt(fd_, head, sizeof head, 0);
        if (got > 0)
            begin_ = text::ByteOrderMarkLength(
                encoding, std::string_view(head, static_cast<std::size_t>(got)));
    }
}

// `availableSize_` and `checkpointsPerPage_` are worked out from `fileSize_` and `cache_`, which
// must stay declared before them in the class. Pages of 64 KiB and checkpoints every 1024 bytes
// give 64 checkpoints a page.
FileText::FileText(int fd, std::int64_t size, text::FileEncoding encoding,
                   std::vector<TextCheckpoint> checkpoints, std::int64_t textSize, Cache cache)
    : fileSize_(std::max<std::int64_t>(size, 0)),
      encoding_(encoding),
      checkpoints_(std::move(checkpoints)),
      fd_(fd),
      cache_{std::max<std::int64_t>(cache.pageBytes, 1), std::max<std::size_t>(cache.pages, 1)},
      availableSize_(fileSize_),
      textSize_(std::max<std::int64_t>(textSize, 0)),
      checkpointsPerPage_(std::max<std::int64_t>(cache_.pageBytes / CheckpointBytes, 1)) {
    pages_.reserve(cache_.pages + 1);
    // pageStart(), readPage() and checkpointBefore() all index or dereference this list, so it
    // must have at least one entry.
    if (checkpoints_.empty()) checkpoints_.push_back({0, 0});
    noteLastWrite();
}

// Seconds and nanoseconds are joined in one number, the same way as in CheckFile(), which compares
// the two. If the file's data cannot be had, `lastWrite_` keeps its value.
void FileText::noteLastWrite() {
    platform::FileData data;
    if (platform::FileDataOf(fd_, data))
        lastWrite_ =
            static_cast<std::int64_t>(data.lastWrite) * 1000000000 + data.lastWriteNanoseconds;
}

// The checks are made on the open descriptor, not on the path, so they hold for the very file that
// will be read. A refused file is closed here and `size` is left alone; on success the caller owns
// the descriptor.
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

// On demand the result can get smaller from one call to the next, as any page read may find the
// file shorter. A file with a 3-byte mark cut to 2 bytes gives 0, not -1.
std::int64_t FileText::Size() const {
    if (fd_ < 0) return static_cast<std::int64_t>(bytes_.size()) - begin_;
    if (isUtf16()) return textSize_;
    return std::max<std::int64_t>(availableSize_ - begin_, 0);
}

void FileText::noteChange(FileChange change) const {
    // From the least to the worst.
    constexpr FileChange Order[] = {FileChange::none,       FileChange::grown,
                                    FileChange::vanished,   FileChange::changed,
                                    FileChange::unreadable, FileChange::shrunk};
    // The rank is the place in `Order`, as the enum's own order is a different one: `shrunk` comes
    // second there but is the worst here. Since a change must rank higher to be taken, `grown`
    // after `shrunk` has no effect.
    const auto rank = [&](FileChange kind) {
        return std::find(std::begin(Order), std::end(Order), kind) - std::begin(Order);
    };
    if (rank(change) > rank(change_)) change_ = change;
}

void FileText::ReadFailedAt(std::int64_t fileOffset, std::int64_t textEnd) {
    if (fd_ >= 0) fileEndsAt(fileOffset, FileChange::unreadable, textEnd);
}

void FileText::fileEndsAt(std::int64_t fileSize, FileChange change, std::int64_t textEnd) const {
    // The available size only ever goes down. A call that brings nothing shorter leaves the pages
    // and the change as they are, which readPage() relies on for the file's last page.
    if (fileSize >= availableSize_) return;
    availableSize_ = std::max<std::int64_t>(fileSize, 0);
    noteChange(change);
    if (isUtf16()) {
        // Without a known end, the text ends at the last checkpoint the file
        // still reaches.
        const Checkpoint& last = checkpointBefore(availableSize_, true);
        // With checkpoints at file 2, text 0 and file 1026, text 512, a file cut to 1500 bytes has
        // its text end at 512.
        textSize_ = std::min(textSize_, textEnd >= 0 ? textEnd : last.text);
    }
    // Pages read before may hold bytes the file no longer has.
    pages_.clear();
    ++changesSeen_;
}

// Pages of a file read as it is are aligned to file offsets, mark included: with a 3-byte mark and
// pages of 65536 bytes, text offset 65533 is the first of page 1. For UTF-16 the last checkpoint
// at or before the offset decides: number 130 with 64 a page lies in page 2.
std::int64_t FileText::pageOf(std::int64_t textOffset) const {
    if (!isUtf16()) return (textOffset + begin_) / cache_.pageBytes;
    const auto after = std::upper_bound(
        checkpoints_.begin(), checkpoints_.end(), textOffset,
        [](std::int64_t value, const Checkpoint& checkpoint) { return value < checkpoint.text; });
    const auto k = std::max<std::int64_t>(after - checkpoints_.begin() - 1, 0);
    return k / checkpointsPerPage_;
}

std::int64_t FileText::pageStart(std::int64_t index) const {
    // Page 0 starts at -3 for a 3-byte mark, so text offset 0 falls on byte 3 of the page and
    // callers skip the mark without a special case.
    if (!isUtf16()) return index * cache_.pageBytes - begin_;
    return checkpoints_[static_cast<std::size_t>(index * checkpointsPerPage_)].text;
}

bool FileText::readPage(std::int64_t index, std::string& bytes) const {
    std::int64_t first = index * cache_.pageBytes;
    std::int64_t end = first + cache_.pageBytes;
    if (isUtf16()) {
        const auto k = static_cast<std::size_t>(index * checkpointsPerPage_);
        const auto next = k + static_cast<std::size_t>(checkpointsPerPage_);
        first = checkpoints_[k].file;
        end = next < checkpoints_.size() ? checkpoints_[next].file : fileSize_;
    }
    // Bytes known to be gone are not asked for; a page wholly beyond the available size wants 0
    // bytes and comes out empty.
    const std::int64_t want =
        std::clamp<std::int64_t>(std::min(end, availableSize_) - first, 0, end - first);
    std::string raw(static_cast<std::size_t>(want), '\0');
    std::int64_t got = 0;
    bool failed = false;
    // A read may return fewer bytes than asked for, so it is repeated from where it stopped until
    // the page is full, the file ends or an error comes.
    while (got < want) {
        const long n = platform::ReadAt(fd_, raw.data() + got, static_cast<std::size_t>(want - got),
                                        first + got);
        failed = n < 0;
        if (n <= 0) break;  // the file is shorter now, or cannot be read there
        got += n;
    }
    raw.resize(static_cast<std::size_t>(got));
    const bool whole = got == end - first;
    if (!isUtf16()) {
        bytes = std::move(raw);
    } else {
        bytes.clear();
        // The checkpoints of this conversion are not needed, so the spacing is made huge. Half the
        // maximum leaves room for adding `first` without overflow.
        Utf16Conversion conversion(encoding_ == text::FileEncoding::Utf16Be, first,
                                   std::numeric_limits<std::int64_t>::max() / 2);
        // A page ends where a character ends (an unpaired high surrogate
        // among them): nothing of it waits for the next page.
        conversion.Feed(raw, bytes);
        conversion.Finish(bytes);
        // A file written since its conversion may give another text: the
        // page keeps to its place between the checkpoints, and a shorter
        // one ends the reads that reach its end.
        const auto k = static_cast<std::size_t>((index + 1) * checkpointsPerPage_);
        // The text bytes this page must fill, up to the first checkpoint of the next page or, for
        // the last page, to the text's end.
        const std::int64_t span =
            (k < checkpoints_.size() ? checkpoints_[k].text : textSize_) - pageStart(index);
        if (whole && static_cast<std::int64_t>(bytes.size()) != span)
            noteChange(FileChange::changed);
        if (static_cast<std::int64_t>(bytes.size()) > span)
            bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(span, 0)));
    }
    if (failed) {
        // The text ends with what the page holds.
        fileEndsAt(first + got, FileChange::unreadable,
                   pageStart(index) + static_cast<std::int64_t>(bytes.size()));
    } else if (!whole) {
        // The last page of a file read as it is also gets here, being shorter than a full page.
        // For a file of 100000 bytes, page 1 starts at 65536 and gets 34464; the sum equals the
        // available size, so nothing is changed.
        fileEndsAt(first + got);
    }
    return whole;
}

// The reference holds until the next call that has to read a page, or until the pages are dropped.
// Callers therefore finish with one page before they ask for another.
const std::string& FileText::page(std::int64_t index) const {
    for (Page& kept : pages_) {
        if (kept.index == index) {
            kept.used = ++useCount_;
            return kept.bytes;
        }
    }
    // Read into a local string before a slot is chosen, because the read may clear `pages_` and
    // leave a slot pointer dangling.
    std::string bytes;
    readPage(index, bytes);  // a file found shorter drops every page kept
    Page* slot = nullptr;
    if (pages_.size() < cache_.pages) {
        slot = &pages_.emplace_back();  // room reserved: the other pages stay where they are
    } else {
        // The cache is full, so the page used longest ago is overwritten in place; `used` grows
        // with every access and so gives the order.
        slot = &*std::min_element(pages_.begin(), pages_.end(),
                                  [](const Page& a, const Page& b) { return a.used < b.used; });
    }
    slot->index = index;
    slot->used = ++useCount_;
    slot->bytes = std::move(bytes);
    return slot->bytes;
}

void FileText::Read(std::int64_t offset, std::int64_t length, std::string& out) const {
    out.clear();
    const std::int64_t size = Size();
    // The offset is clamped first, so that `size - offset` cannot be negative and `offset +
    // length` cannot go beyond the size.
    offset = std::clamp<std::int64_t>(offset, 0, size);
    length = std::clamp<std::int64_t>(length, 0, size - offset);
    if (length == 0) return;
    if (fd_ < 0) {
        out.assign(bytes_, static_cast<std::size_t>(begin_ + offset),
                   static_cast<std::size_t>(length));
        return;
    }
    out.reserve(static_cast<std::size_t>(length));
    std::int64_t at = offset;
    const std::int64_t end = offset + length;
    while (at < end) {
        const std::int64_t index = pageOf(at);
        const std::string& bytes = page(index);
        const std::int64_t within = at - pageStart(index);
        // The size was taken before the pages were read, so a page may now hold less than
        // expected; `out` then has fewer bytes than asked for.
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

// Gives 0 outside the text and also where the file turned out shorter during this very read, so a
// 0 is not proof of a zero byte in the file.
char FileText::ByteAt(std::int64_t offset) const {
    if (offset < 0 || offset >= Size()) return 0;
    if (fd_ < 0) return bytes_[static_cast<std::size_t>(begin_ + offset)];
    const std::int64_t index = pageOf(offset);
    const std::string& bytes = page(index);
    const std::int64_t within = offset - pageStart(index);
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
    for (std::int64_t at = from; at < limit;) {
        const std::int64_t index = pageOf(at);
        const std::string& bytes = page(index);
        const std::int64_t start = pageStart(index);
        const std::int64_t within = at - start;
        const std::int64_t stop =
            std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), limit - start);
        if (within >= stop) break;
        const void* feed =
            std::memchr(bytes.data() + within, '\n', static_cast<std::size_t>(stop - within));
        if (feed != nullptr) return start + (static_cast<const char*>(feed) - bytes.data());
        // Either the start of the next page or `limit`, which ends the loop.
        at = start + stop;
    }
    // The size is asked for again, since reading the pages may have shortened the text below the
    // limit worked out at the start.
    return std::min(limit, Size());
}

// In "ab\ncd\n" a `before` of 5 finds the feed at 2 and gives 3, the start of "cd"; a `before` of
// 6 finds the feed at 5 and gives 6. To step back from a line's start, a caller must leave out the
// feed just before it.
std::int64_t FileText::LineStartBefore(std::int64_t before, std::int64_t floor) const {
    floor = std::max<std::int64_t>(floor, 0);
    before = std::min(before, Size());
    if (before <= floor) return floor;
    if (fd_ < 0) {
        const char* const base = bytes_.data() + begin_;
        const void* feed = memrchr(base + floor, '\n', static_cast<std::size_t>(before - floor));
        return feed != nullptr ? static_cast<const char*>(feed) - base + 1 : floor;
    }
    for (std::int64_t at = before; at > floor;) {
        // `at` is exclusive, so the page is that of the byte before it; at a page's first byte
        // this is already the page before.
        const std::int64_t index = pageOf(at - 1);
        const std::string& bytes = page(index);
        const std::int64_t start = pageStart(index);
        const std::int64_t low = std::max<std::int64_t>(floor - start, 0);
        const std::int64_t high =
            std::min<std::int64_t>(at - start, static_cast<std::int64_t>(bytes.size()));
        if (high > low) {
            const void* feed =
                memrchr(bytes.data() + low, '\n', static_cast<std::size_t>(high - low));
            if (feed != nullptr) return start + (static_cast<const char*>(feed) - bytes.data()) + 1;
        }
        if (start >= at) break;  // a page cut short by a file that ended early
        at = start;
    }
    return floor;
}

// Takes a file offset, not a text offset, and touches nothing but `fd_`, which keeps its value
// after construction. That is what lets another thread call it during reads here.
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
        // Measured against what is still available, not the size at opening, so the same cut is
        // not handled again on each call.
        if (data.size < availableSize_) fileEndsAt(data.size);
        const std::int64_t lastWrite =
            static_cast<std::int64_t>(data.lastWrite) * 1000000000 + data.lastWriteNanoseconds;
        // Any difference counts, also a time set back. `changed` is noted only at the size the
        // file had when opened; other sizes are told by `shrunk` or `grown`.
        if (lastWrite != lastWrite_) {
            // Written since: pages read before may hold bytes it no longer has.
            lastWrite_ = lastWrite;
            pages_.clear();
            ++changesSeen_;
            if (data.size == fileSize_) noteChange(FileChange::changed);
        }
        // Growth is only reported: the sizes stay as they are, so the added bytes do not become
        // part of the text.
        if (data.size > fileSize_) noteChange(FileChange::grown);
        // An open file without links has been deleted, though its bytes can still be read through
        // the descriptor.
        if (data.links == 0) noteChange(FileChange::vanished);
    }
    return change_;
}

const FileText::Checkpoint& FileText::checkpointBefore(std::int64_t offset, bool byFile) const {
    const auto after =
        std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
                         [byFile](std::int64_t value, const Checkpoint& checkpoint) {
                             return value < (byFile ? checkpoint.file : checkpoint.text);
                         });
    // An offset before the first checkpoint, such as one inside the byte-order mark, gets the
    // first one.
    return after == checkpoints_.begin() ? checkpoints_.front() : *(after - 1);
}

// With a checkpoint at file 2, text 0 and characters of 1, 3 and 4 UTF-8 bytes, file offset 7
// walks to file 4, text 1, then to file 6, text 4. The next step would reach 10, beyond 7, so the
// result is 4, the start of the character that holds the offset.
std::int64_t FileText::TextOffset(std::int64_t fileOffset) const {
    const std::int64_t textSize = Size();
    if (!isUtf16()) return std::clamp<std::int64_t>(fileOffset - begin_, 0, textSize);
    if (fileOffset >= fileSize_) return textSize;
    const Checkpoint& from = checkpointBefore(fileOffset, true);
    std::int64_t file = from.file;
    std::int64_t at = from.text;
    while (at < textSize) {
        const std::int64_t length = SequenceLength(static_cast<unsigned char>(ByteAt(at)));
        const std::int64_t step = Utf16Bytes(length);
        if (file + step > fileOffset) break;
        file += step;
        at += length;
    }
    return at;
}

// For the same three characters, text offset 2 lies inside the second; the walk stops once it is
// at or past the offset, at text 4, and gives file offset 6.
std::int64_t FileText::FileOffset(std::int64_t textOffset) const {
    const std::int64_t textSize = Size();
    textOffset = std::clamp<std::int64_t>(textOffset, 0, textSize);
    if (!isUtf16()) return textOffset + begin_;
    const Checkpoint& from = checkpointBefore(textOffset, false);
    std::int64_t file = from.file;
    std::int64_t at = from.text;
    while (at < textOffset) {
        const std::int64_t length = SequenceLength(static_cast<unsigned char>(ByteAt(at)));
        file += Utf16Bytes(length);
        at += length;
    }
    // In a file of 5 bytes with a 2-byte mark, one character and an odd byte, the walk to the
    // text's end counts 6; the file's size cuts it to 5.
    return std::min(file, fileSize_);
}

void RangesToFileOffsets(const FileText& file, std::vector<CommentRange>& ranges) {
    if (!text::KeepsUtf8Text(file.Encoding())) return;
    for (CommentRange& range : ranges) {
        range.start = file.FileOffset(range.start);
        range.end = file.FileOffset(range.end + 1) - 1;
    }
}

// If the two columns before the hit hold a character of one UTF-8 byte and one of four, a hit at
// offset 100 gives 95 for a UTF-8 file and 94 for UTF-16, where they take 2 and 4 bytes.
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

// Outside UTF-16 the given ranges are kept as a view, not copied, so they must outlive this
// object.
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
    // Entry k of both lists belongs to the same character; both are ascending, which the search in
    // `toLine` needs.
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
        // The last character that begins at or before the offset. For a line at file 100 whose
        // characters have 3, 1 and 1 UTF-8 bytes, offset 105 gives k = 2; it is not that
        // character's start, so the result is the line's last byte, 4.
        const auto k = static_cast<std::size_t>(
            std::upper_bound(fileStarts.begin(), fileStarts.end(), offset) - fileStarts.begin() -
            1);
        if (fileStarts[k] == offset) return lineStarts[k];
        return (k + 1 < lineStarts.size() ? lineStarts[k + 1] : lineSize) - 1;
    };
    // The choice is made while the ranges are still in file offsets, so the line's length must be
    // in file bytes too: 6 in that example, not 5.
    const std::span<const CommentRange> relevant = CommentRangesOfLine(
        rules, fileRanges, lineFileOffset, static_cast<std::size_t>(lineFileEnd - lineFileOffset));
    own_.reserve(relevant.size());
    for (const CommentRange& range : relevant)
        own_.push_back({toLine(range.start), toLine(range.end)});
}

}  // namespace viewer
