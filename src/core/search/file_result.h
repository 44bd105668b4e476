// FileResult and SearchHit: one file with hits (or one folder heading) and
// one place of a hit in it.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/comment_range.h"
#include "core/base/ptr_list.h"
#include "core/base/text_encoding.h"
#include "core/search/short_text.h"

namespace viewer {
struct HilightRuleSet;
}

namespace search {

/// One place of a hit inside a file. Hits are made by their FileResult,
/// which owns them and the bytes of their texts. 32 bytes: a window keeps a
/// million of them.
struct SearchHit {
    /// Kept texts are at most a few hundred bytes; longer ones are cut here.
    static constexpr std::size_t MaxLineTextSize = 0x7FFF;  // bytes
    /// Line numbers beyond this (2^47 - 1, far more lines than a file can
    /// have) are stored as it.
    static constexpr std::int64_t MaxLine = (std::int64_t{1} << 47) - 1;

    /// The kept text: the raw bytes of the file from the start of the hit's
    /// line (at most 255 bytes before the hit) to the end of the line (at most
    /// 256 bytes from the hit's start); or, for an error hit, the message in
    /// Windows-1252. Valid as long as the FileResult that holds the hit.
    /// For a file whose encoding text::KeepsUtf8Text, the kept text is UTF-8
    /// of whole characters (the file's bytes for UTF-8, converted from
    /// UTF-16), within the same limits in the file's bytes.
    std::string_view lineText() const { return {lineBytes_, lineSize_}; }
    /// Points the kept text at `text`, which must outlive the hit; cut at
    /// MaxLineTextSize bytes. The hit's column is then startColumn.
    void setLineText(std::string_view text);

    std::int64_t offset = -1;  ///< byte offset of the hit's first byte in the file
    /// 1-based line number, at most MaxLine; -1 marks an error hit.
    std::int64_t line : 48 = -1;

private:
    friend class HitStore;
    friend class FileResult;
    // Both share the eight bytes of line.
    std::uint64_t lineSize_ : 15 = 0;
    /// column() is kept in the eight bytes before the kept text (HitStore::make).
    std::uint64_t columnStored_ : 1 = 0;
    const char* lineBytes_ = nullptr;

public:
    /// 0-based position of the hit in lineText: in bytes for a single-byte
    /// file, in characters (text::DecodeUtf8) for a UTF-8 or UTF-16 one.
    int startColumn = -1;
    int endColumn = -1;  ///< position just behind the hit in lineText, counted alike

    /// 0-based column of the hit in its line, counted as startColumn is: the
    /// same as startColumn when the kept text begins at the line's start (a
    /// hit less than 256 bytes into its line), more when the line begins
    /// further back; -1 for an error hit. What every output shows, plus one.
    std::int64_t column() const;

    bool isError() const { return line == -1; }
};

/// The text of an error hit, "Error during Reading !" in the current
/// language, as Windows-1252 bytes.
std::string ErrorHitText();

/// The text of the error hit of a folder that could not be opened, "Cannot
/// open folder PATH : REASON" in the current language (REASON the system's
/// text for `error`, an errno value), as Windows-1252 bytes.
std::string FolderErrorText(std::string_view path, int error);

/// Storage for the hits of one file and the bytes of their texts, in pieces
/// that double in size: a file may have millions of hits, and one allocation
/// each would cost more than finding them, while most files have a few hits
/// and a window keeps the records of 100 000 files.
class HitStore {
public:
    /// A hit holding a copy of `text`; with `column`, that is its column()
    /// (kept with the text: most hits' columns are their startColumn).
    SearchHit* make(std::string_view text, const std::int64_t* column = nullptr);
    void clear();
    /// The next `hitCount` hits and `textBytes` bytes of text go into one
    /// piece of exactly that size. Only for an empty store.
    void reserveExactly(std::size_t hitCount, std::size_t textBytes);
    /// Drops the bookkeeping of a store whose exact piece is full, so that a
    /// compacted store costs one pointer besides its piece. Hits made later
    /// go into new pieces as usual.
    void releaseSpareRoom();

private:
    static constexpr std::size_t FirstHitChunk = 8;  // hits
    static constexpr std::size_t LargestHitChunk = 512;
    static constexpr std::size_t FirstTextChunk = 512;  // bytes
    static constexpr std::size_t LargestTextChunk = 64 * 1024;

    /// Where the next hit and text go; made by the first hit, dropped by
    /// releaseSpareRoom.
    struct Room {
        SearchHit* exactHits = nullptr;  // the unused rest of exact_
        std::size_t exactHitsLeft = 0;
        char* exactText = nullptr;
        std::size_t exactTextLeft = 0;

        std::vector<std::unique_ptr<SearchHit[]>> hitChunks;
        std::size_t hitsInLastChunk = 0;
        std::size_t hitChunkCapacity = 0;
        std::vector<std::unique_ptr<char[]>> textChunks;
        std::size_t textUsed = 0;
        std::size_t textCapacity = 0;
        std::size_t nextTextChunk = FirstTextChunk;
    };

    Room& room();

