// The file list's row order.
#include "core/results/compare_rows.h"

#include <cstdint>

#include "core/search/file_result.h"

namespace results {

namespace {

// Decides which of two rows of the file list stands higher. CompareRows looks at the folder group
// first, then puts the folder row above its files, and only then compares the field the command
// names. Names and folders go through RowTextOrder, whose virtual methods compare bytes unless a
// derived class replaces them.
template <typename T>
int Sign(T a, T b) {
    // Comparing avoids a subtraction, whose result could overflow or not fit an int.
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int SortCommandForColumn(int column) {
    switch (column) {
        case 0: return SortByName;
        case 1: return SortByHitCount;
        case 2: return SortBySize;
        case 3: return SortByLastWrite;
        case 4: return SortByCreation;
        default: return 0;
    }
}

int CompareBytes(std::string_view a, std::string_view b) {
    // std::string_view compares through char_traits<char>, which orders the
    // bytes as unsigned char.
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int RowTextOrder::compareNames(const search::FileResult& a, const search::FileResult& b) const {
    return CompareBytes(a.name(), b.name());
}

int RowTextOrder::compareFolders(const search::FileResult& a, const search::FileResult& b) const {
    return CompareBytes(a.folder(), b.folder());
}

int CompareRows(const search::FileResult& a, const search::FileResult& b, int command,
                const RowTextOrder& textOrder) {
    // Must precede the tests below: a folder row compared with itself would otherwise come out as
    // -1, and a file under SortNone as 1.
    if (&a == &b) return 0;
    if (a.listGroup != b.listGroup) {
        if (command == SortNone) return Sign(a.listGroup, b.listGroup);
        return textOrder.compareFolders(a, b);
    }
    // Both rows share a group from here on, so the folder row wins whatever the command.
    if (!a.isFile) return -1;
    if (!b.isFile) return 1;
    switch (command) {
        case SortNone: return a.listSequence >= b.listSequence ? 1 : -1;
        case SortByHitCount: return Sign(a.hits.count(), b.hits.count());
        case SortBySize: return Sign(a.size, b.size);
        case SortByLastWrite: return Sign(a.lastWriteTime, b.lastWriteTime);
        case SortByCreation: return Sign(a.creationTime, b.creationTime);
        case SortByName:
        default: return textOrder.compareNames(a, b);
    }
}

int CompareRows(const search::FileResult& a, const search::FileResult& b, int command) {
    // One shared object is enough, as the byte order holds no data.
    static const RowTextOrder byteOrder;
    return CompareRows(a, b, command, byteOrder);
}

}  // namespace results
