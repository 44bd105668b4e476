// PrepareJob, NextFolderPath and the folder text of a whole-computer search.
#include <algorithm>
#include <string_view>

#include "core/base/text_table.h"
#include "core/search/content_scanner.h"
#include "core/search/folder_walk.h"
#include "platform/file_system.h"
#include "platform/mount_table.h"
#include "platform/text_codec.h"

namespace search {

namespace {

constexpr int NoPatternText = 1250;
constexpr int InvalidPathText = 1251;
constexpr int TextTooLongText = 1257;
constexpr int TextWithLineBreakText = 1258;
constexpr int TextNotInCodePageText = 1259;
constexpr int TextNotInDosText = 1274;

// The message for a search text that no file can ever match, or nothing. A
// match lies inside one window of at most MaxWindow characters of the file
// that ends at the line end: bytes of a single-byte file, characters of a
// UTF-8 or UTF-16 one. Every character of the text but a '*' takes one
// character of it in every encoding, and searchText holds one byte for each.
std::string_view NeverMatchingText(const SearchJob& job) {
    if (job.listsFilesOnly()) return {};
    const std::string& text = job.searchText;
    if (text.find('\n') != std::string::npos) {
        return app::Text(app::MessageGroup, TextWithLineBreakText);
    }
    const auto stars = static_cast<std::size_t>(std::count(text.begin(), text.end(), '*'));
    const std::size_t charactersTaken = job.hasWildcards ? text.size() - stars : text.size();
    if (charactersTaken > MaxWindow) return app::Text(app::MessageGroup, TextTooLongText);
    // A choice that may read a file as UTF-8 finds every character there;
    // one that reads every file single-byte finds only what its code page
    // holds, and a '?' standing for another character would match any.
    const bool singleByteOnly = job.encoding == text::EncodingChoice::Windows1252 ||
                                job.encoding == text::EncodingChoice::Dos;
    if (singleByteOnly && !job.textFitsCodePage) {
        return app::Text(app::MessageGroup, job.oemText ? TextNotInDosText : TextNotInCodePageText);
    }
    return {};
}

// Calls `take` for every piece of a comma list; empty pieces are skipped and
// blanks belong to the piece.
template <typename Take>
bool ForEachPiece(std::string_view list, Take take) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view piece = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (piece.empty()) continue;
        if (!take(std::string(piece))) return false;
    }
    return true;
}

}  // namespace

bool PrepareJob(SearchJob& job) {
    job.errorText.clear();
    if (job.patternText.empty()) {
        job.errorText = app::Text(app::MessageGroup, NoPatternText);
        return false;
    }
    if (const std::string_view refusal = NeverMatchingText(job); !refusal.empty()) {
        job.errorText = refusal;
        return false;
    }
    const bool foldersOk = ForEachPiece(job.folderText, [&job](std::string piece) {
        platform::FileData data;
        if (job.filesAmongFolders && piece.back() != '/' && platform::FileDataOfPath(piece, data) &&
            data.isRegular) {
            job.folders.append(new std::string(std::move(piece)));
            return true;
        }
        if (!platform::CanListFolder(piece)) {
            job.errorText = std::string(app::Text(app::MessageGroup, InvalidPathText)) + piece;
            return false;
        }
        if (piece.back() != '/') piece += '/';
        job.folders.append(new std::string(std::move(piece)));
        return true;
    });
    if (!foldersOk) return false;
    ForEachPiece(job.patternText, [&job](const std::string& piece) {
        job.patterns.append(new std::string(platform::LowerFileName(piece)));
        return true;
    });
    if (job.wholeComputer) {
        for (const platform::MountEntry& entry : platform::ReadMountTable()) {
            job.mountPoints.insert(entry.mountPoint);
        }
    }
    return true;
}

std::string WholeComputerFolderText() {
    std::string text;
    for (const std::string& root : platform::DriveRoots(platform::ReadMountTable())) {
        // A root joins when it can be listed and holds at least one entry; a
        // root with a comma in its name could not be told apart in the list.
        if (root.find(',') != std::string::npos) continue;
        platform::FolderListing listing;
        if (!listing.open(root, true) || listing.onPseudoFileSystem() ||
            listing.entries().empty()) {
            continue;
        }
        if (!text.empty()) text += ',';
        text += root;
    }
    return text;
}

const std::string* NextFolderPath(SearchJob& job) {
    if (job.nextFolder >= job.folders.count()) return nullptr;
    job.pathBuffer = platform::FullPath(*job.folders.at(job.nextFolder + 1));
    ++job.nextFolder;
    return &job.pathBuffer;
}

}  // namespace search
