// The folder list of the directory picker: its model, its order and its rows.
#include "gui/app/folder_list.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <unordered_map>

#include "gui/base/file_name_text.h"

namespace app {

namespace {

constexpr int PictureSize = 16;  // px
constexpr int IndentStep = 5;    // px per level
constexpr int TextOffset = 20;   // px from the picture's left edge to the name

}  // namespace

void FolderListModel::setRows(std::vector<FolderNode*> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

FolderNode* FolderListModel::node(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(row)];
}

int FolderListModel::rowOf(const FolderNode* node) const {
    const auto it = std::find(rows_.begin(), rows_.end(), node);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

int FolderListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
    const FolderNode* folder = node(index.row());
    if (folder == nullptr) return {};
    if (role == Qt::DisplayRole) return gui::FileNameDisplayText(folder->folderName);
    // The whole path, for a name too long for the list's width.
    if (role == Qt::ToolTipRole) return gui::FileNameDisplayText(RowPath(*folder));
    return {};
}

// Draws a row as the picker shows it: the highlight or window colour across
// the row, the picture indented by level, the name beside it.
class FolderRowDelegate : public QStyledItemDelegate {
public:
    explicit FolderRowDelegate(CLBDir& list) : QStyledItemDelegate(&list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {list_.viewport()->width(), list_.rowHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const FolderNode* node = list_.model_.node(index.row());
        if (node == nullptr) return;
        const QPalette& palette = list_.palette();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QRect row = option.rect;
        painter->save();
        painter->fillRect(
            row, palette.color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base));
        const int left = row.left() + IndentStep * node->level;
        if (list_.pictures_ != nullptr) {
            const auto picture = list_.pictures_->find(node->picture);
            if (picture != list_.pictures_->end())
                painter->drawPixmap(left, row.top(), picture->second);
        }
        painter->setPen(
            palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(list_.font());
        const QString name = index.data().toString();
        painter->drawText(QPoint(left + TextOffset, row.top() + 1 + metrics.ascent()), name);
        if ((option.state & QStyle::State_HasFocus) != 0 && list_.hasFocus()) {
            // A dotted frame round the row with the caret, in the text's
            // colour, as the styles draw none of their own on a list row.
            painter->setPen(QPen(painter->pen().color(), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(row.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    CLBDir& list_;
};

CLBDir::CLBDir(QWidget* parent) : QListView(parent), model_(this) {
    setModel(&model_);
    setItemDelegate(new FolderRowDelegate(*this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    collator_.setCaseSensitivity(Qt::CaseSensitive);
}

int CLBDir::rowHeight() const {
    return std::max(PictureSize, QFontMetrics(font()).height() + 2);
}

void CLBDir::FillFolderList(FolderNode& root) {
    const FolderNode& current = CurrentFolder(root);
    // Names in the current locale's collation, case-sensitive, byte order
    // for names it counts as equal. One collation key per subfolder, made
    // once: sorting a folder of a hundred thousand names then compares keys.
    std::unordered_map<const FolderNode*, QCollatorSortKey> keys;
    keys.reserve(static_cast<std::size_t>(current.subfolders.count()));
    for (const FolderNode* child : current.subfolders) {
        keys.emplace(child, collator_.sortKey(gui::FileNameDisplayText(child->folderName)));
    }
    const auto compare = [&keys](const FolderNode& a, const FolderNode& b) {
        const auto ka = keys.find(&a);
        const auto kb = keys.find(&b);
        if (ka != keys.end() && kb != keys.end()) {
            if (const int order = ka->second.compare(kb->second); order != 0) return order;
        }
        return a.folderName.compare(b.folderName);
    };
    currentPath_.clear();
    model_.setRows(app::FillFolderList(root, compare));
    currentPath_ = current.folderPath;
    clearSelection();
    setCurrentIndex(QModelIndex());
    scrollToTop();
}

FolderNode* CLBDir::SelectedNode() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) return nullptr;
    return model_.node(selected.first().row());
}

void CLBDir::selectNode(const FolderNode* node) {
    const int row = model_.rowOf(node);
    if (row < 0) return;
    setCurrentIndex(model_.index(row));
    selectionModel()->select(model_.index(row), QItemSelectionModel::ClearAndSelect);
}

}  // namespace app
