// The main search form.
#include "gui/app/qs_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <utility>
#include <vector>

#include "core/app/folder_tree.h"
#include "core/app/window_description.h"
#include "core/base/text_table.h"
#include "core/search/folder_walk.h"
#include "core/search/search_job.h"
#include "gui/app/dlg_dir.h"
#include "gui/base/dialog_units.h"
#include "gui/base/file_name_text.h"
#include "gui/base/help_command.h"
#include "gui/base/window_place.h"
#include "gui/results/result_dialog.h"
#include "gui/settings/option_sheet.h"
#include "platform/text_codec.h"

namespace app {

namespace {

// Runs the main search form: it turns the fields into search jobs and keeps up to MaxResultWindows
// result windows in step with each other. Buttons and accelerator keys meet in RunCommand, and
// StartSearch builds a job, hands it to a new result window and registers that window. The window
// list, descriptions_ and activeFlags_ share positions that count from 1, so adding or removing a
// window has to keep all three aligned. OnInitDialog loads the histories and the form's place from
// the settings record, and CloseForm stores them there again.
constexpr int LabelPatterns = 211;
constexpr int LabelText = 212;
constexpr int DialogWidthUnits = 320;
constexpr int DialogHeightUnits = 92;
// Longest pattern or search text, in characters, that StartSearch takes from its field; the folder
// text is not cut.
constexpr int MaxFieldLength = 254;
constexpr int MaxCaptionLength = 199;
constexpr int NineWindowsItem = 1231;

// Where each control stands, in dialog units: x, y, width, height. A combo
// box's height is that of its closed field.
constexpr gui::ControlPlace Places[] = {
    {LabelPatterns, 2, 4, 51, 8},     {PatternCombo, 53, 2, 265, 12},
    {LabelText, 2, 20, 45, 8},        {TextCombo, 53, 18, 265, 12},
    {SearchPathRadio, 2, 36, 48, 10}, {FolderCombo, 53, 34, 265, 12},
    {BrowseButton, 267, 49, 51, 13},  {WholeComputerRadio, 2, 50, 106, 11},
    {SubfolderBox, 3, 63, 137, 10},   {CaseBox, 149, 64, 155, 10},
    {StartButton, 3, 77, 59, 14},     {OptionsButton, 67, 77, 59, 14},
    {HelpButton, 195, 77, 59, 14},    {CloseButton, 259, 77, 59, 14},
};

// Accelerator table 109: Alt+letter to command. It comes before the
// mnemonics of the controls.
struct Accelerator {
    Qt::Key key;
    // The control number that RunCommand switches on.
    int command;
};

// The case box and the help button have no entry here, so OnInitDialog leaves them the mnemonics
// of their own texts.
constexpr Accelerator Accelerators[] = {
    {Qt::Key_D, BrowseButton},       {Qt::Key_P, SearchPathRadio}, {Qt::Key_U, SubfolderBox},
    {Qt::Key_A, WholeComputerRadio}, {Qt::Key_S, StartButton},     {Qt::Key_E, OptionsButton},
    {Qt::Key_B, CloseButton},
};

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList Entries(const QComboBox& combo) {
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i) entries << combo.itemText(i);
    return entries;
}

bool ContainsIgnoringCase(const QComboBox& combo, const QString& text) {
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemText(i).compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QComboBox* MakeCombo(QWidget* parent, int control) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(gui::ControlName(control));
    combo->setEditable(true);
    // Enter adds nothing to the list by itself; the histories change through AddToHistory and
    // CloseForm, which apply their own rules on duplicates.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(10);
    // Keeps a long history entry from widening the combo box's size hint.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Typed texts keep their case; completion would change it.
    combo->setCompleter(nullptr);
    return combo;
}

template <class Button>
Button* MakeButton(QWidget* parent, int control) {
    auto* button = new Button(parent);
    button->setObjectName(gui::ControlName(control));
    return button;
}

}  // namespace

// The record is held by reference and must outlive the form, whose destructor still uses it.
CQsDialog::CQsDialog(settings::CQsConfig& config, QWidget* parent)
    : gui::CDlgLanguage(MainFormResource, parent), config_(config) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    createControls();
    // From here on the record can reach the form through send; the destructor takes the
    // registration back.
    config_.SetMainWindow(this);
}

