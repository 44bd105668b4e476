// WalkFolder: lists a folder in name order, scans its matching files, then
// walks its subfolders depth first, with a stack of frames instead of
// recursion (the design is described at WalkFolder in the header).
#include "core/search/folder_walk.h"

#include <sys/types.h>

#include <cerrno>
#include <vector>

#include "core/search/wildcard.h"
#include "platform/file_system.h"
#include "platform/mount_table.h"
#include "platform/text_codec.h"

namespace search {

namespace {

constexpr char Ellipsis[] = "\xE2\x80\xA6";  // "…" in UTF-8
constexpr std::size_t EllipsisBytes = sizeof(Ellipsis) - 1;
constexpr std::size_t LongestUtf8Sequence = 4;  // bytes

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Scans the file `name` of the folder open as `folderFd`, whose path is
// `folder` (restored before it returns), and posts its status and, when it
// is listed, the folder's heading (`postHeading`, which posts it once) and
// its record, in parts when the target takes hits in batches.
template <typename PostHeading>
void ScanFile(WalkContext& context, int folderFd, std::string& folder, const std::string& name,
              PostHeading& postHeading) {
    MessageTarget& target = context.target;
    const std::size_t batchLimit = target.hitBatchLimit();
    if (context.postsFileStatus) {
        const std::size_t folderLength = folder.size();
        AppendName(folder, name);
        target.post(StatusMessage(StatusText(folder)));
        folder.resize(folderLength);
    }

    std::unique_ptr<FileResult> file(FileResult::NewFile(folder, name));
    ScanContext scan;
    scan.folderFd = folderFd;
    scan.ranges = context.ranges;
    scan.waitForDescriptor = context.waitForDescriptor;
    scan.name = name;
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
            storeDirectoryData(record);
            FileResult* part = record.takeHitsIntoCopy();
            part->moreHitsFollow = true;
            target.post(ResultMessage(part));
            partsPosted = true;
        };
    }
    const bool listed = context.scanner.scan(*file, context.cancelFlag, scan);
    if (!listed && !partsPosted) return;
    postHeading();
    storeDirectoryData(*file);
    if (batchLimit == 0) file->compactHits();  // the receiver keeps it
    target.post(ResultMessage(file.release()));
}

// One folder the walk is inside of that has subfolders.
struct Frame {
    std::size_t pathLength = 0;  ///< its path is the walk's path text up to here
    std::size_t firstName = 0;   ///< its subfolder names: names_[firstName, end)
    std::size_t nextName = 0;    ///< the next one to walk
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;  ///< -1 once closed to stay within the kept descriptors
};

class TreeWalk {
public:
    TreeWalk(WalkContext& context, const std::string& top)
        : context_(context),
          keptFolders_(context.keptFolders == 0 ? 1 : context.keptFolders),
          path_(top) {}
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    ~TreeWalk() {
        for (const Frame& frame : frames_) platform::CloseFolder(frame.fd);
        platform::CloseFolder(climbFd_);
    }

    void run() {
        visit(-1, nullptr);
        while (!frames_.empty()) {
            const std::size_t level = frames_.size() - 1;
            if (frames_[level].nextName == names_.size()) {
                leave();
                continue;
            }
            if (cancelled()) return;
            if (frames_[level].fd < 0) reopen(level);
            platform::CloseFolder(climbFd_);
            climbFd_ = -1;

            Frame& frame = frames_[level];
            const std::string name = std::move(names_[frame.nextName++]);
            path_.resize(frame.pathLength);
            AppendName(path_, name);
            if (isMountPoint()) continue;
            visit(frame.fd, &name);  // may add a frame: `frame` is not used after it
        }
    }

private:
    bool cancelled() const { return context_.cancelFlag.load(std::memory_order_relaxed) != 0; }

    // Whether the folder at path_ is a mount point a whole-computer walk
    // leaves to a walk of its own. The look-up compares the path with the
    // mount points' texts, which costs their length, not the path's.
    bool isMountPoint() {
        if (!context_.job.wholeComputer || context_.job.mountPoints.empty()) return false;
        path_ += '/';
        const bool found = context_.job.mountPoints.count(path_) != 0;
        path_.pop_back();
        return found;
    }

