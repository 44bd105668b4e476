// Preparing a job's patterns and folders, handing out the top folders, and
// walking a folder tree.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/search/content_scanner.h"
#include "core/search/messages.h"
#include "core/search/search_job.h"

namespace search {

/// Splits the patterns and checks every folder. False with errorText set
/// when the pattern text is empty or a folder cannot be listed. With
/// job.filesAmongFolders, an entry that names a regular file is kept as a
/// file of its own (its path without a trailing '/'), searched whatever the
/// patterns say.
bool PrepareJob(SearchJob& job);

/// The folder text of a whole-computer search: every drive root that can be
/// listed and holds at least one entry, commas between them.
std::string WholeComputerFolderText();

/// The full path of the next top folder (ending in '/'), or nullptr when all
/// have been handed out. The path lives in job.pathBuffer.
const std::string* NextFolderPath(SearchJob& job);

/// The most folder descriptors a walk keeps open for the folders it is inside
/// of (besides the one it lists and one it climbs from).
inline constexpr std::size_t DefaultKeptFolders = 32;

/// A status text longer than this (bytes) is shortened to its start, "…" and
/// its end; no path the system can open in one piece (PATH_MAX) is shortened.
inline constexpr std::size_t MaxStatusTextBytes = 4096;

/// Takes the matching files of a walk instead of the walk scanning them
/// itself: a search on several threads hands them to its scanners.
class FileDispatcher {
public:
    virtual ~FileDispatcher() = default;
    /// A matching file `name` of the folder open as `folderFd` (valid only
    /// during the call) whose path is `folderPath`; `visit` numbers the folder
    /// visits of the walk, so that files of one visit share one heading.
    /// Nothing has been posted for the file yet.
    virtual void file(int folderFd, const std::string& folderPath, const std::string& name,
                      std::uint64_t visit) = 0;
};

/// Everything one walk needs besides the job.
struct WalkContext {
    SearchJob& job;
    MessageTarget& target;
    const std::atomic<int>& cancelFlag;
    FileScanner& scanner;
    std::string topFolder;  ///< the top folder this walk started from
    /// Descriptors kept for the folders the walk is inside of (at least 1).
    std::size_t keptFolders = DefaultKeptFolders;
    /// When set, matching files go to it and the walk posts only the
    /// folders' statuses; `scanner` is not used. `visits` counts the folders
    /// visited, across the walks of one search.
    FileDispatcher* dispatcher = nullptr;
    std::uint64_t* visits = nullptr;
    /// When set, large files are scanned in ranges through it.
    RangeSplitter* ranges = nullptr;
    /// When set, a file that cannot be opened for want of a descriptor waits
    /// through it for one (ScanContext::waitForDescriptor).
    const std::function<bool()>* waitForDescriptor = nullptr;
    /// Whether a scanned file's status is posted; a search on several
    /// threads posts the statuses itself, in their order.
    bool postsFileStatus = true;
};

/// Walks folder `path` and, with subfolders on, its subfolders depth first:
/// posts a status for the folder and for each matching file, a folder heading
/// before the first file with hits of each folder, and every file with hits.
/// Every folder's files come before its subfolders; subfolders are walked in
/// listing order; the cancel flag is read before every entry and every
/// subfolder; only the top folder may be a link; in a whole-computer search
/// no mount point of job.mountPoints is entered; a pseudo file system is
/// never listed. Only one listing is read at a time.
///
/// Trees of any depth: the walk keeps no native recursion but a stack of
/// frames, one for each folder it is inside of that has subfolders: the
/// length of its path in the one path text the walk keeps (which grows by a
/// name going down and is cut back going up), its pending subfolder names
/// (all frames' names in one stack), its device and inode, and a descriptor
/// or -1. A subfolder is opened by its name from its parent's descriptor, so
/// an open costs the same at any depth. Only the deepest
/// `context.keptFolders` frames keep their descriptors (the shallowest is
/// closed when one more is needed), so the walk never holds more than that
/// many plus two, whatever the depth. When the walk comes back to a frame
/// whose descriptor was closed and that still has subfolders to walk, it
/// reopens it from the descriptor of the deepest frame it has just left, by
/// "../../.." (at most platform::AncestorLevelsPerOpen levels per open; each
/// level climbed once), and takes it only when device and inode are the
/// recorded ones; otherwise (the folder moved or a folder on the way was
/// removed) by its path, as a walk by paths would. Time and memory are linear
/// in the depth; status texts are shortened (MaxStatusTextBytes) so that
/// their cost does not grow with the depth either; file records and folder
/// headings keep their full paths.
void WalkFolder(WalkContext& context, const std::string& path);

/// Scans the file `name` of the folder open as `folderFd` whose path is
/// `folderPath`, as a walk scans each matching file: posts its status and,
/// when it is listed, calls `postHeading` (which posts the folder's heading
/// if it has not been posted yet) and posts its record or its parts.
/// `folderPath` is changed while the file is scanned and restored before it
/// returns, so that a caller scanning file after file reuses its storage.
void ScanFileOfFolder(WalkContext& context, int folderFd, std::string& folderPath,
                      const std::string& name, const std::function<void()>& postHeading);

/// Scans the one file at `filePath` (a full path) as if its folder were
/// walked and the file matched the patterns: the folder's status, the file's
/// status, and when the file is listed its folder's heading and its record.
/// A file that went away since the job was prepared is simply not listed.
void ScanNamedFile(WalkContext& context, const std::string& filePath);

/// `text` as a status text: unchanged when at most MaxStatusTextBytes long,
/// else its first and last bytes around "…" (UTF-8), at most
/// MaxStatusTextBytes in all, never cut inside a UTF-8 sequence.
std::string StatusText(const std::string& text);

/// Whether `name` in the folder open as `folderFd` is one of the job's
/// excluded files (the command-line tool's own output).
bool IsExcluded(const SearchJob& job, int folderFd, const std::string& name);

/// Appends `name` to `path` as a child of it: a '/' between them unless the
/// path already ends in one.
void AppendName(std::string& path, const std::string& name);

/// Whether a file name, lower-cased, matches one of the job's patterns.
bool NameMatches(const SearchJob& job, const std::string& lowerName);

}  // namespace search
