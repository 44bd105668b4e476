// FileResult and SearchHit construction, number and date texts.
#include "core/search/file_result.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/base/text_table.h"
#include "platform/clock.h"
#include "platform/text_codec.h"

namespace search {

namespace {
constexpr int ErrorDuringReading = 1243;
constexpr int CannotOpenFolder = 1271;  ///< "Cannot open folder %1 : %2"
constexpr int PermissionDenied = 1272;
constexpr int NoSuchFolder = 1273;  ///< "No such file or directory"
constexpr int SizeTextWidth = 10;
constexpr int HitCountTextWidth = 11;
constexpr std::int64_t LargestShownSize = std::int64_t{1} << 31;  // bytes

// Offset, text pointer and the two int columns take 24 bytes; line (48 bits), lineSize_ (15) and
// columnStored_ (1) fill the last eight. A wider field anywhere makes each kept hit larger.
static_assert(sizeof(SearchHit) == 32, "line and the text's size share eight bytes");

// make() writes a column in this many bytes, column() steps back over them and compactHits()
// counts them, so the three must agree.
constexpr std::size_t StoredColumnBytes = sizeof(std::int64_t);

}  // namespace

std::string ErrorHitText() {
    return platform::Utf8ToAnsi(app::Text(app::MessageGroup, ErrorDuringReading));
}

// Fills the message's placeholders while everything is still UTF-8 and converts the finished text
// once at the end.
std::string FolderErrorText(std::string_view path, int error) {
    // The path may be any bytes: as UTF-8 first, a stray byte standing for its
    // Windows-1252 character, so that it comes out as the name shows.
    std::string text(app::Text(app::MessageGroup, CannotOpenFolder));
    // The usual reasons in the current language, the rare ones as the system says them.
    const std::string reason = error == EACCES || error == EPERM
                                   ? std::string(app::Text(app::MessageGroup, PermissionDenied))
                               : error == ENOENT
                                   ? std::string(app::Text(app::MessageGroup, NoSuchFolder))
                                   : std::string(std::strerror(error));
    // The reason goes in before the path, because a folder name may itself contain "%2": the other
    // way round, a folder "a%2b" would get the reason in the middle of its name.
    const std::size_t reasonAt = text.find("%2");
    if (reasonAt != std::string::npos) text.replace(reasonAt, 2, reason);
    const std::size_t pathAt = text.find("%1");
    if (pathAt != std::string::npos) text.replace(pathAt, 2, platform::LenientUtf8(path));
    return platform::Utf8ToAnsi(text);
}

// Copies nothing. The stored-column mark is cleared because the bytes before the new text are not
// a column, and column() would otherwise read them as one.
void SearchHit::setLineText(std::string_view text) {
    // 0x7FFF is the largest value the 15 bits of lineSize_ hold; a longer text left uncut would
    // have its size wrapped.
    text = text.substr(0, MaxLineTextSize);
    lineBytes_ = text.data();
    lineSize_ = static_cast<std::uint16_t>(text.size());
    columnStored_ = 0;
}

std::int64_t SearchHit::column() const {
    if (!columnStored_) return startColumn;
    std::int64_t stored = 0;
    // Texts are packed without padding, so the stored column may lie at an odd address; memcpy
    // reads it where a cast pointer would need alignment.
    std::memcpy(&stored, lineBytes_ - StoredColumnBytes, StoredColumnBytes);
    return stored;
}

// A store without hits has no Room. After releaseSpareRoom a further hit gets a fresh one here,
// with nothing left of the exact piece, and so goes into new chunks.
HitStore::Room& HitStore::room() {
    if (!room_) room_ = std::make_unique<Room>();
    return *room_;
}

// Takes a slot for the hit, then bytes for its text, each from the exact piece while that has room
// and from the chunks after that. Only the text part of the hit is set: the caller fills in
// offset, columns and line and appends the hit to the list. Chunks are never resized, so earlier
// hits and texts stay where they are.
SearchHit* HitStore::make(std::string_view text, const std::int64_t* column) {
    Room& room = this->room();
    SearchHit* hit = nullptr;
    if (room.exactHitsLeft > 0) {
        hit = room.exactHits++;
        --room.exactHitsLeft;
    } else {
        // Both counts are 0 before the first chunk, so the first hit opens one of 8; the ninth
        // opens one of 16, and so on up to 512, which then repeats.
        if (room.hitsInLastChunk == room.hitChunkCapacity) {
            room.hitChunkCapacity = room.hitChunkCapacity == 0
                                        ? FirstHitChunk
                                        : std::min(2 * room.hitChunkCapacity, LargestHitChunk);
            room.hitChunks.push_back(std::make_unique<SearchHit[]>(room.hitChunkCapacity));
            room.hitsInLastChunk = 0;
        }
        hit = &room.hitChunks.back()[room.hitsInLastChunk++];
    }
    // Cut before the size is worked out, so that the room taken matches the bytes copied below.
    text = text.substr(0, SearchHit::MaxLineTextSize);
    // A stored column goes right before the text.
    const std::size_t size = text.size() + (column != nullptr ? StoredColumnBytes : 0);
    // An empty text with a stored column does not end here, as it still needs its eight bytes.
    if (size == 0) {
        hit->setLineText({});
        return hit;
    }
    char* bytes = nullptr;
    if (room.exactTextLeft >= size) {
        bytes = room.exactText;
        room.exactText += size;
        room.exactTextLeft -= size;
    } else {
        // A text is never split: the unused end of the last chunk is given up, and a text larger
        // than the next chunk gets one of its own size. A first text of 600 bytes opens a chunk of
        // 600 instead of 512, and the next chunk has 1024.
        if (room.textCapacity - room.textUsed < size) {
            room.textCapacity = std::max(room.nextTextChunk, size);
            room.nextTextChunk = std::min(2 * room.nextTextChunk, LargestTextChunk);
            room.textChunks.push_back(std::make_unique_for_overwrite<char[]>(room.textCapacity));
            room.textUsed = 0;
        }
        bytes = room.textChunks.back().get() + room.textUsed;
        room.textUsed += size;
    }
    if (column != nullptr) {
        std::memcpy(bytes, column, StoredColumnBytes);
        bytes += StoredColumnBytes;
    }
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    hit->lineBytes_ = bytes;
    hit->lineSize_ = static_cast<std::uint16_t>(text.size());
    hit->columnStored_ = column != nullptr ? 1 : 0;
    return hit;
}

// Lays the hits first and the texts behind them, since hits need alignment and characters do not.
// An earlier exact piece would be freed here with its hits, hence the rule that the store is
// empty.
void HitStore::reserveExactly(std::size_t hitCount, std::size_t textBytes) {
    // The piece is freed as plain bytes, so no destructor of a hit ever runs.
    static_assert(std::is_trivially_destructible_v<SearchHit>);
    static_assert(alignof(SearchHit) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    const std::size_t hitBytes = hitCount * sizeof(SearchHit);
    exact_ = std::make_unique_for_overwrite<std::byte[]>(hitBytes + textBytes);
    Room& room = this->room();
    room.exactHits = reinterpret_cast<SearchHit*>(exact_.get());
    // The allocation leaves its bytes unset; constructing each hit gives it the defaults make()
    // relies on.
    for (std::size_t i = 0; i < hitCount; ++i) new (room.exactHits + i) SearchHit();
    room.exactHitsLeft = hitCount;
    room.exactText = reinterpret_cast<char*>(exact_.get() + hitBytes);
    room.exactTextLeft = textBytes;
}

// A Room with chunks owns the hits and texts in them, so it is dropped only when everything lies
// in the exact piece.
void HitStore::releaseSpareRoom() {
    if (room_ && room_->hitChunks.empty() && room_->textChunks.empty()) room_.reset();
}

void HitStore::clear() {
    exact_.reset();
    room_.reset();
}

// The caller owns the record. "/a" and "b" give "/a/b" with folderSize_ 2 and nameStart_ 3; "/"
// and "b" give "/b" with both 1. As a '/' always comes before the name, nameStart_ is never 0
// here, and name() can take 0 as "no name".
FileResult* FileResult::NewFile(const std::string& folder, const std::string& name) {
    auto* file = new FileResult;
    file->path.reserve(folder.size() + 1 + name.size());
    file->path = folder;
    if (file->path.empty() || file->path.back() != '/') file->path += '/';
    file->folderSize_ = static_cast<std::uint32_t>(folder.size());
    file->nameStart_ = static_cast<std::uint32_t>(file->path.size());
    file->path += name;
    file->isFile = true;
    return file;
}

FileResult* FileResult::NewHeading(const std::string& text) {
    auto* heading = new FileResult;
    heading->path = text;
    return heading;
}

FileResult* FileResult::NewFolderError(const std::string& path, int error) {
    auto* record = new FileResult;
    record->path = path;
    record->isFile = true;
    record->folderError = true;
    // The folder is the whole path, as the heading it is listed under shows
    // it; the name is its last part (with the '/' a top folder ends in).
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    // The search for the last '/' starts before any trailing ones: for "/a/b/" end is 4, the slash
    // found is at 2 and the name is "b/". For "/" alone nothing follows the slash, so nameStart_
    // stays 0 and the name is empty.
    const std::size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    record->folderSize_ = static_cast<std::uint32_t>(path.size());
    record->nameStart_ = slash == std::string::npos || slash + 1 >= path.size()
                             ? 0
                             : static_cast<std::uint32_t>(slash + 1);
    SearchHit* hit = record->hitStore_.make(FolderErrorText(path, error));
    hit->offset = -1;
    hit->startColumn = -1;
    hit->endColumn = -1;
    // A line of -1 is what isError() tests.
    hit->line = -1;
    record->hits.append(hit);
    return record;
}

std::string_view FileResult::name() const {
    // Only NewFile sets a name; it always starts behind a '/'.
    if (!isFile || nameStart_ == 0) return {};
    // path is public and may have become shorter since; substr throws for a start beyond the end.
    return std::string_view(path).substr(std::min<std::size_t>(nameStart_, path.size()));
}

std::string_view FileResult::folder() const {
    if (!isFile) return path;
    return std::string_view(path).substr(0, folderSize_);
}

FileResult::~FileResult() = default;

SearchHit* FileResult::addHit(std::string_view lineText, std::int64_t offset, int startColumn,
                              int endColumn, std::int64_t line, std::int64_t column) {
    // A column is stored only when it differs: a hit at column 1000 whose kept text starts 255
    // bytes before it has startColumn 255 and stores 1000. The default of -1 stores nothing.
    const bool storeColumn = column >= 0 && column != startColumn;
    SearchHit* hit = hitStore_.make(lineText, storeColumn ? &column : nullptr);
    hit->offset = offset;
    hit->startColumn = startColumn;
    hit->endColumn = endColumn;
    // The field has 48 bits, and a larger number would lose its upper ones. Anything below -1
    // becomes -1 and so marks an error hit.
    hit->line = std::clamp(line, std::int64_t{-1}, SearchHit::MaxLine);
    hits.append(hit);
    return hit;
}

SearchHit* FileResult::addErrorHit() {
    SearchHit* hit = hitStore_.make(ErrorHitText());
    hit->offset = -1;
    hit->startColumn = -1;
    hit->endColumn = -1;
    hit->line = -1;
    hits.append(hit);
    return hit;
}

void FileResult::clearHits() {
    // The list goes first, as it points into the memory the store frees next.
    hits.clear();
    hitStore_.clear();
}

// Sums up the sizes, then copies every hit into a new store of just that size. Pointers to hits
// and views of their texts taken before the call are invalid after it.
void FileResult::compactHits() {
    const long long count = hits.count();
    if (count == 0) return;
    std::size_t textBytes = 0;
    for (long long n = 1; n <= count; ++n) {
        const SearchHit& hit = *hits.at(n);
        // Must count what make() will use. Three hits with 40 bytes of text each, one with a
        // stored column, need 128 bytes behind 96 bytes of hits; a sum too small would send the
        // last text into a chunk and keep the Room alive.
        textBytes += hit.lineText().size() + (hit.columnStored_ ? StoredColumnBytes : 0);
    }
    HitStore store;
    store.reserveExactly(static_cast<std::size_t>(count), textBytes);
    app::PtrList<SearchHit> compacted;
    compacted.reserve(count);
    for (long long n = 1; n <= count; ++n) {
        const SearchHit& old = *hits.at(n);
        const std::int64_t column = old.column();
        SearchHit* hit = store.make(old.lineText(), old.columnStored_ ? &column : nullptr);
        hit->offset = old.offset;
        hit->startColumn = old.startColumn;
        hit->endColumn = old.endColumn;
        hit->line = old.line;
        compacted.append(hit);
    }
    store.releaseSpareRoom();
    hits = std::move(compacted);
    // The old hits and texts are freed here, after the list has stopped pointing at them.
    hitStore_ = std::move(store);
}

void FileResult::setDirectoryData(std::time_t lastWrite, std::time_t lastAccess,
                                  std::time_t creation, std::int64_t fileSize) {
    hasTimes = true;
    lastWriteTime = lastWrite;
    lastAccessTime = lastAccess;
    creationTime = creation;
    size = fileSize;
    // The size column holds 31-bit sizes: from 2 GiB on it shows ten '*'.
    sizeText = size >= LargestShownSize ? std::string(SizeTextWidth, '*')
                                        : NumberText(size, SizeTextWidth);
    lastWriteText = DateText(lastWrite);
    creationText = DateText(creation);
}

// The text is a snapshot: hits added or removed later do not change it until the next call.
std::string_view FileResult::makeHitCountText() {
    hitCountText = NumberText(hits.count(), HitCountTextWidth);
    return hitCountText;
}

// List and store move together, so the hits stay at their addresses and remain valid in the new
// record, which the caller owns. Line count, moreHitsFollow and the viewer's data are not carried
// over and have their defaults in the part.
FileResult* FileResult::takeHitsIntoCopy() {
    auto* part = new FileResult;
    part->hits = std::move(hits);
    part->hitStore_ = std::move(hitStore_);
    hitStore_ = HitStore();
    part->path = path;
    part->nameStart_ = nameStart_;
    part->folderSize_ = folderSize_;
    part->isFile = isFile;
    part->folderError = folderError;
    part->encoding = encoding;
    part->size = size;
    part->hasTimes = hasTimes;
    part->lastWriteTime = lastWriteTime;
    part->creationTime = creationTime;
    part->lastAccessTime = lastAccessTime;
    part->sizeText = sizeText;
    part->lastWriteText = lastWriteText;
    part->creationText = creationText;
    return part;
}

std::string_view FileResult::hitLineText(long long n) const {
    const SearchHit* hit = hits.at(n);
    return hit ? std::string_view(hit->lineText()) : std::string_view();
}
std::int64_t FileResult::hitOffset(long long n) const {
    const SearchHit* hit = hits.at(n);
    return hit ? hit->offset : -1;
}
int FileResult::hitStartColumn(long long n) const {
    const SearchHit* hit = hits.at(n);
    return hit ? hit->startColumn : -1;
}
int FileResult::hitEndColumn(long long n) const {
    const SearchHit* hit = hits.at(n);
    return hit ? hit->endColumn : -1;
}
std::int64_t FileResult::hitLine(long long n) const {
    const SearchHit* hit = hits.at(n);
    return hit ? hit->line : -1;
}

std::string NumberText(std::int64_t value, int width) {
    // The longest 64-bit value, the smallest negative one, takes 20 characters, so to_chars cannot
    // run out of room. It writes no terminating zero; the end pointer bounds the text.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // 1234 in a width of 3 becomes "***" rather than a shortened, wrong number.
    if (end - digits > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<const char*>(digits), end);
}

std::string DateText(std::time_t time) {
    platform::LocalTime local = platform::ToLocalTime(time);
    char text[32];
    // Day, month, hour and minute are padded to two digits and the year to four, so a date with a
    // four-digit year always has 16 characters, as in "05.03.2021,09:07".
    std::snprintf(text, sizeof text, "%02d.%02d.%04d,%02d:%02d", local.day, local.month, local.year,
                  local.hour, local.minute);
    return text;
}

}  // namespace search
