// The content scanner: one sequential pass over each file in blocks, a SIMD
// search for the anchor byte of the search text, and line feeds counted in
// bulk only up to each hit.
#include "core/search/content_scanner.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "core/base/unicode_text.h"
#include "core/search/scan_block.h"
#include "core/search/wildcard.h"
#include "platform/text_codec.h"

namespace search {

namespace {

// The file bytes that fold to `target`; count 0 when none does, -1 when more
// than a ByteSet holds.
int Preimages(const unsigned char* fold, unsigned char target, ByteSet& set) {
    set = ByteSet{};
    int count = 0;
    for (int b = 0; b < 256; ++b) {
        if (fold[b] != target) continue;
        if (count < 3) set.bytes[count] = static_cast<unsigned char>(b);
        ++count;
    }
    set.count = std::min(count, 3);
    return count > 3 ? -1 : count;
}

int SetFrequency(const ByteSet& set) {
    int sum = 0;
    for (int i = 0; i < set.count; ++i) sum += ByteFrequency(set.bytes[i]);
    return sum;
}

}  // namespace

CompiledSearch::~CompiledSearch() = default;

CompiledSearch::CompiledSearch(const SearchJob& job) : choice_(job.encoding) {
    if (job.encoding == text::EncodingChoice::Automatic ||
        job.encoding == text::EncodingChoice::Utf8) {
        utf8_.reset(new CompiledSearch(job, Utf8Form{}));
    }
    for (int b = 0; b < 256; ++b) {
        auto value = static_cast<unsigned char>(b);
        if (job.oemText) value = platform::OemToAnsi(value);
        if (!job.caseSensitive) value = platform::LowerAnsi(value);
        fold_[b] = value;
        if (value != b) identityFold_ = false;
    }
    if (job.listsFilesOnly()) {
        mode_ = Mode::listFilesOnly;
        return;
    }
    // A text with a character that no single-byte file is read as (nor a
    // case variant of it) holds a '?' for it: it matches no such file, which
    // leaves it to the UTF-8 form (PrepareJob refuses it when there is none).
    if (!job.textFitsCodePage) {
        neverMatches_ = true;
        return;
    }
    if (!job.hasWildcards) {
        mode_ = Mode::literal;
        needle_ = job.searchText;
        // A window never holds more than MaxWindow bytes, a zero byte or a line end.
        if (needle_.size() > MaxWindow ||
            needle_.find_first_of(std::string_view("\n\0", 2)) != std::string::npos) {
            neverMatches_ = true;
            return;
        }
        needleEndsInCr_ = needle_.size() >= 2 && needle_.back() == '\r';
        chooseAnchors(needle_, 0);
        return;
    }
    mode_ = Mode::wildcard;
    // Leading '*' take no part: the hit starts where the rest of the text starts.
    pattern_ = job.searchText.substr(job.searchText.find_first_not_of('*'));
    const std::size_t runStart = pattern_.find_first_not_of('?');
    if (runStart == std::string::npos || pattern_[runStart] == '*') {
        everyPosition_ = true;
        chooseRequiredByte();
        return;
    }
    // The bytes from the first one that is not '?' up to the next wildcard
    // must stand at fixed places of every match: they give the anchors.
    std::size_t runEnd = pattern_.find_first_of("*?", runStart);
    if (runEnd == std::string::npos) runEnd = pattern_.size();
    if (runEnd > MaxWindow || pattern_.find('\n') < runEnd) {
        neverMatches_ = true;
        return;
    }
    fixedRun_ = pattern_.substr(runStart, runEnd - runStart);
    fixedRunOffset_ = runStart;
    chooseAnchors(fixedRun_, runStart);
    chooseRequiredByte();
}

void CompiledSearch::chooseRequiredByte() {
    // Every literal of the pattern stands somewhere in a matching window; the
    // rarest one outside the fixed run (which is checked in place) is looked
    // for once per stretch of the block instead of once per candidate.
    int bestScore = 0;
    for (std::size_t j = 0; j < pattern_.size(); ++j) {
        const char c = pattern_[j];
        if (c == '*' || c == '?') continue;
        if (j >= fixedRunOffset_ && j < fixedRunOffset_ + fixedRun_.size()) continue;
        ByteSet set;
        if (Preimages(fold_, static_cast<unsigned char>(c), set) < 0) continue;
        const int score = SetFrequency(set);
        if (useRequiredByte_ && score >= bestScore) continue;
        useRequiredByte_ = true;
        requiredBytes_ = set;
        bestScore = score;
    }
}

void CompiledSearch::chooseAnchors(std::string_view text, std::size_t offset) {
    // The rarest byte is the anchor; the next rarest, elsewhere in the text,
    // is compared together with it.
    struct Choice {
        std::size_t index;
        ByteSet set;
        int score;
    };
    std::vector<Choice> choices;
    for (std::size_t j = 0; j < text.size(); ++j) {
        ByteSet set;
        const int count = Preimages(fold_, static_cast<unsigned char>(text[j]), set);
        if (count == 0) {
            neverMatches_ = true;
            return;
        }
        if (count > 0) choices.push_back({offset + j, set, SetFrequency(set)});
    }
    // With no byte of few preimages every position is tried.
    everyPosition_ = choices.empty();
    if (everyPosition_) return;
    std::stable_sort(choices.begin(), choices.end(),
                     [](const Choice& a, const Choice& b) { return a.score < b.score; });
    anchorIndex_ = choices[0].index;
    anchorBytes_ = choices[0].set;
    for (std::size_t i = 1; i < choices.size(); ++i) {
        if (choices[i].set.bytes[0] == choices[0].set.bytes[0] && choices.size() > i + 1) {
            continue;  // the same byte again filters little
        }
        usePair_ = true;
        pair_ = {choices[0].index, choices[0].set, choices[i].index, choices[i].set};
        break;
    }
}

// The bytes a block keeps in hand beyond a read: the kept text's bytes
// before the next candidate and the window of the last one (keepTail, scanHeld).
constexpr std::size_t TailRoom = MaxBack + 3 + MaxUtf8Window + 3 + 64;  // bytes

FileScanner::FileScanner(const CompiledSearch& search)
    : search_(search), active_(&search), buffer_(BlockSize + TailRoom) {}

std::size_t FileScanner::windowLengthAt(const Block& block, std::size_t position) const {
    const char* start = block.data + position;
    std::size_t length = std::min(MaxWindow, block.length - position);
    const char* stop = FindZeroOrLineFeed(start, start + length);
    length = static_cast<std::size_t>(stop - start);
    // A line end takes the carriage return before it; a zero byte ends the window as it is.
    if (stop != start + std::min(MaxWindow, block.length - position) && *stop == '\n' &&
        length > 0 && start[length - 1] == '\r') {
        --length;
    }
    return length;
}

void FileScanner::countLineFeedsTo(Block& block, std::size_t to) {
    const char* from = block.data + block.lineFeedsCountedTo;
    const std::size_t count = CountLineFeeds(from, block.data + to);
    if (count != 0) {
        const auto* lf = static_cast<const char*>(memrchr(from, '\n', block.data + to - from));
        block.lineStart = block.fileOffset + (lf + 1 - block.data);
    }
    block.lineFeeds += static_cast<std::int64_t>(count);
    block.lineFeedsCountedTo = to;
}

namespace {

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The characters of well-formed UTF-8 (as made from UTF-16): its bytes that
// are not continuation bytes.
std::int64_t CountWellFormedCharacters(const char* text, std::size_t length) {
    std::int64_t count = 0;
    for (std::size_t i = 0; i < length; ++i) count += IsContinuationByte(text[i]) ? 0 : 1;
    return count;
}

// The characters by text::DecodeUtf8's rule that begin in text[from, body),
// where text[body, length) may finish a sequence begun before `body`; `from`
// receives where the next character begins.
std::int64_t CountCharactersBegun(const char* text, std::size_t& from, std::size_t body,
                                  std::size_t length) {
    constexpr std::uint64_t Highs = 0x8080808080808080ULL;
    constexpr std::uint64_t Bits4To1 = 0x1E1E1E1E1E1E1E1EULL;
    constexpr std::uint64_t Sevens = 0x7E7E7E7E7E7E7E7EULL;
    std::int64_t count = 0;
    std::size_t at = from;
    // The last byte counted began a two-byte character whose second byte
    // is at `at`.
    bool pending = false;
    const auto settle = [&] {
        if (pending && at < length && IsContinuationByte(text[at])) ++at;
        pending = false;
    };
    while (at < body) {
        // Eight bytes at a time while they are ASCII and well-formed two-byte
        // characters: one per byte that is no continuation byte.
        if (body - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text + at, 8);
            const std::uint64_t high = word & Highs;
            if (high == 0 && !pending) {
                at += 8;
                count += 8;
                continue;
            }
            const std::uint64_t continuations = high & ~(word << 1);
            // 110xxxxx, but not C0 or C1.
            const std::uint64_t leads =
                high & (word << 1) & ~(word << 2) & (((word & Bits4To1) + Sevens) & Highs);
            const std::uint64_t expected = (leads << 8) | (pending ? 0x80 : 0);
            if ((high & ~continuations & ~leads) == 0 && continuations == expected) {
                count += 8 - std::popcount(continuations);
                pending = (leads >> 63) != 0;
                at += 8;
                continue;
            }
        }
        settle();
        // Else the characters that begin in the next eight bytes one by one.
        const std::size_t stop = std::min(body, at + 8);
        while (at < stop) {
            const auto lead = static_cast<unsigned char>(text[at]);
            std::size_t taken = 1;
            if (lead >= 0xC2 && lead <= 0xDF && at + 1 < length &&
                IsContinuationByte(text[at + 1])) {
                taken = 2;
            } else if (lead >= 0x80) {
                text::DecodeUtf8(text + at, text + length, taken);
            }
            at += taken;
            ++count;
        }
    }
    settle();
    from = at;
    return count;
}

}  // namespace

