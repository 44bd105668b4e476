// CDlgDir: the directory picker (dialog 139). It shows one drive at a time
// as the chain of open folders from its mount point down to the current
// folder with that folder's subfolders, and collects folders, comma-separated,
// for the main form's folder field.
#pragma once

#include <QPixmap>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/folder_tree.h"
#include "gui/base/language_dialogs.h"
#include "platform/mount_table.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class CCBDevice;
class CLBDir;

inline constexpr int DirDialogResource = 139;
inline constexpr int DirPathLabel = 140;
inline constexpr int DirFolderList = 141;
inline constexpr int DirSelectedField = 143;
inline constexpr int DirOpenButton = 144;
inline constexpr int DirAddButton = 145;
inline constexpr int DirDriveCombo = 147;
inline constexpr int DirNewSelectionButton = 148;
inline constexpr int DirOkButton = 1;
inline constexpr int DirCancelButton = 2;

class CDlgDir : public gui::CDlgLanguage {
    Q_OBJECT

public:
    explicit CDlgDir(QWidget* parent = nullptr);
    ~CDlgDir() override;

    /// Before the dialog is shown: the folder it opens on (a full path,
    /// file-name bytes, see PickerStartFolder). Without it, the current folder.
    void SetStartFolder(const std::string& folder) { startFolder_ = folder; }
    /// Before the dialog is shown: the drives to offer instead of the machine's.
    void SetDrives(std::vector<platform::Drive> drives) { drives_ = std::move(drives); }

    /// After OK: the folders for the folder field, as field text (see
    /// gui::FileNameFieldText); empty after Cancel.
    const QString& Result() const { return result_; }

    // The commands.
    void Open();
    void Add();
    void NewSelection();
    /// Another drive chosen in the box: the tree starts anew at its mount point.
    void DriveChanged(int index);
    void RowDoubleClicked(int row);

    FolderNode* Root() const { return root_.get(); }
    CLBDir& FolderList() const { return *list_; }
    CCBDevice& DriveCombo() const { return *driveBox_; }
    QLineEdit& SelectedField() const { return *field_; }
    /// The text of label 140: the current folder's path.
    QString PathText() const;

public slots:
    void accept() override;
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    void createControls();
    void placeControls();
    void showTree();
    /// False, after telling the user, when `path` holds a comma.
    bool checkFitsFolderList(const std::string& path);

    std::string startFolder_;
    std::optional<std::vector<platform::Drive>> drives_;
    std::unique_ptr<FolderNode> root_;
    std::map<int, QPixmap> pictures_;
    QString result_;

    QLabel* path_ = nullptr;
    CLBDir* list_ = nullptr;
    CCBDevice* driveBox_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* newSelection_ = nullptr;
};

}  // namespace app
