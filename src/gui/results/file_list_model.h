// The rows of the file list: a folder row for every folder with matching
// files, followed by a row for each of its files, over records the result
// window owns.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QTimer>
#include <array>
#include <vector>

#include "core/results/compare_rows.h"

namespace search {
class FileResult;
}

namespace results {

class FileListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int ColumnCount = 5;
    /// The role that gives a row's record (a search::FileResult*).
    static constexpr int RecordRole = Qt::UserRole + 1;

    /// The headings are taken in the language current at this moment.
    explicit FileListModel(QObject* parent = nullptr);

    /// Appends a row for `record`, which the caller keeps owning: a folder
    /// heading starts a new group, a file joins the current one. The record's
    /// listGroup and listSequence are set at once, and a file's hitCountText
    /// is made. Rows are always appended, whatever the current order. The
    /// rows reach the view in one batch when control returns to the event
    /// loop, or at the next FlushPending. A long list waits a millisecond
    /// for every thousand rows it has: a view lays out all its rows for
    /// every batch, and so each row costs it the same, however long the list.
    void AddResult(search::FileResult* record);

    /// Hands every appended record not yet shown to the view at once.
    void FlushPending();

    /// Removes every row (the records stay with their owner) and starts the
    /// group numbering again.
    void Clear();

    /// Sorts the rows in the order of command SortNone..SortByCreation and
    /// remembers it; names and folders compare locale-aware, case-sensitive,
    /// byte order deciding ties.
    void SortBy(int command);
    int SortCommand() const { return sortCommand_; }

    /// The record of `row`, nullptr outside the rows.
    search::FileResult* RecordAt(int row) const;
    /// The row showing `record`, -1 when none does.
    int RowOf(const search::FileResult* record) const;

    /// The column-0 text of a record: a file's name, a folder row's path.
    static QString NameText(const search::FileResult& record);
    /// The text of column 1..4 of a file row; empty for a folder row.
    static QString ColumnText(const search::FileResult& record, int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<search::FileResult*> rows_;
    std::vector<search::FileResult*> pending_;
    bool flushQueued_ = false;
    QTimer flushTimer_;
    int sortCommand_ = SortNone;
    int lastGroup_ = 0;
    int nextSequence_ = 0;
    std::array<QString, ColumnCount> headings_;
};

}  // namespace results
