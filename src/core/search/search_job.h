// SearchJob: what the user asked for and the lists prepared from it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <set>
#include <string>
#include <utility>

#include "core/base/ptr_list.h"
#include "core/base/text_encoding.h"

namespace search {

/// What a job is built from: the three texts of the search form and its choices.
struct JobRequest {
    std::string patternText;  ///< file-name patterns, commas between them (file-name bytes)
    std::string searchText;   ///< the search text as typed, UTF-8
    std::string folderText;   ///< folders, commas between them, or the drive roots
    bool includeSubfolders = true;
    bool caseSensitive = false;
    bool oemText = false;  ///< file contents are DOS code page 850 text
    /// How file contents are read; Dos is the same as `oemText` (either
    /// gives both). Windows-1252 unless the caller asks otherwise.
    text::EncodingChoice encoding = text::EncodingChoice::Windows1252;
    bool wholeComputer = false;  ///< folderText lists drive roots: never cross into another mount
    /// An entry of folderText may name a regular file, which is searched
    /// alone whatever the patterns say (the command-line tool's rule).
    bool filesAmongFolders = false;
};

class SearchJob {
public:
    /// Copies the texts, prepares searchText and builds the description. No checks.
    explicit SearchJob(const JobRequest& request);
    SearchJob(const SearchJob&) = delete;
    SearchJob& operator=(const SearchJob&) = delete;
    /// Frees every pattern and folder string.
    ~SearchJob();

    std::string patternText;  ///< as entered; unchanged for the job's life
    std::string enteredText;  ///< the search text as typed (UTF-8), quoted by the description
    /// The search text as prepared for matching: Windows-1252 bytes, one per
    /// character (see textFitsCodePage), with '*' appended when it holds
    /// wildcards, lower-cased unless case-sensitive.
    std::string searchText;
    std::string folderText;
    std::string description;  ///< one sentence; the result window's caption
    bool includeSubfolders = true;
    bool wholeComputer = false;
    bool filesAmongFolders = false;

    std::string pathBuffer;  ///< full path of the last top folder handed out
    long long nextFolder = 0;

    app::PtrList<std::string> patterns;  ///< lower-cased file-name patterns; owned
    /// Top folders, each ending in '/', and files named among them (without); owned.
    app::PtrList<std::string> folders;
    std::string errorText;

    bool hasWildcards = false;  ///< the text as typed holds '*' or '?'
    /// Every character of the search text can match in a single-byte file
    /// (Windows-1252, or DOS text when `oemText`): it, or when case is
    /// ignored one of its case variants, is a character such a file is read
    /// as. When false, searchText holds '?' for each that cannot, and no
    /// single-byte file can ever match.
    bool textFitsCodePage = true;
    std::size_t searchLength = 0;
    bool caseSensitive = false;
    bool oemText = false;  ///< set exactly when `encoding` is Dos
    text::EncodingChoice encoding = text::EncodingChoice::Windows1252;

    /// Mount points (ending in '/') a whole-computer walk does not descend into:
    /// each is walked as a top folder of its own.
    std::set<std::string> mountPoints;

    /// Files that are never searched (device, inode): the command-line tool's own output.
    std::set<std::pair<dev_t, ino_t>> excludedFiles;

    /// The search lists files without reading them: an empty search text, or
    /// one made of '*' characters only.
    bool listsFilesOnly() const;
};

}  // namespace search
