// CLBDir: the directory picker's folder list, rows of the folder tree drawn
// with their pictures, indented by level.
#pragma once

#include <QAbstractListModel>
#include <QCollator>
#include <QListView>
#include <QPixmap>
#include <map>
#include <string>
#include <vector>

#include "core/app/folder_tree.h"

namespace app {

/// The rows of the list: nodes of the tree, which the dialog owns.
class FolderListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<FolderNode*> rows);
    FolderNode* node(int row) const;
    int rowOf(const FolderNode* node) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Qt::DisplayRole: the node's name as shown; Qt::ToolTipRole: its row path.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<FolderNode*> rows_;
};

class CLBDir : public QListView {
    Q_OBJECT

public:
    explicit CLBDir(QWidget* parent = nullptr);

    /// The pictures by resource number, drawn left of the names.
    void setPictures(const std::map<int, QPixmap>* pictures) { pictures_ = pictures; }

    /// Empties the list and rebuilds its rows from the tree under `root`
    /// (FillFolderList, names in the order of the current locale), no row
    /// selected; keeps the current folder's path.
    void FillFolderList(FolderNode& root);

    /// The current folder's path (file-name bytes), ending in '/'.
    const std::string& CurrentPath() const { return currentPath_; }
    /// The node of the selected row, or nullptr.
    FolderNode* SelectedNode() const;
    /// Selects the row of `node` and makes it current.
    void selectNode(const FolderNode* node);
    FolderListModel& Model() { return model_; }

    /// Height of every row: the pictures' height or the font's, whichever is more.
    int rowHeight() const;

private:
    friend class FolderRowDelegate;

    FolderListModel model_;
    std::string currentPath_;
    const std::map<int, QPixmap>* pictures_ = nullptr;
    QCollator collator_;
};

}  // namespace app
