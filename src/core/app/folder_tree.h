// The directory picker's folder tree: one drive at a time as a chain of open
// folders from its mount point down to the current folder, the subfolders of
// the current folder, the rows the picker lists and what Add and OK give.
// Paths and names are file-name bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/ptr_list.h"

namespace app {

/// The pictures of the picker, by their resource numbers.
inline constexpr int NoPicture = 0;
inline constexpr int PictureOpenFolder = 1129;    ///< folders of the chain below the root
inline constexpr int PictureClosedFolder = 1130;  ///< subfolders of the current folder
inline constexpr int PictureRemovable = 1131;
inline constexpr int PictureFixed = 1132;    ///< fixed, network and RAM drives
inline constexpr int PictureNetwork = 1133;  ///< loaded with the others, not drawn
inline constexpr int PictureCdRom = 1134;

/// One folder the picker shows. A node owns its subfolder nodes.
struct FolderNode {
    FolderNode() = default;
    FolderNode(const FolderNode&) = delete;
    FolderNode& operator=(const FolderNode&) = delete;
    /// Destroys the whole subtree.
    ~FolderNode();

    /// In byte order of the names; empty until the folder is opened. Owned.
    PtrList<FolderNode> subfolders;
    /// The name shown: a subfolder's entry name, the mount point for a root.
    std::string folderName;
    /// The full path ending in '/'; set when the folder is opened.
    std::string folderPath;
    int isOpen = 0;                    ///< its subfolders were read and it is on the chain
    int hasOpenChild = 0;              ///< one of its subfolders is open
    FolderNode* parentNode = nullptr;  ///< none for a root
    int picture = NoPicture;
    int level = 0;  ///< 1 for the root, one more per step down
};

/// A new closed root named `mountPoint`, with no picture.
FolderNode* NewRoot(const std::string& mountPoint);

/// Opens `node` at `path`: it becomes open without an open child, its parent
/// gets an open child, folderPath = `path` with '/' added unless it ends in
/// one, and every folder entry of that folder, and every link that leads to
/// a folder, becomes a closed subfolder node, in listing order (files are
/// left out). A folder that cannot be
/// listed, or that has vanished, gets no subfolders; nothing is reported.
void ListSubfolders(FolderNode& node, const std::string& path);

/// The path of a row: for a node with a parent, the parent's folderPath and
/// the node's name (no trailing '/'); for a root, its folderPath.
std::string RowPath(const FolderNode& node);

/// The deepest open node of the chain that starts at `root`: open, without
/// an open child. `root` itself when nothing below it is open.
FolderNode& CurrentFolder(FolderNode& root);

/// Whether `node` is the current folder: open, without an open child.
bool IsCurrentFolder(const FolderNode& node);

/// The order of two names: negative, 0 or positive. The windows pass a
/// locale-aware comparison; the default is byte order.
using NameCompare = std::function<int(const FolderNode& a, const FolderNode& b)>;

/// The rows of the folder list: the chain from `root` down to the current
/// folder (levels 1, 2, ..., every node but the root with PictureOpenFolder),
/// then the subfolders of the current folder (one level deeper,
/// PictureClosedFolder), sorted by `compare`. Rows of a lower level come
/// first; equal names keep their listing order. Sets level and picture of
/// every node listed.
std::vector<FolderNode*> FillFolderList(FolderNode& root, const NameCompare& compare = {});

/// Open on a row's node. The current folder: nothing. A folder of the chain
/// above it: the chain below it closes (its open subfolder forgets its
/// subfolders) and it becomes the current folder. A closed subfolder of the
/// current folder: it is listed at its row path and becomes current. False
/// when nothing changed.
bool OpenRow(FolderNode& node);

/// Builds the chain from `root` (a mount point, opened here when closed) down
/// to `folder`, a full path inside it, opening every folder on the way. A name
/// on the way that the listing does not show (a folder made since) gets a
/// node of its own. Stops at the first folder that cannot be listed.
void OpenChainTo(FolderNode& root, std::string_view folder);

/// What Add inserts at the caret of the selected-directories field: a comma
/// when the field is not empty, then `path`.
std::string AddedText(bool fieldEmpty, std::string_view path);

/// Whether `path` can go into a comma-separated folder list: a comma in it
/// would split it into two other folders.
bool FitsFolderList(std::string_view path);

/// What OK hands back: the field's text; when it is empty, the selected row's
/// path (`selectedRowPath`, empty when no row is selected); else the current
/// folder's path.
std::string OkResult(std::string_view fieldText, std::string_view selectedRowPath,
                     std::string_view currentPath);

/// The first non-empty piece of a comma-separated folder list, or empty.
std::string FirstFolderOf(std::string_view folderList);

/// The folder the picker opens on: the first entry of `folderList` as a full
/// path when it names a folder that can be listed, else the process's
/// current folder. Ends in '/'.
std::string PickerStartFolder(std::string_view folderList);

}  // namespace app
