// The scanner's Unicode part: the search text compiled for files read as
// UTF-8, matches compared by character with Unicode's simple case folding,
// and UTF-16 files turned into UTF-8 block by block and searched as such.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/unicode_text.h"
#include "core/search/content_scanner.h"
#include "core/search/scan_block.h"
#include "core/search/wildcard.h"
#include "platform/text_codec.h"

namespace search {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The characters of UTF-8 text by DecodeUtf8's rule.
std::u32string Characters(std::string_view utf8) {
    std::u32string out;
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        std::size_t length = 1;
        out += text::DecodeUtf8(p, end, length);
        p += length;
    }
    return out;
}

// The byte strings a character of the search text can take in a file read
// as UTF-8: the UTF-8 of each of its case variants (itself alone when case
// matters), and the single bytes that stand for one of them when they are
// not part of valid UTF-8.
struct Forms {
    ByteSet leads;  ///< the first bytes of the forms, when at most three
    bool tooManyLeads = false;
    bool oneWidth = true;  ///< every form has the same number of bytes
    std::size_t width = 0;
};

Forms FormsOf(char32_t c, bool foldCase) {
    char32_t variants[text::MaxFoldVariants];
    int count = 1;
    variants[0] = c;
    if (foldCase) count = text::FoldVariants(c, variants);
    Forms forms;
    auto add = [&forms](unsigned char lead, std::size_t width) {
        if (forms.width == 0) forms.width = width;
        if (width != forms.width) forms.oneWidth = false;
        for (int i = 0; i < forms.leads.count; ++i)
            if (forms.leads.bytes[i] == lead) return;
        if (forms.leads.count == 3) {
            forms.tooManyLeads = true;
            return;
        }
        forms.leads.bytes[forms.leads.count++] = lead;
    };
    for (int i = 0; i < count; ++i) {
        std::string utf8;
        text::AppendUtf8(utf8, variants[i]);
        add(static_cast<unsigned char>(utf8[0]), utf8.size());
        if (variants[i] < 0x80) continue;
        for (int b = 0x80; b < 0x100; ++b) {
            if (platform::AnsiToCodePoint(static_cast<unsigned char>(b)) == variants[i])
                add(static_cast<unsigned char>(b), 1);
        }
    }
    return forms;
}

int SetFrequency(const ByteSet& set) {
    int sum = 0;
    for (int i = 0; i < set.count; ++i) sum += ByteFrequency(set.bytes[i]);
    return sum;
}

}  // namespace

bool IsUtf8CharacterStart(const char* data, std::size_t length, std::size_t position) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (!IsContinuation(bytes[position])) return true;
    for (std::size_t back = 1; back <= 3 && back <= position; ++back) {
        if (IsContinuation(bytes[position - back])) continue;
        std::size_t taken = 1;
        text::DecodeUtf8(data + position - back, data + length, taken);
        return taken <= back;
    }
    return true;  // a continuation byte without a sequence to belong to
}

