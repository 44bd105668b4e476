// The block-comment pass over a whole file and the run splitter for one line.
#include "core/viewer/line_colouriser.h"

#include <algorithm>
#include <array>

#include "core/search/file_result.h"
#include "core/search/literal_finder.h"
#include "platform/text_codec.h"

namespace viewer {
namespace {

// Classes of the pass's byte table.
constexpr std::uint8_t DelimiterStart = 1;
constexpr std::uint8_t CommentStartByte = 2;
constexpr std::uint8_t CommentEndByte = 3;

// Whether `text` begins with `prefix`. Markers and keywords are short and
// usually differ in their first bytes, where a call of memcmp costs more than
// the comparison.
inline bool BeginsWith(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (text[i] != prefix[i]) return false;
    }
    return true;
}

// The first marker of `markers` (in their sorted order) that `bytes` begins
// with, or nullptr.
const std::string* FirstPrefix(const std::vector<std::string>& markers, std::string_view bytes) {
    for (const std::string& marker : markers) {
        if (!marker.empty() && BeginsWith(bytes, marker)) return &marker;
    }
    return nullptr;
}

// The bytes at which the pass has to look in one of its states. Up to three
// are found with the scanner's SIMD search, more with a table.
class StopBytes {
public:
    void add(unsigned char byte) {
        table_[byte] = true;
        if (count_ < 3) few_.bytes[count_] = byte;
        ++count_;
        few_.count = std::min(count_, 3);
    }

    // The first position at or after `from` holding one of the bytes, or text.size().
    std::size_t skip(std::string_view text, std::size_t from) const {
        if (count_ <= 3) {
            const char* end = text.data() + text.size();
            return static_cast<std::size_t>(search::FindAnyOf(text.data() + from, end, few_) -
                                            text.data());
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        while (from < text.size() && !table_[bytes[from]]) ++from;
        return from;
    }

private:
    std::array<bool, 256> table_{};
    search::ByteSet few_;
    int count_ = 0;
};

void MarkClass(std::array<std::uint8_t, 256>& classes, const std::vector<std::string>& markers,
               std::uint8_t markerClass) {
    for (const std::string& marker : markers) {
        if (!marker.empty()) classes[static_cast<unsigned char>(marker.front())] = markerClass;
    }
}

// Among the ranges that start at or before `offset`, the index of the first
// (in stored order) whose end is not before it; `limit`, their number, when
// none is. Only ranges near the last such one are looked at: each range was
// closed before the next one opened, so range k ends at most
// longestEnd - 2 bytes after range k + 1 starts.
struct Reach {
    std::size_t index;
    std::size_t limit;
};

Reach FirstRangeReaching(std::span<const CommentRange> ranges, std::int64_t offset,
                         std::size_t longestEnd) {
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), offset,
        [](std::int64_t value, const CommentRange& range) { return value < range.start; });
    const auto limit = static_cast<std::size_t>(after - ranges.begin());
    const std::int64_t overhang = static_cast<std::int64_t>(longestEnd) - 2;
    std::size_t found = limit;
    for (std::size_t k = limit; k-- > 0;) {
        if (ranges[k].end >= offset) found = k;
        if (ranges[k].start + overhang < offset) break;
    }
    return {found, limit};
}

}  // namespace

struct BlockCommentScanner::Tables {
    std::array<std::uint8_t, 256> classes{};
    StopBytes stopOutside;
    StopBytes stopInString;
    StopBytes stopInComment;
};

BlockCommentScanner::BlockCommentScanner(const search::FileResult& file, bool useHilighting) {
    if (!useHilighting || file.ruleSet == nullptr || file.commentRangesStored) return;
    rules_ = file.ruleSet;
    const HilightRuleSet& rules = *rules_;
    tables_ = std::make_unique<Tables>();

    // Later kinds overwrite earlier ones: that decides which kind of marker
    // a byte is tried for.
    std::array<std::uint8_t, 256>& classes = tables_->classes;
    MarkClass(classes, rules.stringDelimiters, DelimiterStart);
    MarkClass(classes, rules.blockCommentStarts, CommentStartByte);
    MarkClass(classes, rules.blockCommentEnds, CommentEndByte);

    // The bytes that can change each state; the walk skips all others.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (classes[b] == DelimiterStart || classes[b] == CommentStartByte)
            tables_->stopOutside.add(byte);
        if (classes[b] == DelimiterStart || b == '\n') tables_->stopInString.add(byte);
        if (classes[b] == CommentEndByte) tables_->stopInComment.add(byte);
    }
    for (const auto* markers :
         {&rules.stringDelimiters, &rules.blockCommentStarts, &rules.blockCommentEnds}) {
        for (const std::string& marker : *markers)
            lookahead_ = std::max(lookahead_, marker.size() > 0 ? marker.size() - 1 : 0);
    }
}