std::int64_t FileScanner::charactersBefore(Block& block, std::size_t position) {
    const std::int64_t at = block.fileOffset + static_cast<std::int64_t>(position);
    std::int64_t from = 0;
    if (block.charsLineStart == block.lineStart && block.charsCountedTo <= at) {
        from = block.charsCountedTo;
    } else {
        block.charsLineStart = block.lineStart;
        block.charsBefore = 0;
        from = block.lineStart;
    }
    if (block.sourceOffsets != nullptr) {
        // Text made from UTF-16: the bytes let go of the line were counted
        // then (keepTail), so the count goes on in hand.
        const auto start =
            static_cast<std::size_t>(std::max<std::int64_t>(from - block.fileOffset, 0));
        if (position > start)
            block.charsBefore += CountWellFormedCharacters(block.data + start, position - start);
    } else if (from >= block.fileOffset) {
        std::size_t start = static_cast<std::size_t>(from - block.fileOffset);
        block.charsBefore += CountCharactersBegun(block.data, start, position, position);
    } else {
        // The file's own bytes, partly let go: counted once more from the
        // file, only for a hit that needs them.
        block.charsBefore += countFileCharacters(block.fd, from, at);
    }
    block.charsCountedTo = at;
    return block.charsBefore;
}

std::int64_t FileScanner::countFileCharacters(int fd, std::int64_t from, std::int64_t to) {
    constexpr std::size_t Chunk = 64 * 1024;  // bytes
    constexpr std::size_t Lookahead = 3;      // the rest of a sequence cut at a chunk's end
    if (recount_.size() < Chunk + Lookahead) recount_.resize(Chunk + Lookahead);
    std::int64_t count = 0;
    std::size_t carry = 0;  // bytes of the chunk that the last character took from it
    for (std::int64_t at = from; at < to;) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(Chunk + Lookahead), to - at));
        const long got = platform::ReadAt(fd, recount_.data(), want, at);
        if (got <= 0) break;  // the file has become shorter: what it still holds counts
        const auto length = static_cast<std::size_t>(got);
        const bool last = at + got >= to || length < want;
        const std::size_t body = last ? length : Chunk;
        std::size_t next = carry;
        count += CountCharactersBegun(recount_.data(), next, body, length);
        carry = next - body;
        at += static_cast<std::int64_t>(body);
        if (last) break;
    }
    return count;
}