CompiledSearch::CompiledSearch(const SearchJob& job, Utf8Form)
    : choice_(job.encoding), isUtf8_(true) {
    const bool foldCase = !job.caseSensitive;
    for (int b = 0; b < 256; ++b) {
        fold_[b] = static_cast<unsigned char>(foldCase && b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
        if (fold_[b] != b) identityFold_ = false;
    }
    if (job.listsFilesOnly()) {
        mode_ = Mode::listFilesOnly;
        return;
    }
    std::u32string chars = Characters(job.enteredText);
    if (foldCase) {
        for (char32_t& c : chars)
            if (c != '*' && c != '?') c = text::SimpleFold(c);
    }
    // The wildcards are those typed: a character that Windows-1252 cannot
    // hold is no '?' here.
    if (chars.find_first_of(U"*?") == std::u32string::npos) {
        mode_ = Mode::literal;
        chars_ = std::move(chars);
        // A window never holds more than MaxWindow characters, a zero byte or
        // a line end; every character of the text takes one of the file.
        if (chars_.size() > MaxWindow) {
            neverMatches_ = true;
            return;
        }
        bool ascii = true;
        for (const char32_t c : chars_) {
            if (c == '\n' || c == 0) {
                neverMatches_ = true;
                return;
            }
            const Forms forms = FormsOf(c, foldCase);
            if (c >= 0x80 || forms.width != 1 || !forms.oneWidth || forms.tooManyLeads)
                ascii = false;
        }
        asciiBytes_ = ascii;
        if (asciiBytes_) {
            // Byte for byte, as a single-byte text: the scanner's literal path.
            for (const char32_t c : chars_) needle_ += static_cast<char>(c);
            needleEndsInCr_ = needle_.size() >= 2 && needle_.back() == '\r';
            chooseAnchors(needle_, 0);
            return;
        }
        chooseUtf8Anchors(chars_.size());
        return;
    }
    mode_ = Mode::wildcard;
    // As for single bytes: leading '*' take no part, a '*' is appended.
    const std::size_t first = chars.find_first_not_of(U'*');
    chars_ = first == std::u32string::npos ? std::u32string() : chars.substr(first);
    chars_ += U'*';
    if (chars_.find(U'*') == chars_.size() - 1)
        windowCharacters_ = std::min(MaxWindow, chars_.size());
    const std::size_t literals = chars_.find_first_of(U"*?");
    chooseUtf8Anchors(literals);
}

void CompiledSearch::chooseUtf8Anchors(std::size_t literalCount) {
    // Each character at a fixed distance from the start of every match can
    // be an anchor: those up to and including the first whose forms differ
    // in length. The rarest lead bytes are searched for, as for single bytes.
    struct Choice {
        std::size_t offset;
        ByteSet set;
        int score;
    };
    std::vector<Choice> choices;
    std::size_t offset = 0;
    for (std::size_t j = 0; j < literalCount; ++j) {
        const Forms forms = FormsOf(chars_[j], !identityFold_);
        if (!forms.tooManyLeads)
            choices.push_back({offset, forms.leads, SetFrequency(forms.leads)});
        if (!forms.oneWidth) break;
        offset += forms.width;
    }
    everyPosition_ = choices.empty();
    if (everyPosition_) return;
    std::stable_sort(choices.begin(), choices.end(),
                     [](const Choice& a, const Choice& b) { return a.score < b.score; });
    anchorIndex_ = choices[0].offset;
    anchorBytes_ = choices[0].set;
    if (choices.size() > 1) {
        usePair_ = true;
        pair_ = {choices[0].offset, choices[0].set, choices[1].offset, choices[1].set};
    }
}

std::size_t FileScanner::utf8MatchAt(const Block& block, std::size_t position) const {
    const CompiledSearch& s = *active_;
    const char* data = block.data;
    const char* end = data + block.length;
    // MaxWindow characters take at most MaxUtf8Window bytes.
    const std::size_t windowEnd = position + std::min(MaxUtf8Window, block.length - position);
    const bool foldCase = !s.identityFold_;
    auto next = [&](std::size_t at, std::size_t& length) {
        const auto byte = static_cast<unsigned char>(data[at]);
        length = 1;
        if (byte < 0x80) return static_cast<char32_t>(s.fold_[byte]);
        const char32_t c = text::DecodeUtf8(data + at, end, length);
        return foldCase ? text::SimpleFold(c) : c;
    };
    if (s.mode_ == CompiledSearch::Mode::literal) {
        // A literal holds no line end or zero byte (it never matches
        // otherwise), so only its end can meet the window's.
        std::size_t at = position;
        for (const char32_t want : s.chars_) {
            if (at >= windowEnd) return 0;
            std::size_t length = 1;
            const char32_t c = next(at, length);
            if (at + length > windowEnd || c != want) return 0;
            at += length;
        }
        // A line end among the window's characters cuts a trailing CR off.
        if (s.chars_.back() == '\r' && s.chars_.size() < MaxWindow && at < block.length &&
            data[at] == '\n') {
            return 0;
        }
        return at - position;
    }
    // Wildcards: the window's characters, and where each begins.
    char32_t window[MaxWindow];
    std::size_t starts[MaxWindow + 1];
    std::size_t count = 0;
    std::size_t at = position;
    bool atLineEnd = false;
    while (count < s.windowCharacters_ && at < windowEnd) {
        if (data[at] == '\n' || data[at] == 0) {
            atLineEnd = data[at] == '\n';
            break;
        }
        std::size_t length = 1;
        const char32_t c = next(at, length);
        if (at + length > windowEnd) break;
        starts[count] = at;
        window[count++] = c;
        at += length;
    }
    // A line end takes the carriage return before it (nothing else folds to one).
    if (atLineEnd && count > 0 && window[count - 1] == '\r') at = starts[--count];
    starts[count] = at;
    if (count == 0) return 0;
    // The pattern begins with a character that is not '*', so a match takes
    // at least one character.
    std::size_t matched = 0;
    if (!MatchWildcard(std::u32string_view(window, count), s.chars_, &matched)) return 0;
    return starts[matched] - position;
}

bool FileScanner::findUtf8InRange(FileResult& file, Block& block, std::size_t from, std::size_t to,
                                  const std::atomic<int>& cancelFlag, ScanContext& context) {
    std::size_t untilCancelCheck = CandidatesBetweenCancelChecks;
    auto tryAt = [&](std::size_t o) -> std::size_t {
        if (--untilCancelCheck == 0) {
            if (cancelFlag.load(std::memory_order_relaxed) != 0) return StopCandidates;
            untilCancelCheck = CandidatesBetweenCancelChecks;
        }
        if (!IsUtf8CharacterStart(block.data, block.length, o)) return o + 1;
        const std::size_t matched = utf8MatchAt(block, o);
        // The kept text reaches as far as for single bytes, and over the
        // whole match when that is longer.
        if (matched > 0)
            addHit(file, block, o, matched, std::max(windowLengthAt(block, o), matched), context);
        return o + 1;
    };
    if (!active_->everyPosition_) return forEachCandidate(block, from, to, tryAt);
    for (std::size_t o = from; o < to;) {
        o = tryAt(o);
        if (o == StopCandidates) return false;
    }
    return true;
}

std::size_t FileScanner::convertUtf16(Block& block, const char* raw, std::size_t rawLength,
                                      std::int64_t rawOffset, bool bigEndian, bool atEnd) {
    char* out = buffer_.data() + block.length;
    std::int64_t* offsets = sourceOffsets_.data() + block.length;
    std::size_t at = 0;
    std::string utf8;
    while (at + 2 <= rawLength) {
        const auto high = static_cast<unsigned char>(bigEndian ? raw[at] : raw[at + 1]);
        // A pair cut off by the end of what was read waits for its second half.
        if (high >= 0xD8 && high <= 0xDB && at + 4 > rawLength && !atEnd) break;
        std::size_t length = 2;
        const char32_t c = text::DecodeUtf16(raw + at, raw + rawLength, bigEndian, length);
        utf8.clear();
        text::AppendUtf8(utf8, c);
        for (const char byte : utf8) {
            *out++ = byte;
            *offsets++ = rawOffset + static_cast<std::int64_t>(at);
        }
        at += length;
    }
    if (atEnd && at < rawLength) {
        // An odd last byte is one character that stands for nothing.
        utf8.clear();
        text::AppendUtf8(utf8, 0xFFFD);
        for (const char byte : utf8) {
            *out++ = byte;
            *offsets++ = rawOffset + static_cast<std::int64_t>(at);
        }
        at = rawLength;
    }
    block.length = static_cast<std::size_t>(out - buffer_.data());
    return at;
}

RangeOutcome FileScanner::readUtf16Blocks(FileResult& file, const std::atomic<int>& cancelFlag,
                                          ScanContext& context, int fd, std::int64_t remaining,
                                          bool atEnd, bool failed) {
    active_ = search_.utf8();
    RangeOutcome outcome;
    if (active_ == nullptr || active_->neverMatches_) return outcome;
    const bool bigEndian = file.encoding == text::FileEncoding::Utf16Be;
    // Every two bytes read give at most three of UTF-8, after the bytes kept
    // from the block before (a kept text's start and a window).
    const std::size_t capacity = BlockSize / 2 * 3 + MaxBack + MaxUtf8Window + 128;
    if (buffer_.size() < capacity) buffer_.resize(capacity);
    if (sourceOffsets_.size() < capacity) sourceOffsets_.resize(capacity);
    std::size_t held = raw_.size();                 // bytes read and not yet turned into UTF-8
    auto readTo = static_cast<std::int64_t>(held);  // the file offset of the next read
    raw_.resize(BlockSize + 4);
    // The byte-order mark is no character of the text.
    std::int64_t rawOffset = text::ByteOrderMarkLength(
        file.encoding, std::string_view(raw_.data(), std::min<std::size_t>(held, 2)));
    std::memmove(raw_.data(), raw_.data() + rawOffset, held - static_cast<std::size_t>(rawOffset));
    held -= static_cast<std::size_t>(rawOffset);

    Block block;
    block.data = buffer_.data();
    block.sourceOffsets = sourceOffsets_.data();
    std::size_t scanned = 0;
    bool firstRound = true;
    for (;;) {
        if (cancelFlag.load(std::memory_order_relaxed) != 0) break;
        if (!firstRound && !atEnd && !failed) {
            const auto want =
                static_cast<std::size_t>(std::min<std::int64_t>(BlockSize - held, remaining));
            const long got = want == 0 ? 0 : platform::ReadAt(fd, raw_.data() + held, want, readTo);
            if (got < 0) {
                failed = true;
            } else if (got == 0) {
                atEnd = true;
            } else {
                held += static_cast<std::size_t>(got);
                remaining -= got;
                readTo += got;
            }
        }
        firstRound = false;
        if (remaining == 0) atEnd = true;
        const bool last = atEnd || failed;
        const std::size_t taken =
            convertUtf16(block, raw_.data(), held, rawOffset, bigEndian, last);
        std::memmove(raw_.data(), raw_.data() + taken, held - taken);
        held -= taken;
        rawOffset += static_cast<std::int64_t>(taken);

        if (!scanHeld(file, block, scanned, last, false, std::numeric_limits<std::int64_t>::max(),
                      cancelFlag, context)) {
            atEnd = false;
            break;
        }
        if (last) break;
        keepTail(block, scanned);
    }
    outcome.failed = failed;
    outcome.complete = atEnd;
    outcome.lineFeeds = block.lineFeeds;
    return outcome;
}

}  // namespace search