CQsDialog::~CQsDialog() {
    config_.SetMainWindow(nullptr);
    // A form destroyed without CloseForm (a test, the end of the process) still
    // stops its searches before their windows go.
    while (windows_.count() > 0) {
        // Takes position 1 each time, because a deleted window unregisters itself and the others
        // move up. This has to happen in the destructor's body, while windows_ and the arrays that
        // UnregisterResultWindow changes still exist.
        results::CResultDialog* window = windows_.at(1);
        window->CancelSearch();
        delete window;
    }
}

void CQsDialog::createControls() {
    setFont(QFont(QStringLiteral("Helv"), 8));
    auto* patternsLabel = new QLabel(this);
    patternsLabel->setObjectName(gui::ControlName(LabelPatterns));
    auto* textLabel = new QLabel(this);
    textLabel->setObjectName(gui::ControlName(LabelText));
    patterns_ = MakeCombo(this, PatternCombo);
    text_ = MakeCombo(this, TextCombo);
    folders_ = MakeCombo(this, FolderCombo);
    searchPath_ = MakeButton<QRadioButton>(this, SearchPathRadio);
    wholeComputer_ = MakeButton<QRadioButton>(this, WholeComputerRadio);
    subfolders_ = MakeButton<QCheckBox>(this, SubfolderBox);
    caseSensitive_ = MakeButton<QCheckBox>(this, CaseBox);
    browse_ = MakeButton<QPushButton>(this, BrowseButton);
    start_ = MakeButton<QPushButton>(this, StartButton);
    options_ = MakeButton<QPushButton>(this, OptionsButton);
    help_ = MakeButton<QPushButton>(this, HelpButton);
    close_ = MakeButton<QPushButton>(this, CloseButton);
    // An auto-default button would become the default as soon as it had the focus. With this off,
    // the start button stays the one that Enter presses from the fields.
    for (QPushButton* button : {browse_, start_, options_, help_, close_})
        button->setAutoDefault(false);
    patternsLabel->setBuddy(patterns_);
    textLabel->setBuddy(text_);

    connect(start_, &QPushButton::clicked, this, [this] { RunCommand(StartButton); });
    connect(close_, &QPushButton::clicked, this, [this] { RunCommand(CloseButton); });
    connect(help_, &QPushButton::clicked, this, [this] { RunCommand(HelpButton); });
    connect(options_, &QPushButton::clicked, this, [this] { RunCommand(OptionsButton); });
    connect(browse_, &QPushButton::clicked, this, [this] { RunCommand(BrowseButton); });
    // One switch between the two radio buttons toggles both and so calls searchPlaceChanged twice.
    // That does no harm, because it reads the state of the button instead of counting changes.
    connect(searchPath_, &QRadioButton::toggled, this, [this] { searchPlaceChanged(); });
    connect(wholeComputer_, &QRadioButton::toggled, this, [this] { searchPlaceChanged(); });
    const QWidget* const order[] = {patterns_, text_,          searchPath_, folders_,
                                    browse_,   wholeComputer_, subfolders_, caseSensitive_,
                                    start_,    options_,       help_,       close_};
    // Each pair starts with the widget that ended the pair before, which links the whole array
    // into one chain. The pairs must be set in this sequence.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
    addAccelerators();
    gui::AddHelpKeys(this);
}

// A shortcut runs its command without going through the button, so it also fires while the button
// is disabled. RunCommand therefore checks the enabled state where it matters.
void CQsDialog::addAccelerators() {
    for (const Accelerator& accelerator : Accelerators) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | accelerator.key), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int command = accelerator.command;
        connect(shortcut, &QShortcut::activated, this, [this, command] { RunCommand(command); });
    }
}