void FileScanner::addHit(FileResult& file, Block& block, std::size_t position,
                         std::size_t matchLength, std::size_t windowLength, ScanContext& context) {
    const std::size_t countedFrom = block.lineFeedsCountedTo;
    const std::size_t newLines = CountLineFeeds(block.data + countedFrom, block.data + position);
    block.lineFeeds += static_cast<std::int64_t>(newLines);
    block.lineFeedsCountedTo = position;
    block.anyHit = true;

    const std::int64_t streamOffset = block.fileOffset + static_cast<std::int64_t>(position);
    const std::int64_t offset =
        block.sourceOffsets != nullptr ? block.sourceOffsets[position] : streamOffset;
    // A range starts at a line start: its bytes before are not in hand, and
    // the hit's line does not reach back into them.
    const std::size_t back =
        static_cast<std::size_t>(std::min<std::int64_t>(streamOffset - block.rangeStart, MaxBack));
    const char* contextStart = block.data + position - back;
    const char* lineStart = contextStart;
    const void* lf = memrchr(contextStart, '\n', back);
    if (lf != nullptr) {
        lineStart = static_cast<const char*>(lf) + 1;
        block.lineStart = block.fileOffset + (lineStart - block.data);
    } else if (newLines != 0) {
        // The line begins before the kept text, behind the last line feed just counted.
        const char* from = block.data + countedFrom;
        const auto* last = static_cast<const char*>(
            memrchr(from, '\n', static_cast<std::size_t>(contextStart - from)));
        block.lineStart = block.fileOffset + (last + 1 - block.data);
    }
    // Otherwise the kept text begins within a longer line, and the hit's
    // column counts from the line's start.
    const bool keptFromLineStart = block.fileOffset + (lineStart - block.data) == block.lineStart;
    const char* lineEnd = block.data + position + windowLength;
    const char* hitStart = block.data + position;
    int startColumn = static_cast<int>(hitStart - lineStart);
    int endColumn = startColumn + static_cast<int>(matchLength);
    if (active_->isUtf8_) {
        // Whole characters only, counted as characters: a kept text cut short
        // begins at the next character and ends before one cut off.
        if (lf == nullptr) {
            while (lineStart < hitStart &&
                   !IsUtf8CharacterStart(block.data, block.length,
                                         static_cast<std::size_t>(lineStart - block.data))) {
                ++lineStart;
            }
        }
        const auto end = static_cast<std::size_t>(lineEnd - block.data);
        if (end < block.length) {
            std::size_t start = end;
            while (start > position && !IsUtf8CharacterStart(block.data, block.length, start))
                --start;
            lineEnd = block.data + start;
        }
        startColumn = static_cast<int>(text::CountUtf8Characters(
            std::string_view(lineStart, static_cast<std::size_t>(hitStart - lineStart))));
        endColumn =
            startColumn +
            static_cast<int>(text::CountUtf8Characters(std::string_view(hitStart, matchLength)));
    }
    std::int64_t column = -1;  // startColumn
    if (!keptFromLineStart) {
        column =
            active_->isUtf8_ ? charactersBefore(block, position) : streamOffset - block.lineStart;
    }
    file.addHit(std::string_view(lineStart, static_cast<std::size_t>(lineEnd - lineStart)), offset,
                startColumn, endColumn, block.lineFeeds + 1, column);

    // The parts carry the file's data, asked for when the first part goes. A
    // file that is no regular file keeps its hits (less than a block holds)
    // until scan() refuses it.
    if (context.hitBatchLimit != 0 && context.flushHits &&
        static_cast<std::size_t>(file.hits.count()) >= context.hitBatchLimit &&
        takeFileData(context)) {
        context.flushHits(file);
    }
}

