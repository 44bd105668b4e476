// The file list's rows, their texts and their order.
#include "gui/results/file_list_model.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QMetaObject>
#include <algorithm>
#include <new>
#include <unordered_map>

#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "gui/base/list_paint.h"

namespace results {

namespace {

constexpr int FileHeading = 1216;  // 1217 size, 1218 last change, 1219 creation
// The delay grows by one millisecond per thousand rows and reaches its cap at a million rows.
constexpr std::size_t RowsPerMillisecondOfDelay = 1000;
constexpr std::size_t MaxFlushDelayMs = 1000;

/// A column text of a record (digits, dots, a comma, a colon) as a QString.
QString ColumnQString(std::string_view text) {
    // The length is passed along because a string_view need not end in a null byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// Names and folders in the order of the user's locale, case-sensitive, with
/// byte order deciding ties. The sort keys are made once per sort.
class CollatorOrder : public RowTextOrder {
public:
    explicit CollatorOrder(const std::vector<search::FileResult*>& rows) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseSensitive);
        slots_.reserve(rows.size());
        nameKeys_.reserve(rows.size());
        folderKeys_.reserve(rows.size());
        for (const search::FileResult* row : rows) {
            // The size before the push_back is the index the row's two keys are about to get, so
            // both vectors must grow together.
            slots_.emplace(row, nameKeys_.size());
            nameKeys_.push_back(collator.sortKey(DecodeFileName(row->name())));
            folderKeys_.push_back(collator.sortKey(DecodeFileName(row->folder())));
        }
    }

    int compareNames(const search::FileResult& a, const search::FileResult& b) const override {
        const int order = nameKeys_[slot(a)].compare(nameKeys_[slot(b)]);
        return order != 0 ? order : CompareBytes(a.name(), b.name());
    }

    int compareFolders(const search::FileResult& a, const search::FileResult& b) const override {
        const int order = folderKeys_[slot(a)].compare(folderKeys_[slot(b)]);
        return order != 0 ? order : CompareBytes(a.folder(), b.folder());
    }

private:
    // Keys are found by the record's address, so a record that was not among the constructor's
    // rows makes at() throw.
    std::size_t slot(const search::FileResult& row) const { return slots_.at(&row); }

    std::unordered_map<const search::FileResult*, std::size_t> slots_;
    std::vector<QCollatorSortKey> nameKeys_;
    std::vector<QCollatorSortKey> folderKeys_;
};

}  // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &FileListModel::FlushPending);
    headings_[0] = QString::fromUtf8(app::Text(app::MessageGroup, FileHeading));
    // Column 1 has a fixed heading, so the text numbers run one behind the columns: column 2 takes
    // 1216 + 2 - 1 = 1217, column 4 takes 1219.
    headings_[1] = QStringLiteral("#");
    for (int column = 2; column < ColumnCount; ++column)
        headings_[static_cast<std::size_t>(column)] =
            QString::fromUtf8(app::Text(app::MessageGroup, FileHeading + column - 1));
}

// Numbers the record, then queues it. After Clear, a folder gets group 1, sequence 0, and its
// files get 1, 2 and so on; the next folder starts group 2. Files that arrive before any folder
// get group 0, counting from 0. Only the pointer is kept, so the record must outlive its row.
void FileListModel::AddResult(search::FileResult* record) {
    if (record == nullptr) return;
    if (record->isFile) {
        record->listGroup = lastGroup_;
        record->listSequence = nextSequence_;
        record->makeHitCountText();
        ++nextSequence_;
    } else {
        nextSequence_ = 1;
        ++lastGroup_;
        record->listGroup = lastGroup_;
        record->listSequence = 0;
    }
    try {
        pending_.push_back(record);
    } catch (const std::bad_alloc&) {
        return;  // the record is not shown; the list keeps working
    }
    // The first record of a batch schedules the flush and later ones ride along. Only rows already
    // shown count for the delay: 999 rows give 0 and a queued call, 25,400 rows give 25 ms.
    if (!flushQueued_) {
        flushQueued_ = true;
        const std::size_t delayMs = rows_.size() / RowsPerMillisecondOfDelay;
        if (delayMs == 0) {
            QMetaObject::invokeMethod(this, &FileListModel::FlushPending, Qt::QueuedConnection);
        } else {
            flushTimer_.start(static_cast<int>(std::min<std::size_t>(delayMs, MaxFlushDelayMs)));
        }
    }
}

