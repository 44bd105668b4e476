// The result text file: the search head and one block per row of the file
// list, in fixed-width columns, lines ending in CR LF, in UTF-8 or
// Windows-1252.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/text_encoding.h"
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
    /// The file is UTF-8, its column widths counted in characters; else every
    /// text goes out as its bytes, as in Windows-1252. Not a choice of the
    /// dialog: the writers of whole files set it from the search
    /// (ResultTextIsUtf8).
    bool utf8 = false;
};

/// Whether the result text file of a search read with `choice` is UTF-8:
/// for Automatic and UTF-8; Windows-1252 and DOS keep the Windows-1252 file.
constexpr bool ResultTextIsUtf8(text::EncodingChoice choice) {
    return choice == text::EncodingChoice::Automatic || choice == text::EncodingChoice::Utf8;
}

/// `options` with `utf8` set for the result text file of `job`.
OutputOptions ForResultTextOf(const search::SearchJob& job, OutputOptions options);

/// The five head lines: title, search path, file pattern, search text, empty
/// line. The search text is the prepared one: with its appended '*' when it
/// holds wildcards, lower-cased unless the search is case-sensitive.
void AppendHead(std::string& out, const search::SearchJob& job, const OutputOptions& options = {});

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

/// One hit line: row and column right-aligned in 6 characters, then the line
/// text of a hit in a file read as `encoding` (FileResult::encoding). In a
/// UTF-8 file a single-byte text is decoded (DOS through its Windows-1252
/// look-alikes) and a UTF-8 one made valid (platform::LenientUtf8); in a
/// Windows-1252 file a single-byte text goes out as its bytes and a UTF-8 one
/// encoded. An error hit's message is Windows-1252 in every encoding.
void AppendHitLine(std::string& out, const search::SearchHit& hit, const OutputOptions& options,
                   text::FileEncoding encoding = text::FileEncoding::Windows1252);

/// A whole row: its file or folder line and, unless names only, its hit lines.
void AppendRow(std::string& out, const search::FileResult& row, const OutputOptions& options);

/// `value` right-aligned in 6 characters, or six '*' when it needs more.
std::string RightAligned6(std::int64_t value);

}  // namespace results