bool FileScanner::findInRange(FileResult& file, Block& block, std::size_t from, std::size_t to,
                              const std::atomic<int>& cancelFlag, ScanContext& context) {
    const CompiledSearch& s = *active_;
    if (s.isUtf8_ && !s.asciiBytes_)
        return findUtf8InRange(file, block, from, to, cancelFlag, context);
    const char* data = block.data;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);

    if (s.mode_ == CompiledSearch::Mode::literal) {
        const std::size_t m = s.needle_.size();
        const auto* needle = reinterpret_cast<const unsigned char*>(s.needle_.data());
        auto matchesAt = [&](std::size_t o) {
            if (o + m > block.length) return false;
            if (s.identityFold_) {
                if (std::memcmp(data + o, needle, m) != 0) return false;
            } else {
                for (std::size_t j = 0; j < m; ++j) {
                    if (s.fold_[bytes[o + j]] != needle[j]) return false;
                }
            }
            // The line end cuts a trailing CR off the window.
            if (s.needleEndsInCr_ && m < MaxWindow && o + m < block.length && data[o + m] == '\n') {
                return false;
            }
            return true;
        };
        if (s.everyPosition_) {
            for (std::size_t o = from; o < to; ++o) {
                if (matchesAt(o)) addHit(file, block, o, m, windowLengthAt(block, o), context);
            }
            return true;
        }
        // A literal candidate costs at most one window: a whole block is quick.
        forEachCandidate(block, from, to, [&](std::size_t o) {
            if (matchesAt(o)) addHit(file, block, o, m, windowLengthAt(block, o), context);
            return o + 1;
        });
        return true;
    }

    // Wildcards: the window from each candidate, folded, is compared by
    // MatchWildcard. A block of slow comparisons can take long, so the
    // cancel flag is also looked at every few hundred candidates.
    char window[MaxWindow];
    const auto* run = reinterpret_cast<const unsigned char*>(s.fixedRun_.data());
    const std::size_t runLength = s.fixedRun_.size();
    std::size_t untilCancelCheck = CandidatesBetweenCancelChecks;
    // The first required byte at or after the last candidate looked at
    // (block.length when there is none); searched again once passed.
    std::size_t nextRequired = 0;
    bool nextRequiredKnown = false;
    // Returns the candidate to go on from: the next one, one further on when
    // the required byte is out of reach until then, or StopCandidates.
    auto tryAt = [&](std::size_t o) -> std::size_t {
        if (--untilCancelCheck == 0) {
            if (cancelFlag.load(std::memory_order_relaxed) != 0) return StopCandidates;
            untilCancelCheck = CandidatesBetweenCancelChecks;
        }
        if (s.useRequiredByte_) {
            if (!nextRequiredKnown || nextRequired < o) {
                nextRequired = static_cast<std::size_t>(
                    FindAnyOf(data + o, data + block.length, s.requiredBytes_) - data);
                nextRequiredKnown = true;
            }
            // Only a window that starts less than MaxWindow before it can hold it.
            if (nextRequired >= block.length) return to;
            if (nextRequired - o >= MaxWindow) return nextRequired + 1 - MaxWindow;
        }
        // The fixed bytes first: most candidates fail there, before any window is made.
        const std::size_t runAt = o + s.fixedRunOffset_;
        if (runAt + runLength > block.length) return o + 1;
        for (std::size_t j = 0; j < runLength; ++j) {
            if (s.fold_[bytes[runAt + j]] != run[j]) return o + 1;
        }
        const std::size_t length = windowLengthAt(block, o);
        if (length == 0) return o + 1;
        if (s.useRequiredByte_ && nextRequired - o >= length) return o + 1;
        for (std::size_t j = 0; j < length; ++j)
            window[j] = static_cast<char>(s.fold_[bytes[o + j]]);
        std::size_t matched = 0;
        if (MatchWildcard(std::string_view(window, length), s.pattern_, &matched)) {
            addHit(file, block, o, matched, length, context);
        }
        return o + 1;
    };
    if (!s.everyPosition_) return forEachCandidate(block, from, to, tryAt);
    for (std::size_t o = from; o < to;) {
        o = tryAt(o);
        if (o == StopCandidates) return false;
    }
    return true;
}

