// The result window: worker messages, layout, splitters, buttons and keys.
#include "gui/results/result_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>

#include "core/base/colour_slots.h"
#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "core/search/parallel_search.h"
#include "core/viewer/file_text.h"
#include "core/viewer/hilight_rules.h"
#include "core/viewer/viewer_text.h"
#include "gui/base/font_glue.h"
#include "gui/base/help_command.h"
#include "gui/base/icon_button.h"
#include "gui/base/icons.h"
#include "gui/base/language_dialogs.h"
#include "gui/base/window_place.h"
#include "gui/results/dlg_print.h"
#include "gui/results/file_list_model.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_model.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/list_menus.h"
#include "gui/results/result_output.h"
#include "gui/results/result_status_bar.h"
#include "gui/results/result_window_host.h"
#include "gui/results/splitter_band.h"
#include "gui/viewer/show_text.h"
#include "platform/file_system.h"

namespace results {

namespace {

// One tool button: its command, its icons, its left edge, its tip and
// whether it starts enabled.
struct ToolButtonLayout {
    int command;
    int normalIcon;
    // 0 for the maximise button, which starts enabled and has no disabled icon.
    int disabledIcon;
    int left;
    int tipItem;  ///< text (1136, tipItem)
    // Save and print wait for the end of the search, mark and copy for a text in the viewer;
    // maximise and abort can be used from the start.
    bool enabled;
};

// Left to right; every button is 23 x 24 pixels from y 2.
constexpr std::array<ToolButtonLayout, 6> ToolButtons{{
    {SaveCommand, gui::IconSave, gui::IconSaveDisabled, 5, 1235, false},
    {PrintCommand, gui::IconPrint, gui::IconPrintDisabled, 29, 1236, false},
    {MarkAllCommand, gui::IconMarkAll, gui::IconMarkAllDisabled, 62, 1237, false},
    {CopyCommand, gui::IconCopy, gui::IconCopyDisabled, 86, 1238, false},
    {MaximizeCommand, gui::IconMaximize, 0, 110, 1239, true},
    {AbortCommand, gui::IconAbort, gui::IconAbortDisabled, 143, 1240, true},
}};

constexpr int ButtonTop = 2;
constexpr int WindowButtonLeft = 176;
constexpr int WindowButtonStep = 24;
// The panes' edges: 5 pixels from the window's sides, below the buttons from
// y 29, and 3 pixels on either side of a splitter.
constexpr int PaneMargin = 5;
constexpr int PaneTop = 29;
constexpr int SplitterHalf = 3;
// What each pane keeps however small the window: this many average
// characters across and text lines down, besides its scroll bars and frame.
constexpr int PaneMinimumCharacters = 10;
constexpr int PaneMinimumTextLines = 4;
// The least the window ever is.
constexpr QSize SmallestWindow(300, 200);
constexpr int PlaceholderItem = 1241;  ///< "< No Files found ! >"
constexpr int StatusIntervalMs = 40;
constexpr int ReadErrorItem = 1243;     ///< "Error during Reading !"
constexpr int FileShrunkItem = 1262;    ///< "The file has become shorter ..."
constexpr int FileGrownItem = 1263;     ///< "The file has grown ..."
constexpr int FileVanishedItem = 1264;  ///< "The file has been deleted ..."
constexpr int FileChangedItem = 1265;   ///< "The file has been changed ..."
// How often the file shown is looked at for changes.
constexpr int FileCheckIntervalMs = 1000;

// Finds the command's position in ToolButtons, which is also its index in toolButtons_; -1 when no
// tool button has the command.
int ToolIndex(int command) {
    for (std::size_t i = 0; i < ToolButtons.size(); ++i)
        if (ToolButtons[i].command == command) return static_cast<int>(i);
    return -1;
}

// The rectangle (left, top, right, bottom; right and bottom outside) as a QRect.
QRect Edges(int left, int top, int right, int bottom) {
    // Negative extents become 0, so a pane without room collapses instead of getting an invalid
    // size: Edges(10, 29, 295, 20) is 285 wide and 0 high.
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

}  // namespace

CResultDialog::CResultDialog(settings::CQsConfig& config, ResultWindowHost& host,
                             std::unique_ptr<search::SearchJob> job, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      config_(config),
      host_(host),
      job_(std::move(job)),
      target_(new gui::WindowMessageTarget(
          this, [this](search::Message& message) { handleMessage(message); })) {
    setObjectName(QStringLiteral("dlg_%1").arg(ResultDialogResource));
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);

    createButtons();
    createShortcuts();
    splitX_ = config_.Vertical();
    splitY_ = config_.Horizontal();

    const QFontMetrics metrics(font());
    textHeight_ = metrics.height();
    // A pane stays usable down to a list's heading and two rows beside its
    // scroll bars, and a few characters across.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    paneMinimum_ = QSize(PaneMinimumCharacters * metrics.averageCharWidth() + scrollBar + frame,
                         PaneMinimumTextLines * textHeight_ + scrollBar + frame);

