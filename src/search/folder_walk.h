// Preparing a job's patterns and folders, handing out the top folders, and
// walking a folder tree.
#pragma once

#include <atomic>
#include <string>

#include "search/content_scanner.h"
#include "search/messages.h"
#include "search/search_job.h"

namespace search {

/// Splits the patterns and checks every folder. False with errorText set
/// when the pattern text is empty or a folder cannot be listed.
bool PrepareJob(SearchJob& job);

/// The folder text of a whole-computer search: every drive root that can be
/// listed and holds at least one entry, commas between them.
std::string WholeComputerFolderText();

/// The full path of the next top folder (ending in '/'), or nullptr when all
/// have been handed out. The path lives in job.pathBuffer.
const std::string* NextFolderPath(SearchJob& job);

/// Everything one walk needs besides the job.
struct WalkContext {
    SearchJob& job;
    MessageTarget& target;
    const std::atomic<int>& cancelFlag;
    FileScanner& scanner;
    std::string topFolder;  ///< the top folder this walk started from
};

/// Walks folder `path` and, with subfolders on, its subfolders depth first:
/// posts a status for the folder and for each matching file, a folder heading
/// before the first file with hits of each folder, and every file with hits.
void WalkFolder(WalkContext& context, const std::string& path);

/// Whether a file name, lower-cased, matches one of the job's patterns.
bool NameMatches(const SearchJob& job, const std::string& lowerName);

}  // namespace search