namespace {

// The encoding a file is read in before its first block is seen, and
// whether that block decides.
text::FileEncoding FixedEncoding(text::EncodingChoice choice) {
    return choice == text::EncodingChoice::Dos ? text::FileEncoding::Dos
                                               : text::FileEncoding::Windows1252;
}

bool ChoiceDecides(text::EncodingChoice choice) {
    return choice == text::EncodingChoice::Automatic || choice == text::EncodingChoice::Utf8;
}

}  // namespace

bool FileScanner::takeFileData(ScanContext& context) {
    if (dataFd_ >= 0) {
        context.fileDataKnown = platform::FileDataOf(dataFd_, context.fileData);
        dataRefused_ = !context.fileDataKnown || !context.fileData.isRegular;
        dataFd_ = -1;
    }
    return !dataRefused_;
}

bool FileScanner::scan(FileResult& file, const std::atomic<int>& cancelFlag, ScanContext& context) {
    if (search_.mode_ == CompiledSearch::Mode::listFilesOnly) {
        context.fileDataKnown =
            platform::FileDataAt(context.folderFd, context.name, context.fileData);
        return true;
    }
    // A file that cannot be opened, or is no regular file any more, is listed
    // with the error hit and the data its name gives.
    const auto refuse = [&] {
        context.fileDataKnown =
            platform::FileDataAt(context.folderFd, context.name, context.fileData);
        file.addErrorHit();
        return true;
    };
    context.fileDataKnown = false;
    platform::FileErrorCause cause;
    int fd = platform::OpenListedFile(context.folderFd, context.name, cause);
    while (fd < 0 && cause == platform::FileErrorCause::tooManyOpenFiles &&
           context.waitForDescriptor != nullptr && (*context.waitForDescriptor)()) {
        fd = platform::OpenListedFile(context.folderFd, context.name, cause);
    }
    if (fd < 0) return refuse();
    // The open file's data are asked for once, when they are needed.
    struct Forget {
        FileScanner& scanner;
        ~Forget() {
            scanner.dataFd_ = -1;
            scanner.dataRefused_ = false;
        }
    } forget{*this};
    dataFd_ = fd;
    dataRefused_ = false;
    const CompiledSearch* utf8 = search_.utf8();
    if (search_.neverMatches_ && (utf8 == nullptr || utf8->neverMatches_)) {
        // Nothing is read: the data tell whether it is still a regular file.
        const bool regular = takeFileData(context);
        platform::CloseFile(fd);
        if (!regular) return refuse();
        file.encoding = FixedEncoding(search_.choice_);
        return false;
    }
    // The first block. A read that ends short of a full block ends the file
    // (a short read of a regular file is its end), and a file that is not
    // listed then needs no data. After a full block the size bounds the reads
    // (a growing file still ends) and decides on ranges. The read is
    // positional, which refuses a FIFO swapped in since the listing.
    const long first = platform::ReadAt(fd, buffer_.data(), BlockSize, 0);
    if (first < 0 || first == static_cast<long>(BlockSize) ||
        (context.ranges != nullptr && context.ranges->splits(first))) {
        if (!takeFileData(context)) {
            platform::CloseFile(fd);
            return refuse();
        }
    }
    // What a file refused only once it turns out to be listed had before.
    const text::FileEncoding encodingGiven = file.encoding;
    const std::int64_t lineCountGiven = file.lineCount;
    const bool lineCountKnownGiven = file.lineCountKnown;
    file.encoding = FixedEncoding(search_.choice_);
    active_ = &search_;
    bool detect = ChoiceDecides(search_.choice_);

    if (context.fileDataKnown && context.ranges != nullptr &&
        context.ranges->splits(context.fileData.size)) {
        // The ranges need the encoding before they start: the first block
        // decides it here, read once more by the first range. UTF-16 is
        // read in one pass.
        if (detect) {
            file.encoding = text::DetectFileEncoding(
                search_.choice_, std::string_view(buffer_.data(), first > 0 ? first : 0));
        }
        if (text::CodeUnitBytes(file.encoding) == 1) {
            const bool read = context.ranges->scanInRanges(*this, file, cancelFlag, context, fd);
            platform::CloseFile(fd);
            if (!read) file.addErrorHit();
            return !file.hits.isEmpty();
        }
    }
    const std::int64_t size =
        context.fileDataKnown ? std::max<std::int64_t>(context.fileData.size, first) : first;
    const RangeOutcome outcome =
        readBlocks(file, cancelFlag, context, fd, 0, size, false, false, detect, first);
    if (outcome.failed) file.addErrorHit();
    if (outcome.complete) {
        file.lineCount = outcome.lineFeeds;
        file.lineCountKnown = true;
    }
    const bool listed = !file.hits.isEmpty();
    // A listed file gets the data of the file still open.
    const bool regular = !listed || takeFileData(context);
    platform::CloseFile(fd);
    if (!regular) {
        file.clearHits();
        file.encoding = encodingGiven;
        file.lineCount = lineCountGiven;
        file.lineCountKnown = lineCountKnownGiven;
        return refuse();
    }
    return listed;
}