    // Children set their own cursor, so that the splitter cursors set on the
    // window show only in the gaps between them.
    viewer_ = new viewer::CShowText(config_, this);
    viewer_->setObjectName(gui::ControlName(ViewerControl));
    viewer_->setCursor(Qt::ArrowCursor);

    statusBar_ = new ResultStatusBar(this);
    statusBar_->setObjectName(gui::ControlName(StatusBarControl));
    statusBar_->setCursor(Qt::ArrowCursor);
    // The file selected is read into the viewer by the loader, which writes
    // its progress into status panes 1 and 2.
    loader_ = std::make_unique<ViewerLoader>(config_, *statusBar_);
    connect(loader_.get(), &ViewerLoader::loadFailed, this,
            [this](search::FileResult* record) { loadFailed(record); });
    connect(loader_.get(), &ViewerLoader::loadedEmpty, this,
            [this](search::FileResult* record) { loadedEmpty(record); });
    connect(loader_.get(), &ViewerLoader::textReadable, this,
            [this](search::FileResult* record) { textReadable(record); });
    connect(loader_.get(), &ViewerLoader::textPrepared, this,
            [this](search::FileResult* record) { textPrepared(record); });
    // A file shown is looked at now and then: one that changes gets a note.
    fileCheckTimer_.setInterval(FileCheckIntervalMs);
    connect(&fileCheckTimer_, &QTimer::timeout, this, [this] { checkShownFile(); });

    fileModel_ = std::make_unique<FileListModel>();
    hitModel_ = std::make_unique<HitListModel>(config_);
    fileList_ = new FileListView(config_, *fileModel_, this);
    fileList_->setObjectName(gui::ControlName(FileListControl));
    fileList_->setCursor(Qt::ArrowCursor);
    hitList_ = new HitListView(config_, *hitModel_, this);
    hitList_->setObjectName(gui::ControlName(HitListControl));
    hitList_->setCursor(Qt::ArrowCursor);
    setTabOrder(viewer_, fileList_);
    setTabOrder(fileList_, hitList_);

    connect(fileList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { fileSelectionChanged(); });
    connect(hitList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { hitSelectionChanged(); });
    connect(fileList_, &FileListView::menuCommand, this,
            [this](int command) { RunCommand(command); });
    connect(hitList_, &HitListView::menuCommand, this,
            [this](int command) { RunCommand(command); });

    band_ = new SplitterBand(this);
    setMinimumSize(smallestSize());

    // While the loader shows its progress there, the caret's place waits.
    viewer_->SetStatusWriter([this](int pane, const QString& text) {
        if (!loader_->busy()) statusBar_->SetPaneText(pane, text);
    });
    static_assert(ViewerColorCommand == viewer::ChangeColorCommand);
    connect(viewer_, &viewer::CShowText::changeColorRequested, this,
            [this] { RunCommand(ViewerColorCommand); });
    connect(viewer_, &viewer::CShowText::searchForText, this,
            [this](const QString& text) { host_.SearchForText(text); });