    // The piece of reserveExactly: its hits, then their texts, in one allocation.
    std::unique_ptr<std::byte[]> exact_;
    std::unique_ptr<Room> room_;
};

/// A file in which the search text was found, or a folder heading.
class FileResult {
public:
    /// A file record for `name` in `folder`; `path` is the folder, a '/'
    /// unless the folder already ends in one, then the name.
    static FileResult* NewFile(const std::string& folder, const std::string& name);

    /// A folder heading showing `text`.
    static FileResult* NewHeading(const std::string& text);

    /// The record of folder `path` that could not be opened (`error`, an
    /// errno value): a row of its own, listed under the folder's heading,
    /// whose one hit is the error hit with FolderErrorText. `path` is the
    /// record's path and folder, its last name the record's name.
    static FileResult* NewFolderError(const std::string& path, int error);

    FileResult() = default;
    FileResult(const FileResult&) = delete;
    FileResult& operator=(const FileResult&) = delete;
    ~FileResult();

    /// Stores the times (seconds since 1970) and size from the directory data
    /// and makes sizeText, lastWriteText and creationText.
    void setDirectoryData(std::time_t lastWrite, std::time_t lastAccess, std::time_t creation,
                          std::int64_t size);

    /// Makes hitCountText from the number of hits and returns it.
    std::string_view makeHitCountText();

    /// Moves the hits out into a new record that carries the same file data;
    /// this record keeps none. Used to stream the hits of huge files in parts.
    FileResult* takeHitsIntoCopy();

    /// Appends a hit with a copy of `lineText`. `column` is the hit's column
    /// in its line (SearchHit::column); -1, or startColumn, when the kept
    /// text begins at the line's start.
    SearchHit* addHit(std::string_view lineText, std::int64_t offset, int startColumn,
                      int endColumn, std::int64_t line, std::int64_t column = -1);
    /// Appends an error hit: the message, every number -1.
    SearchHit* addErrorHit();
    /// Removes every hit.
    void clearHits();
    /// Moves the hits and their texts into storage of exactly their size: a
    /// window keeps the records of every file found, most of them with a few
    /// hits, and the pieces the store grows by would double their memory.
    void compactHits();

    /// Hits of the file in file order; this record owns them (through its store).
    app::PtrList<SearchHit> hits;

    /// File: folder + name, as NewFile makes it; heading: the heading text.
    /// name() and folder() are parts of it, valid while path is unchanged.
    std::string path;
    /// The file name as the folder lists it: the end of path; empty for a heading.
    std::string_view name() const;
    /// The folder as walked: the start of path; the whole text for a heading.
    std::string_view folder() const;
    bool isFile = false;
    /// How the file's contents were read: the kept texts, the columns and the
    /// viewer's text follow it.
    text::FileEncoding encoding = text::FileEncoding::Windows1252;
    // The flags sit together: a window keeps 100 000 records, and each on
    // its own would take eight bytes.
    bool hasTimes = false;        ///< the times and the size below are the file's
    bool lineCountKnown = false;  ///< lineCount is set
    /// Set on all but the last part of a file whose hits are posted in parts.
    bool moreHitsFollow = false;
    bool commentRangesStored = false;  ///< at least one of commentRanges has been stored
    /// Made by NewFolderError: the record stands for a folder, not a file.
    bool folderError = false;

    std::int64_t size = 0;
    std::time_t lastWriteTime = 0;
    std::time_t creationTime = 0;
    std::time_t lastAccessTime = 0;

    std::int64_t lineCount = 0;  ///< number of line feeds in the file
    /// The viewer's index of the loaded text: the offset of every 20th line,
    /// built by viewer::BuildLineIndex; empty until then.
    std::vector<std::int64_t> lineIndex;
    /// The lines of viewer::LongLineBytes or more, in order, found with the
    /// index: their ends are known without looking for them.
    std::vector<viewer::LineSpan> longLines;

    ShortText<11> hitCountText;   ///< at most 11 characters
    ShortText<11> sizeText;       ///< at most 10 characters
    ShortText<23> creationText;   ///< dd.mm.yyyy,hh:mm
    ShortText<23> lastWriteText;  ///< dd.mm.yyyy,hh:mm

    const viewer::HilightRuleSet* ruleSet = nullptr;  ///< not owned

    /// Block comments of the file, sorted by start, stored by
    /// viewer::ScanBlockComments the first time it finds any; owned.
    std::vector<viewer::CommentRange> commentRanges;
    std::size_t commentRangeCount = 0;  ///< commentRanges.size(), 0 until stored

    int listGroup = 0;
    int listSequence = 0;

    // The five fields of the n-th hit (1-based); defaults when n is out of range.
    std::string_view hitLineText(long long n) const;
    std::int64_t hitOffset(long long n) const;
    int hitStartColumn(long long n) const;
    int hitEndColumn(long long n) const;
    std::int64_t hitLine(long long n) const;

private:
    /// name() is path from here on; folder() is path up to folderSize_.
    /// Offsets rather than copies: a window keeps 100 000 records.
    std::uint32_t nameStart_ = 0;
    std::uint32_t folderSize_ = 0;
    HitStore hitStore_;
};

/// `value` in decimal, right-aligned in `width` characters and stripped of the
/// leading blanks; a number that needs more than `width` characters becomes
/// `width` '*' characters.
std::string NumberText(std::int64_t value, int width);

/// Local time as "dd.mm.yyyy,hh:mm".
std::string DateText(std::time_t time);

}  // namespace search