RangeOutcome FileScanner::scanRange(FileResult& file, const std::atomic<int>& cancelFlag,
                                    ScanContext& context, int fd, std::int64_t start,
                                    std::int64_t end) {
    return readBlocks(file, cancelFlag, context, fd, start, end - start, true, true, false,
                      NothingRead);
}

bool FileScanner::scanHeld(FileResult& file, Block& block, std::size_t& scanned, bool last,
                           bool countAll, std::int64_t end, const std::atomic<int>& cancelFlag,
                           ScanContext& context) {
    // A candidate is examined once its whole window is in hand, or at the
    // end; for UTF-8 also the rest of a character the window cuts. Nothing
    // from `end` on is examined or counted.
    const std::size_t reserve = active_->isUtf8_ ? MaxUtf8Window + 3 : MaxWindow;
    std::size_t limit =
        last ? block.length : (block.length >= reserve ? block.length - reserve + 1 : 0);
    const std::int64_t endInBlock = end - block.fileOffset;
    if (endInBlock < static_cast<std::int64_t>(limit))
        limit = endInBlock > 0 ? static_cast<std::size_t>(endInBlock) : 0;
    if (limit > scanned) {
        if (!findInRange(file, block, scanned, limit, cancelFlag, context)) return false;
        scanned = limit;
    }
    // A file without hits is not listed, so nobody sees its line count: its
    // last block need not be counted (most files are one block). A range's
    // count numbers the lines of the ranges after it.
    if (!last || block.anyHit || countAll) countLineFeedsTo(block, scanned);
    return true;
}

