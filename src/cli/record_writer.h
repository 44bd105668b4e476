// Writers that turn the records of a search into deltrove-find's output
// formats as they arrive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/output_sink.h"
#include "results/result_text_writer.h"
#include "search/file_result.h"
#include "search/search_job.h"

namespace cli {

class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    virtual void begin(const search::SearchJob& job) = 0;
    /// A folder heading, a file record, or a part of one (moreHitsFollow).
    virtual void record(const search::FileResult& result) = 0;
    /// After the search: the final status text, files listed and hits.
    virtual void end(const std::string& status, std::int64_t files, std::int64_t hits) = 0;
};

/// The result text file, rows in arrival order.
class FndWriter : public RecordWriter {
public:
    FndWriter(OutputSink& sink, const results::OutputOptions& options)
        : sink_(sink), options_(options) {}
    ~FndWriter() override;
    void begin(const search::SearchJob& job) override;
    void record(const search::FileResult& result) override;
    void end(const std::string& status, std::int64_t files, std::int64_t hits) override;

private:
    void spillHits(const search::FileResult& part);
    void finishSpilledFile(const search::FileResult& last);

    OutputSink& sink_;
    results::OutputOptions options_;
    bool anyRow_ = false;
    // The hit lines of a file that arrives in parts wait in a temporary file
    // until its hit count, which the file line shows first, is known.
    std::FILE* spill_ = nullptr;
    std::int64_t spilledHits_ = 0;
    std::string spillText_;
};

/// One JSON object per line.
class JsonlWriter : public RecordWriter {
public:
    explicit JsonlWriter(OutputSink& sink) : sink_(sink) {}
    void begin(const search::SearchJob&) override {}
    void record(const search::FileResult& result) override;
    void end(const std::string& status, std::int64_t files, std::int64_t hits) override;

private:
    OutputSink& sink_;
    bool fileOpen_ = false;  ///< a file object whose hits continue in the next part
    bool firstHit_ = true;
};

/// Appends `text` as a JSON string (quotes included); `text` must be valid UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

/// Appends Windows-1252 `bytes` as a JSON string, one character per byte.
void AppendJsonAnsiString(std::string& out, std::string_view bytes);

}  // namespace cli