    // Lists the folder at path_ (the top folder by its path, else `name` of the
    // folder open as `parentFd`), posts its status and its files, and makes a
    // frame for it when it has subfolders to walk.
    void visit(int parentFd, const std::string* name) {
        SearchJob& job = context_.job;
        MessageTarget& target = context_.target;
        target.post(StatusMessage(StatusText(path_)));

        platform::FolderListing listing;
        // A folder the user named is used even when it is a link.
        const bool opened = name == nullptr
                                ? listing.open(path_, true)
                                : listing.openAt(parentFd, *name, false, frames_.back().device);
        if (!opened) {
            postFolderError(listing.error());
            return;
        }
        if (listing.onPseudoFileSystem()) return;

        const std::uint64_t visit = context_.visits != nullptr ? ++*context_.visits : 0;
        const std::size_t firstName = names_.size();
        bool headingPosted = false;
        auto postHeading = [&] {
            if (headingPosted) return;
            target.post(ResultMessage(FileResult::NewHeading(path_)));
            headingPosted = true;
        };
        for (const platform::FolderEntry& entry : listing.entries()) {
            if (cancelled()) break;
            if (entry.kind == platform::EntryKind::folder) {
                if (job.includeSubfolders) names_.push_back(entry.name);
                continue;
            }
            if (entry.kind != platform::EntryKind::regularFile) continue;
            if (!NameMatches(job, platform::LowerFileName(entry.name))) continue;
            if (IsExcluded(job, listing.descriptor(), entry.name)) continue;

            if (context_.dispatcher != nullptr) {
                context_.dispatcher->file(listing.descriptor(), path_, entry.name, visit);
            } else {
                ScanFile(context_, listing.descriptor(), path_, entry.name, postHeading);
            }
        }
        if (names_.size() == firstName) return;  // the listing closes its descriptor

        // The listing has been read; its descriptor stays for opening the subfolders.
        Frame frame;
        frame.pathLength = path_.size();
        frame.firstName = firstName;
        frame.nextName = firstName;
        frame.device = listing.device();
        frame.inode = listing.inode();
        frame.fd = listing.releaseDescriptor();
        frames_.push_back(frame);
        if (frames_.size() - firstOpen_ > keptFolders_) {
            platform::CloseFolder(frames_[firstOpen_].fd);
            frames_[firstOpen_].fd = -1;
            ++firstOpen_;
        }
    }

    // A folder at path_ that cannot be listed is a row of its own under its
    // heading, with the error as its hit, as a file that cannot be read is.
    // An entry that is no folder any more (a link put in its place) is left
    // out, as links are.
    void postFolderError(int error) {
        if (error == ELOOP || error == ENOTDIR) return;
        MessageTarget& target = context_.target;
        target.post(ResultMessage(FileResult::NewHeading(path_)));
        target.post(ResultMessage(FileResult::NewFolderError(path_, error)));
    }

    // Leaves the deepest frame, all its subfolders walked. Its descriptor is
    // kept for climbing to a shallower frame that must be reopened.
    void leave() {
        const Frame& frame = frames_.back();
        names_.resize(frame.firstName);
        if (frame.fd >= 0) {
            platform::CloseFolder(climbFd_);
            climbFd_ = frame.fd;
            climbLevel_ = frames_.size() - 1;
        }
        frames_.pop_back();
        if (firstOpen_ > frames_.size()) firstOpen_ = frames_.size();
    }

    // Reopens the deepest frame (at `level`), whose descriptor was closed:
    // climbing from the frame left last when that leads to the same folder,
    // else by its path. On failure its subfolders cannot be opened.
    void reopen(std::size_t level) {
        Frame& frame = frames_[level];
        int fd = -1;
        if (climbFd_ >= 0 && climbLevel_ > level) {
            fd = platform::OpenAncestorFolder(climbFd_, climbLevel_ - level);
            platform::FileData data;
            if (fd >= 0 && (!platform::FileDataOf(fd, data) || data.device != frame.device ||
                            data.inode != frame.inode)) {
                platform::CloseFolder(fd);
                fd = -1;
            }
        }
        if (fd < 0) {
            path_.resize(frame.pathLength);
            fd = platform::OpenFolderFd(path_, level == 0);
            platform::FileData data;
            if (fd >= 0 && (!platform::FileDataOf(fd, data) ||
                            platform::IsPseudoFileSystem(fd, data.device))) {
                platform::CloseFolder(fd);
                fd = -1;
            }
            if (fd >= 0) {
                frame.device = data.device;
                frame.inode = data.inode;
            }
        }
        frame.fd = fd;
        if (fd >= 0) firstOpen_ = level;
    }