void FileScanner::keepTail(Block& block, std::size_t& scanned) {
    // Keep the bytes a later kept text or window may need: up to MaxBack
    // before the next candidate (and the character a kept text would begin
    // inside), and the candidates not yet examined.
    const std::size_t back = active_->isUtf8_ ? MaxBack + 3 : MaxBack;
    const std::size_t keepFrom = scanned > back ? scanned - back : 0;
    if (keepFrom == 0) return;
    const std::int64_t keptOffset = block.fileOffset + static_cast<std::int64_t>(keepFrom);
    if (block.sourceOffsets != nullptr && block.lineStart < keptOffset &&
        (block.charsLineStart != block.lineStart || block.charsCountedTo < keptOffset)) {
        // Text made from UTF-16 cannot be read again as it is: the characters
        // of the bytes let go of a line that goes on beyond them are counted
        // now (unless the last hit's count reaches beyond them), up to a
        // character's start. A file's own bytes are read again if need be.
        std::size_t cut = keepFrom;
        while (cut < block.length && !IsUtf8CharacterStart(block.data, block.length, cut)) ++cut;
        charactersBefore(block, cut);
    }
    std::memmove(buffer_.data(), buffer_.data() + keepFrom, block.length - keepFrom);
    if (block.sourceOffsets != nullptr) {
        std::memmove(sourceOffsets_.data(), sourceOffsets_.data() + keepFrom,
                     (block.length - keepFrom) * sizeof(std::int64_t));
    }
    block.length -= keepFrom;
    scanned -= keepFrom;
    block.lineFeedsCountedTo -= keepFrom;
    block.fileOffset += static_cast<std::int64_t>(keepFrom);
}

