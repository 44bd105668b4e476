// The result window of one search: it owns the job, runs the worker, lists
// the files and hits found, and divides its client area between the file
// list, the hit list and the viewer with two splitters.
#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/search/search_job.h"
#include "core/search/search_worker.h"
#include "core/settings/settings_record.h"
#include "core/viewer/file_text.h"
#include "gui/base/window_messages.h"
#include "gui/results/viewer_loader.h"

class QShortcut;

namespace viewer {
class CShowText;
}  // namespace viewer

namespace gui {
class CIconButton;
class CMyToolTipCtrl;
}  // namespace gui

namespace results {

class FileListModel;
class FileListView;
class HitListModel;
class HitListView;
class ResultStatusBar;
class ResultWindowHost;
class SplitterBand;

/// Resource and command numbers of the window and its children.
inline constexpr int ResultDialogResource = 200;
inline constexpr int FileListControl = 203;
inline constexpr int HitListControl = 226;
inline constexpr int ViewerControl = 121;
inline constexpr int StatusBarControl = 101;
inline constexpr int SaveCommand = 1165;
inline constexpr int PrintCommand = 1168;
inline constexpr int MarkAllCommand = 1174;
inline constexpr int CopyCommand = 1171;
inline constexpr int MaximizeCommand = 1180;
inline constexpr int AbortCommand = 1177;
inline constexpr int ViewerCopyCommand = 1140;
/// Opens the options at their first page; Alt+E, as on the main form.
inline constexpr int OptionsCommand = 138;
/// The viewer's Change Color, which the window carries out.
inline constexpr int ViewerColorCommand = 1146;
/// Window button k has command WindowCommandBase + k.
inline constexpr int WindowCommandBase = 1200;

class CResultDialog : public QWidget {
    Q_OBJECT

public:
    /// A window for `job`, which it owns from now on, served by `host`. The
    /// window is a top-level window of `owner`. Nothing runs until Create().
    CResultDialog(settings::CQsConfig& config, ResultWindowHost& host,
                  std::unique_ptr<search::SearchJob> job, QWidget* owner);
    /// Stores the normal rectangle (when the window was moved or resized) and
    /// the splitters, frees the records, and unregisters from the host. The
    /// worker has ended by then (a running one is cancelled first).
    ~CResultDialog() override;

    /// Starts the worker with the settings' priority and shows the window with
    /// its frame at the `Result` rectangle, brought onto the screen at a usable
    /// size (gui::PlaceOnScreen); the setting itself is not changed, unless no
    /// place was stored yet: then the window goes below the main form. While
    /// other result windows show, the window goes a title bar's height below
    /// and beside the one opened last instead (gui::CascadeBelow).
    void Create();

    search::SearchJob& Job() const { return *job_; }

    /// Enables window buttons 1 .. the host's count and disables the others;
    /// with `refreshTips` their tool tips become the host's descriptions.
    void UpdateWindowButtons(bool refreshTips);

    /// Re-applies the fonts of both lists and of the viewer, and repaints.
    void ApplyFonts();
    /// The viewer font has changed (WM_VIEWER_FONT): handed on to the viewer.
    void ViewerFontChanged(const settings::LogFont& font);

    /// Runs one of the window's commands (buttons, keys, menus).
    void RunCommand(int command);

    /// Opens the output dialog on the printer (`toPrinter`) or on the file
    /// and, once it is confirmed, writes the text file or prints, over the
    /// file list's rows in their current order and each file's hits. Only
    /// after the search has ended, when the list no longer changes.
    void OutputResults(bool toPrinter);

    /// Stops a running search and returns when the worker has ended; the
    /// window then handles WM_SEARCH_DONE at once. Nothing for an ended search.
    void CancelSearch();
    bool SearchRunning() const;

