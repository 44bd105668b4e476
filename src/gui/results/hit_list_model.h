// The rows of the hit list: the hits of the file selected in the file list.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <string>
#include <string_view>

#include "core/base/text_encoding.h"
#include "core/settings/settings_record.h"
#include "gui/viewer/painted_line.h"

namespace search {
class FileResult;
struct SearchHit;
}  // namespace search

namespace results {

/// The bytes a hit's line shows: DOS text turned into Windows text when
/// `showAscii` is on, every tab one blank, so that every byte keeps its
/// column and startColumn and endColumn still index it.
std::string PrepareHitLine(std::string_view lineText, bool showAscii);

/// The line of `hit`, a hit in a file read as `encoding`, as the hit list
/// shows it (PrepareHitLine): UTF-8 characters for a file whose encoding
/// text::KeepsUtf8Text (DOS text does not apply to it), startColumn and
/// endColumn counting them; else, and for an error hit, Windows-1252 bytes.
viewer::PaintedLine HitLine(const search::SearchHit& hit, text::FileEncoding encoding,
                            bool showAscii);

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
