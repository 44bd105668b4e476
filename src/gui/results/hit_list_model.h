// The rows of the hit list: the hits of the file selected in the file list.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <string>
#include <string_view>

#include "core/settings/settings_record.h"

namespace search {
class FileResult;
struct SearchHit;
}  // namespace search

namespace results {

/// The bytes a hit's line shows: DOS text turned into Windows text when
/// `showAscii` is on, every tab one blank, so that every byte keeps its
/// column and startColumn and endColumn still index it.
std::string PrepareHitLine(std::string_view lineText, bool showAscii);

class HitListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int ColumnCount = 3;

    /// The headings are taken in the language current at this moment.
    explicit HitListModel(const settings::CQsConfig& config, QObject* parent = nullptr);

    /// Shows the hits of `record` (not owned; nullptr shows nothing). A folder
    /// heading has no hits and so empties the list.
    void ShowHits(const search::FileResult* record);
    const search::FileResult* ShownResult() const { return shown_; }

    /// The hit of `row` (row 0 shows hit 1), nullptr outside the rows.
    const search::SearchHit* HitAt(int row) const;

    /// Row: the line number; Column: the hit's column from 1; Search Hits:
    /// the prepared line, one character per byte.
    QString Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const settings::CQsConfig& config_;
    const search::FileResult* shown_ = nullptr;
    std::array<QString, ColumnCount> headings_;
};

}  // namespace results
