// The directory picker's folder tree: listing, the chain, the rows.
#include "core/app/folder_tree.h"

#include <algorithm>

#include "platform/file_system.h"

namespace app {

// Keeps a chain of open nodes from a root to the current folder, tied together by isOpen,
// hasOpenChild and parentNode. ListSubfolders() opens a node and reads its entries; OpenRow() and
// OpenChainTo() use it to move the current folder. FillFolderList() flattens the chain into row
// pointers that the tree still owns, so rows must be filled again after nodes are deleted. The
// remaining functions handle the comma-separated folder text.
FolderNode::~FolderNode() {
    DeleteEntries(subfolders);
}

FolderNode* NewRoot(const std::string& mountPoint) {
    auto* root = new FolderNode;
    root->folderName = mountPoint;
    root->level = 1;
    return root;
}

// Marks the parent as having an open child but closes no sibling. The caller must see to it that
// no other subfolder of the parent is open, as OpenChild() takes the first open one it meets.
void ListSubfolders(FolderNode& node, const std::string& path) {
    node.isOpen = 1;
    node.hasOpenChild = 0;
    if (node.parentNode != nullptr) node.parentNode->hasOpenChild = 1;
    node.folderPath = path;
    if (node.folderPath.empty() || node.folderPath.back() != '/') node.folderPath += '/';
    // Destroys the nodes of an earlier listing, so row pointers to them become invalid here, even
    // when the new listing fails.
    DeleteEntries(node.subfolders);
    platform::FolderListing listing;
    // The flags are already set, so a folder that fails here still counts as open, with no
    // subfolders.
    if (!listing.open(node.folderPath, true) || listing.onPseudoFileSystem()) return;
    // A link that leads to a folder is listed as a folder, as a folder the
    // user names may be a link.
    std::vector<const std::string*> names;
    // Collects pointers into the listing, which lives until the function returns, so that the
    // number of nodes is known before the list is reserved.
    for (const platform::FolderEntry& entry : listing.entries()) {
        if (entry.kind == platform::EntryKind::folder ||
            (entry.kind == platform::EntryKind::symbolicLink &&
             platform::LeadsToFolder(listing.descriptor(), entry.name))) {
            names.push_back(&entry.name);
        }
    }
    node.subfolders.reserve(static_cast<long long>(names.size()));
    for (const std::string* name : names) {
        auto* child = new FolderNode;
        child->folderName = *name;
        child->parentNode = &node;
        node.subfolders.append(child);
    }
}

// A node below "/usr/" named "lib" gives "/usr/lib". A root gives an empty string until it has
// been opened.
std::string RowPath(const FolderNode& node) {
    if (node.parentNode == nullptr) return node.folderPath;
    return node.parentNode->folderPath + node.folderName;
}

bool IsCurrentFolder(const FolderNode& node) {
    return node.isOpen != 0 && node.hasOpenChild == 0;
}

namespace {

FolderNode* OpenChild(const FolderNode& node) {
    for (FolderNode* child : node.subfolders) {
        if (child->isOpen != 0) return child;
    }
    return nullptr;
}

}  // namespace

FolderNode& CurrentFolder(FolderNode& root) {
    FolderNode* node = &root;
    while (node->hasOpenChild != 0) {
        FolderNode* child = OpenChild(*node);
        // The flag alone is not relied on: without an open child the chain ends at this node.
        if (child == nullptr) break;
        node = child;
    }
    return *node;
}

std::vector<FolderNode*> FillFolderList(FolderNode& root, const NameCompare& compare) {
    std::vector<FolderNode*> rows;
    FolderNode* node = &root;
    int level = 1;
    for (;;) {
        node->level = level;
        // The root keeps the picture it was given elsewhere.
        if (node != &root) node->picture = PictureOpenFolder;
        rows.push_back(node);
        FolderNode* child = node->hasOpenChild != 0 ? OpenChild(*node) : nullptr;
        if (child == nullptr) break;
        node = child;
        ++level;
    }
    // With "/usr/lib/" open below "/", the chain takes rows 0 to 2 at levels 1 to 3; the
    // subfolders get level 4 and sorting starts at index 3.
    const std::size_t chain = rows.size();
    rows.reserve(chain + static_cast<std::size_t>(node->subfolders.count()));
    for (FolderNode* child : node->subfolders) {
        child->level = level + 1;
        child->picture = PictureClosedFolder;
        rows.push_back(child);
    }
    // The chain's levels rise one by one and lie below the subfolders' level,
    // so only the subfolders need sorting; stable keeps equal names in order.
    const auto less = [&compare](const FolderNode* a, const FolderNode* b) {
        if (compare) return compare(*a, *b) < 0;
        return a->folderName < b->folderName;
    };
    std::stable_sort(rows.begin() + static_cast<std::ptrdiff_t>(chain), rows.end(), less);
    return rows;
}

bool OpenRow(FolderNode& node) {
    if (node.isOpen != 0) {
        if (node.hasOpenChild == 0) return false;
        FolderNode* child = OpenChild(node);
        if (child != nullptr) {
            // Deleting the child's subfolders takes every deeper node of the chain with it, so
            // only the child's own flags need a reset. The child itself stays in the list as a
            // closed row.
            DeleteEntries(child->subfolders);
            child->isOpen = 0;
            child->hasOpenChild = 0;
        }
        node.hasOpenChild = 0;
        return true;
    }
    ListSubfolders(node, RowPath(node));
    return true;
}

void OpenChainTo(FolderNode& root, std::string_view folder) {
    // Passes folderName, because RowPath() of a root reads folderPath, which is only filled by
    // this call.
    if (root.isOpen == 0) ListSubfolders(root, root.folderName);
    std::string_view rest = folder;
    // folderPath ends in '/', so "/mnt/" matches "/mnt/data" but not "/mnt2". Without a match only
    // the root has been opened.
    if (rest.substr(0, root.folderPath.size()) != root.folderPath) return;
    rest.remove_prefix(root.folderPath.size());
    FolderNode* node = &root;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Doubled and trailing slashes give empty names: "usr//lib/" opens "usr", then "lib".
        if (name.empty()) continue;
        const auto found =
            std::find_if(node->subfolders.begin(), node->subfolders.end(),
                         [name](const FolderNode* c) { return c->folderName == name; });
        FolderNode* child = found != node->subfolders.end() ? *found : nullptr;
        if (child == nullptr) {
            child = new FolderNode;
            child->folderName = std::string(name);
            child->parentNode = node;
            node->subfolders.append(child);
        }
        const std::string path = RowPath(*child);
        // Tested before opening, since ListSubfolders() would mark even an unreadable folder as
        // open. The child stays closed and its parent remains the current folder.
        if (!platform::CanListFolder(path)) return;
        ListSubfolders(*child, path);
        node = child;
    }
}