BlockCommentScanner::~BlockCommentScanner() = default;

void BlockCommentScanner::Feed(std::string_view block) {
    if (!Active() || block.empty()) return;
    if (held_.empty() && block.size() > lookahead_) {
        const std::size_t done = block.size() - lookahead_;
        scan(block, done);
        base_ += static_cast<std::int64_t>(done);
        held_.assign(block.substr(done));
        return;
    }
    held_.append(block);
    if (held_.size() <= lookahead_) return;
    const std::size_t done = held_.size() - lookahead_;
    scan(held_, done);
    base_ += static_cast<std::int64_t>(done);
    held_.erase(0, done);
}

void BlockCommentScanner::Finish(search::FileResult& file) {
    if (!Active()) return;
    scan(held_, held_.size());
    held_.clear();
    if (found_.empty()) return;
    file.commentRanges = std::move(found_);
    found_.clear();
    file.commentRangeCount = file.commentRanges.size();
    file.commentRangesStored = true;
}

void BlockCommentScanner::scan(std::string_view text, std::size_t stopAt) {
    const HilightRuleSet& rules = *rules_;
    const std::array<std::uint8_t, 256>& classes = tables_->classes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < stopAt) {
        const StopBytes& stop = state_ == State::outside    ? tables_->stopOutside
                                : state_ == State::inString ? tables_->stopInString
                                                            : tables_->stopInComment;
        i = stop.skip(text, i);
        if (i >= stopAt) break;

        const unsigned char byte = bytes[i];
        if (state_ == State::inString && byte == '\n') {
            state_ = State::outside;  // a string never reaches past its line
        } else if (classes[byte] == DelimiterStart) {
            // Not reached in a comment: stopInComment holds no delimiter byte.
            if (const std::string* delimiter =
                    FirstPrefix(rules.stringDelimiters, text.substr(i))) {
                if (state_ == State::outside) {
                    state_ = State::inString;
                    openDelimiter_ = delimiter;
                } else if (*delimiter == *openDelimiter_) {
                    state_ = State::outside;
                }
            }
        } else if (classes[byte] == CommentStartByte) {
            // Reached outside strings and comments only.
            if (FirstPrefix(rules.blockCommentStarts, text.substr(i)) != nullptr) {
                state_ = State::inComment;
                commentStart_ = base_ + static_cast<std::int64_t>(i);
            }
        } else if (classes[byte] == CommentEndByte) {
            // Reached inside a comment only.
            if (const std::string* end = FirstPrefix(rules.blockCommentEnds, text.substr(i))) {
                found_.push_back(
                    {commentStart_, base_ + static_cast<std::int64_t>(i + end->size()) - 1});
                state_ = State::outside;
            }
        }
        ++i;  // also after a match: the marker's bytes are looked at again
    }
}

void ScanBlockComments(search::FileResult& file, std::string_view text, bool useHilighting) {
    BlockCommentScanner scanner(file, useHilighting);
    if (!scanner.Active()) return;
    scanner.Feed(text);
    scanner.Finish(file);
}