    statusTimer_.setSingleShot(true);
    connect(&statusTimer_, &QTimer::timeout, this, [this] {
        statusBar_->SetPaneText(0, pendingStatus_);
        statusShown_.start();
    });
}

CResultDialog::~CResultDialog() {
    if (worker_ != nullptr) CancelSearch();
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    if (isVisible()) frame_ = gui::FrameMargins(*this);
    // A window that was neither moved nor resized leaves the stored place as
    // it is: where that place had to be brought onto the screen, where the
    // window stood beside another, or where another window stored its place
    // meanwhile.
    if (normal != placedAt_) config_.SetResult(gui::OuterRect(normal, frame_));
    config_.SetHorizontal(splitY_);
    config_.SetVertical(splitX_);
    // The lists save their column widths as they go; they, their models and
    // the viewer go before the records they point at.
    viewer_->SetText(nullptr);
    loader_->cancel();
    delete fileList_;
    delete hitList_;
    fileList_ = nullptr;
    hitList_ = nullptr;
    hitModel_.reset();
    fileModel_.reset();
    records_.clear();
    host_.UnregisterResultWindow(this);
}

void CResultDialog::createButtons() {
    toolTips_ = new gui::CMyToolTipCtrl(this);
    for (std::size_t i = 0; i < ToolButtons.size(); ++i) {
        const ToolButtonLayout& layout = ToolButtons[i];
        auto* button = new gui::CIconButton(layout.normalIcon, layout.disabledIcon, this);
        button->setObjectName(gui::ControlName(layout.command));
        button->setGeometry(layout.left, ButtonTop, gui::CIconButton::ButtonWidth,
                            gui::CIconButton::ButtonHeight);
        button->setEnabled(layout.enabled);
        button->setCursor(Qt::ArrowCursor);
        const int command = layout.command;
        connect(button, &QAbstractButton::clicked, this, [this, command] { RunCommand(command); });
        toolTips_->AddTool(button, gui::TableText(app::MessageGroup, layout.tipItem));
        toolButtons_[i] = button;
    }
    // The button gets the address of the flag, so a change of viewerMaximised_ needs no call to
    // the button beyond a repaint.
    toolButtons_[static_cast<std::size_t>(ToolIndex(MaximizeCommand))]->SetPressedFlag(
        &viewerMaximised_);

    for (int k = 1; k <= ResultWindowHost::MaxResultWindows; ++k) {
        auto* button =
            new gui::CIconButton(gui::WindowButtonIcon(k), gui::WindowButtonDisabledIcon(k), this);
        const int command = WindowCommandBase + k;
        button->setObjectName(gui::ControlName(command));
        // Positions count from 1: button 1 is at x 176, button 3 at 176 + 24 * 2 = 224.
        button->setGeometry(WindowButtonLeft + WindowButtonStep * (k - 1), ButtonTop,
                            gui::CIconButton::ButtonWidth, gui::CIconButton::ButtonHeight);
        // Disabled and without a tip until UpdateWindowButtons asks the host how many windows
        // there are and what they are called.
        button->setEnabled(false);
        button->setCursor(Qt::ArrowCursor);
        // The flag belongs to the host and so must stay valid for as long as the button can read
        // it.
        button->SetPressedFlag(host_.ActiveFlag(k));
        connect(button, &QAbstractButton::clicked, this, [this, command] { RunCommand(command); });
        toolTips_->AddTool(button, QString());
        windowButtons_[static_cast<std::size_t>(k - 1)] = button;
    }
}

void CResultDialog::createShortcuts() {
    // Window shortcuts come before any key handling of the children.
    const auto add = [this](const QKeySequence& keys, int command) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, command] { RunCommand(command); });
    };
    for (int k = 1; k <= ResultWindowHost::MaxResultWindows; ++k)
        add(QKeySequence(Qt::Key_0 + k), WindowCommandBase + k);
    add(QKeySequence(Qt::Key_M), MaximizeCommand);
    add(QKeySequence(Qt::ALT | Qt::Key_E), OptionsCommand);
    // Ctrl+C and Ctrl+Insert copy the viewer's selection, as its copy button does.
    add(QKeySequence(Qt::CTRL | Qt::Key_C), ViewerCopyCommand);
    add(QKeySequence(Qt::CTRL | Qt::Key_Insert), ViewerCopyCommand);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // Escape first stops a running search and keeps the window with its
    // results; once the search has ended it closes the window.
    connect(escape, &QShortcut::activated, this, [this] {
        if (SearchRunning()) {
            CancelSearch();
        } else {
            close();
        }
    });
    gui::AddHelpKeys(this);
}