void CQsDialog::OnInitDialog() {
    // The accelerators take the keys of the table; a control's own mnemonic
    // stays only where the table does not use its key.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        // Two shortcuts with the same key in one window are ambiguous to Qt, and neither would
        // then send activated. Clearing the button's own shortcut leaves the key to the table.
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        for (const Accelerator& accelerator : Accelerators)
            if (mnemonic == QKeySequence(Qt::ALT | accelerator.key))
                button->setShortcut(QKeySequence());
    }
    searchPath_->setChecked(true);
    subfolders_->setChecked(true);
    caseSensitive_->setChecked(config_.CaseSensitive() != 0);
    start_->setDefault(true);
    // Fixes the form's size, which the placing below relies on for the frame.
    placeControls();

    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    if (config_.SettingsLoaded() != 0) {
        // Only the stored corner is used; a corner off the screen is put back on it.
        move(gui::CornerOnScreen(config_.MainWnd()));
    } else {
        // First start: the form at the top right; the first result window goes
        // below its frame, once the frame is known (CResultDialog::Create).
        const QRect frame = frameGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: on a desktop from 0 to 1919, a
        // frame 500 wide goes to x = 1920 - 500 = 1420.
        move(desktop.right() + 1 - frame.width(), desktop.top());
        const settings::Rect result = gui::PlaceBelow(QRect(pos(), frame.size()));
        // A third of the result window's width goes to SetVertical and a third of its height to
        // SetHorizontal; a place 900 wide and 600 high gives 300 and 200.
        config_.SetVertical((result.right - result.left) / 3);
        config_.SetHorizontal((result.bottom - result.top) / 3);
    }

    const std::pair<QComboBox*, settings::HistoryKind> histories[] = {
        {patterns_, settings::HistoryKind::FileName},
        {text_, settings::HistoryKind::SearchText},
        {folders_, settings::HistoryKind::Dirs},
    };
    for (const auto& [combo, kind] : histories) {
        // The folder history holds file-name bytes, kept as they are.
        for (const std::string& entry : config_.List(kind))
            combo->addItem(kind == settings::HistoryKind::Dirs ? gui::FileNameFieldText(entry)
                                                               : FromUtf8(entry));
        // Shows the top entry of the history in the field.
        if (combo->count() > 0) combo->setCurrentIndex(0);
    }
    // The caption that changeEvent puts back later. It is empty until this point, and changeEvent
    // tests for that when the window state changes.
    savedCaption_ = windowTitle().left(MaxCaptionLength);
    patterns_->setFocus();
    activeFlags_.fill(0);
    for (QString& description : descriptions_) description.clear();
}

// Works in three passes: it sizes each control from the table and its size hint, then moves the
// left edges of the fields clear of their labels, and last sets the geometry. The second pass
// needs the final label widths, so the passes cannot be merged.
void CQsDialog::placeControls() {
    const gui::DialogUnits units(font());
    int right = units.X(DialogWidthUnits);
    int bottom = units.Y(DialogHeightUnits);
    std::vector<std::pair<QWidget*, QRect>> placed;
    for (const gui::ControlPlace& place : Places) {
        QWidget* control = gui::FindControl(this, place.control);
        if (control == nullptr) continue;
        QRect rect = units.Place(place);
        // A text that needs more room than its rectangle widens the control;
        // a field takes the height its style needs.
        const QSize hint = control->sizeHint();
        if (qobject_cast<QComboBox*>(control) != nullptr) {
            rect.setHeight(hint.height());
        } else {
            rect.setWidth(std::max(rect.width(), hint.width()));
            // Moves the top up by half of the missing height, and setHeight below adds the rest at
            // the bottom. With a height of 13 and a hint of 21, the top goes up by 4 and the
            // bottom down by 4, so the control stays centred on its row.
            if (hint.height() > rect.height())
                rect.adjust(0, -(hint.height() - rect.height()) / 2, 0, 0);
            rect.setHeight(std::max(rect.height(), hint.height()));
        }
        placed.emplace_back(control, rect);
    }
    // A label or radio button widened for its text pushes the field beside it
    // to the right, so that the field never covers its text.
    for (auto& [control, rect] : placed) {
        if (qobject_cast<QComboBox*>(control) == nullptr) continue;
        for (const auto& [other, otherRect] : placed) {
            // A control counts as beside the field when it starts further left and shares at least
            // one pixel row with it.
            const bool beside = otherRect.left() < rect.left() &&
                                otherRect.top() <= rect.bottom() &&
                                otherRect.bottom() >= rect.top();
            if (other != control && beside)
                rect.setLeft(std::max(rect.left(), otherRect.right() + 1 + units.X(1)));
        }
    }
    for (const auto& [control, rect] : placed) {
        control->setGeometry(rect);
        // The form grows when a control reaches past the planned size, with a margin of 2 units at
        // the right and 1 at the bottom. It does not shrink below the planned size.
        right = std::max(right, rect.right() + 1 + units.X(2));
        bottom = std::max(bottom, rect.bottom() + 1 + units.Y(1));
    }
    setFixedSize(right, bottom);
}