void FileListModel::FlushPending() {
    // Cleared before the early returns, so that the next AddResult can schedule again. After a
    // direct call, a queued call may still arrive; it finds nothing pending or delivers newer
    // records sooner.
    flushQueued_ = false;
    flushTimer_.stop();
    if (pending_.empty()) return;
    try {
        // Room is made before beginInsertRows, so the insert below cannot run out of memory
        // between the begin and end signals. If it fails, the batch is dropped and the shown rows
        // stay as they were.
        rows_.reserve(rows_.size() + pending_.size());
    } catch (const std::bad_alloc&) {
        pending_.clear();
        return;
    }
    const int first = static_cast<int>(rows_.size());
    // The last row is inclusive: 3 records after 10 rows are announced as rows 10 to 12.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(pending_.size()) - 1);
    rows_.insert(rows_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    endInsertRows();
}

// A flush already scheduled is left to run; it finds nothing, or takes the records added since.
// The sort command is kept.
void FileListModel::Clear() {
    beginResetModel();
    rows_.clear();
    pending_.clear();
    lastGroup_ = 0;
    nextSequence_ = 0;
    endResetModel();
}

void FileListModel::SortBy(int command) {
    // Pending records must become rows first, so that they are sorted too and the order below has
    // keys for them.
    FlushPending();
    sortCommand_ = command;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as those behind a view's selection and current row, hold row
    // numbers. Their records are noted before the sort, so that each index can follow its record
    // to the new row.
    const QModelIndexList before = persistentIndexList();
    std::vector<search::FileResult*> records;
    records.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before) records.push_back(RecordAt(index.row()));

    // Built once for the whole sort, since making a collation key costs far more than comparing
    // two. The stable sort leaves rows that compare equal in their previous order.
    const CollatorOrder order(rows_);
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const search::FileResult* a, const search::FileResult* b) {
                         return CompareRows(*a, *b, command, order) < 0;
                     });

    if (!before.isEmpty()) {
        // One pass over the rows replaces a linear RowOf search for each index.
        std::unordered_map<const search::FileResult*, int> rowOf;
        rowOf.reserve(rows_.size());
        for (std::size_t row = 0; row < rows_.size(); ++row)
            rowOf.emplace(rows_[row], static_cast<int>(row));
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const auto found = rowOf.find(records[static_cast<std::size_t>(i)]);
            // The column is kept and just the row changes; an index whose record is not found
            // becomes invalid.
            after.push_back(found == rowOf.end() ? QModelIndex()
                                                 : index(found->second, before[i].column()));
        }
        changePersistentIndexList(before, after);
    }
    // Sent even when no persistent index exists. FileListView reads SortCommand() on this signal
    // to place its indicator, so sortCommand_ has to be set before it.
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

search::FileResult* FileListModel::RecordAt(int row) const {
    // The negative test also covers an invalid QModelIndex, whose row is -1; data relies on this.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
    return rows_[static_cast<std::size_t>(row)];
}

// A linear search over the shown rows; a record still waiting for its flush gives -1.
int FileListModel::RowOf(const search::FileResult* record) const {
    const auto found = std::find(rows_.begin(), rows_.end(), record);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

QString FileListModel::NameText(const search::FileResult& record) {
    return DecodeFileName(record.isFile ? record.name() : record.path);
}

QString FileListModel::ColumnText(const search::FileResult& record, int column) {
    if (!record.isFile) return QString();
    switch (column) {
        case 0: return NameText(record);
        case 1: return ColumnQString(record.hitCountText);
        case 2: return ColumnQString(record.sizeText);
        case 3: return ColumnQString(record.lastWriteText);
        case 4: return ColumnQString(record.creationText);
        default: return QString();
    }
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: the rows hang under the invalid root index, and a valid parent has no
    // children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    const search::FileResult* record = RecordAt(index.row());
    if (record == nullptr || index.column() < 0 || index.column() >= ColumnCount) return {};
    // The pointer travels as void*, so a reader must take it out as void* and cast it back to
    // search::FileResult*.
    if (role == RecordRole) return QVariant::fromValue(static_cast<void*>(RecordAt(index.row())));
    if (role != Qt::DisplayRole) return {};
    // Column 0 goes to NameText directly because ColumnText is empty for a folder row, whose path
    // must still show.
    return index.column() == 0 ? NameText(*record) : ColumnText(*record, index.column());
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return headings_[static_cast<std::size_t>(section)];
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // ItemNeverHasChildren lets a tree view skip asking each row for children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace results
