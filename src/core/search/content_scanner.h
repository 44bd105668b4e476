// ScanFile: reads one file whose name matched and records every place where
// the job's search text occurs.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/text_encoding.h"
#include "core/search/file_result.h"
#include "core/search/literal_finder.h"
#include "core/search/search_job.h"
#include "platform/file_system.h"

namespace search {

/// Block size of the sequential reads, in bytes.
inline constexpr std::size_t BlockSize = 32 * 1024;
/// Most characters of a window (the text compared at a candidate position):
/// bytes of a file read single-byte, characters of one read as UTF-8 or
/// UTF-16.
inline constexpr std::size_t MaxWindow = 256;
/// Most bytes of a window of UTF-8: MaxWindow characters of up to four bytes.
inline constexpr std::size_t MaxUtf8Window = 4 * MaxWindow;
/// Most bytes a kept text holds before the hit.
inline constexpr std::size_t MaxBack = 255;
/// Wildcard candidates compared between two looks at the cancel flag inside
/// a block: a few milliseconds of the slowest comparisons.
inline constexpr std::size_t CandidatesBetweenCancelChecks = 256;

/// The search text of a job turned into what the scanner looks for; built
/// once per job and shared read-only by every scan. It holds the form for
/// single-byte files and, when the job's encoding choice can take a file as
/// UTF-8 or UTF-16, a second form for those (utf8()).
class CompiledSearch {
public:
    explicit CompiledSearch(const SearchJob& job);
    ~CompiledSearch();

    enum class Mode { listFilesOnly, literal, wildcard };
    Mode mode() const { return mode_; }

    /// The form for files read as UTF-8 (and UTF-16, which is searched as
    /// UTF-8 made from it); null when the job reads every file single-byte.
    const CompiledSearch* utf8() const { return utf8_.get(); }

    /// The job's choice of how to read files.
    text::EncodingChoice choice() const { return choice_; }

private:
    friend class FileScanner;
    struct Utf8Form {};

    CompiledSearch(const SearchJob& job, Utf8Form);
    void chooseAnchors(std::string_view text, std::size_t offset);
    void chooseRequiredByte();
    /// Anchors of the UTF-8 form from the literal characters at the start of
    /// `chars_` (up to the first wildcard).
    void chooseUtf8Anchors(std::size_t literalCount);

    Mode mode_ = Mode::literal;
    text::EncodingChoice choice_ = text::EncodingChoice::Windows1252;
    std::unique_ptr<CompiledSearch> utf8_;
    /// This is the UTF-8 form: matches are compared by character.
    bool isUtf8_ = false;
    /// UTF-8 form: the search text as characters, folded unless case matters;
    /// for wildcards without leading '*' and with the '*' appended.
    std::u32string chars_;
    /// UTF-8 form with wildcards: the characters of a window worth decoding.
    /// Without a '*' before the appended one a match takes as many
    /// characters as the pattern has, and one more shows a line end.
    std::size_t windowCharacters_ = MaxWindow;
    /// UTF-8 form of a literal whose characters and all their case variants
    /// are ASCII: compared byte by byte through fold_, as a single-byte text.
    bool asciiBytes_ = false;
    unsigned char fold_[256];  ///< OEM conversion and lower-casing of file bytes
    bool identityFold_ = true;
    bool neverMatches_ = false;

    // Literal mode.
    std::string needle_;
    std::size_t anchorIndex_ = 0;  ///< position in the needle of the byte searched for
    ByteSet anchorBytes_;          ///< file bytes that fold to the anchor byte
    /// Texts of two or more bytes: the two rarest bytes, compared together.
    bool usePair_ = false;
    AnchorPair pair_;
    bool needleEndsInCr_ = false;  ///< a match may not end right before a LF

