// The order of the file list's rows: six sort orders that all keep every
// folder row directly above the files of its folder.
#pragma once

#include <string_view>

namespace search {
class FileResult;
}

namespace results {

/// Sort commands of the file list (context menu and column headings).
inline constexpr int SortNone = 1152;         ///< arrival order
inline constexpr int SortByName = 1153;       ///< file name
inline constexpr int SortByHitCount = 1154;   ///< number of hits
inline constexpr int SortBySize = 1155;       ///< file size
inline constexpr int SortByLastWrite = 1156;  ///< last write time
inline constexpr int SortByCreation = 1157;   ///< creation time

/// The sort command a click on heading `column` chooses: 0 name, 1 hit
/// count, 2 size, 3 last write, 4 creation; 0 (no command) for any other column.
int SortCommandForColumn(int column);

/// How the texts of two rows compare: names inside a folder, folders across
/// groups. Negative, 0 or positive. The plain order compares the bytes; the
/// windows use the locale-aware order of the user's language.
class RowTextOrder {
public:
    virtual ~RowTextOrder() = default;
    virtual int compareNames(const search::FileResult& a, const search::FileResult& b) const;
    virtual int compareFolders(const search::FileResult& a, const search::FileResult& b) const;
};

/// Byte order of two texts (unsigned bytes): negative, 0 or positive.
int CompareBytes(std::string_view a, std::string_view b);

/// Compares two rows of the file list under sort command `command`:
/// negative when `a` belongs above `b`, positive when below, 0 when the
/// order leaves them as they come.
///
/// Rows of different folder groups: with SortNone by group number (arrival
/// order of the folders), otherwise by their `folder` texts. In one group the
/// folder row comes first; two files compare by the command's field, in
/// ascending order (SortNone by `listSequence`, never 0; any unknown command
/// as SortByName).
int CompareRows(const search::FileResult& a, const search::FileResult& b, int command,
                const RowTextOrder& textOrder);

/// CompareRows with the byte order of the texts.
int CompareRows(const search::FileResult& a, const search::FileResult& b, int command);

}  // namespace results
