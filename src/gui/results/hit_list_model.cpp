// The hit list's rows and their texts.
#include "gui/results/hit_list_model.h"

#include <algorithm>
#include <limits>

#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "gui/base/list_paint.h"
#include "platform/text_codec.h"

namespace results {

namespace {
constexpr int RowHeading = 1226;  // 1227 column, 1228 search hits
}

// Each byte is replaced in place, so the length never changes. The tab test comes first, so a tab
// becomes a blank whatever `showAscii` says and is not passed to OemToAnsi.
std::string PrepareHitLine(std::string_view lineText, bool showAscii) {
    std::string text(lineText);
    for (char& byte : text) {
        if (byte == '\t') {
            byte = ' ';
        } else if (showAscii) {
            byte = static_cast<char>(platform::OemToAnsi(static_cast<unsigned char>(byte)));
        }
    }
    return text;
}

viewer::PaintedLine HitLine(const search::SearchHit& hit, text::FileEncoding encoding,
                            bool showAscii) {
    // The DOS conversion works byte by byte and would break UTF-8 sequences: "ä" is C3 A4, and
    // each half would be mapped separately. So it is switched off whenever the line is read as
    // UTF-8.
    const bool utf8 = text::KeepsUtf8Text(encoding) && !hit.isError();
    return viewer::PaintedLine::From(PrepareHitLine(hit.lineText(), showAscii && !utf8), utf8);
}

HitListModel::HitListModel(const settings::CQsConfig& config, QObject* parent)
    : QAbstractTableModel(parent), config_(config) {
    // Column n takes item RowHeading + n, so the three texts must stay consecutive and in column
    // order: column 2 reads 1228.
    for (int column = 0; column < ColumnCount; ++column)
        headings_[static_cast<std::size_t>(column)] =
            QString::fromUtf8(app::Text(app::MessageGroup, RowHeading + column));
}

// The reset makes attached views drop their selection and ask for the rows again. The pointer is
// kept, so call this with nullptr, or destroy the model, before the record is freed, as
// CResultDialog does.
void HitListModel::ShowHits(const search::FileResult* record) {
    beginResetModel();
    shown_ = record;
    endResetModel();
}

const search::SearchHit* HitListModel::HitAt(int row) const {
    if (shown_ == nullptr || row < 0) return nullptr;
    // Widened before adding 1, so the largest int row cannot overflow.
    return shown_->hits.at(static_cast<long long>(row) + 1);
}

QString HitListModel::Text(int row, int column) const {
    const search::SearchHit* hit = HitAt(row);
    if (hit == nullptr) return QString();
    switch (column) {
        case 0: return QString::number(hit->line);
        case 1: return QString::number(static_cast<long long>(hit->column()) + 1);
        case 2: return HitLine(*hit, shown_->encoding, config_.ShowASCII() != 0).Text();
        default: return QString();
    }
}

int HitListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || shown_ == nullptr) return 0;
    // Clamped before narrowing: 3,000,000,000 hits give 2,147,483,647 rows, not a negative count.
    return static_cast<int>(
        std::min<long long>(shown_->hits.count(), std::numeric_limits<int>::max()));
}

int HitListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HitListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || index.column() < 0 || index.column() >= ColumnCount) return {};
    // A row without a hit gives an invalid QVariant, where Text would give an empty string.
    if (HitAt(index.row()) == nullptr) return {};
    return Text(index.row(), index.column());
}

QVariant HitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return headings_[static_cast<std::size_t>(section)];
}

Qt::ItemFlags HitListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace results