void CResultDialog::Create() {
    worker_ = std::make_unique<search::SearchWorker>(*job_, *target_);
    worker_->start(config_.Priority(), search::SearchThreadCount(config_.SearchThreads()));
    // The frame is not known before the window shows; the main form's is its like.
    const QWidget* form = host_.MainFormWindow();
    if (form != nullptr) frame_ = gui::FrameMargins(*form);
    if (!config_.ResultPlaced() && form != nullptr && form->isVisible())
        config_.SetResult(gui::PlaceBelow(form->frameGeometry()));
    storedPlace_ = config_.Result();
    placedAt_ = gui::PlaceOnScreen(storedPlace_, minimumSize(), frame_);
    if (const CResultDialog* last = lastOtherWindow(); last != nullptr) {
        // Each window opened while others show goes a title bar's height
        // below and beside the one opened last, so that none hides another.
        if (const QMargins frame = gui::FrameMargins(*last); !frame.isNull()) frame_ = frame;
        const QRect lastClient =
            last->normalGeometry().isValid() ? last->normalGeometry() : last->geometry();
        const QRect lastOuter = lastClient.marginsAdded(frame_);
        const QSize frameSize(frame_.left() + frame_.right(), frame_.top() + frame_.bottom());
        const QRect outer = gui::CascadeBelow(
            lastOuter, placedAt_.size() + frameSize, gui::TitleBarStep(*last, frame_),
            gui::DesktopAt(lastOuter.center()), minimumSize() + frameSize);
        placedAt_ = outer.marginsRemoved(frame_);
    }
    setGeometry(placedAt_);
    showNormal();
}

const CResultDialog* CResultDialog::lastOtherWindow() const {
    for (int position = host_.ResultWindowCount(); position >= 1; --position) {
        const CResultDialog* window = host_.ResultWindow(position);
        if (window != nullptr && window != this && window->isVisible()) return window;
    }
    return nullptr;
}

// The result is a reference, so an unknown command has to yield some button: it gets the first
// one, save. Pass commands from ToolButtons.
gui::CIconButton& CResultDialog::ToolButton(int command) const {
    const int index = ToolIndex(command);
    return *toolButtons_[static_cast<std::size_t>(index < 0 ? 0 : index)];
}

gui::CIconButton& CResultDialog::WindowButton(int position) const {
    // Positions outside the range give the nearest button: 0 gives button 1.
    const int k = std::clamp(position, 1, ResultWindowHost::MaxResultWindows);
    return *windowButtons_[static_cast<std::size_t>(k - 1)];
}

// Brings the numbered buttons in line with the host's list of result windows. With three windows
// open, buttons 1 to 3 are enabled and the rest disabled.
void CResultDialog::UpdateWindowButtons(bool refreshTips) {
    const int count = host_.ResultWindowCount();
    for (int k = 1; k <= ResultWindowHost::MaxResultWindows; ++k) {
        gui::CIconButton* button = windowButtons_[static_cast<std::size_t>(k - 1)];
        button->setEnabled(k <= count);
        // setEnabled repaints just when the state changes, but the pressed flag behind the button
        // may have changed as well.
        button->update();
        if (refreshTips) toolTips_->UpdateTipText(button, host_.Description(k));
    }
}

void CResultDialog::ApplyFonts() {
    fileList_->ApplyFont();
    hitList_->ApplyFont();
    viewer_->RefreshViewerFont();
    update();
}

void CResultDialog::ViewerFontChanged(const settings::LogFont& font) {
    viewer_->ViewerFontChanged(font);
}

bool CResultDialog::SearchRunning() const {
    // With a waiting time of 0 this is a poll: it answers at once and does not hold up the window.
    return worker_ != nullptr && !worker_->thread().waitFor(0);
}

void CResultDialog::CancelSearch() {
    if (worker_ != nullptr) search::CancelSearch(*worker_);
}

// The one place where commands from tool buttons, shortcuts, list menus and the viewer are carried
// out; unknown numbers are ignored.
void CResultDialog::RunCommand(int command) {
    // WindowCommandBase itself is no command: base + 1 means window 1, and the last one is base +
    // MaxResultWindows.
    if (command > WindowCommandBase &&
        command <= WindowCommandBase + ResultWindowHost::MaxResultWindows) {
        host_.SwitchToResultWindow(this, command - WindowCommandBase);
        return;
    }
    switch (command) {
        case MaximizeCommand:
            // Kept as an int of 0 or 1 because the button reads it through its address.
            viewerMaximised_ = viewerMaximised_ != 0 ? 0 : 1;
            ToolButton(MaximizeCommand).update();
            layoutPanes();
            break;
        case AbortCommand: CancelSearch(); break;
        case CopyCommand:
        case ViewerCopyCommand: viewer_->CopySelection(); break;
        case MarkAllCommand: viewer_->MarkAll(); break;
        case ChangeFileListFont: changeListFont(true); break;
        case ChangeHitListFont: changeListFont(false); break;
        case OptionsCommand: host_.OpenOptions(GeneralOptionsPage, 0, this); break;
        case ChangeFileListColors: host_.OpenOptions(ColourOptionsPage, 0, this); break;
        case ChangeHitListColors:
            // The slot tells the colour page which colour to start with: here the hit list's text,
            // below the viewer's.
            host_.OpenOptions(ColourOptionsPage, settings::HitTextSlot, this);
            break;
        case ViewerColorCommand:
            host_.OpenOptions(ColourOptionsPage, settings::FileViewTextSlot, this);
            break;
        case SaveCommand: OutputResults(false); break;
        case PrintCommand: OutputResults(true); break;
        default: break;
    }
}

