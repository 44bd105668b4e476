// WalkFolder: lists a folder in name order, scans its matching files, then
// walks its subfolders depth first.
#include "search/folder_walk.h"

#include <vector>

#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "search/wildcard.h"

namespace search {

namespace {

// Walks a folder tree and posts to the target a status message for each folder and each file it
// tries, and result records for files the scanner lists. Files are handled while the folder is
// being listed; subfolder names are only collected then and walked recursively afterwards. A
// folder's heading goes out just before its first result, so a folder without results gets none.
// Cancelling stops the walk between entries or subfolders, and what was already posted stands.
std::string JoinPath(const std::string& folder, const std::string& name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

bool IsExcluded(const SearchJob& job, int folderFd, const std::string& name) {
    if (job.excludedFiles.empty()) return false;
    platform::FileData data;
    // Files are recognised by device and inode, so another hard link to an excluded file is
    // excluded too. A file whose data cannot be read counts as not excluded.
    if (!platform::FileDataAt(folderFd, name, data)) return false;
    return job.excludedFiles.count({data.device, data.inode}) != 0;
}

}  // namespace

// One matching pattern is enough, and an empty pattern list matches nothing. The name must already
// be in lower case, as WalkFolder passes it.
bool NameMatches(const SearchJob& job, const std::string& lowerName) {
    for (const std::string* pattern : job.patterns) {
        if (MatchWildcard(lowerName, *pattern)) return true;
    }
    return false;
}

void WalkFolder(WalkContext& context, const std::string& path) {
    SearchJob& job = context.job;
    MessageTarget& target = context.target;
    const std::atomic<int>& cancelFlag = context.cancelFlag;
    // Relaxed order is enough, because the flag only says stop and no other data is read on the
    // strength of it.
    auto cancelled = [&cancelFlag] { return cancelFlag.load(std::memory_order_relaxed) != 0; };

    target.post(StatusMessage(path));

    std::vector<std::string> subfolders;
    {
        // Confined to this block so that the recursion below does not keep one folder open for
        // each level of depth.
        platform::FolderListing listing;
        // A folder the user named is used even when it is a link.
        const bool followLink = path == context.topFolder;
        // A folder that cannot be opened, or that lies on a pseudo file system, is left out with
        // everything below it; only its status message has been posted.
        if (!listing.open(path, followLink) || listing.onPseudoFileSystem()) return;

        bool headingPosted = false;
        auto postHeading = [&] {
            if (headingPosted) return;
            target.post(ResultMessage(FileResult::NewHeading(path)));
            headingPosted = true;
        };
        // Zero means that each file is posted as one record; any other value lets flushHits post
        // it in parts.
        const std::size_t batchLimit = target.hitBatchLimit();

        for (const platform::FolderEntry& entry : listing.entries()) {
            if (cancelled()) break;
            if (entry.kind == platform::EntryKind::folder) {
                if (job.includeSubfolders) subfolders.push_back(entry.name);
                continue;
            }
            if (entry.kind != platform::EntryKind::regularFile) continue;
            if (!NameMatches(job, platform::LowerFileName(entry.name))) continue;
            if (IsExcluded(job, listing.descriptor(), entry.name)) continue;

            target.post(StatusMessage(JoinPath(path, entry.name)));
            // The unique_ptr frees the record when the file turns out not to be listed; release
            // below passes it to the message.
            std::unique_ptr<FileResult> file(FileResult::NewFile(path, entry.name));
            ScanContext scan;
            scan.folderFd = listing.descriptor();
            scan.name = entry.name;
            bool partsPosted = false;
            auto storeDirectoryData = [&scan](FileResult& record) {
                if (!scan.fileDataKnown) return;
                const platform::FileData& data = scan.fileData;
                record.setDirectoryData(data.lastWrite, data.lastAccess, data.creation, data.size);
            };
            if (batchLimit != 0) {
                scan.hitBatchLimit = batchLimit;
                scan.flushHits = [&](FileResult& record) {
                    postHeading();
                    // Must come before takeHitsIntoCopy, which copies the size and dates into the
                    // part.
                    storeDirectoryData(record);
                    FileResult* part = record.takeHitsIntoCopy();
                    part->moreHitsFollow = true;
                    target.post(ResultMessage(part));
                    partsPosted = true;
                };
            }
            const bool listed = context.scanner.scan(*file, cancelFlag, scan);
            // Once parts are out, a last record is posted even if the scan reports nothing to
            // list, since each part announced that more follows.
            if (!listed && !partsPosted) continue;
            postHeading();
            storeDirectoryData(*file);
            if (batchLimit == 0) file->compactHits();  // the receiver keeps it
            target.post(ResultMessage(file.release()));
        }
    }  // the listing is closed before the first subfolder is entered

    for (const std::string& name : subfolders) {
        if (cancelled()) break;
        std::string child = JoinPath(path, name);
        // The set is searched with a closing slash, so "/mnt/usb" is looked up as "/mnt/usb/".
        if (job.wholeComputer && job.mountPoints.count(child + '/') != 0) continue;
        WalkFolder(context, child);
    }
}

}  // namespace search
