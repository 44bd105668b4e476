// Paints the rows of the hit list: line number, column, and the line with its
// syntax colours and the hit marked.
#pragma once

#include <QStyledItemDelegate>

#include "core/base/colour_slots.h"
#include "core/settings/settings_record.h"
#include "gui/results/file_list_delegate.h"

namespace search {
class FileResult;
struct SearchHit;
}  // namespace search

namespace results {

struct HitRowGeometry {
    QRect rect;           ///< the whole row, across the list
    int left = 0;         ///< x of column 0's left edge
    int rowWidth = 0;     ///< width of the Row column
    int columnWidth = 0;  ///< width of the Column column
};

class HitListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit HitListDelegate(const settings::CQsConfig& config, QObject* parent = nullptr);

    /// Paints the row of `hit`, a hit of `record`: the Row and Column numbers
    /// right-aligned in their columns, then the line from the left edge of the
    /// third column, in syntax colours when UseHilighting is on and the file
    /// has a rule set, and the hit over it in the hit colours. When the hit
    /// would end beyond the row's right edge, the line is shown from a little
    /// before the hit, after "…", so that the hit is in view.
    void paintRow(QPainter& painter, const QFontMetrics& metrics, const HitRowGeometry& geometry,
                  const search::FileResult& record, const search::SearchHit& hit,
                  RowPaintState state, const QWidget* widget) const;

    /// Rows are painted whole by paintRow; the single cells paint nothing.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    long long paintedRows() const { return paintedRows_; }
    void resetPaintedRows() { paintedRows_ = 0; }

private:
    const settings::CQsConfig& config_;
    mutable long long paintedRows_ = 0;
};

}  // namespace results