void CQsDialog::searchPlaceChanged() {
    const bool folders = searchPath_->isChecked();
    folders_->setEnabled(folders);
    browse_->setEnabled(folders);
    // The box keeps its check mark while disabled; StartSearch ignores the mark for the whole
    // computer and includes the subfolders.
    subfolders_->setEnabled(folders);
}

void CQsDialog::RunCommand(int command) {
    switch (command) {
        case StartButton: StartSearch(); break;
        case SearchPathRadio:
            searchPath_->setChecked(true);
            searchPath_->setFocus();
            break;
        case WholeComputerRadio:
            wholeComputer_->setChecked(true);
            wholeComputer_->setFocus();
            break;
        case SubfolderBox:
            // Alt+U arrives here even when the box is disabled for a search of the whole computer,
            // and must not change it then.
            if (subfolders_->isEnabled()) {
                subfolders_->toggle();
                subfolders_->setFocus();
            }
            break;
        case BrowseButton:
            if (browse_->isEnabled()) Browse();
            break;
        case HelpButton: emit helpContentsRequested(); break;
        case CloseButton: CloseForm(); break;
        case OptionsButton: OpenOptions(results::GeneralOptionsPage, 0, this); break;
        default:
            // The radio buttons and check boxes act by themselves.
            break;
    }
}

void CQsDialog::Browse() {
    CDlgDir picker(this);
    picker.SetStartFolder(PickerStartFolder(gui::FieldTextFileName(folders_->currentText())));
    if (picker.exec() != QDialog::Accepted) return;
    // Changes the text of the field but not its list; the folder enters the history when a search
    // starts or the form closes.
    folders_->setEditText(picker.Result());
    folders_->setFocus();
}

void CQsDialog::AddToHistory(QComboBox& combo, const QString& text, int saveCount) {
    // Runs from the end, because removing an entry moves the later ones down and a forward loop
    // would skip one. With "*.h", "*.CPP", "*.txt" and the new text "*.cpp", the list becomes
    // "*.cpp", "*.h", "*.txt".
    for (int i = combo.count() - 1; i >= 0; --i)
        if (combo.itemText(i).compare(text, Qt::CaseInsensitive) == 0) combo.removeItem(i);
    combo.insertItem(0, text);
    while (combo.count() > std::max(saveCount, 0)) combo.removeItem(combo.count() - 1);
    if (combo.count() > 0) {
        combo.setCurrentIndex(0);
    } else {
        // With a saveCount of 0 or less the list ends up empty, and the text is put back into the
        // field so that the user still sees it.
        combo.setEditText(text);
    }
}

results::CResultDialog* CQsDialog::StartSearch() {
    // Checked before anything else, so a refused search leaves the histories as they were. A job
    // that fails in PrepareJob comes later, when its texts are already in them.
    if (windows_.count() >= MaxResultWindows) {
        gui::ShowMessage(this, gui::TableText(MessageGroup, NineWindowsItem));
        return nullptr;
    }
    search::JobRequest request;
    // Copied before AddToHistory runs, because that changes the combo box's list and field. A
    // longer text is cut, and the cut text then also shows in the field.
    const QString patternText = patterns_->currentText().left(MaxFieldLength);
    if (!patternText.isEmpty()) AddToHistory(*patterns_, patternText, config_.SaveCount());
    const QString searchText = text_->currentText().left(MaxFieldLength);
    if (!searchText.isEmpty()) AddToHistory(*text_, searchText, config_.SaveCount());
    request.patternText = patternText.toStdString();
    request.searchText = searchText.toStdString();
    request.caseSensitive = caseSensitive_->isChecked();
    request.oemText = config_.SearchASCII() != 0;
    request.encoding = config_.TextEncoding();  // Dos exactly when oemText
    if (searchPath_->isChecked()) {
        const QString folderText = folders_->currentText();
        if (!folderText.isEmpty()) AddToHistory(*folders_, folderText, config_.SaveCount());
        // Folders are file-name bytes; the field keeps bytes that are not
        // UTF-8 as they were picked.
        request.folderText = gui::FieldTextFileName(folderText);
        request.includeSubfolders = subfolders_->isChecked();
    } else {
        request.folderText = search::WholeComputerFolderText();
        request.includeSubfolders = true;
        request.wholeComputer = true;
    }

    auto job = std::make_unique<search::SearchJob>(request);
    if (!search::PrepareJob(*job)) {
        gui::ShowMessage(this, FromUtf8(job->errorText));
        return nullptr;
    }
    // Taken now because the next statement moves the job into the window and leaves the local
    // pointer null.
    const QString caption = FromUtf8(job->description);
    auto* window = new results::CResultDialog(config_, *this, std::move(job), this);
    RegisterResultWindow(window);
    window->Create();
    window->setWindowTitle(caption);
    clearFlagsBeyondCount();
    // The new window changes the list for the others too, so all of them update their window
    // buttons and tips.
    refreshAll(true);
    return window;
}

