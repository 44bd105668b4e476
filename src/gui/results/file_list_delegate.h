// Paints the rows of the file list in the colours of the colour table.
#pragma once

#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <array>

#include "core/base/colour_slots.h"
#include "core/settings/settings_record.h"

namespace search {
class FileResult;
}

namespace results {

/// Where a row lies and how wide the columns are.
struct FileRowGeometry {
    QRect rect;    ///< the whole row, across the list
    int left = 0;  ///< x of column 0's left edge (moves with horizontal scrolling)
    std::array<int, 5> columnWidths{};
};

/// What the row's state asks of the painting.
struct RowPaintState {
    bool selected = false;
    bool focusRect = false;  ///< the row is the current one of a focused list
    bool focused = false;    ///< UseFocus is on and the list has the keyboard focus
};

/// One cell of a file-list row as it is painted.
struct FileCell {
    QRect rect;        ///< the cell; a folder row's only cell spans the row from column 0 on
    int x = 0;         ///< where the text's left edge is drawn
    QString shown;     ///< the text drawn, perhaps shortened; empty draws nothing
    QString whole;     ///< the cell's whole text, as a tooltip gives it
    bool cut = false;  ///< `shown` is not the whole text
};

class FileListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit FileListDelegate(const settings::CQsConfig& config, QObject* parent = nullptr);

    /// Paints one whole row of `record`: the background of its slot, a file's
    /// name (indented by two blanks when it has hits) and its four right-aligned
    /// numbers and dates, or a folder's path. `widget` gives the style of the
    /// focus rectangle and may be nullptr.
    void paintRow(QPainter& painter, const QFontMetrics& metrics, const FileRowGeometry& geometry,
                  const search::FileResult& record, RowPaintState state,
                  const QWidget* widget) const;

    /// Cell `column` (0..4) of the row of `record`, as paintRow draws it. A
    /// file's name that does not fit its column ends in "…"; a folder row's
    /// path, drawn from column 0 on across the row, that does not fit before
    /// the row's right edge has "…" in its middle, so that its last folder
    /// shows; a number or date that does not fit shows "..." or nothing. At
    /// most 249 characters are drawn. A folder row has only cell 0; its other
    /// cells are empty.
    static FileCell Cell(const QFontMetrics& metrics, const FileRowGeometry& geometry,
                         const search::FileResult& record, int column);

    /// The narrowest name column in which the name `name` of a file with hits shows whole.
    static int NameColumnWidth(const QFontMetrics& metrics, const QString& name);

    /// Rows are painted whole by paintRow; the single cells paint nothing.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// How many rows paintRow has painted since the last reset.
    long long paintedRows() const { return paintedRows_; }
    void resetPaintedRows() { paintedRows_ = 0; }

private:
    const settings::CQsConfig& config_;
    mutable long long paintedRows_ = 0;
};

/// Draws the style's focus rectangle around `rect`.
void DrawFocusRect(QPainter& painter, const QRect& rect, const QWidget* widget);

}  // namespace results