    // What the window shows, for its owner and the tests.
    FileListView& FileList() const { return *fileList_; }
    HitListView& HitList() const { return *hitList_; }
    FileListModel& FileModel() const { return *fileModel_; }
    HitListModel& HitModel() const { return *hitModel_; }
    viewer::CShowText& Viewer() const { return *viewer_; }
    /// A file is being read into the viewer.
    bool Loading() const { return loader_->busy(); }
    /// The text of the file in the viewer, or nullptr.
    const viewer::FileText* FileText() const { return loader_->fileText(); }
    ResultStatusBar& StatusBar() const { return *statusBar_; }
    gui::CIconButton& ToolButton(int command) const;
    gui::CIconButton& WindowButton(int position) const;
    gui::CMyToolTipCtrl& ToolTips() const { return *toolTips_; }
    int SplitX() const { return splitX_; }
    int SplitY() const { return splitY_; }
    bool ViewerMaximised() const { return viewerMaximised_ != 0; }
    int TextHeight() const { return textHeight_; }
    /// The least width and height the file list, the hit list and the viewer
    /// each keep while the viewer is not maximised; the window's minimum
    /// size and the splitters' bounds follow from it.
    QSize PaneMinimum() const { return paneMinimum_; }
    bool Dragging() const { return draggingX_ || draggingY_; }
    const SplitterBand& Bands() const { return *band_; }

signals:
    /// The search has ended (WM_SEARCH_DONE has been handled).
    void searchDone();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void createButtons();
    void createShortcuts();
    /// The window opened last of the others that show, or nullptr.
    const CResultDialog* lastOtherWindow() const;
    void handleMessage(search::Message& message);
    void addResult(std::unique_ptr<search::FileResult> record);
    void searchEnded();
    void showStatus(const QString& text);
    void layoutPanes();
    /// The bottom edge of the panes (outside them), above the status bar.
    int panesBottom() const;
    /// The window's minimum size: every pane at its least, both splitters
    /// between them, the whole row of buttons and the status bar's panes.
    QSize smallestSize() const;
    void fileSelectionChanged();
    void hitSelectionChanged();
    /// Shows the hits of `record` and reads its file into the viewer.
    void LoadFileIntoViewer(search::FileResult* record);
    // The ends of a load: the viewer shows no text, or the file's text.
    void loadFailed(search::FileResult* record);
    void loadedEmpty(search::FileResult* record);
    void textReadable(search::FileResult* record);
    void textPrepared(search::FileResult* record);
    /// Shows the hit chosen in the list (the first when none is) in the
    /// viewer, which has the text of `record`.
    void showChosenHit(search::FileResult* record);
    /// Notes in the status bar a change of the file shown.
    void checkShownFile();
    void setViewerButtons(bool enabled);
    void changeListFont(bool fileList);

    // The splitters where the panes meet: the stored positions, kept where
    // every pane has its least size, as dragging keeps them. The stored ones
    // stay as they are.
    int shownSplitX() const;
    int shownSplitY() const;
    bool onVerticalSplitter(int x) const;
    bool onHorizontalSplitter(int y) const;
    int clampX(int x) const;
    int clampY(int y) const;
    void placeBands(int x, int y);

    settings::CQsConfig& config_;
    ResultWindowHost& host_;
    std::unique_ptr<search::SearchJob> job_;
    gui::WindowMessageTarget* target_;
    std::unique_ptr<search::SearchWorker> worker_;

    // Every record shown in the file list; the models only point at them.
    std::vector<std::unique_ptr<search::FileResult>> records_;
    std::unique_ptr<FileListModel> fileModel_;
    std::unique_ptr<HitListModel> hitModel_;

    FileListView* fileList_ = nullptr;
    HitListView* hitList_ = nullptr;
    viewer::CShowText* viewer_ = nullptr;
    ResultStatusBar* statusBar_ = nullptr;
    // Reads the file selected into the viewer and holds its text.
    std::unique_ptr<ViewerLoader> loader_;
    SplitterBand* band_ = nullptr;
    gui::CMyToolTipCtrl* toolTips_ = nullptr;
    std::array<gui::CIconButton*, 6> toolButtons_{};
    std::array<gui::CIconButton*, 9> windowButtons_{};

    int textHeight_ = 0;
    QSize paneMinimum_;
    std::optional<QString> savedCaption_;
    // Status pane 0 takes a new text at most every StatusIntervalMs: a search
    // reports every file it reads, far more often than anyone can read.
    QElapsedTimer statusShown_;
    QTimer statusTimer_;
    QTimer fileCheckTimer_;
    viewer::FileChange fileChange_ = viewer::FileChange::none;
    std::uint64_t changesSeen_ = 0;  ///< of the shown file's text, when looked at last
    QString pendingStatus_;
    // The `Result` setting as this window found it, and the place it gave.
    settings::Rect storedPlace_;
    QRect placedAt_;
    // The window system's frame around the client area, last seen while shown.
    QMargins frame_;
    int splitX_ = 0;
    int splitY_ = 0;
    bool draggingX_ = false;
    bool draggingY_ = false;
    int viewerMaximised_ = 0;
    bool firstResultSeen_ = false;
    bool searchEnded_ = false;
};

}  // namespace results