// Uses the form's other fields as they stand, so the patterns, the folder and the check boxes
// apply to this search as well.
results::CResultDialog* CQsDialog::SearchForText(const QString& text) {
    text_->setEditText(text);
    return StartSearch();
}

void CQsDialog::RegisterResultWindow(results::CResultDialog* window) {
    // A result of 0 means that the window was not added, so no description is stored. Otherwise
    // the window is the last in the list and its position equals the count.
    if (windows_.append(window) == 0) return;
    descriptions_[static_cast<std::size_t>(windows_.count())] =
        FromUtf8(ResultWindowDescription(window->Job()));
}

void CQsDialog::UnregisterResultWindow(results::CResultDialog* window) {
    const long long position = windows_.positionOf(window);
    // Rejects a window that is not in the list, so that a second call cannot shift the entries of
    // other windows.
    if (windows_.at(position) != window) return;
    windows_.remove(window);
    // Moves the later entries down by one to match the list. When window 3 of 5 goes, entries 4
    // and 5 become 3 and 4. The loop stops before MaxResultWindows because it reads k + 1, and the
    // last slot is cleared afterwards.
    for (long long k = position; k < MaxResultWindows; ++k) {
        descriptions_[static_cast<std::size_t>(k)] = descriptions_[static_cast<std::size_t>(k + 1)];
        activeFlags_[static_cast<std::size_t>(k)] = activeFlags_[static_cast<std::size_t>(k + 1)];
    }
    descriptions_[MaxResultWindows].clear();
    activeFlags_[MaxResultWindows] = 0;
    clearFlagsBeyondCount();
    // While the form closes, the remaining windows are about to be deleted as well, so their
    // buttons are left alone.
    if (!closing_) refreshAll(true);
}

results::CResultDialog* CQsDialog::ResultWindow(int position) const {
    return windows_.at(position);
}

int CQsDialog::ResultWindowCount() const {
    return static_cast<int>(windows_.count());
}

// The pointer goes into the form's own array and holds as long as the form does, but it belongs to
// a position, not to a window: after a removal the same address can describe the next window.
// Positions outside the range are clamped, so 0 reads slot 1.
const int* CQsDialog::ActiveFlag(int position) const {
    return &activeFlags_[static_cast<std::size_t>(std::clamp(position, 1, MaxResultWindows))];
}

QString CQsDialog::Description(int position) const {
    if (position < 1 || position > ResultWindowCount()) return {};
    return descriptions_[static_cast<std::size_t>(position)];
}

void CQsDialog::clearFlagsBeyondCount() {
    // With 4 windows open this clears slots 5 to 9.
    for (int k = ResultWindowCount() + 1; k <= MaxResultWindows; ++k)
        activeFlags_[static_cast<std::size_t>(k)] = 0;
}

void CQsDialog::refreshAll(bool refreshTips) {
    for (long long k = 1; k <= windows_.count(); ++k)
        windows_.at(k)->UpdateWindowButtons(refreshTips);
}

void CQsDialog::NoteActivation(results::CResultDialog* window, bool active) {
    const long long position = windows_.positionOf(window);
    if (windows_.at(position) != window) return;
    activeFlags_[static_cast<std::size_t>(position)] = active ? 1 : 0;
    clearFlagsBeyondCount();
    // A change of activation leaves the descriptions as they are, so the tips need no refresh.
    refreshAll(false);
}

void CQsDialog::SwitchToResultWindow(results::CResultDialog*, int position) {
    results::CResultDialog* target = windows_.at(position);
    if (target == nullptr) return;
    // show() would leave a minimized window minimized, so that case needs showNormal(). For the
    // others show() keeps the present state, such as maximized.
    if (target->isMinimized()) {
        target->showNormal();
    } else {
        target->show();
    }
    target->raise();
    target->activateWindow();
}