std::string AddedText(bool fieldEmpty, std::string_view path) {
    std::string text = fieldEmpty ? std::string() : std::string(",");
    text += path;
    return text;
}

bool FitsFolderList(std::string_view path) {
    return path.find(',') == std::string_view::npos;
}

std::string OkResult(std::string_view fieldText, std::string_view selectedRowPath,
                     std::string_view currentPath) {
    if (!fieldText.empty()) return std::string(fieldText);
    if (!selectedRowPath.empty()) return std::string(selectedRowPath);
    return std::string(currentPath);
}

std::string FirstFolderOf(std::string_view folderList) {
    // Empty pieces are skipped: ",,/a,/b" gives "/a", and a list of commas alone gives an empty
    // string.
    while (!folderList.empty()) {
        const std::size_t comma = folderList.find(',');
        const std::string_view piece = folderList.substr(0, comma);
        if (!piece.empty()) return std::string(piece);
        if (comma == std::string_view::npos) break;
        folderList.remove_prefix(comma + 1);
    }
    return {};
}

std::string PickerStartFolder(std::string_view folderList) {
    const std::string first = FirstFolderOf(folderList);
    // Later entries are not tried when the first cannot be listed.
    std::string folder = !first.empty() && platform::CanListFolder(first)
                             ? platform::FullPath(first)
                             : platform::FullPath(platform::CurrentFolder());
    // The closing '/' lets the prefix test in OpenChainTo() match even when the folder is the root
    // itself.
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace app