    // Wildcard mode.
    std::string pattern_;   ///< the prepared text without its leading '*'
    std::string fixedRun_;  ///< bytes every match holds at fixedRunOffset_
    std::size_t fixedRunOffset_ = 0;
    bool everyPosition_ = false;  ///< no anchor byte: every position is a candidate
    /// A byte that every match holds somewhere in its window, apart from the
    /// fixed run: a window without it is passed over without a comparison.
    bool useRequiredByte_ = false;
    ByteSet requiredBytes_;  ///< file bytes that fold to that byte
};

class FileScanner;
struct ScanContext;

/// How one range of a file was read.
struct RangeOutcome {
    bool complete = false;       ///< read to the range's end
    bool failed = false;         ///< a read failed
    bool shortened = false;      ///< the file ended before the range's end
    std::int64_t lineFeeds = 0;  ///< line feeds in the range (all of them when complete)
};

/// Scans a large file in ranges beside each other; a search on several
/// threads sets one in the scan's context.
class RangeSplitter {
public:
    virtual ~RangeSplitter() = default;
    /// Whether a file of `size` bytes is scanned in ranges.
    virtual bool splits(std::int64_t size) const = 0;
    /// Scans the open file `fd` (its data in `context.fileData`) into `file`
    /// as `scanner.scan` would, with `scanner` taking the first range; sets
    /// the file's line count when every range was read to its end. Returns
    /// false when a read failed (the caller adds the error hit).
    virtual bool scanInRanges(FileScanner& scanner, FileResult& file,
                              const std::atomic<int>& cancelFlag, ScanContext& context, int fd) = 0;
};

/// What a scan needs besides the job: the folder the file is opened through,
/// a reusable buffer, and where parts of a huge hit list go.
struct ScanContext {
    int folderFd = -1;
    std::string name;  ///< the file's name in that folder
    /// The data of the opened file when fileDataKnown: always for a listed
    /// file whose data could be had, before its first part is flushed; a
    /// file that is not listed may go without (its data are not asked for).
    platform::FileData fileData;
    bool fileDataKnown = false;
    /// When set and non-zero, `flushHits` is called whenever the file holds
    /// this many hits; it takes them away (posts them) and the scan goes on.
    std::size_t hitBatchLimit = 0;
    std::function<void(FileResult&)> flushHits;
    /// When set, a file it splits is scanned in ranges through it.
    RangeSplitter* ranges = nullptr;
    /// When set, called when the file cannot be opened because the process
    /// has no descriptor left: it waits for one to be freed, and the open is
    /// tried again while it returns true.
    const std::function<bool()>* waitForDescriptor = nullptr;
};

/// Whether the byte at `position` of data[0, length) begins a character of
/// UTF-8 text by text::DecodeUtf8's rule, looking back at most three bytes
/// (data[0] is taken to begin one).
bool IsUtf8CharacterStart(const char* data, std::size_t length, std::size_t position);

/// Reads files in blocks and finds the hits; one per thread, reused for
/// every file so that its buffer is allocated once.
class FileScanner {
public:
    explicit FileScanner(const CompiledSearch& search);

    /// Scans the file named by `context` into `file`. Returns true when the
    /// file is to be listed: it has a hit, an error hit, or the search lists
    /// files without reading them.
    bool scan(FileResult& file, const std::atomic<int>& cancelFlag, ScanContext& context);