// Saves or prints the list. The records are passed as borrowed pointers, in the order of the
// model's rows.
void CResultDialog::OutputResults(bool toPrinter) {
    // While the search runs the list is still growing, so there is no output before its end.
    if (!searchEnded_) return;
    // Rows the model still holds back would be missing from rowCount and so from the output.
    fileModel_->FlushPending();
    CDlgPrint dialog(config_, toPrinter, platform::CurrentFolder(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<const search::FileResult*> rows;
    rows.reserve(static_cast<std::size_t>(fileModel_->rowCount()));
    for (int row = 0; row < fileModel_->rowCount(); ++row)
        rows.push_back(fileModel_->RecordAt(row));
    // The dialog is asked again instead of using the parameter, since its answer is what the user
    // confirmed.
    if (!dialog.toPrinter()) {
        SaveResults(this, dialog.outputPath(), *job_, rows, dialog.options());
        return;
    }
    PrintResults(this, dialog.printer(), config_, *job_, rows, dialog.options(),
                 dialog.printFont());
}

void CResultDialog::changeListFont(bool fileList) {
    const settings::LogFont& current = fileList ? config_.DateiFont() : config_.FoundFont();
    settings::LogFont described = current;
    if (!gui::ChooseFont(this, described)) return;
    const bool stored =
        fileList ? config_.SetDateiFont(described) : config_.SetFoundFont(described);
    if (stored) host_.RefreshResultWindows();
}

// Receives what the worker sends through target_. A found record is moved out of the message, and
// the window owns it from then on.
void CResultDialog::handleMessage(search::Message& message) {
    switch (message.number) {
        case search::WM_SEARCH_STATUS:
            if (message.text != nullptr) showStatus(QString::fromStdString(*message.text));
            break;
        case search::WM_SEARCH_RESULT:
            if (message.result != nullptr) addResult(std::move(message.result));
            break;
        case search::WM_SEARCH_DONE: searchEnded(); break;
        default: break;
    }
}

// Picks the place where the text can be seen: the main form's title while the form is minimised,
// else this window's title while it is minimised, else status pane 0, which is updated at limited
// intervals.
void CResultDialog::showStatus(const QString& text) {
    QWidget* mainForm = host_.MainFormWindow();
    if (mainForm != nullptr && mainForm->isMinimized()) {
        mainForm->setWindowTitle(text);
    } else if (isMinimized()) {
        setWindowTitle(text);
    } else if (searchEnded_ || !statusShown_.isValid() ||
               statusShown_.elapsed() >= StatusIntervalMs) {
        // The text after the end is the last one: it shows at once.
        statusTimer_.stop();
        statusBar_->SetPaneText(0, text);
        statusShown_.start();
    } else {
        // Each newer text replaces the waiting one, and the running timer is not restarted. A text
        // 15 ms after the last one shown starts it with 25 ms; one 10 ms later merely takes its
        // place.
        pendingStatus_ = text;
        if (!statusTimer_.isActive())
            statusTimer_.start(StatusIntervalMs - static_cast<int>(statusShown_.elapsed()));
    }
}

// Takes over a folder heading or file from the worker and lists it.
void CResultDialog::addResult(std::unique_ptr<search::FileResult> record) {
    // The first record removes the placeholder. Both models and the viewer let go before records_
    // is cleared, as they point into it.
    if (!firstResultSeen_) {
        // A file found before a stop can come after the stop's end: it takes
        // the place of the row that said none was found.
        firstResultSeen_ = true;
        fileModel_->Clear();
        hitModel_->ShowHits(nullptr);
        viewer_->SetText(nullptr);
        records_.clear();
    }
    // The plain pointer is taken before the move, which leaves record empty.
    search::FileResult* shown = record.get();
    records_.push_back(std::move(record));
    // The rule set is chosen once, by the file's name, so that both the hit list and the viewer
    // can use it.
    if (shown->isFile) shown->ruleSet = viewer::FindRuleSet(config_.RuleSets(), shown->name());
    fileModel_->AddResult(shown);
    if (shown->isFile && !fileList_->selectionModel()->hasSelection()) {
        // The first file found is selected at once, which shows its hits.
        fileModel_->FlushPending();
        // Row 0 is expected to be the folder heading, so the first file is at row 1. The selection
        // signal that follows loads the file through fileSelectionChanged.
        fileList_->setCurrentIndex(fileModel_->index(1, 0));
    }
}

void CResultDialog::searchEnded() {
    searchEnded_ = true;
    if (!firstResultSeen_) {
        // A search that has ended without a file says so in the list; while
        // it runs, an empty list says nothing yet.
        records_.emplace_back(search::FileResult::NewHeading(
            gui::TableText(app::MessageGroup, PlaceholderItem).toStdString()));
        fileModel_->AddResult(records_.back().get());
    }
    // Every file found is listed by the time the search reports its end.
    fileModel_->FlushPending();
    if (savedCaption_) {
        setWindowTitle(*savedCaption_);
        savedCaption_.reset();
    }
    ToolButton(SaveCommand).setEnabled(true);
    ToolButton(PrintCommand).setEnabled(true);
    ToolButton(AbortCommand).setEnabled(false);
    emit searchDone();
}

void CResultDialog::fileSelectionChanged() {
    const QModelIndexList rows = fileList_->selectionModel()->selectedRows();
    // A cleared selection leaves the file on show as it is.
    if (rows.isEmpty()) return;
    LoadFileIntoViewer(fileModel_->RecordAt(rows.first().row()));
}

void CResultDialog::setViewerButtons(bool enabled) {
    ToolButton(MarkAllCommand).setEnabled(enabled);
    ToolButton(CopyCommand).setEnabled(enabled);
}

void CResultDialog::LoadFileIntoViewer(search::FileResult* record) {
    viewer_->SetText(nullptr);
    loader_->cancel();
    fileCheckTimer_.stop();
    fileChange_ = viewer::FileChange::none;
    changesSeen_ = 0;
    hitModel_->ShowHits(record);
    if (record == nullptr) return;
    // A folder that could not be opened shows its error row, and no file.
    if (!record->isFile || record->folderError) {
        statusBar_->SetPaneText(1, QStringLiteral(" "));
        statusBar_->SetPaneText(2, QStringLiteral(" "));
        setViewerButtons(false);
        viewer_->ViewerShow(record, -1);
        return;
    }
    loader_->start(record);
}

void CResultDialog::loadFailed(search::FileResult* record) {
    viewer_->SetText(nullptr);
    setViewerButtons(false);
    gui::ShowMessage(this, gui::TableText(app::MessageGroup, ReadErrorItem));
    viewer_->ViewerShow(record, -1);
}

void CResultDialog::loadedEmpty(search::FileResult* record) {
    // An empty file shows as no text, without a message.
    setViewerButtons(false);
    viewer_->ViewerShow(record, -1);
}

// The text can be shown although the loader may still be indexing it; textPrepared completes it
// later.
void CResultDialog::textReadable(search::FileResult* record) {
    viewer_->SetFileText(loader_->fileText());
    setViewerButtons(true);
    showChosenHit(record);
    fileCheckTimer_.start();
}

void CResultDialog::textPrepared(search::FileResult* record) {
    if (viewer_->Loaded() && viewer_->ShownResult() == record) {
        // Shown while it was indexed: the lines are now found by the index,
        // the block comments are known, and the panes show the caret's place.
        viewer_->SetFileText(loader_->fileText());
        viewer_->TextChanged();
        hitList_->viewport()->update();
    } else {
        viewer_->SetFileText(loader_->fileText());
        setViewerButtons(true);
        showChosenHit(record);
        fileCheckTimer_.start();
    }
    // A read failed before the file's end: told, and what was read before
    // it is shown.
    if (loader_->readFailed())
        gui::ShowMessage(this, gui::TableText(app::MessageGroup, ReadErrorItem));
}

void CResultDialog::checkShownFile() {
    viewer::FileText* text = loader_->fileText();
    if (text == nullptr || !viewer_->Loaded()) {
        fileCheckTimer_.stop();
        return;
    }
    const viewer::FileChange change = text->CheckFile();
    if (text->ChangesSeen() != changesSeen_) {
        // Its pages were dropped: what is shown is read again.
        changesSeen_ = text->ChangesSeen();
        viewer_->TextChanged();
    }
    if (change == fileChange_) return;
    fileChange_ = change;
    int item = 0;
    switch (change) {
        case viewer::FileChange::none: return;
        case viewer::FileChange::shrunk: item = FileShrunkItem; break;
        case viewer::FileChange::grown: item = FileGrownItem; break;
        case viewer::FileChange::vanished: item = FileVanishedItem; break;
        case viewer::FileChange::changed: item = FileChangedItem; break;
        case viewer::FileChange::unreadable: item = ReadErrorItem; break;
    }
    statusBar_->SetPaneText(0, gui::TableText(app::MessageGroup, item));
    viewer_->TextChanged();
}

void CResultDialog::showChosenHit(search::FileResult* record) {
    if (hitModel_->rowCount() > 0) {
        // The hit the user chose while the file was read, else the first, is
        // selected and shown; it may be selected already.
        const QModelIndex chosen = hitList_->currentIndex();
        // A choice made during loading is kept if its row still exists: row 6 shows hit 7.
        // Otherwise row 0 is taken.
        const int row = chosen.isValid() && chosen.row() < hitModel_->rowCount() ? chosen.row() : 0;
        hitList_->setCurrentIndex(hitModel_->index(row, 0));
        // Selecting a new row has already shown the hit through hitSelectionChanged. A row that
        // was selected before sends no signal, so the viewer is called here.
        if (viewer_->ShownResult() != record || viewer_->CurrentHit() != row + 1)
            viewer_->ViewerShow(record, row + 1);
    } else {
        viewer_->ViewerShow(record, -1);
    }
    hitList_->viewport()->update();
}

void CResultDialog::hitSelectionChanged() {
    const QModelIndexList rows = hitList_->selectionModel()->selectedRows();
    if (rows.isEmpty() || hitModel_->rowCount() == 0) return;
    const int number = rows.first().row() + 1;
    const search::SearchHit* hit = hitModel_->HitAt(number - 1);
    if (hit == nullptr) return;
    statusBar_->SetPaneText(1, QString::fromStdString(viewer::RowPaneText(hit->line)));
    statusBar_->SetPaneText(2, QString::fromStdString(viewer::ColumnPaneText(hit->column() + 1)));
    auto* record = const_cast<search::FileResult*>(hitModel_->ShownResult());
    if (viewer_->Loaded() && record != nullptr) viewer_->ViewerShow(record, number);
}

void CResultDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanes();
}

void CResultDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        if (isMinimized()) {
            // Saved because showStatus writes progress into the title while the window is
            // minimised; at most 199 characters are kept.
            savedCaption_ = windowTitle().left(199);
        } else if (!isMaximized() && savedCaption_) {
            setWindowTitle(*savedCaption_);
            savedCaption_.reset();
        }
    } else if (event->type() == QEvent::ActivationChange) {
        // Both gaining and losing activation are passed on, so the host can keep its flags for the
        // window buttons.
        host_.NoteActivation(this, isActiveWindow());
    }
    QWidget::changeEvent(event);
}

