// Paints the rows of the file list in the colours of the colour table.
#pragma once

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
