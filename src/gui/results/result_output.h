// The two outputs of a result window once its output dialog is confirmed:
// writing the result text file and printing, each reporting its failures.
#pragma once

#include <string>
#include <vector>

#include "core/results/result_text_writer.h"
#include "core/search/file_result.h"
#include "core/search/search_job.h"
#include "core/settings/log_font.h"
#include "core/settings/settings_record.h"

class QPrinter;
class QWidget;

namespace results {

/// Writes `rows` (in this order) of `job` to the text file `path`. A failure
/// is shown in a message box over `parent` by its cause; the file at `path`
/// is then as it was. True when the file was written.
bool SaveResults(QWidget* parent, const std::string& path, const search::SearchJob& job,
                 const std::vector<const search::FileResult*>& rows, const OutputOptions& options);

enum class PrintOutcome { printed, notStarted, cancelled, failed };

/// Prints `rows` on `printer`, in steps of at most a few tens of
/// milliseconds, with a progress dialog whose Cancel aborts the document.
/// A printer that refuses to start the document prints nothing and says
/// nothing; a page that cannot end aborts it. A PDF printer writes its file
/// beside the target and puts it in place only when complete, so that a
/// cancelled or failed print leaves an existing file as it was; a file that
/// cannot be written is reported like the text file.
PrintOutcome PrintResults(QWidget* parent, QPrinter& printer, const settings::CQsConfig& config,
                          const search::SearchJob& job,
                          const std::vector<const search::FileResult*>& rows,
                          const OutputOptions& options, const settings::LogFont& printFont);

}  // namespace results
