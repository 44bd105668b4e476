// FileResult and SearchHit construction, number and date texts.
#include "search/file_result.h"

#include <cstdio>

#include "app/text_table.h"
#include "platform/clock.h"
#include "platform/text_codec.h"

namespace search {

namespace {
// Builds the records a search hands on (files, headings and error hits) and the texts for their
// sizes, hit counts and dates. NewFile and NewHeading set little more than the paths;
// setDirectoryData and makeHitCountText add the texts later, and takeHitsIntoCopy splits the
// collected hits off into a second record. The creating functions return raw pointers that the
// caller must take over, while a record deletes its own hits.
constexpr int ErrorDuringReading = 1243;
constexpr int SizeTextWidth = 10;
constexpr int HitCountTextWidth = 11;
// Needs its own test in setDirectoryData: 2147483648 has ten digits and would still fit
// SizeTextWidth.
constexpr std::int64_t LargestShownSize = std::int64_t{1} << 31;  // bytes
}  // namespace

SearchHit* NewErrorHit() {
    auto* hit = new SearchHit;
    // Converted because the hit list decodes the text of every hit, errors included, as ANSI.
    hit->lineText = platform::Utf8ToAnsi(app::Text(app::MessageGroup, ErrorDuringReading));
    return hit;
}

FileResult* FileResult::NewFile(const std::string& folder, const std::string& name) {
    auto* file = new FileResult;
    file->name = name;
    file->folder = folder;
    file->path.reserve(folder.size() + 1 + name.size());
    file->path = folder;
    // The folder "/" gives "/a.txt" and "/home" gives "/home/a.txt", without a doubled slash. An
    // empty folder also gives "/a.txt".
    if (file->path.empty() || file->path.back() != '/') file->path += '/';
    file->path += name;
    file->isFile = true;
    return file;
}

FileResult* FileResult::NewHeading(const std::string& text) {
    auto* heading = new FileResult;
    heading->path = text;
    heading->folder = text;
    return heading;
}

FileResult::~FileResult() { app::DeleteEntries(hits); }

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
    // Only these two times get a text; the access time is kept as a number.
    lastWriteText = DateText(lastWrite);
    creationText = DateText(creation);
}

const std::string& FileResult::makeHitCountText() {
    // The text is a snapshot, so it must be made again after hits are added or taken away.
    hitCountText = NumberText(hits.count(), HitCountTextWidth);
    return hitCountText;
}

FileResult* FileResult::takeHitsIntoCopy() {
    auto* part = new FileResult;
    // The move hands the hits to the part, so that only one record deletes them. Size, dates and
    // their texts are copied as they stand, so setDirectoryData has to run first if the part is to
    // carry them.
    part->hits = std::move(hits);
    part->path = path;
    part->name = name;
    part->folder = folder;
    part->isFile = isFile;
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
    // The view points into the hit's own text and is valid only while that hit lives unchanged. A
    // number without a hit gives an empty view here and -1 in the accessors below.
    return hit ? std::string_view(hit->lineText) : std::string_view();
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
    char digits[32];
    int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    // Too long a number becomes stars instead of being cut to a wrong value: 12345678901 at width
    // 10 gives ten stars. A minus sign counts as a character, and shorter numbers are not padded.
    if (length > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(digits, static_cast<std::size_t>(length));
}

std::string DateText(std::time_t time) {
    platform::LocalTime local = platform::ToLocalTime(time);
    char text[32];
    // Day 5, month 3, year 2024, 7 hours and 9 minutes give "05.03.2024,07:09".
    std::snprintf(text, sizeof text, "%02d.%02d.%04d,%02d:%02d", local.day, local.month,
                  local.year, local.hour, local.minute);
    return text;
}

}  // namespace search
