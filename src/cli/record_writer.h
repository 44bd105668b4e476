// Writers that turn the records of a search into deltrove-find's output
// formats as they arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cli/output_sink.h"
#include "cli/terminal_text.h"
#include "core/results/kept_text.h"
#include "core/results/result_text_writer.h"
#include "core/search/file_result.h"
#include "core/search/search_job.h"

namespace cli {

/// What a search found: files listed, places found, and files that could
/// not be read (their error hits are no places found).
struct SearchCounts {
    std::int64_t files = 0;
    std::int64_t hits = 0;
    std::int64_t errors = 0;
};

class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    virtual void begin(const search::SearchJob& job) = 0;
    /// A folder heading, a file record, or a part of one (moreHitsFollow).
    virtual void record(const search::FileResult& result) = 0;
    /// After the search: the final status text and what it found.
    virtual void end(const std::string& status, const SearchCounts& counts) = 0;

    /// Whether prepare() gives a file record's output: then it may run on the
    /// thread that scanned the file, and recordPrepared() writes it in turn.
    virtual bool prepares() const { return false; }
    /// The output of a file record, `firstPart` set for a file's first record.
    virtual std::string prepare(const search::FileResult&, bool /*firstPart*/) const { return {}; }
    /// Writes what prepare() gave for `result` in place of record(result).
    virtual void recordPrepared(const search::FileResult& result, const std::string&) {
        record(result);
    }
};

/// The result text file, rows in arrival order, in the encoding that the
/// job given to begin() chooses (results::ResultTextIsUtf8).
class FndWriter : public RecordWriter {
public:
    FndWriter(OutputSink& sink, const results::OutputOptions& options)
        : sink_(sink), options_(options) {}
    ~FndWriter() override;
    void begin(const search::SearchJob& job) override;
    void record(const search::FileResult& result) override;
    void end(const std::string& status, const SearchCounts& counts) override;

    /// Hit-line bytes of one file kept in memory while its count is not yet
    /// known; beyond them the lines wait in a scratch file.
    static constexpr std::size_t HeldLimit = 8 * 1024 * 1024;

private:
    // How the hit lines of a file that arrives in parts reach the output:
    // its file line shows the count of all its hits, known with the last part.
    enum class PartsMode {
        none,       ///< no file is arriving in parts
        countOnly,  ///< names only: nothing but the file line, at the end
        direct,     ///< no count shown: everything is written at once
        rewrite,    ///< the output can be changed later: the count is written last
        held,       ///< the lines wait in memory and then a scratch file
    };
    void beginParts(const search::FileResult& first);
    void finishParts(const search::FileResult& last);
    void appendHitLines(std::string& out, const search::FileResult& part) const;
    void hold(const search::FileResult& part);
    void spillHeld();
    void copySpillToOutput();
    void closeSpill();

    OutputSink& sink_;
    results::OutputOptions options_;
    bool anyRow_ = false;
    PartsMode partsMode_ = PartsMode::none;
    std::int64_t partHits_ = 0;    ///< hits of the parts so far
    std::int64_t hitCountAt_ = 0;  ///< output offset of the count field (rewrite)
    std::string held_;             ///< hit lines waiting in memory (held)
    int spillFd_ = -1;             ///< hit lines waiting on disk (held)
    std::int64_t spilledBytes_ = 0;
};

/// One line per hit, "PATH:LINE:COLUMN:TEXT", COLUMN counted from 1 (in
/// characters for a file read as UTF-8 or UTF-16, else in bytes) and TEXT
/// the hit's line as UTF-8 without its line end; a file listed without
/// reading is its PATH alone. A file that could not be read goes to
/// `reportError` with its path and the message, and its error hit makes no
/// line. To a terminal, names and texts are escaped and may be coloured.
class LinesWriter : public RecordWriter {
public:
    using ErrorReport = std::function<void(const std::string& path, const std::string& message)>;

    /// With `namesOnly`, each listed file is its PATH alone, once.
    LinesWriter(OutputSink& sink, TerminalStyle style, bool oemText, bool namesOnly,
                ErrorReport reportError)
        : sink_(sink),
          style_(style),
          oemText_(oemText),
          namesOnly_(namesOnly),
          reportError_(std::move(reportError)) {}
    void begin(const search::SearchJob&) override {}
    void record(const search::FileResult& result) override;
    void end(const std::string&, const SearchCounts&) override { sink_.flush(); }
    bool prepares() const override { return true; }
    std::string prepare(const search::FileResult& result, bool firstPart) const override;
    void recordPrepared(const search::FileResult& result, const std::string& text) override;

private:
    void appendLines(std::string& out, const search::FileResult& result, bool firstPart) const;
    void reportErrors(const search::FileResult& result);
    void appendPath(std::string& out, const std::string& path) const;
    void appendText(std::string& out, std::string_view text, results::KeptText kind) const;
    void appendHit(std::string& out, const std::string& path, const search::SearchHit& hit,
                   results::KeptText kind) const;

    OutputSink& sink_;
    TerminalStyle style_;
    bool oemText_;
    bool namesOnly_;
    ErrorReport reportError_;
    bool fileInParts_ = false;  ///< earlier parts of the current file have come
};

/// One JSON object per line.
class JsonlWriter : public RecordWriter {
public:
    /// With `oemText` the line texts are DOS text, shown as their Windows-1252 characters.
    JsonlWriter(OutputSink& sink, bool oemText) : sink_(sink), oemText_(oemText) {}
    void begin(const search::SearchJob&) override {}
    void record(const search::FileResult& result) override;
    void end(const std::string& status, const SearchCounts& counts) override;

private:
    OutputSink& sink_;
    bool oemText_;
    bool fileOpen_ = false;  ///< a file object whose hits continue in the next part
    bool firstHit_ = true;
};

/// Appends `text` as a JSON string (quotes included); `text` must be valid UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

/// Appends Windows-1252 `bytes` as a JSON string, one character per byte.
void AppendJsonAnsiString(std::string& out, std::string_view bytes);

}  // namespace cli