void CResultDialog::closeEvent(QCloseEvent* event) {
    // Closing (the title bar's close button, the window menu) stops a running
    // search, waits for its worker, and closes the window.
    if (SearchRunning()) CancelSearch();
    // The frame is known only while the window shows; its place is stored with it.
    frame_ = gui::FrameMargins(*this);
    event->accept();
}

void CResultDialog::layoutPanes() {
    const int cx = width();
    const int cy = height();
    const int tm = textHeight_;
    const bool maximised = viewerMaximised_ != 0;
    const int splitX = shownSplitX();
    const int splitY = shownSplitY();
    const int bottom = panesBottom();
    fileList_->setGeometry(
        Edges(PaneMargin, PaneTop, maximised ? PaneMargin : splitX - SplitterHalf, bottom));
    if (maximised) {
        hitList_->setGeometry(Edges(10, PaneTop, cx - PaneMargin, PaneTop));
        viewer_->setGeometry(Edges(6, PaneTop + 1, cx - PaneMargin, bottom));
    } else {
        hitList_->setGeometry(
            Edges(splitX + SplitterHalf, PaneTop, cx - PaneMargin, splitY - SplitterHalf));
        viewer_->setGeometry(
            Edges(splitX + SplitterHalf, splitY + SplitterHalf, cx - PaneMargin, bottom));
    }
    statusBar_->SetFirstPaneWidth(std::max(cx - statusBar_->FixedPanesWidth(), cx / 4));
    statusBar_->setGeometry(3, cy - tm - 5, cx - 4, tm + 4);
}

