// The result text file: the search head and one block per row of the file
// list, in fixed-width columns, lines ending in CR LF.
#pragma once

#include <cstdint>
#include <string>

#include "core/search/file_result.h"
#include "core/search/search_job.h"

namespace results {

/// The choices of the output dialog; every option is on at the start.
struct OutputOptions {
    bool namesOnly = false;  ///< file names without hit lines
    bool withPath = true;
    bool showHitCount = true;
    bool showSize = true;
    bool showLastWrite = true;
    bool showCreation = true;
    bool showRow = true;
    bool showColumn = true;
    bool markGray = true;  ///< printer only
    bool showLine = true;
    bool withHead = true;
};

/// The five head lines: title, search path, file pattern, search text, empty line.
void AppendHead(std::string& out, const search::SearchJob& job);

/// The line of a file row; `hitCount` is the number of hits the file has in
/// all (a record streamed in parts carries only some of them). With the hit
/// count shown, `hitCountAt` (when given) receives the index in `out` of its
/// field, which AppendHitCountField can write again once the count is known.
void AppendFileLine(std::string& out, const search::FileResult& file, std::int64_t hitCount,
                    const OutputOptions& options, std::size_t* hitCountAt = nullptr);

/// The hit-count field of a file line: always the same width.
void AppendHitCountField(std::string& out, std::int64_t hitCount);

/// The line of a folder row: the folder in full, or an empty line with paths.
void AppendFolderLine(std::string& out, const search::FileResult& heading,
                      const OutputOptions& options);

/// One hit line: row and column right-aligned in 6 characters, then the line text.
void AppendHitLine(std::string& out, const search::SearchHit& hit, const OutputOptions& options);

/// A whole row: its file or folder line and, unless names only, its hit lines.
void AppendRow(std::string& out, const search::FileResult& row, const OutputOptions& options);

/// `value` right-aligned in 6 characters, or six '*' when it needs more.
std::string RightAligned6(std::int64_t value);

}  // namespace results