ColorRun NextColorRun(const HilightRuleSet& rules, std::string_view text,
                      std::string_view lowerText, std::int64_t fileOffset,
                      std::span<const CommentRange> commentRanges, bool& atLineStart) {
    const std::size_t size = text.size();
    if (size == 0) return {0, settings::FileViewTextSlot};

    if (!commentRanges.empty()) {
        const Reach reach =
            FirstRangeReaching(commentRanges, fileOffset, rules.longestBlockCommentEnd);
        if (reach.index < reach.limit) {
            const auto rest =
                static_cast<std::uint64_t>(commentRanges[reach.index].end - fileOffset) + 1;
            return {static_cast<std::size_t>(std::min<std::uint64_t>(size, rest)),
                    settings::CommentSlot};
        }
    }

    const auto first = static_cast<unsigned char>(text.front());
    if (first == ' ') {
        const std::size_t end = text.find_first_not_of(' ');
        return {end == std::string_view::npos ? size : end, settings::FileViewTextSlot};
    }

    const std::uint8_t lead = rules.leadBytes[first];
    if (atLineStart) {
        atLineStart = false;
        if ((lead & HilightRuleSet::CharCommentByte) != 0 &&
            FirstPrefix(rules.charCommentStarts, text) != nullptr) {
            return {size, settings::CommentSlot};
        }
    }
    if ((lead & HilightRuleSet::LineCommentByte) != 0 &&
        FirstPrefix(rules.lineCommentStarts, text) != nullptr) {
        return {size, settings::CommentSlot};
    }
    if ((lead & HilightRuleSet::StringByte) != 0) {
        if (const std::string* delimiter = FirstPrefix(rules.stringDelimiters, text)) {
            const std::size_t close = text.find(*delimiter, delimiter->size());
            return {close == std::string_view::npos ? size : close + delimiter->size(),
                    settings::StringSlot};
        }
    }

    const std::string_view compared =
        rules.caseSensitive ? text : lowerText.substr(0, std::min(size, lowerText.size()));
    if (!compared.empty()) {
        const auto c = static_cast<unsigned char>(compared.front());
        const int firstKeyword = rules.keywordIndex[c < 128 ? c : 127];
        if (firstKeyword >= 0) {
            for (auto k = static_cast<std::size_t>(firstKeyword);
                 k < rules.keywords.size() && !rules.keywords[k].empty() &&
                 rules.keywords[k].front() == compared.front();
                 ++k) {
                const std::string& keyword = rules.keywords[k];
                if (!BeginsWith(compared, keyword)) continue;
                const std::size_t after = keyword.size();
                if (after == compared.size() || compared[after] == ' ' ||
                    rules.isOperator(static_cast<unsigned char>(compared[after]))) {
                    return {after, settings::KeywordSlot};
                }
            }
        }
    }

    if (first >= '0' && first <= '9') {
        std::size_t end = 1;
        while (end < size && text[end] >= '0' && text[end] <= '9') ++end;
        return {end, settings::NumberSlot};
    }
    if ((lead & HilightRuleSet::OperatorByte) != 0) return {1, settings::OperatorSlot};

    std::size_t end = 1;
    while (end < size && text[end] != ' ' &&
           !rules.isOperator(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    return {end, settings::FileViewTextSlot};
}

ColorRun NextColorRun(const HilightRuleSet& rules, std::string_view text,
                      std::string_view lowerText, std::int64_t fileOffset,
                      const search::FileResult& file, bool& atLineStart) {
    return NextColorRun(rules, text, lowerText, fileOffset, file.commentRanges, atLineStart);
}

std::span<const CommentRange> CommentRangesOfLine(const HilightRuleSet& rules,
                                                  std::span<const CommentRange> commentRanges,
                                                  std::int64_t lineOffset, std::size_t length) {
    if (commentRanges.empty() || length == 0) return {};
    // Every range before `from` ends before the line, so none of them can be
    // the first to reach an offset of the line; a range starting after the
    // line's last byte never covers one of its offsets.
    const Reach reach = FirstRangeReaching(commentRanges, lineOffset, rules.longestBlockCommentEnd);
    const std::int64_t last = lineOffset + static_cast<std::int64_t>(length) - 1;
    // Few ranges start inside one line: step over them.
    std::size_t to = reach.limit;
    while (to < commentRanges.size() && commentRanges[to].start <= last) ++to;
    return commentRanges.subspan(reach.index, to - reach.index);
}

void PrepareLineText(std::string_view rawLine, std::string& text, std::string& lowerText) {
    const unsigned char* lower = platform::LowerAnsiTable();
    const std::size_t size = rawLine.size();
    text.resize(size);
    lowerText.resize(size);
    // Through plain pointers: a store through std::string's operator[] makes
    // the compiler load the string's data pointer again for every byte.
    const char* in = rawLine.data();
    char* out = text.data();
    char* outLower = lowerText.data();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = in[i] == '\t' ? ' ' : in[i];
        out[i] = c;
        outLower[i] = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    }
}

}  // namespace viewer