int CResultDialog::panesBottom() const {
    return height() - textHeight_ - 10;
}

QSize CResultDialog::smallestSize() const {
    // Both splitters stay between panes of their least size.
    const int panes = 2 * PaneMargin + 2 * paneMinimum_.width() + 2 * SplitterHalf;
    // Every button of the row across the top.
    const QWidget* last = windowButtons_.back();
    const int buttons = last->x() + last->width() + PaneMargin;
    // Pane 0 of the status bar takes at least a quarter of the window; the
    // other two panes keep their widths beside it.
    const int status = (4 * statusBar_->FixedPanesWidth() + 2) / 3;
    const int height = PaneTop + 2 * paneMinimum_.height() + 2 * SplitterHalf + textHeight_ + 10;
    return {std::max({SmallestWindow.width(), panes, buttons, status}),
            std::max(SmallestWindow.height(), height)};
}

int CResultDialog::shownSplitX() const {
    // The chosen position stays in splitX_, so a splitter pushed in by a small window returns when
    // the window grows.
    return clampX(splitX_);
}

int CResultDialog::shownSplitY() const {
    return clampY(splitY_);
}

bool CResultDialog::onVerticalSplitter(int x) const {
    const int splitX = shownSplitX();
    // Covers the gap layoutPanes leaves: for a splitter at 250, x from 247 to 253.
    return splitX - 3 <= x && x <= splitX + 3;
}

