// The line colouriser: one pass over a file for its block comments, then the
// colour runs of any line on its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/base/colour_slots.h"
#include "core/base/comment_range.h"
#include "core/viewer/hilight_rules.h"

namespace search {
class FileResult;
}

namespace viewer {

/// One run of a line: `length` bytes from the position asked for, painted
/// with colour slot `slot`; the painter looks up the slot's colours.
struct ColorRun {
    std::size_t length = 0;
    int slot = settings::FileViewTextSlot;
};

/// Finds the block comments of `text`, the whole file, with the file's rule
/// set, and stores them in `file` (commentRanges, commentRangeCount,
/// commentRangesStored). Runs only when `useHilighting` is on, the file has a
/// ruleSet and no ranges are stored yet; a pass that finds none stores nothing,
/// so the next load tries again.
///
/// One byte at a time, markers compared byte for byte with the unchanged text:
/// a string delimiter opens a string or closes the one it opened, a line feed
/// ends an open string, a block-comment start outside strings and comments
/// opens a comment, an end inside one closes it. A byte is tried only for the
/// kind of marker its value last began in the order delimiters, starts, ends,
/// so an end marker sharing its first byte with a start hides that start. The
/// walk moves on by one byte after a match, so a closing marker may reuse
/// bytes of the opening one ("/*/" is a whole comment). Line comments are not
/// known here, and a comment still open at the end of the file is not stored.
void ScanBlockComments(search::FileResult& file, std::string_view text, bool useHilighting);

/// ScanBlockComments over a text handed over in blocks, in order: the same
/// ranges, whatever the blocks' sizes.
class BlockCommentScanner {
public:
    BlockCommentScanner(const search::FileResult& file, bool useHilighting);
    ~BlockCommentScanner();
    BlockCommentScanner(const BlockCommentScanner&) = delete;
    BlockCommentScanner& operator=(const BlockCommentScanner&) = delete;
    /// Whether the pass runs: as ScanBlockComments decides.
    bool Active() const { return rules_ != nullptr; }
    /// Looks at the text's next bytes; the last few, where a marker may
    /// begin that the next block ends, wait for it.
    void Feed(std::string_view block);
    /// Looks at the last bytes and stores what was found, as ScanBlockComments.
    void Finish(search::FileResult& file);

private:
    struct Tables;
    enum class State { outside, inString, inComment };
    /// Walks text[0, stopAt), comparing markers with all of `text`.
    void scan(std::string_view text, std::size_t stopAt);

    const HilightRuleSet* rules_ = nullptr;
    std::unique_ptr<Tables> tables_;
    std::size_t lookahead_ = 0;  ///< the longest marker's bytes after its first
    std::string held_;           ///< bytes fed and not yet walked
    std::int64_t base_ = 0;      ///< text offset of the bytes walked next
    State state_ = State::outside;
    const std::string* openDelimiter_ = nullptr;
    std::int64_t commentStart_ = 0;
    std::vector<CommentRange> found_;
};

/// The next run of a line.
///
/// `text` is the rest of the line from the current position, with tabs
/// already turned into blanks and without the line end; `lowerText` is its
/// lower-cased copy (same length); `fileOffset` is the file offset of
/// text[0]; `commentRanges` are the file's stored block comments (or the part
/// CommentRangesOfLine gives for the line). The caller sets `atLineStart`
/// before a line's first run; the first run that is neither blank nor inside
/// a block comment clears it, and only that run can be a character comment.
///
/// Tried in this order, where the run begins: inside a block comment (to the
/// comment's end or the line's end), blanks, a character comment (at the line
/// start), a line comment, a string (to just past the next occurrence of its
/// own delimiter, or the line's end; no escapes), a keyword followed by the
/// line's end, a blank or an operator (compared in lower case in a set that
/// is not case-sensitive), decimal digits, one operator, else a word up to
/// the next blank or operator. Markers and delimiters are compared with
/// `text` itself.
///
/// The length is at least 1 and at most text.size(); 0 only for an empty text.
ColorRun NextColorRun(const HilightRuleSet& rules, std::string_view text,
                      std::string_view lowerText, std::int64_t fileOffset,
                      std::span<const CommentRange> commentRanges, bool& atLineStart);

/// NextColorRun with the comment ranges that `file` has stored.
ColorRun NextColorRun(const HilightRuleSet& rules, std::string_view text,
                      std::string_view lowerText, std::int64_t fileOffset,
                      const search::FileResult& file, bool& atLineStart);

/// The part of `commentRanges` (as ScanBlockComments stored them with
/// `rules`) that decides NextColorRun for every offset of the line
/// [lineOffset, lineOffset + length): the runs come out the same, found among
/// a few ranges instead of all of the file's.
std::span<const CommentRange> CommentRangesOfLine(const HilightRuleSet& rules,
                                                  std::span<const CommentRange> commentRanges,
                                                  std::int64_t lineOffset, std::size_t length);

/// The two texts a line is coloured from: `text`, the raw line with every tab
/// turned into one blank, and `lowerText`, its Windows-1252 lower-cased copy.
void PrepareLineText(std::string_view rawLine, std::string& text, std::string& lowerText);

/// Colours one whole line: calls sink(slot, start, length) for each run in
/// order; the runs cover [0, text.size()) without gaps. `text` and
/// `lowerText` are as PrepareLineText makes them; `lineOffset` is the file
/// offset of the line's first byte.
template <typename RunSink>
void ColorLine(const HilightRuleSet& rules, std::string_view text, std::string_view lowerText,
               std::int64_t lineOffset, std::span<const CommentRange> commentRanges,
               RunSink&& sink) {
    const std::span<const CommentRange> ranges =
        CommentRangesOfLine(rules, commentRanges, lineOffset, text.size());
    bool atLineStart = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const ColorRun run =
            NextColorRun(rules, text.substr(pos), lowerText.substr(std::min(pos, lowerText.size())),
                         lineOffset + static_cast<std::int64_t>(pos), ranges, atLineStart);
        sink(run.slot, pos, run.length);
        pos += run.length;
    }
}

}  // namespace viewer