RangeOutcome FileScanner::readBlocks(FileResult& file, const std::atomic<int>& cancelFlag,
                                     ScanContext& context, int fd, std::int64_t start,
                                     std::int64_t length, bool positional, bool countAll,
                                     bool detect, long firstRead) {
    active_ =
        text::KeepsUtf8Text(file.encoding) && search_.utf8() != nullptr ? search_.utf8() : &search_;
    char* buffer = buffer_.data();
    const std::int64_t end = start + length;
    // A range is read in the blocks a scan of the whole file reads, from the
    // block its start lies in to the block its end lies in: a read that
    // fails, or a file that ends early, ends it after the same bytes as one
    // scan of the whole file. Only its own bytes are searched and counted.
    constexpr auto Block64 = static_cast<std::int64_t>(BlockSize);
    const std::int64_t readFrom = positional ? start / Block64 * Block64 : start;
    const std::int64_t readEnd = positional ? (end + Block64 - 1) / Block64 * Block64 : end;
    Block block;
    block.data = buffer;
    block.fd = fd;
    block.fileOffset = readFrom;
    block.rangeStart = start;
    block.lineStart = start;
    block.lineFeedsCountedTo = static_cast<std::size_t>(start - readFrom);
    // Reading stops at the size the file had when it was opened (for a whole
    // file: once its first block was read), so a file that keeps growing
    // still ends.
    std::int64_t remaining = readEnd - readFrom;
    std::int64_t readTo = readFrom;                  // the file offset of the next read
    std::size_t scanned = block.lineFeedsCountedTo;  // candidate positions below this are done
    bool atEnd = false;
    bool failed = false;
    bool first = true;
    for (;;) {
        if (cancelFlag.load(std::memory_order_relaxed) != 0) break;
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(BlockSize, remaining));
        long got = firstRead;
        if (firstRead != NothingRead) {
            firstRead = NothingRead;  // the caller's read of the first block, at buffer
        } else {
            got = want == 0 ? 0 : platform::ReadAt(fd, buffer + block.length, want, readTo);
        }
        if (got < 0) {
            failed = true;
        } else if (got == 0) {
            atEnd = true;
        } else {
            block.length += static_cast<std::size_t>(got);
            remaining -= got;
            readTo += got;
            // A short read is the file's end; past the range's end nothing
            // more is needed from it.
            if (positional && static_cast<std::size_t>(got) < want && readTo >= end) atEnd = true;
        }
        if (first) {
            first = false;
            const std::string_view head(buffer, block.length);
            if (detect) {
                file.encoding = text::DetectFileEncoding(search_.choice_, head);
                if (text::CodeUnitBytes(file.encoding) == 2) {
                    raw_.assign(buffer, buffer + block.length);
                    return readUtf16Blocks(file, cancelFlag, context, fd, remaining, atEnd, failed);
                }
                active_ = text::KeepsUtf8Text(file.encoding) ? search_.utf8() : &search_;
            }
            if (active_->neverMatches_) break;
            if (start == 0) {
                // A byte-order mark belongs to no line's text.
                const auto mark =
                    static_cast<std::size_t>(text::ByteOrderMarkLength(file.encoding, head));
                block.rangeStart = static_cast<std::int64_t>(mark);
                block.lineStart = block.rangeStart;
                scanned = mark;
            }
        }
        const bool last = atEnd || failed;
        if (!scanHeld(file, block, scanned, last, countAll, end, cancelFlag, context)) {
            // Cancelled inside the block: the hits so far stay; the line
            // count stays unknown, as after a cancellation between blocks.
            atEnd = false;
            break;
        }
        if (last) break;
        keepTail(block, scanned);
    }
    RangeOutcome outcome;
    outcome.failed = failed;
    outcome.complete = atEnd && (!positional || readTo >= end);
    outcome.shortened = atEnd && positional && readTo < end;
    outcome.lineFeeds = block.lineFeeds;
    return outcome;
}

}  // namespace search