bool CResultDialog::onHorizontalSplitter(int y) const {
    const int splitY = shownSplitY();
    return splitY - 3 <= y && y <= splitY + 3;
}

int CResultDialog::clampX(int x) const {
    // The file list to the left and the hit list and the viewer to the right
    // keep their least widths; in a window too small for both the file list wins.
    const int low = PaneMargin + paneMinimum_.width() + SplitterHalf;
    const int high = width() - PaneMargin - paneMinimum_.width() - SplitterHalf;
    return std::max(low, std::min(x, high));
}

int CResultDialog::clampY(int y) const {
    // The hit list above and the viewer below keep their least heights.
    const int low = PaneTop + paneMinimum_.height() + SplitterHalf;
    const int high = panesBottom() - paneMinimum_.height() - SplitterHalf;
    return std::max(low, std::min(y, high));
}

// Draws a band four pixels wide for each direction being dragged; an empty rectangle stands for a
// direction that is not.
void CResultDialog::placeBands(int x, int y) {
    const int tm = textHeight_;
    const QRect vertical = draggingX_ ? Edges(x - 2, tm + 3, x + 2, height() - tm - 3) : QRect();
    const QRect horizontal = draggingY_ ? Edges(4, y - 2, width() - 2, y + 2) : QRect();
    band_->SetBands(vertical, horizontal);
}

void CResultDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    // Where the splitters cross, both flags are set and one drag moves both.
    draggingX_ = onVerticalSplitter(point.x());
    draggingY_ = onHorizontalSplitter(point.y());
    if (!draggingX_ && !draggingY_) return;
    // The bands start at the point itself; moves clamp them.
    band_->Begin();
    placeBands(point.x(), point.y());
    // With the mouse grabbed, moves and the release arrive here even when the pointer leaves the
    // window.
    grabMouse();
}

void CResultDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (draggingX_ || draggingY_) {
        // During a drag just the bands move; the panes are laid out once, at the release.
        placeBands(clampX(point.x()), clampY(point.y()));
        return;
    }
    // With the viewer maximised there are no gaps to drag, so the cursor is left alone.
    if (viewerMaximised_ != 0) return;
    const bool vertical = onVerticalSplitter(point.x());
    const bool horizontal = onHorizontalSplitter(point.y());
    if (vertical && horizontal) {
        setCursor(Qt::SizeAllCursor);
    } else if (vertical) {
        setCursor(Qt::SizeHorCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeVerCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void CResultDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (!draggingX_ && !draggingY_)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (QWidget::mouseGrabber() == this) releaseMouse();
    const QPoint point = event->position().toPoint();
    // Clamped like the bands, so that the splitter lands where its band was last shown. A
    // direction that was not dragged keeps its position.
    if (draggingX_) splitX_ = clampX(point.x());
    if (draggingY_) splitY_ = clampY(point.y());
    band_->End();
    draggingX_ = draggingY_ = false;
    layoutPanes();
}

}  // namespace results
