// The directory picker: its controls, the tree behind the folder list and
// the commands Open, Add, New Selection, drive change, OK and Cancel.
#include "gui/app/dlg_dir.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/base/text_table.h"
#include "gui/app/drive_combo.h"
#include "gui/app/folder_list.h"
#include "gui/base/dialog_units.h"
#include "gui/base/file_name_text.h"
#include "gui/base/help_command.h"
#include "gui/base/icons.h"
#include "platform/file_system.h"

namespace app {

namespace {

constexpr int DirectoryLabel = 204;
constexpr int VolumeLabel = 205;
constexpr int SelectedLabel = 207;
constexpr int DialogWidthUnits = 209;
constexpr int DialogHeightUnits = 187;
// Text table item for the message that refuses a folder path holding a comma, since the field's
// folders are separated by commas.
constexpr int CommaInPathItem = 1260;

// Dialog units: x, y, width, height. A combo box takes the height its style needs.
constexpr gui::ControlPlace Places[] = {
    {DirectoryLabel, 6, 5, 33, 8},       {DirPathLabel, 40, 5, 165, 11},
    {DirFolderList, 5, 25, 132, 104},    {VolumeLabel, 6, 131, 48, 8},
    {DirDriveCombo, 5, 140, 133, 12},    {SelectedLabel, 5, 160, 112, 8},
    {DirSelectedField, 5, 170, 200, 12}, {DirOkButton, 145, 25, 58, 14},
    {DirCancelButton, 145, 45, 58, 14},  {DirOpenButton, 146, 89, 58, 14},
    {DirAddButton, 145, 108, 58, 14},    {DirNewSelectionButton, 145, 151, 59, 14},
};

// The parent owns the control and deletes it, so the raw pointers kept in the dialog need no
// delete.
template <class Control>
Control* Make(QWidget* parent, int number) {
    auto* control = new Control(parent);
    control->setObjectName(gui::ControlName(number));
    return control;
}

}  // namespace

// Creates the controls only. Drives, tree, pictures and positions wait for OnInitDialog, so that
// SetStartFolder and SetDrives can still be called after construction.
CDlgDir::CDlgDir(QWidget* parent) : gui::CDlgLanguage(DirDialogResource, parent) {
    createControls();
}

CDlgDir::~CDlgDir() = default;

void CDlgDir::createControls() {
    setFont(QFont(QStringLiteral("Helv"), 8));
    // The labels' texts start at the top of their rectangles, so that the
    // directory label and the path beside it share one line.
    Make<QLabel>(this, DirectoryLabel)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    path_ = Make<QLabel>(this, DirPathLabel);
    // By default a QLabel guesses the format, and a folder name that looks like markup would be
    // rendered instead of shown as it is.
    path_->setTextFormat(Qt::PlainText);
    path_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    list_ = Make<CLBDir>(this, DirFolderList);
    Make<QLabel>(this, VolumeLabel);
    driveBox_ = Make<CCBDevice>(this, DirDriveCombo);
    auto* selected = Make<QLabel>(this, SelectedLabel);
    field_ = Make<QLineEdit>(this, DirSelectedField);
    field_->setMaxLength(32767);
    selected->setBuddy(field_);
    ok_ = Make<QPushButton>(this, DirOkButton);
    ok_->setText(QStringLiteral("OK"));
    cancel_ = Make<QPushButton>(this, DirCancelButton);
    open_ = Make<QPushButton>(this, DirOpenButton);
    add_ = Make<QPushButton>(this, DirAddButton);
    newSelection_ = Make<QPushButton>(this, DirNewSelectionButton);
    // Buttons in a QDialog are auto-default by themselves: the one with the focus would take over
    // Enter. Switched off, Enter stays with OK, which OnInitDialog makes the default.
    for (QPushButton* button : {ok_, cancel_, open_, add_, newSelection_})
        button->setAutoDefault(false);

    // The list and the drive box share the address of one map. It is still empty here;
    // OnInitDialog fills it before the first row is added.
    list_->setPictures(&pictures_);
    driveBox_->setPictures(&pictures_);

    connect(ok_, &QPushButton::clicked, this, &CDlgDir::accept);
    connect(cancel_, &QPushButton::clicked, this, &CDlgDir::reject);
    connect(open_, &QPushButton::clicked, this, [this] { Open(); });
    connect(add_, &QPushButton::clicked, this, [this] { Add(); });
    connect(newSelection_, &QPushButton::clicked, this, [this] { NewSelection(); });
    connect(list_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { RowDoubleClicked(index.row()); });
    // activated comes from the user's choice, not from setCurrentIndex, so selecting the start
    // drive in OnInitDialog does not rebuild the tree that was just opened.
    connect(driveBox_, &QComboBox::activated, this, [this](int index) { DriveChanged(index); });

    const QWidget* const order[] = {list_,   driveBox_, field_, ok_,
                                    cancel_, open_,     add_,   newSelection_};
    // setTabOrder links two neighbours at a time, so the loop starts at the second control and
    // passes each one with the one before it.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
    gui::AddHelpKeys(this);
}

// Turns the table's dialog units into pixels for the current font, lets controls grow where their
// contents need it, and then fixes the dialog's size around them. It needs the font set in
// createControls.
void CDlgDir::placeControls() {
    const gui::DialogUnits units(font());
    // The dialog's own size is the least; the loop below only raises it.
    int right = units.X(DialogWidthUnits);
    int bottom = units.Y(DialogHeightUnits);
    for (const gui::ControlPlace& place : Places) {
        QWidget* control = gui::FindControl(this, place.control);
        if (control == nullptr) continue;
        QRect rect = units.Place(place);
        const QSize hint = control->sizeHint();
        // The table's height is replaced for these two: each takes its own hint or the drive row's
        // height plus 4, whichever is more. With a row of 20 pixels and a hint of 22, that is 24.
        if (control == driveBox_ || control == field_) {
            rect.setHeight(std::max(hint.height(), driveBox_->rowHeight() + 4));
        } else if (control != list_ && control != path_) {
            // A text that needs more room than its rectangle widens the control.
            rect.setWidth(std::max(rect.width(), hint.width()));
            rect.setHeight(std::max(rect.height(), hint.height()));
        } else if (control == path_) {
            // The path may grow in height but not in width, because showTree shortens its text to
            // the width given here. The folder list matches no branch and keeps its rectangle.
            rect.setHeight(std::max(rect.height(), hint.height()));
        }
        control->setGeometry(rect);
        // QRect::right() is the last pixel inside, so 1 is added to get the edge: left 10 and
        // width 50 give 59, thus edge 60. Four units of margin follow.
        right = std::max(right, rect.right() + 1 + units.X(4));
        bottom = std::max(bottom, rect.bottom() + 1 + units.Y(4));
    }
    setFixedSize(right, bottom);
}

void CDlgDir::OnInitDialog() {
    for (const int number : {PictureOpenFolder, PictureClosedFolder, PictureRemovable, PictureFixed,
                             PictureNetwork, PictureCdRom}) {
        pictures_[number] = gui::IconPixmap(number);
    }
    // Tests whether drives were set, not whether there are some: an empty list from SetDrives is
    // kept and the machine's drives are not asked for.
    if (!drives_) drives_ = platform::ListDrives();
    driveBox_->FillDriveList(*drives_);

    if (startFolder_.empty()) startFolder_ = PickerStartFolder({});
    std::vector<std::string> mountPoints;
    for (const platform::Drive& drive : *drives_) mountPoints.push_back(drive.mountPoint);
    // A folder on no offered drive is shown from the top of the file system.
    const std::string found = platform::DriveOfFolder(mountPoints, startFolder_);
    const std::string mountPoint = found.empty() ? std::string(1, '/') : found;

    // The tree begins at the mount point and is opened down to the start folder, whereas
    // DriveChanged lists just the first level.
    root_.reset(NewRoot(mountPoint));
    OpenChainTo(*root_, startFolder_);
    // The index is -1 when the mount point is not among the drives. The box then shows no entry,
    // and Picture returns NoPicture for the root.
    const int drive = driveBox_->IndexOf(mountPoint);
    driveBox_->setCurrentIndex(drive);
    root_->picture = driveBox_->Picture(drive);
    // Must come before showTree, which shortens the path to the label's width.
    placeControls();
    showTree();
    ok_->setDefault(true);
    list_->setFocus();
}

// Refills the list from root_ and then takes the current path from the list, so it has to run
// after each change to the tree.
void CDlgDir::showTree() {
    list_->FillFolderList(*root_);
    const QString path = gui::FileNameDisplayText(list_->CurrentPath());
    // The tooltip holds the full path, as the label's text may be shortened. PathText reads it
    // back from here.
    path_->setToolTip(path);
    path_->setText(path_->fontMetrics().elidedText(path, Qt::ElideMiddle, path_->width()));
}

QString CDlgDir::PathText() const {
    return path_->toolTip();
}

void CDlgDir::Open() {
    FolderNode* node = list_->SelectedNode();
    if (node == nullptr) return;
    // When OpenRow reports false, the list and the path stay as they are.
    if (!OpenRow(*node)) return;
    showTree();
}

void CDlgDir::RowDoubleClicked(int row) {
    FolderNode* node = list_->Model().node(row);
    if (node == nullptr) return;
    // Add and Open work on the list's selected node, not on a row number, so the clicked row has
    // to be selected first.
    list_->selectNode(node);
    if (IsCurrentFolder(*node)) {
        Add();
    } else {
        Open();
    }
}

bool CDlgDir::checkFitsFolderList(const std::string& path) {
    if (FitsFolderList(path)) return true;
    gui::ShowMessage(this, gui::TableText(MessageGroup, CommaInPathItem) + QLatin1Char('\n') +
                               gui::FileNameDisplayText(path));
    return false;
}

// Takes the selected row's folder, or the current folder when no row is selected.
void CDlgDir::Add() {
    const FolderNode* node = list_->SelectedNode();
    const std::string path = node != nullptr ? RowPath(*node) : list_->CurrentPath();
    if (!checkFitsFolderList(path)) return;
    // insert works at the cursor and replaces selected text, so a folder can also be added in the
    // middle of a typed list.
    field_->insert(gui::FileNameFieldText(AddedText(field_->text().isEmpty(), path)));
}

// Deletes as an edit rather than with setText, which would clear the undo history; the user can
// take the deletion back.
void CDlgDir::NewSelection() {
    field_->selectAll();
    field_->del();
}

// MountPoint gives an empty string for an index outside the box, which ends the method with the
// tree untouched.
void CDlgDir::DriveChanged(int index) {
    const std::string mountPoint = driveBox_->MountPoint(index);
    // Choosing the drive shown again changes nothing: its open chain stays.
    if (mountPoint.empty() || (root_ != nullptr && root_->folderName == mountPoint)) return;
    // The old tree goes once the list no longer shows its rows.
    const std::unique_ptr<FolderNode> old = std::move(root_);
    root_.reset(NewRoot(mountPoint));
    ListSubfolders(*root_, mountPoint);
    root_->picture = driveBox_->Picture(index);
    showTree();
}

// Hands OkResult the typed text, the selected row's path (empty without a row) and the current
// folder. A refused path returns before the base class is called, so the dialog stays open and
// result_ is unchanged.
void CDlgDir::accept() {
    const FolderNode* node = list_->SelectedNode();
    const std::string fieldText = gui::FieldTextFileName(field_->text());
    const std::string rowPath = node != nullptr ? RowPath(*node) : std::string();
    const std::string result = OkResult(fieldText, rowPath, list_->CurrentPath());
    // A typed list is the user's own; a single folder taken from the tree
    // must not split into two other folders at a comma.
    if (fieldText.empty() && !checkFitsFolderList(result)) return;
    // Stored before the base class closes the dialog, so that Result() is ready for whoever waits
    // for it.
    result_ = gui::FileNameFieldText(result);
    gui::CDlgLanguage::accept();
}

// Clears the result, so that a dialog cancelled after an earlier OK does not still give the old
// folders. Escape comes here too.
void CDlgDir::reject() {
    result_.clear();
    gui::CDlgLanguage::reject();
}

}  // namespace app