void CQsDialog::RefreshResultWindows() {
    for (long long k = 1; k <= windows_.count(); ++k) windows_.at(k)->ApplyFonts();
}

void CQsDialog::OpenOptions(int firstPage, int initialColorSlot, QWidget* owner) {
    // On the heap and watched: the owner is the sheet's parent, and a window
    // that goes while the sheet is open takes the sheet with it.
    QPointer<options::CPSOption> sheet = new options::CPSOption(
        config_, firstPage, initialColorSlot, owner != nullptr ? owner : this);
    // Lets the sheet update the result windows while it is still open; accepting it updates them
    // once more below.
    sheet->SetRefresh([this] { RefreshResultWindows(); });
    const int result = sheet->exec();
    // If the owner has already taken the sheet with it, the pointer is null and nothing is deleted
    // twice.
    delete sheet.data();
    if (result == QDialog::Accepted) RefreshResultWindows();
}

void CQsDialog::send(int message, const settings::LogFont& font) {
    if (message != settings::WM_VIEWER_FONT) return;
    for (long long k = 1; k <= windows_.count(); ++k) windows_.at(k)->ViewerFontChanged(font);
}

QComboBox& CQsDialog::Combo(int control) const {
    if (control == TextCombo) return *text_;
    if (control == FolderCombo) return *folders_;
    // A number other than TextCombo or FolderCombo gives the pattern field, so the result always
    // refers to a combo box.
    return *patterns_;
}

void CQsDialog::CloseForm() {
    // The close box, Escape and the close button all lead here, and the form lives on until
    // deleteLater takes effect. The flag makes a further call do nothing, so formClosed is sent
    // once.
    if (closing_) return;
    closing_ = true;
    const QRect frame = frameGeometry();
    config_.SetMainWnd(
        {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()});
    const std::pair<QComboBox*, settings::HistoryKind> histories[] = {
        {patterns_, settings::HistoryKind::FileName},
        {text_, settings::HistoryKind::SearchText},
        {folders_, settings::HistoryKind::Dirs},
    };
    for (const auto& [combo, kind] : histories) {
        const QString edited = combo->currentText();
        // A text that was typed but not searched for is kept as the top entry, unless the list
        // already has it in any case. SaveCount is not applied here.
        if (!edited.isEmpty() && !ContainsIgnoringCase(*combo, edited))
            combo->insertItem(0, edited);
        // The list in the record is emptied first, so that the combo box's entries replace the old
        // ones instead of adding to them.
        config_.ClearList(kind);
        for (const QString& entry : Entries(*combo))
            config_.AddToList(kind, kind == settings::HistoryKind::Dirs
                                        ? gui::FieldTextFileName(entry)
                                        : entry.toStdString());
    }
    config_.SetCaseSensitive(caseSensitive_->isChecked() ? 1 : 0);
    setFocus();
    while (windows_.count() > 0) {
        results::CResultDialog* window = windows_.at(1);
        // The search is stopped before its window is destroyed, as in the destructor.
        window->CancelSearch();
        delete window;  // unregisters itself
    }
    hide();
    emit formClosed();
    // CloseForm can run inside a signal or event of the form or its buttons, so the object may not
    // be deleted until control is back in the event loop.
    deleteLater();
}

// QDialog would just hide the form on Escape; this way the settings are stored and the result
// windows closed too.
void CQsDialog::reject() {
    CloseForm();
}

void CQsDialog::closeEvent(QCloseEvent* event) {
    // Qt's own closing is turned down, because CloseForm hides the form and arranges its deletion
    // itself.
    event->ignore();
    CloseForm();
}

void CQsDialog::showEvent(QShowEvent* event) {
    gui::CDlgLanguage::showEvent(event);
    activateWindow();
}

void CQsDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (isMinimized()) setWindowTitle(savedCaption_);
        raise();
    } else if (event->type() == QEvent::WindowStateChange && !isMinimized() &&
               !savedCaption_.isEmpty() && windowTitle() != savedCaption_) {
        // Restored while status texts showed in the caption.
        setWindowTitle(savedCaption_);
    }
    gui::CDlgLanguage::changeEvent(event);
}

}  // namespace app