    WalkContext& context_;
    const std::size_t keptFolders_;
    std::string path_;                ///< the folder or file being walked, full path
    std::vector<std::string> names_;  ///< every frame's pending subfolder names
    std::vector<Frame> frames_;       ///< the folders the walk is inside of
    std::size_t firstOpen_ = 0;       ///< frames_[firstOpen_, end) hold descriptors
    int climbFd_ = -1;                ///< the frame left last, for reopening
    std::size_t climbLevel_ = 0;
};

}  // namespace

bool IsExcluded(const SearchJob& job, int folderFd, const std::string& name) {
    if (job.excludedFiles.empty()) return false;
    platform::FileData data;
    if (!platform::FileDataAt(folderFd, name, data)) return false;
    return job.excludedFiles.count({data.device, data.inode}) != 0;
}

void AppendName(std::string& path, const std::string& name) {
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
}

bool NameMatches(const SearchJob& job, const std::string& lowerName) {
    for (const std::string* pattern : job.patterns) {
        if (MatchWildcard(lowerName, *pattern)) return true;
    }
    return false;
}

std::string StatusText(const std::string& text) {
    if (text.size() <= MaxStatusTextBytes) return text;
    const std::size_t keep = MaxStatusTextBytes - EllipsisBytes;
    std::size_t headEnd = keep / 2;
    std::size_t tailStart = text.size() - (keep - headEnd);
    // A character cut in two goes into the "…" whole.
    for (std::size_t i = 0;
         i < LongestUtf8Sequence && headEnd > 0 && IsUtf8Continuation(text[headEnd]); ++i) {
        --headEnd;
    }
    for (std::size_t i = 0;
         i < LongestUtf8Sequence && tailStart < text.size() && IsUtf8Continuation(text[tailStart]);
         ++i) {
        ++tailStart;
    }
    std::string shortened;
    shortened.reserve(headEnd + EllipsisBytes + (text.size() - tailStart));
    shortened.append(text, 0, headEnd);
    shortened += Ellipsis;
    shortened.append(text, tailStart, std::string::npos);
    return shortened;
}

void WalkFolder(WalkContext& context, const std::string& path) {
    TreeWalk walk(context, path);
    walk.run();
}

void ScanFileOfFolder(WalkContext& context, int folderFd, std::string& folderPath,
                      const std::string& name, const std::function<void()>& postHeading) {
    auto heading = [&postHeading] { postHeading(); };
    ScanFile(context, folderFd, folderPath, name, heading);
}

void ScanNamedFile(WalkContext& context, const std::string& filePath) {
    const std::size_t slash = filePath.rfind('/');
    std::string folder =
        slash == std::string::npos ? std::string("./") : filePath.substr(0, slash + 1);
    const std::string name = filePath.substr(slash + 1);
    context.target.post(StatusMessage(StatusText(folder)));
    const int folderFd = platform::OpenFolderFd(folder, true);
    if (folderFd < 0) return;
    if (context.dispatcher != nullptr) {
        const std::uint64_t visit = context.visits != nullptr ? ++*context.visits : 0;
        if (!IsExcluded(context.job, folderFd, name))
            context.dispatcher->file(folderFd, folder, name, visit);
    } else if (!IsExcluded(context.job, folderFd, name)) {
        bool headingPosted = false;
        auto postHeading = [&] {
            if (headingPosted) return;
            context.target.post(ResultMessage(FileResult::NewHeading(folder)));
            headingPosted = true;
        };
        ScanFile(context, folderFd, folder, name, postHeading);
    }
    platform::CloseFolder(folderFd);
}

}  // namespace search