    /// Scans bytes [start, end) of the open file `fd` in the encoding of
    /// `file`, where `start` is the start of a line and `end` follows a line
    /// feed or is the file's size:
    /// the hits get their offsets in the file and line numbers counted from
    /// the range's first line (1); parts go to `context.flushHits` as in
    /// scan(). Every line feed of a range read to its end is counted. The
    /// reads are the blocks of BlockSize that scan() reads, from the one
    /// `start` lies in to the one `end` lies in, so that a read that fails
    /// or a file cut short ends the range after the bytes that scan() would
    /// have had: its hits are scan()'s hits of those bytes.
    RangeOutcome scanRange(FileResult& file, const std::atomic<int>& cancelFlag,
                           ScanContext& context, int fd, std::int64_t start, std::int64_t end);

private:
    struct Block;
    /// Finds the hits of the candidates in [from, to); false when it stopped
    /// early because the cancel flag was set.
    bool findInRange(FileResult& file, Block& block, std::size_t from, std::size_t to,
                     const std::atomic<int>& cancelFlag, ScanContext& context);
    /// findInRange for the UTF-8 form, comparing characters.
    bool findUtf8InRange(FileResult& file, Block& block, std::size_t from, std::size_t to,
                         const std::atomic<int>& cancelFlag, ScanContext& context);
    /// Bytes of the match of the UTF-8 form at `position`, or 0 when there is
    /// none. Its window is up to MaxWindow characters, ending before a zero
    /// byte or a line end among them (and the carriage return before it).
    std::size_t utf8MatchAt(const Block& block, std::size_t position) const;
    /// Turns the UTF-16 bytes raw[0, rawLength) into UTF-8 at block.data +
    /// block.length, with the file offset of each byte's character in
    /// sourceOffsets_, from file offset `rawOffset`; returns the raw bytes
    /// taken (a code unit or a surrogate pair cut off at the end is left
    /// unless `atEnd`).
    std::size_t convertUtf16(Block& block, const char* raw, std::size_t rawLength,
                             std::int64_t rawOffset, bool bigEndian, bool atEnd);
    void addHit(FileResult& file, Block& block, std::size_t position, std::size_t matchLength,
                std::size_t windowLength, ScanContext& context);
    /// Bytes of the window at `position`: up to MaxWindow bytes, ending
    /// before a zero byte or a line end (and the carriage return before
    /// it). A single-byte file's matches lie in it; a kept text reaches to
    /// its end, or to the end of a longer match of UTF-8 text.
    std::size_t windowLengthAt(const Block& block, std::size_t position) const;
    /// Counts the line feeds of the bytes in hand up to `to` and notes where
    /// the last line begins.
    void countLineFeedsTo(Block& block, std::size_t to);
    /// The characters of the line of lineFeedsCountedTo before `position` (a
    /// character start not before the last one asked for), counted on from
    /// the last count.
    std::int64_t charactersBefore(Block& block, std::size_t position);
    /// The characters of the file's bytes [from, to) by text::DecodeUtf8's
    /// rule, read again from `fd`; `from` and `to` begin characters.
    std::int64_t countFileCharacters(int fd, std::int64_t from, std::int64_t to);
    /// Reads `length` bytes from `start` in blocks and finds their hits;
    /// `positional` for a range, whose reads are the blocks it lies in;
    /// `countAll` counts the line feeds of the last block too.
    /// Examines the candidates in hand before file offset `end` that can be
    /// examined now (all of them when `last`) from `scanned` on, and counts
    /// the line feeds up to them; false when it was cancelled inside the block.
    bool scanHeld(FileResult& file, Block& block, std::size_t& scanned, bool last, bool countAll,
                  std::int64_t end, const std::atomic<int>& cancelFlag, ScanContext& context);
    /// Moves the bytes in hand that a later window or kept text may need (and
    /// their file offsets, for UTF-16) to the front of the buffer.
    void keepTail(Block& block, std::size_t& scanned);
    /// With `detect` the file's encoding is decided on its first block
    /// (the scan of a whole file with an encoding choice that decides).
    /// `firstRead`, unless NothingRead, is what the read of the first block
    /// into the buffer returned: it is not read again.
    RangeOutcome readBlocks(FileResult& file, const std::atomic<int>& cancelFlag,
                            ScanContext& context, int fd, std::int64_t start, std::int64_t length,
                            bool positional, bool countAll, bool detect, long firstRead);
    /// readBlocks for a whole file read as UTF-16, whose first bytes are
    /// already in raw_; `remaining` bytes are still to be read after them.
    /// `atEnd` and `failed` tell how the first read ended.
    RangeOutcome readUtf16Blocks(FileResult& file, const std::atomic<int>& cancelFlag,
                                 ScanContext& context, int fd, std::int64_t remaining, bool atEnd,
                                 bool failed);
    /// Calls `visit` for the candidate positions in [from, to) in order; each
    /// visit returns the position to go on from (at least one further) or
    /// StopCandidates. False when a visit stopped the walk.
    template <typename Visit>
    bool forEachCandidate(const Block& block, std::size_t from, std::size_t to, Visit visit) const;

    /// What a read never returns: no first block is in hand yet.
    static constexpr long NothingRead = -2;

    /// Asks for the data of the file scan() has open (dataFd_) the first
    /// time it is called for it; false when they cannot be had or it is no
    /// regular file, which scan() refuses.
    bool takeFileData(ScanContext& context);

    const CompiledSearch& search_;
    const CompiledSearch* active_;  ///< the form for the file being scanned
    int dataFd_ = -1;               ///< the file whose data are not asked for yet
    bool dataRefused_ = false;      ///< the data asked for refused the file
    std::vector<char> buffer_;
    // For UTF-16 files: the bytes read, and the file offset of each byte of
    // the UTF-8 made from them.
    std::vector<char> raw_;
    std::vector<std::int64_t> sourceOffsets_;
    std::vector<char> recount_;  ///< the bytes of a long line read again
};

}  // namespace search
