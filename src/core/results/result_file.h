// Writing the result text file of a result window: the head and every row in
// the list's order, through the result text writer, so that it holds the same
// bytes as deltrove-find's fnd output; and the messages of a failed write.
#pragma once

#include <span>
#include <string>

#include "core/results/result_text_writer.h"
#include "core/search/file_result.h"
#include "core/search/search_job.h"
#include "platform/file_system.h"

namespace results {

/// The default name of the result text file.
inline constexpr std::string_view DefaultOutputName = "deltro.fnd";

/// `folder`, a '/' unless it already ends in one, then `name`: the default
/// output path in a folder ("/" gives "/deltro.fnd").
std::string PathInFolder(const std::string& folder, std::string_view name = DefaultOutputName);

/// How a write ended: FileErrorCause::none, or the cause with its errno.
struct ResultFileOutcome {
    platform::FileErrorCause cause = platform::FileErrorCause::none;
    int error = 0;  ///< errno of the failure; EISDIR for a path that is a folder
    bool ok() const { return cause == platform::FileErrorCause::none; }
};

/// Writes the head (withHead) and `rows` to `path`, in UTF-8 or Windows-1252
/// as the search's encoding chooses (ResultTextIsUtf8). The bytes go to a new
/// file beside it, which replaces it only once complete and synced: on any
/// failure whatever was at `path` stays as it was. A file at `path` that may
/// not be written is refused, and so is a folder. New files get 0666 less
/// the umask.
ResultFileOutcome WriteResultFile(const std::string& path, const search::SearchJob& job,
                                  std::span<const search::FileResult* const> rows,
                                  const OutputOptions& options);

/// The message for a failed write of `path` (UTF-8), in the table's current
/// language: the cause, and that an existing file keeps its contents.
std::string ResultFileErrorMessage(const ResultFileOutcome& outcome, const std::string& path);

}  // namespace results
