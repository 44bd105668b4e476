// The result window: layout, splitters, the maximised viewer, aborting and
// closing, captions while minimised, fonts and sorting.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <array>
#include <climits>
#include <fstream>
#include <functional>

#include "core/base/text_table.h"
#include "core/results/compare_rows.h"
#include "core/search/file_result.h"
#include "core/settings/settings_text.h"
#include "core/viewer/viewer_text.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/font_glue.h"
#include "gui/base/icon_button.h"
#include "gui/base/language_dialogs.h"
#include "gui/base/window_place.h"
#include "gui/gui_tests.h"
#include "gui/results/file_list_model.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_model.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/list_menus.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_status_bar.h"
#include "gui/results/splitter_band.h"
#include "gui/viewer/show_text.h"
#include "gui/window_fixtures.h"
#include "search/column_cases.h"
#include "search/test_tree.h"

// Opens result windows through a real search form and checks how they lay out, store and show
// their contents. Each test gets a new record, a small file tree and a form; search() fills the
// form, starts a search over the tree and returns the window, which may still be searching. Mouse
// events are sent straight to the window, while changes that come through the event loop are
// polled for. The expected pixels rest on the client size and splitter positions that init()
// stores. The declaration here lets a stored rectangle be a column of test data.
Q_DECLARE_METATYPE(settings::Rect)

namespace gui_tests {

namespace {

// Delivers the event directly and at once, so a point may lie outside the widget, as it does when
// a drag leaves the window. A move names no button of its own; the buttons held during it go in
// `buttons`, which is therefore empty for a release.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Whether `place` (perhaps without width or height) lies within a client area of `size`.
bool Within(QSize size, const QRect& place) {
    // Uses x + width because QRect::right() is one less. A pane squeezed to width 0 at the edge
    // still counts: in a window 300 wide, 300 + 0 <= 300 holds.
    return place.left() >= 0 && place.top() >= 0 && place.width() >= 0 && place.height() >= 0 &&
           place.x() + place.width() <= size.width() && place.y() + place.height() <= size.height();
}

// While it lives, the calling thread, and the threads it starts, are held to
// the folders' permissions: as root, the capabilities that override them are
// taken out of the effective set, and put back at the end.
class FolderPermissionsHold {
public:
    FolderPermissionsHold() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct held[2] = {saved_[0], saved_[1]};
        held[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        held_ = syscall(SYS_capset, &header_, held) == 0;
    }
    ~FolderPermissionsHold() {
        if (held_) syscall(SYS_capset, &header_, saved_);
    }
    FolderPermissionsHold(const FolderPermissionsHold&) = delete;
    FolderPermissionsHold& operator=(const FolderPermissionsHold&) = delete;

    /// Whether a folder of mode 000 now stays closed to this thread.
    bool holds() const { return held_ || geteuid() != 0; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool held_ = false;
};

}  // namespace

class ResultWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        app::SetLanguage(app::English);
        config_ = MakeWindowConfig();
        tree_ = std::make_unique<testing_support::TestTree>();
        // Later tests count on these contents. zeta.c has 2 hits in 14 bytes, alpha.c 1 hit in
        // 5008 bytes and mid.c 3 hits in 21 bytes, so sorting by size swaps the two files in b
        // while sorting by hits leaves them alone.
        tree_->file("b/zeta.c", "needle\nneedle\n");
        tree_->file("b/alpha.c", std::string(5000, 'x') + "\nneedle\n");
        tree_->file("a/mid.c", "needle\nneedle\nneedle\n");
        form_ = std::make_unique<app::CQsDialog>(*config_);
        ShowForm(*form_);
        // After the form, which places result windows below itself at a first start.
        config_->SetResult(gui::OuterRect({10, 10, 780, 600}, gui::FrameMargins(*form_)));
        // The splitters stand at x 250 and y 200. The panes keep 3 pixels away on either side,
        // which is where 247, 253, 197 and 203 in the tests come from.
        config_->SetVertical(250);
        config_->SetHorizontal(200);
    }
    // The form goes first, as it was built on the record and its windows store into it when
    // destroyed.
    void cleanup() {
        form_.reset();
        tree_.reset();
        config_.reset();
    }

    void panesFollowTheSplittersOnEveryResize();
    void draggingTheSplittersIsClampedAndMovesOnlyTheBands();
    void aSmallWindowShowsEveryPaneWithItsSplitters_data();
    void aSmallWindowShowsEveryPaneWithItsSplitters();
    void cursorsShowWhichSplitterIsUnderTheMouse();
    void theRowAndColumnPanesHoldTenDigits_data();
    void theRowAndColumnPanesHoldTenDigits();
    void theMaximisedViewerCoversThePanes();
    void escapeAbortsARunningSearchAndASecondEscapeCloses();
    void closingDuringASearchStopsItAndClosesTheWindow();
    void theNoFilesRowShowsOnlyOnceASearchHasEndedWithoutFiles();
    void statusTextsBecomeTheCaptionWhileMinimised();
    void theWindowStoresItsPlaceAndSplittersWhenDestroyed();
    void windowsOpenedWhileOthersShowStepDownAndRight_data();
    void windowsOpenedWhileOthersShowStepDownAndRight();
    void extremeStoredPlacesGiveAVisibleUsableWindow_data();
    void extremeStoredPlacesGiveAVisibleUsableWindow();
    void toolButtonsHaveTheirTipsAndStates();
    void columnClicksSortWithFoldersAboveTheirFiles();
    void theSortColumnShowsTheAscendingIndicator();
    void theFileListFontCommandChangesEveryWindow();
    void firstStartWidthsShowHeadingsAndUsualValues_data();
    void firstStartWidthsShowHeadingsAndUsualValues();
    void storedWidthsStayAsStoredAndHeadingsElide();
    void aSettingsFileWithoutWidthsMeasuresThemToo();
    void aSearchOnSeveralThreadsFillsTheWindowAsOneThreadDoes();
    void aHitChosenWhileTheFileLoadsStaysChosen();
    void aDeepHitIsShownBeforeTheIndexIsThere();
    void aFileThatChangesUnderTheViewerGetsANote();
    void theHitListGivesEachHitsColumnInItsLine();
    void aFolderThatCannotBeOpenedIsARowWithItsErrorRow();

private:
    // Returns null when the search does not start or the window does not appear in time, so
    // callers check the pointer first. The search may still be running on return; tests that need
    // its results call WaitForSearchEnd.
    results::CResultDialog* search(const QString& text) {
        FillForm(*form_, "*.c", text, QString::fromStdString(tree_->root()));
        results::CResultDialog* window = form_->StartSearch();
        if (window != nullptr && !QTest::qWaitForWindowExposed(window)) return nullptr;
        return window;
    }

    std::unique_ptr<settings::CQsConfig> config_;
    std::unique_ptr<testing_support::TestTree> tree_;
    std::unique_ptr<app::CQsDialog> form_;
};

void ResultWindowTest::panesFollowTheSplittersOnEveryResize() {
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    QCOMPARE(window->size(), QSize(780, 600));
    const int tm = window->TextHeight();
    QCOMPARE(window->FileList().geometry(), QRect(5, 29, 247 - 5, 600 - tm - 10 - 29));
    QCOMPARE(window->HitList().geometry(), QRect(253, 29, 775 - 253, 197 - 29));
    QCOMPARE(window->Viewer().geometry(), QRect(253, 203, 775 - 253, 600 - tm - 10 - 203));
    QCOMPARE(window->StatusBar().geometry(), QRect(3, 600 - tm - 5, 776, tm + 4));
    // Pane 0 takes what panes 1 and 2 and 20 pixels beside them leave, at
    // least a quarter of the width.
    const results::ResultStatusBar& bar = window->StatusBar();
    const int fixed = bar.PaneWidth(1) + bar.PaneWidth(2) + 20;
    QCOMPARE(bar.PaneWidth(0), 780 - fixed);
    window->resize(500, 400);
    QTRY_COMPARE(window->HitList().geometry().right(), 494);
    QCOMPARE(bar.PaneWidth(0), std::max(500 - fixed, 500 / 4));
    // The window never becomes smaller than its minimum, where every pane of
    // the status bar still lies inside it.
    window->resize(300, 250);
    QTRY_COMPARE(window->size(), QSize(window->minimumWidth(), 250));
    QVERIFY(window->minimumWidth() > 300);
    QVERIFY(bar.PaneWidth(0) + bar.PaneWidth(1) + bar.PaneWidth(2) + 2 <= bar.width());
}

void ResultWindowTest::draggingTheSplittersIsClampedAndMovesOnlyTheBands() {
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    const int tm = window->TextHeight();
    const QSize least = window->PaneMinimum();
    const QRect hitListBefore = window->HitList().geometry();
    // A splitter stops where the panes on either side keep their least size.
    const int leftmost = 5 + least.width() + 3;
    const int rightmost = 780 - 5 - least.width() - 3;
    const int topmost = 29 + least.height() + 3;

    // Both at once where they cross, dragged beyond the top left.
    SendMouse(window, QEvent::MouseButtonPress, QPoint(251, 201), Qt::LeftButton);
    QVERIFY(window->Dragging());
    QCOMPARE(window->Bands().VerticalBand(), QRect(249, tm + 3, 4, 600 - 2 * tm - 6));
    QCOMPARE(window->Bands().HorizontalBand(), QRect(4, 199, 774, 4));
    SendMouse(window, QEvent::MouseMove, QPoint(-40, -40), Qt::LeftButton);
    QCOMPARE(window->Bands().VerticalBand().left(), leftmost - 2);
    QCOMPARE(window->Bands().HorizontalBand().top(), topmost - 2);
    QCOMPARE(window->HitList().geometry(), hitListBefore);
    SendMouse(window, QEvent::MouseButtonRelease, QPoint(-40, -40), Qt::NoButton);
    QVERIFY(!window->Dragging());
    QCOMPARE(window->SplitX(), leftmost);
    QCOMPARE(window->SplitY(), topmost);
    QVERIFY(window->Bands().isHidden());
    QCOMPARE(window->HitList().geometry().left(), leftmost + 3);
    QCOMPARE(window->FileList().width(), least.width());
    QCOMPARE(window->HitList().height(), least.height());

    // The vertical one alone, beyond the right edge.
    SendMouse(window, QEvent::MouseButtonPress, QPoint(leftmost, 300), Qt::LeftButton);
    SendMouse(window, QEvent::MouseMove, QPoint(2000, 900), Qt::LeftButton);
    QVERIFY(window->Bands().HorizontalBand().isNull());
    SendMouse(window, QEvent::MouseButtonRelease, QPoint(2000, 900), Qt::NoButton);
    QCOMPARE(window->SplitX(), rightmost);
    QCOMPARE(window->SplitY(), topmost);
    QCOMPARE(window->HitList().width(), least.width());
    QCOMPARE(window->Viewer().width(), least.width());

    // A press away from both splitters starts nothing.
    SendMouse(window, QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton);
    QVERIFY(!window->Dragging());
}

void ResultWindowTest::aSmallWindowShowsEveryPaneWithItsSplitters_data() {
    // The client size asked for (the window never becomes smaller than its
    // minimum) and the stored splitters, from a wider or a narrower window.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("horizontal");
    QTest::newRow("420 x 300, splitters far right and down") << QSize(420, 300) << 2000 << 2000;
    QTest::newRow("420 x 300, splitters at the top left") << QSize(420, 300) << 0 << 0;
    QTest::newRow("smallest, splitters far right and down") << QSize(1, 1) << 2000 << 2000;
    QTest::newRow("smallest, splitters at the top left") << QSize(1, 1) << -50 << -50;
}

void ResultWindowTest::aSmallWindowShowsEveryPaneWithItsSplitters() {
    QFETCH(QSize, size);
    QFETCH(int, vertical);
    QFETCH(int, horizontal);
    config_->SetVertical(vertical);
    config_->SetHorizontal(horizontal);
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    window->resize(size);
    QTRY_COMPARE(window->size(), size.expandedTo(window->minimumSize()));
    QVERIFY(window->minimumWidth() >= 300 && window->minimumHeight() >= 200);
    const QSize least = window->PaneMinimum();
    // A pane of its least size still shows two lines of text beside its
    // scroll bars and a few characters across.
    QVERIFY(least.height() >= 4 * window->TextHeight());
    QVERIFY(least.width() >= 10 * window->fontMetrics().averageCharWidth());

    for (QWidget* pane :
         {static_cast<QWidget*>(&window->FileList()), static_cast<QWidget*>(&window->HitList()),
          static_cast<QWidget*>(&window->Viewer())}) {
        const QRect place = pane->geometry();
        QVERIFY2(Within(window->size(), place), qPrintable(pane->objectName()));
        QVERIFY2(place.width() >= least.width() && place.height() >= least.height(),
                 qPrintable(QStringLiteral("%1: %2 x %3")
                                .arg(pane->objectName())
                                .arg(place.width())
                                .arg(place.height())));
        QVERIFY(pane->isVisible());
    }
    // Every button of the row across the top lies inside the window.
    QVERIFY(Within(window->size(), window->WindowButton(9).geometry()));
    for (int pane = 0; pane < results::ResultStatusBar::PaneCount; ++pane)
        QVERIFY(window->StatusBar().PaneWidth(pane) > 0);

    // Between the panes the window itself shows each splitter, which the
    // mouse can take and drag.
    const QRect files = window->FileList().geometry();
    const QRect hits = window->HitList().geometry();
    const QRect shown = window->Viewer().geometry();
    const QPoint onVertical((files.right() + hits.left()) / 2, files.top() + 5);
    const QPoint onHorizontal(hits.center().x(), (hits.bottom() + shown.top()) / 2);
    for (const auto& [point, shape] :
         {std::pair{onVertical, Qt::SizeHorCursor}, std::pair{onHorizontal, Qt::SizeVerCursor}}) {
        QVERIFY(window->rect().contains(point));
        QCOMPARE(window->childAt(point), nullptr);
        SendMouse(window, QEvent::MouseMove, point, Qt::NoButton);
        QCOMPARE(window->cursor().shape(), shape);
        SendMouse(window, QEvent::MouseButtonPress, point, Qt::LeftButton);
        QVERIFY(window->Dragging());
        SendMouse(window, QEvent::MouseButtonRelease, point, Qt::NoButton);
        QVERIFY(!window->Dragging());
    }
    // Widened again, the splitter follows the drag.
    window->resize(window->width() + 200, window->height() + 200);
    QTRY_COMPARE(window->width(), size.expandedTo(window->minimumSize()).width() + 200);
    const int x = window->HitList().x() - 3;
    SendMouse(window, QEvent::MouseButtonPress, QPoint(x, files.top() + 5), Qt::LeftButton);
    SendMouse(window, QEvent::MouseMove, QPoint(x + 60, files.top() + 5), Qt::LeftButton);
    SendMouse(window, QEvent::MouseButtonRelease, QPoint(x + 60, files.top() + 5), Qt::NoButton);
    QCOMPARE(window->HitList().x() - 3, std::min(x + 60, window->width() - 8 - least.width()));
}

// The probes at 253 and 197 are 3 pixels off the splitters at 250 and 200, so they pin down how
// far the grip reaches. The last point lies in the strip of buttons, where neither splitter can be
// taken.
void ResultWindowTest::cursorsShowWhichSplitterIsUnderTheMouse() {
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    const struct {
        QPoint point;
        Qt::CursorShape shape;
    } cases[] = {
        {{250, 200}, Qt::SizeAllCursor},
        {{253, 400}, Qt::SizeHorCursor},
        {{600, 197}, Qt::SizeVerCursor},
        {{400, 15}, Qt::ArrowCursor},
    };
    for (const auto& probe : cases) {
        SendMouse(window, QEvent::MouseMove, probe.point, Qt::NoButton);
        QCOMPARE(window->cursor().shape(), probe.shape);
    }
    QCOMPARE(window->FileList().cursor().shape(), Qt::ArrowCursor);
}

void ResultWindowTest::theRowAndColumnPanesHoldTenDigits_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("English") << app::English;
    QTest::newRow("German") << app::German;
}

void ResultWindowTest::theRowAndColumnPanesHoldTenDigits() {
    QFETCH(int, language);
    app::SetLanguage(language);
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    QTRY_VERIFY(!window->Loading());
    // Also in the smallest window.
    window->resize(1, 1);
    QTRY_COMPARE(window->size(), window->minimumSize());
    results::ResultStatusBar& bar = window->StatusBar();
    for (int pane : {1, 2}) {
        const auto* label = bar.findChild<QLabel*>(QStringLiteral("pane_%1").arg(pane));
        QVERIFY(label != nullptr);
        QCOMPARE(label->width(), bar.PaneWidth(pane));
        QVERIFY(label->geometry().right() < bar.width());
        const QFontMetrics metrics(label->font());
        // Every digit ten times, and the line of the report that showed it cut.
        std::vector<std::int64_t> numbers{26576313};
        for (std::int64_t digit = 1; digit <= 9; ++digit) numbers.push_back(digit * 1111111111);
        for (const std::int64_t number : numbers) {
            const QString text = QString::fromStdString(pane == 1 ? viewer::RowPaneText(number)
                                                                  : viewer::ColumnPaneText(number));
            QVERIFY2(text.endsWith(QLatin1Char(' ') + QString::number(number)), qPrintable(text));
            bar.SetPaneText(pane, text);
            QCOMPARE(label->text(), text);
            QVERIFY2(
                metrics.horizontalAdvance(text) <= label->contentsRect().width() - label->indent(),
                qPrintable(QStringLiteral("%1 in %2 pixels")
                               .arg(text)
                               .arg(label->contentsRect().width())));
        }
    }
    app::SetLanguage(app::English);
}

// Maximising squeezes the two lists to nothing, the file list in width and the hit list in height,
// and gives the viewer the whole area above the status bar.
void ResultWindowTest::theMaximisedViewerCoversThePanes() {
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    const int tm = window->TextHeight();
    gui::CIconButton& maximise = window->ToolButton(results::MaximizeCommand);
    QVERIFY(!maximise.LooksPressed());
    QTest::mouseClick(&maximise, Qt::LeftButton);
    QVERIFY(window->ViewerMaximised());
    QVERIFY(maximise.LooksPressed());
    QCOMPARE(window->FileList().width(), 0);
    QCOMPARE(window->HitList().height(), 0);
    QCOMPARE(window->Viewer().geometry(), QRect(6, 30, 775 - 6, 600 - tm - 10 - 30));
    SendMouse(window, QEvent::MouseMove, QPoint(400, 15), Qt::NoButton);
    const Qt::CursorShape before = window->cursor().shape();
    // This is the column of the hidden vertical splitter. The cursor must stay as it was, since
    // there is nothing to drag while the viewer covers the panes.
    SendMouse(window, QEvent::MouseMove, QPoint(250, 15), Qt::NoButton);
    QCOMPARE(window->cursor().shape(), before);
    // The key "m" toggles it back.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_M);
    QVERIFY(!window->ViewerMaximised());
    // The file list again ends at 247, so its last column is 246: the splitter positions survived
    // the maximising.
    QCOMPARE(window->FileList().geometry().right(), 246);
}

// The same key means two things, depending on whether a search runs. The slow file keeps the
// search busy long enough for the first Escape to meet it at work, and it has to exist before the
// search starts.
void ResultWindowTest::escapeAbortsARunningSearchAndASecondEscapeCloses() {
    MakeSlowFile(tree_->path("b/slow.c"));
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QPointer<results::CResultDialog> alive = window;
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The status text naming the slow file shows that the search has got there. Only then is it
    // certain that Escape has something to stop.
    QTRY_VERIFY(window->StatusBar().PaneText(0).endsWith(QStringLiteral("slow.c")));
    QVERIFY(window->SearchRunning());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->SearchRunning());
    QVERIFY(window->isVisible());
    QVERIFY(!window->ToolButton(results::AbortCommand).isEnabled());
    // The flag and the button change during the key press itself, but the closing text arrives
    // through the event loop and has to be polled for.
    QTRY_COMPARE(window->StatusBar().PaneText(0), QStringLiteral("Search aborted !"));
    // The files found before the stop stay listed.
    QVERIFY(window->FileModel().rowCount() >= 2);
    // With no search left to stop, this one closes the window. `alive` turns null when it is
    // deleted, and the form's count of windows drops with it.
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(form_->ResultWindowCount(), 0);
}

void ResultWindowTest::closingDuringASearchStopsItAndClosesTheWindow() {
    MakeSlowFile(tree_->path("b/slow.c"));
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QPointer<results::CResultDialog> alive = window;
    QSignalSpy ended(window, &results::CResultDialog::searchDone);
    QTRY_VERIFY(window->StatusBar().PaneText(0).endsWith(QStringLiteral("slow.c")));
    QVERIFY(window->SearchRunning());
    // As the title bar's close button asks: the window system's close request.
    QVERIFY(window->windowHandle()->close());
    // The worker had ended by then, its end handled before the window went.
    QCOMPARE(ended.count(), 1);
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(form_->ResultWindowCount(), 0);
}

void ResultWindowTest::theNoFilesRowShowsOnlyOnceASearchHasEndedWithoutFiles() {
    const QString noFiles = QStringLiteral("< No Files found ! >");
    const auto rows = [](results::CResultDialog& window) {
        QStringList texts;
        const QAbstractItemModel* model = window.FileList().model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->data(model->index(row, 0)).toString();
        return texts;
    };
    // A search that runs long without finding anything, stopped.
    MakeSlowFile(tree_->path("b/slow.c"));
    results::CResultDialog* slow = search("found nowhere");
    QVERIFY(slow != nullptr);
    QTRY_VERIFY(slow->StatusBar().PaneText(0).endsWith(QStringLiteral("slow.c")));
    QVERIFY(slow->SearchRunning());
    QCOMPARE(rows(*slow), QStringList());
    QTest::mouseClick(&slow->ToolButton(results::AbortCommand), Qt::LeftButton);
    QVERIFY(WaitForSearchEnd(*slow));
    QCOMPARE(rows(*slow), QStringList{noFiles});

    // One that ends by itself.
    FillForm(*form_, "*.c", "found nowhere", QString::fromStdString(tree_->path("a")));
    results::CResultDialog* quick = form_->StartSearch();
    QVERIFY(quick != nullptr);
    QVERIFY(WaitForSearchEnd(*quick));
    QCOMPARE(rows(*quick), QStringList{noFiles});

    // Stopped while the files it found still wait to be handed over: they
    // come after the stop's end and take the place of the row.
    tree_->file("first.c", "needle\n");
    FillForm(*form_, "*.c", "needle", QString::fromStdString(tree_->root()));
    results::CResultDialog* stopped = form_->StartSearch();
    QVERIFY(stopped != nullptr);
    // The root's own files come before its folders: the first is found by then.
    QThread::msleep(300);
    stopped->CancelSearch();
    QVERIFY(WaitForSearchEnd(*stopped));
    QTRY_VERIFY(rows(*stopped).size() >= 2);
    QVERIFY(!rows(*stopped).contains(noFiles));
    QVERIFY(rows(*stopped).at(1).endsWith(QStringLiteral("first.c")));
}

void ResultWindowTest::statusTextsBecomeTheCaptionWhileMinimised() {
    MakeSlowFile(tree_->path("b/slow.c"));
    FillForm(*form_, "*.c", "needle", QString::fromStdString(tree_->root()));
    // Started without search(), which would wait for the window to appear and let status texts
    // through before it is minimised.
    results::CResultDialog* window = form_->StartSearch();
    QVERIFY(window != nullptr);
    const QString caption = window->windowTitle();
    // Minimised before the first status text is handled.
    window->showMinimized();
    QVERIFY(window->isMinimized());
    QTRY_VERIFY(window->windowTitle().endsWith(QStringLiteral("slow.c")));
    // While the window is minimised the text goes to the caption in place of the pane, so the pane
    // has stayed empty.
    QVERIFY(window->StatusBar().PaneText(0).isEmpty());
    window->showNormal();
    QTRY_COMPARE(window->windowTitle(), caption);
    window->CancelSearch();
    QVERIFY(WaitForSearchEnd(*window));
    QCOMPARE(window->windowTitle(), caption);

    // Still minimised at the end: the end restores the caption, and the final
    // status text, which comes after it, becomes the caption and stays.
    FillForm(*form_, "*.c", "needle", QString::fromStdString(tree_->path("a")));
    results::CResultDialog* quick = form_->StartSearch();
    QVERIFY(quick != nullptr);
    quick->showMinimized();
    QTRY_VERIFY(quick->windowTitle().startsWith(QStringLiteral("Search finished ! (")));
    QVERIFY(!quick->SearchRunning());
    const QString finalText = quick->windowTitle();
    quick->showNormal();
    // Gives the event loop time to handle the restoring, which must not bring the old caption back
    // over the final text.
    QTest::qWait(20);
    QCOMPARE(quick->windowTitle(), finalText);
}

// The place is written when the window is destroyed, not when it is moved, so the record is read
// only after the form has lost the window. A second window then shows that the stored values are
// enough to build the same one again.
void ResultWindowTest::theWindowStoresItsPlaceAndSplittersWhenDestroyed() {
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    window->setGeometry(40, 50, 700, 500);
    SendMouse(window, QEvent::MouseButtonPress, QPoint(250, 300), Qt::LeftButton);
    // A release without a move before it still sets the splitter to where the button was let go,
    // 300.
    SendMouse(window, QEvent::MouseButtonRelease, QPoint(300, 300), Qt::NoButton);
    window->FileList().header()->resizeSection(0, 123);
    // The place stored is the frame's, as it is when the window closes.
    const QRect frame = window->frameGeometry();
    QVERIFY(window->close());
    QTRY_COMPARE(form_->ResultWindowCount(), 0);
    QCOMPARE(config_->Result(),
             (settings::Rect{frame.left(), frame.top(), frame.left() + frame.width(),
                             frame.top() + frame.height()}));
    QCOMPARE(config_->Vertical(), 300);
    // The drag began at y 300, away from the horizontal splitter, so that one keeps its 200.
    QCOMPARE(config_->Horizontal(), 200);
    QCOMPARE(config_->ColumnSettings()[0], 123);

    // The next window opens there.
    results::CResultDialog* next = search("needle");
    QVERIFY(next != nullptr);
    // Both rectangles are compared because the conversion between frame and client area has to
    // work both ways; a margin counted twice would shift or enlarge the window at each opening.
    QCOMPARE(next->frameGeometry(), frame);
    QCOMPARE(next->geometry(), QRect(40, 50, 700, 500));
    QCOMPARE(next->SplitX(), 300);
    QCOMPARE(next->FileList().header()->sectionSize(0), 123);
    QVERIFY(WaitForSearchEnd(*next));
}

void ResultWindowTest::windowsOpenedWhileOthersShowStepDownAndRight_data() {
    // Where the first window's frame stands (its size is the stored one),
    // in steps of a title bar's height from the work area's edges; and
    // whether the second window must be made shorter or wrap to the far
    // side of the screen.
    QTest::addColumn<QString>("where");
    QTest::newRow("room for all three") << QStringLiteral("room");
    QTest::newRow("as wide and as tall as the screen") << QStringLiteral("whole");
    QTest::newRow("smallest, in the far corner") << QStringLiteral("corner");
}

void ResultWindowTest::windowsOpenedWhileOthersShowStepDownAndRight() {
    QFETCH(QString, where);
    const QRect area = WorkArea();
    const auto windowAt = [this](const settings::Rect& stored) {
        config_->SetResult(stored);
        return search("needle");
    };
    // The minimum size of a result window, from one opened on its own first.
    results::CResultDialog* probe = windowAt({0, 0, 0, 0});
    QVERIFY(probe != nullptr);
    const QMargins frame = gui::FrameMargins(*probe);
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize least = probe->minimumSize() + frameSize;
    // The height of the title bar, or the style's where no window manager draws one.
    const int step = frame.top() > frame.left()
                         ? frame.top()
                         : probe->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, probe);
    QVERIFY(step > 0);
    QVERIFY(WaitForSearchEnd(*probe));
    QVERIFY(probe->close());
    QTRY_COMPARE(form_->ResultWindowCount(), 0);

    QRect first;
    if (where == "room") first = QRect(area.topLeft() + QPoint(30, 40), least + QSize(20, 10));
    if (where == "whole") first = area;
    if (where == "corner")
        first =
            QRect(area.bottomRight() - QPoint(least.width(), least.height()) + QPoint(1, 1), least);
    const settings::Rect stored = gui::OuterRect(first.marginsRemoved(frame), frame);
    std::vector<QPointer<results::CResultDialog>> windows;
    for (int k = 0; k < 3; ++k) {
        windows.emplace_back(windowAt(stored));
        QVERIFY(windows.back() != nullptr);
    }
    // The first goes where the place stored says.
    QCOMPARE(windows[0]->frameGeometry(), first);
    QRect second = first.translated(step, step);
    QRect third = first.translated(2 * step, 2 * step);
    if (where == "whole") {
        // Made shorter to end at the screen's edges.
        second.setBottomRight(area.bottomRight());
        third.setBottomRight(area.bottomRight());
    } else if (where == "corner") {
        // No room beyond the far corner: back to the screen's near edges.
        second = QRect(area.topLeft(), least);
        third = second.translated(step, step);
    }
    QCOMPARE(windows[1]->frameGeometry(), second);
    QCOMPARE(windows[2]->frameGeometry(), third);
    for (const auto& window : windows) QVERIFY(area.contains(window->frameGeometry()));

    // Closing the last one: the next steps from the one that is now last.
    QVERIFY(WaitForSearchEnd(*windows[2]));
    QVERIFY(windows[2]->close());
    QTRY_VERIFY(windows[2].isNull());
    results::CResultDialog* again = windowAt(stored);
    QVERIFY(again != nullptr);
    QCOMPARE(again->frameGeometry(), third);

    // Windows that stood where they were put leave the stored place as it
    // was, which the next first window takes again.
    for (results::CResultDialog* window : {windows[0].data(), windows[1].data(), again}) {
        QVERIFY(WaitForSearchEnd(*window));
        QVERIFY(window->close());
    }
    QTRY_COMPARE(form_->ResultWindowCount(), 0);
    QCOMPARE(config_->Result(), stored);
    results::CResultDialog* next = windowAt(stored);
    QVERIFY(next != nullptr);
    QCOMPARE(next->frameGeometry(), first);
    QVERIFY(WaitForSearchEnd(*next));
}

void ResultWindowTest::extremeStoredPlacesGiveAVisibleUsableWindow_data() {
    // The stored rectangle is the window's frame: a corner on the screen stays,
    // one off it is moved back onto it (300 pixels from the far edge). The
    // client area is at least the window's minimum; an outer size
    // beyond the screen's becomes the screen's, which a width or height of 0
    // below stands for.
    QTest::addColumn<settings::Rect>("stored");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<bool>("cornerKept");
    QTest::addColumn<QPoint>("frameCorner");
    QTest::addColumn<QSize>("outerSize");
    QTest::addColumn<bool>("smallest");
    const QRect area = WorkArea();
    // right() and bottom() are the last pixels inside, hence the + 1. On an area 1920 wide that
    // starts at 0 this gives x 1919 + 1 - 300 = 1620.
    const QPoint farCorner(area.right() + 1 - 300, area.bottom() + 1 - 300);
    QTest::newRow("huge size") << settings::Rect{0, 0, INT_MAX, INT_MAX} << INT_MAX << INT_MAX
                               << false << QPoint(0, 0) << QSize(0, 0) << false;
    // Here right minus left does not fit an int, so a width computed in plain int would overflow.
    // In the rows marked as smallest the client area is checked and the empty outer size is not
    // used.
    QTest::newRow("whole number range")
        << settings::Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX} << INT_MIN << INT_MIN << false
        << QPoint(0, 0) << QSize(0, 0) << false;
    QTest::newRow("negative size") << settings::Rect{100, 100, -5000, -5000} << -5000 << 100000
                                   << true << QPoint() << QSize() << true;
    QTest::newRow("zero size") << settings::Rect{50, 60, 50, 60} << 0 << 0 << true << QPoint()
                               << QSize() << true;
    // The size survives when the corner does not: -99500 + 100000 gives 500 and -99600 + 100000
    // gives 400, now at the screen's corner.
    QTest::newRow("far before the screen")
        << settings::Rect{-100000, -100000, -99500, -99600} << 250 << 200 << false << QPoint(0, 0)
        << QSize(500, 400) << false;
    QTest::newRow("far beyond the screen") << settings::Rect{100000, 100000, 100640, 100480} << 250
                                           << 200 << false << farCorner << QSize(640, 480) << false;
    QTest::newRow("inverted, at the far ends")
        << settings::Rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN} << 100000 << -5000 << false
        << farCorner << QSize() << true;
}

void ResultWindowTest::extremeStoredPlacesGiveAVisibleUsableWindow() {
    QFETCH(settings::Rect, stored);
    QFETCH(int, vertical);
    QFETCH(int, horizontal);
    QFETCH(bool, cornerKept);
    QFETCH(QPoint, frameCorner);
    QFETCH(QSize, outerSize);
    QFETCH(bool, smallest);
    config_->SetResult(stored);
    config_->SetVertical(vertical);
    config_->SetHorizontal(horizontal);
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    QVERIFY(window->isVisible());
    const QRect area = WorkArea();
    const QRect outer = window->frameGeometry();
    QCOMPARE(outer.topLeft(), cornerKept ? QPoint(stored.left, stored.top) : frameCorner);
    if (smallest) {
        QCOMPARE(window->size(), window->minimumSize());
    } else {
        QCOMPARE(outer.size(), QSize(outerSize.width() > 0 ? outerSize.width() : area.width(),
                                     outerSize.height() > 0 ? outerSize.height() : area.height()));
    }
    QVERIFY(area.contains(outer.topLeft()));
    if (outerSize == QSize(0, 0)) QVERIFY(area.contains(outer));

    // Every pane lies inside the window, and the splitters between them can be taken.
    for (QWidget* pane :
         {static_cast<QWidget*>(&window->FileList()), static_cast<QWidget*>(&window->HitList()),
          static_cast<QWidget*>(&window->Viewer()), static_cast<QWidget*>(&window->StatusBar())}) {
        QVERIFY2(Within(window->size(), pane->geometry()), qPrintable(pane->objectName()));
    }
    const QPoint onVertical(window->HitList().x() - 3, window->FileList().y() + 5);
    SendMouse(window, QEvent::MouseMove, onVertical, Qt::NoButton);
    QVERIFY(window->cursor().shape() == Qt::SizeHorCursor ||
            window->cursor().shape() == Qt::SizeAllCursor);
    const QPoint onHorizontal(window->Viewer().x() + 20, window->Viewer().y() - 3);
    SendMouse(window, QEvent::MouseMove, onHorizontal, Qt::NoButton);
    QVERIFY(window->cursor().shape() == Qt::SizeVerCursor ||
            window->cursor().shape() == Qt::SizeAllCursor);

    // The settings keep what was read while the window shows, and after it
    // closes without having been moved or resized.
    QCOMPARE(config_->Result(), stored);
    QVERIFY(window->close());
    QTRY_COMPARE(form_->ResultWindowCount(), 0);
    QCOMPARE(config_->Result(), stored);
    QCOMPARE(config_->Vertical(), vertical);
    QCOMPARE(config_->Horizontal(), horizontal);
}

// The slow file keeps the search running while the first states are read, so saving must still be
// disabled and aborting enabled. Buttons in a group stand 24 pixels apart, and a new group adds 9:
// 29 + 33 = 62 and 110 + 33 = 143.
void ResultWindowTest::toolButtonsHaveTheirTipsAndStates() {
    MakeSlowFile(tree_->path("b/slow.c"));
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    const struct {
        int command;
        const char* tip;
        QRect place;
    } buttons[] = {
        {results::SaveCommand, "Save Search Hits", {5, 2, 23, 24}},
        {results::PrintCommand, "Print Search Hits", {29, 2, 23, 24}},
        {results::MarkAllCommand, "Mark all", {62, 2, 23, 24}},
        {results::CopyCommand, "Copy", {86, 2, 23, 24}},
        {results::MaximizeCommand, "Maximize Fileview", {110, 2, 23, 24}},
        {results::AbortCommand, "Abort Search", {143, 2, 23, 24}},
    };
    for (const auto& button : buttons) {
        gui::CIconButton& control = window->ToolButton(button.command);
        QCOMPARE(window->ToolTips().TipText(&control), QString::fromUtf8(button.tip));
        QCOMPARE(control.geometry(), button.place);
    }
    QVERIFY(window->ToolButton(results::AbortCommand).isEnabled());
    QVERIFY(window->ToolButton(results::MaximizeCommand).isEnabled());
    QVERIFY(!window->ToolButton(results::SaveCommand).isEnabled());
    // The window buttons are numbered from 1 and begin one group further, at 143 + 33 = 176, so
    // the ninth stands at 176 + 24 * 8 = 368.
    QCOMPARE(window->WindowButton(9).geometry(), QRect(176 + 24 * 8, 2, 23, 24));
    QTest::mouseClick(&window->ToolButton(results::AbortCommand), Qt::LeftButton);
    QVERIFY(!window->SearchRunning());
    QVERIFY(!window->ToolButton(results::AbortCommand).isEnabled());
    // Once the search has ended its results can be saved and printed.
    QVERIFY(window->ToolButton(results::SaveCommand).isEnabled());
    QVERIFY(window->ToolButton(results::PrintCommand).isEnabled());
}

void ResultWindowTest::columnClicksSortWithFoldersAboveTheirFiles() {
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    results::FileListModel& files = window->FileModel();
    // Reads the names back without the folders in front and without the blanks around them, so the
    // comparison sees just the order of the rows.
    const auto rows = [&files] {
        QStringList names;
        for (int row = 0; row < files.rowCount(); ++row)
            names << files.data(files.index(row, 0))
                         .toString()
                         .trimmed()
                         .section(QLatin1Char('/'), -1);
        return names;
    };
    QCOMPARE(rows(), (QStringList{"a", "mid.c", "b", "alpha.c", "zeta.c"}));
    QHeaderView* header = window->FileList().header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(files.SortCommand(), results::SortByHitCount);
    // The order is unchanged because alpha.c has 1 hit and zeta.c 2; the sort command checked
    // before it is what shows that the click worked.
    QCOMPARE(rows(), (QStringList{"a", "mid.c", "b", "alpha.c", "zeta.c"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(files.SortCommand(), results::SortBySize);
    // 14 bytes come before 5008, so zeta.c moves up, but it stays below its folder b and does not
    // mix with the file of a.
    QCOMPARE(rows(), (QStringList{"a", "mid.c", "b", "zeta.c", "alpha.c"}));
}

void ResultWindowTest::theSortColumnShowsTheAscendingIndicator() {
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    results::FileListView& list = window->FileList();
    QHeaderView* header = list.header();
    const auto shows = [header](int column) {
        return header->isSortIndicatorShown() && header->sortIndicatorSection() == column &&
               header->sortIndicatorOrder() == Qt::AscendingOrder;
    };
    // Qt can hide the indicator or set its section to -1; either way no heading is marked, so both
    // are accepted.
    const auto showsNone = [header] {
        return !header->isSortIndicatorShown() || header->sortIndicatorSection() < 0;
    };
    const auto click = [header](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // Arrival order at the start: no heading is marked.
    QVERIFY(showsNone());
    // Each heading, clicked once and then again: ascending every time, the
    // view never sorting the rows itself.
    QVERIFY(!list.isSortingEnabled());
    for (int column = 0; column < results::FileListModel::ColumnCount; ++column) {
        click(column);
        QVERIFY2(shows(column), qPrintable(QString::number(column)));
        // A QHeaderView turns the order round by itself when the same heading is clicked again.
        // The list must undo that, since its sorting has no descending form.
        click(column);
        QVERIFY2(shows(column), qPrintable(QString::number(column)));
    }
    // The context menu's sort commands move the indicator too; "None" hides it.
    list.RunMenuCommand(results::SortByName);
    QVERIFY(shows(0));
    list.RunMenuCommand(results::SortByCreation);
    QVERIFY(shows(4));
    list.RunMenuCommand(results::SortNone);
    // The model's command is checked next, because an indicator that vanished while the rows
    // stayed sorted would mislead the user.
    QVERIFY(showsNone());
    QCOMPARE(window->FileModel().SortCommand(), results::SortNone);
    // A click after "None" marks its heading again.
    click(2);
    QVERIFY(shows(2));
    QCOMPARE(window->FileModel().SortCommand(), results::SortBySize);
}

// The font is chosen in one window and must reach the other as well as the record. Both searches
// are ended first, so that nothing but the command changes the windows.
void ResultWindowTest::theFileListFontCommandChangesEveryWindow() {
    results::CResultDialog* first = search("needle");
    results::CResultDialog* second = search("needle");
    QVERIFY(first != nullptr && second != nullptr);
    QVERIFY(WaitForSearchEnd(*first));
    QVERIFY(WaitForSearchEnd(*second));
    // The menu command opens a modal dialog and returns only when that is closed. The timer is
    // therefore started first; it fires inside the dialog's own event loop and answers it there.
    QTimer::singleShot(50, [] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        // With no dialog open nothing is changed, and the checks of the size 23 below fail.
        if (dialog == nullptr) return;
        QFont font = dialog->currentFont();
        font.setPixelSize(23);
        dialog->setCurrentFont(font);
        dialog->accept();
    });
    first->FileList().RunMenuCommand(results::ChangeFileListFont);
    // The record keeps a pixel size as a negative height, so 23 pixels are stored as -23.
    QCOMPARE(config_->DateiFont().height, -23);
    QCOMPARE(second->FileList().font().pixelSize(), 23);
    QCOMPARE(first->FileList().font().pixelSize(), 23);
}

namespace {

// Checks that each column of `view` with a usual value is at least as wide as
// its heading and that value in the list's font, and that the record holds the width.
void CheckMeasuredWidths(const settings::CQsConfig& config, const results::ReportListView& view,
                         std::size_t firstEntry, const QStringList& usualValues) {
    // `firstEntry` is the view's first place in the record's shared list of widths: the file list
    // uses entries 0 to 4 and the hit list 5 and 6. A failed check leaves just this function; Qt
    // Test marks the test as failed, but the caller goes on.
    const QFontMetrics metrics(view.font());
    for (int column = 0; column < usualValues.size(); ++column) {
        // An empty value marks a column whose contents have no usual length, such as the names,
        // and it is not checked.
        if (usualValues[column].isEmpty()) continue;
        const int width = view.header()->sectionSize(column);
        const QString heading = view.model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(width >= metrics.horizontalAdvance(heading), qPrintable(heading));
        QVERIFY2(width >= metrics.horizontalAdvance(usualValues[column]), qPrintable(heading));
        QCOMPARE(config.ColumnSettings()[firstEntry + static_cast<std::size_t>(column)], width);
    }
    QCOMPARE(view.header()->textElideMode(), Qt::ElideRight);
}

}  // namespace

void ResultWindowTest::firstStartWidthsShowHeadingsAndUsualValues_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("English") << app::English;
    QTest::newRow("German") << app::German;
}

void ResultWindowTest::firstStartWidthsShowHeadingsAndUsualValues() {
    QFETCH(int, language);
    // Set before the views are built, since their widths are measured from the headings in the
    // current language.
    app::SetLanguage(language);
    auto config = MakeWindowConfig();
    QCOMPARE(config->SettingsLoaded(), 0);
    // Rows of eights stand for values of the usual length, here a date and time with all its
    // digits.
    const QString dateTime = QStringLiteral("88.88.8888,88:88");
    {
        results::FileListModel model;
        results::FileListView view(*config, model);
        CheckMeasuredWidths(*config, view, 0,
                            {QString(), QStringLiteral("888888"), QStringLiteral("8888888888"),
                             dateTime, dateTime});
    }
    {
        results::HitListModel model(*config);
        results::HitListView view(*config, model);
        CheckMeasuredWidths(*config, view, 5,
                            {QStringLiteral("88888888"), QStringLiteral("8888888")});
    }
    app::SetLanguage(app::English);
}

// The widths from a settings file win over measuring, even when they are far too small to read.
// The odd values differ from each other, so an entry that reached the wrong column would show.
void ResultWindowTest::storedWidthsStayAsStoredAndHeadingsElide() {
    auto config = MakeWindowConfig();
    // Marks the record as read from a file; a record at 0, as in the test above, counts as a first
    // start and gets measured widths.
    config->SetSettingsLoaded(1);
    auto& widths = config->ColumnSettings();
    const std::array<int, 7> stored = {123, 7, 9, 11, 13, 17, 19};
    for (std::size_t entry = 0; entry < stored.size(); ++entry) widths[entry] = stored[entry];
    results::FileListModel fileModel;
    results::FileListView fileView(*config, fileModel);
    for (int column = 0; column < results::FileListModel::ColumnCount; ++column)
        QCOMPARE(fileView.header()->sectionSize(column), stored[static_cast<std::size_t>(column)]);
    results::HitListModel hitModel(*config);
    results::HitListView hitView(*config, hitModel);
    QCOMPARE(hitView.header()->sectionSize(0), stored[5]);
    QCOMPARE(hitView.header()->sectionSize(1), stored[6]);
    for (std::size_t entry = 0; entry < stored.size(); ++entry)
        QCOMPARE(config->ColumnSettings()[entry], stored[entry]);
    // A heading wider than its 7-pixel column is elided, not cut.
    QCOMPARE(fileView.header()->textElideMode(), Qt::ElideRight);
    QCOMPARE(hitView.header()->textElideMode(), Qt::ElideRight);
}

void ResultWindowTest::aSettingsFileWithoutWidthsMeasuresThemToo() {
    // A settings file that holds no column widths (written by hand, or by an
    // older program) gets the widths of a first start; one that holds the
    // built-in widths keeps them, as it keeps any stored widths.
    auto without = MakeWindowConfig();
    QCOMPARE(settings::ApplySettingsText(*without, "QSCONFIG\r\nVersion=2\r\nLanguage=1\r\n"),
             settings::SettingsTextResult::read);
    // The record counts as loaded although no widths came with it, so this flag alone cannot
    // decide whether to measure.
    QCOMPARE(without->SettingsLoaded(), 1);
    {
        results::HitListModel model(*without);
        results::HitListView view(*without, model);
        CheckMeasuredWidths(*without, view, 5,
                            {QStringLiteral("88888888"), QStringLiteral("8888888")});
    }
    auto with = MakeWindowConfig();
    // Taken before the text is read, so the comparison below is with the program's own widths. The
    // line gives 50 for both entries 5 and 6, and measuring must not replace them.
    const auto builtIn = with->ColumnSettings();
    QCOMPARE(settings::ApplySettingsText(*with,
                                         "QSCONFIG\r\nVersion=2\r\nLanguage=1\r\n"
                                         "ColumnSettings=100,20,60,90,90,50,50,200\r\n"),
             settings::SettingsTextResult::read);
    results::HitListModel model(*with);
    results::HitListView view(*with, model);
    QCOMPARE(view.header()->sectionSize(0), builtIn[5]);
    QCOMPARE(view.header()->sectionSize(1), builtIn[6]);
}

// Several threads can finish files in another order than they were handed out. The window must
// still show the same rows with the same hits as one thread gives, so the two listings are
// compared as a whole, order included.
void ResultWindowTest::aSearchOnSeveralThreadsFillsTheWindowAsOneThreadDoes() {
    for (int i = 0; i < 40; ++i) {
        // The sizes grow from 0 to 39 * 700 = 27300 bytes of filler, and the files are spread over
        // five folders, so the work per file is uneven. Each file has one line with two hits,
        // which tests the order within a file too.
        std::string text(static_cast<std::size_t>(i) * 700, 'x');
        text += "\nneedle and needle\r\n";
        std::string name = "t";
        name += std::to_string(i % 5);
        name += "/f";
        name += std::to_string(i);
        name += ".c";
        tree_->file(name, text);
    }
    // Every row of the file list and every hit of each file, as the window holds them.
    const auto rows = [this](int threads) {
        // Set before the search starts, because the number of threads is taken from the record.
        config_->SetSearchThreads(threads);
        QStringList seen;
        results::CResultDialog* window = search("needle");
        // A single odd entry in place of the rows makes a failed search show up: it cannot pass
        // the count of more than 40, nor equal the other listing.
        if (window == nullptr || !WaitForSearchEnd(*window)) return QStringList{"no search"};
        const results::FileListModel& model = window->FileModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            // A row is either a file or a folder heading, and the record tells which; the folder
            // rows have to match as well.
            const search::FileResult* record = model.RecordAt(row);
            QString line = QString::fromStdString(record->isFile ? record->path
                                                                 : std::string(record->folder()));
            for (const search::SearchHit* hit : record->hits) {
                line += QStringLiteral(" %1:%2-%3 %4")
                            .arg(hit->line)
                            .arg(hit->startColumn)
                            .arg(hit->endColumn)
                            .arg(QString::fromLatin1(hit->lineText().data(),
                                                     static_cast<int>(hit->lineText().size())));
            }
            seen << line;
        }
        window->close();
        return seen;
    };
    const QStringList one = rows(1);
    // The 40 new files and the 3 from init() already exceed this without the folder rows. It keeps
    // two equally incomplete listings from passing as equal.
    QVERIFY(one.size() > 40);
    QCOMPARE(rows(4), one);
}

// The viewer shows a file at once and indexes it over several turns of the
// event loop; a hit the user picks meanwhile is the one shown when the index
// is there, not the first.
void ResultWindowTest::aHitChosenWhileTheFileLoadsStaysChosen() {
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    QTRY_VERIFY(window->Viewer().Loaded());
    const results::FileListModel& model = window->FileModel();
    int midRow = -1;
    int zetaRow = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.RecordAt(row)->path.ends_with("mid.c")) midRow = row;
        if (model.RecordAt(row)->path.ends_with("zeta.c")) zetaRow = row;
    }
    // The rows are looked up by name, so the test does not depend on the order in which the files
    // arrived.
    QVERIFY(midRow >= 0 && zetaRow >= 0);
    // Another file first, so that selecting mid.c starts a load.
    window->FileList().setCurrentIndex(model.index(zetaRow, 0));
    QTRY_VERIFY(window->Viewer().Loaded());
    window->FileList().setCurrentIndex(model.index(midRow, 0));
    // Loaded means that text can be shown, Loading that the index is still being built. Both hold
    // at once here, as the event loop has not turned since the selection.
    QVERIFY(window->Viewer().Loaded());
    QVERIFY(window->Loading());
    window->HitList().setCurrentIndex(window->HitModel().index(2, 0));
    // Rows count from 0 and hits from 1, so row 2 is the third and last hit of mid.c.
    QCOMPARE(window->Viewer().CurrentHit(), 3);
    QTRY_VERIFY(!window->Loading());
    QCOMPARE(window->HitList().currentIndex().row(), 2);
    // Checked once more after the index has arrived, the moment at which a jump to the first hit
    // would undo the user's choice.
    QCOMPARE(window->Viewer().CurrentHit(), 3);
    window->close();
}

// Selecting a file shows its first hit at once, however deep in the file,
// while its line index is still being built.
void ResultWindowTest::aDeepHitIsShownBeforeTheIndexIsThere() {
    std::string deep;
    // 250000 lines of 24 bytes make about 6 million bytes before the hit, too much to index before
    // the event loop turns again. The lines after it leave room for the caret and for a painted
    // page.
    for (int i = 0; i < 250000; ++i) deep += "a line of the deep file\n";
    deep += "the needle is here\n";
    for (int i = 0; i < 1000; ++i) deep += "a line after it\n";
    tree_->file("c/deep.c", deep);
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    QTRY_VERIFY(!window->Loading());
    const results::FileListModel& model = window->FileModel();
    int deepRow = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.RecordAt(row)->path.ends_with("deep.c")) deepRow = row;
    }
    QVERIFY(deepRow >= 0);
    window->FileList().setCurrentIndex(model.index(deepRow, 0));
    // No turn of the event loop yet: the index cannot be there.
    QVERIFY(window->Loading());
    viewer::CShowText& viewer = window->Viewer();
    QVERIFY(viewer.Loaded());
    QCOMPARE(viewer.Caret().line, 250000);
    QCOMPARE(viewer.Caret().column, 4);
    // Painting into an image happens at once, without the event loop, so the index cannot arrive
    // in between and the count of painted lines is fresh.
    viewer.grab();
    QVERIFY(viewer.PaintedLines() > 10);
    // Keys move the caret meanwhile.
    QTest::keyClick(&viewer, Qt::Key_Down);
    QTest::keyClick(&viewer, Qt::Key_End);
    QVERIFY(window->Loading());
    QCOMPARE(viewer.Caret().line, 250001);
    QCOMPARE(viewer.Caret().column, 15);  // "a line after it"
    QTRY_VERIFY(!window->Loading());
    // The arriving index must not pull the caret back to the hit, since the user has moved on by
    // one line.
    QCOMPARE(viewer.Caret().line, 250001);
    QTest::keyClick(&viewer, Qt::Key_Up);
    QCOMPARE(viewer.Caret().line, 250000);
    QCOMPARE(window->StatusBar().PaneText(1), QString::fromStdString(viewer::RowPaneText(250001)));
    window->close();
}

// A file cut short, grown, deleted or written in place while it is shown:
// the viewer shows what is there and the status bar says what happened.
void ResultWindowTest::aFileThatChangesUnderTheViewerGetsANote() {
    tree_->file("c/cut.c", std::string(20000, 'c') + "\nneedle\n");
    tree_->file("c/grown.c", "needle\n");
    tree_->file("c/gone.c", "needle\n");
    tree_->file("c/rewritten.c", "needle one\nsecond line\n");
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    const results::FileListModel& model = window->FileModel();
    struct Change {
        const char* name;
        std::function<void(const std::string&)> make;
        int note;
        const char* shown = nullptr;  // the text the viewer copies then, where it is known
    };
    const Change changes[] = {
        {"cut.c", [](const std::string& path) { QCOMPARE(truncate(path.c_str(), 100), 0); }, 1262},
        {"grown.c", [](const std::string& path) { std::ofstream(path, std::ios::app) << "more\n"; },
         1263},
        {"gone.c", [](const std::string& path) { QCOMPARE(unlink(path.c_str()), 0); }, 1264},
        {"rewritten.c",
         [](const std::string& path) {
             struct stat before {};
             QCOMPARE(stat(path.c_str(), &before), 0);
             std::fstream(path, std::ios::in | std::ios::out | std::ios::binary)
                 << "NEEDLE ONE\nSECOND LINE\n";
             // The same size, a second later however coarse the clock.
             const timespec times[2] = {before.st_atim,
                                        {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
             QCOMPARE(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         1265, "NEEDLE ONE\nSECOND LINE\n"},
    };
    for (const Change& change : changes) {
        int row = -1;
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.RecordAt(r)->path.ends_with(change.name)) row = r;
        }
        QVERIFY(row >= 0);
        window->FileList().setCurrentIndex(model.index(row, 0));
        QTRY_VERIFY(!window->Loading());
        window->Viewer().grab();
        change.make(model.RecordAt(row)->path);
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusBar().PaneText(0),
                                  gui::TableText(app::MessageGroup, change.note), 5000);
        window->Viewer().grab();
        QVERIFY(window->Viewer().PaintedLines() >= 1);
        if (change.shown != nullptr) {
            window->Viewer().MarkAll();
            window->Viewer().CopySelection();
            QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1(change.shown));
        }
    }
    window->close();
}

// The Column of a hit counts the characters of its line before it, also for
// a hit more than 255 bytes into its line; selecting the hit puts the same
// column into the status bar.
void ResultWindowTest::theHitListGivesEachHitsColumnInItsLine() {
    const std::vector<testing_support::ColumnCase> cases = testing_support::ColumnCases();
    for (const auto& c : cases)
        tree_->file("columns/" + testing_support::ColumnCaseName(c),
                    testing_support::ColumnCaseBytes(c));
    FillForm(*form_, "*.txt", "needle", QString::fromStdString(tree_->path("columns")));
    results::CResultDialog* window = form_->StartSearch();
    QVERIFY(window != nullptr && QTest::qWaitForWindowExposed(window));
    QVERIFY(WaitForSearchEnd(*window));
    const results::FileListModel& model = window->FileModel();
    std::size_t checked = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const search::FileResult* record = model.RecordAt(row);
        if (!record->isFile) continue;
        const auto c = std::find_if(cases.begin(), cases.end(), [record](const auto& c) {
            return testing_support::ColumnCaseName(c) == record->name();
        });
        QVERIFY(c != cases.end());
        window->FileList().setCurrentIndex(model.index(row, 0));
        QCOMPARE(window->HitModel().rowCount(), 2);
        const std::array<std::int64_t, 2> columns = testing_support::ColumnCaseColumns(*c);
        for (int hit = 0; hit < 2; ++hit) {
            QCOMPARE(
                window->HitModel().Text(hit, 1),
                QString::number(static_cast<qlonglong>(columns[static_cast<std::size_t>(hit)])));
        }
        window->HitList().setCurrentIndex(window->HitModel().index(1, 0));
        QCOMPARE(window->StatusBar().PaneText(2),
                 QString::fromStdString(viewer::ColumnPaneText(columns[1])));
        ++checked;
    }
    QCOMPARE(checked, cases.size());
    window->close();
}

// A folder that may not be listed is a row under its own heading, chosen
// like any first row found; its hit list shows the error row, and the viewer
// shows no file (nor a read error) for it.
void ResultWindowTest::aFolderThatCannotBeOpenedIsARowWithItsErrorRow() {
    tree_->file("0-locked/in.c", "needle\n");
    QCOMPARE(chmod(tree_->path("0-locked").c_str(), 0), 0);
    const FolderPermissionsHold hold;
    if (!hold.holds()) QSKIP("the folder's permissions cannot be made to apply");
    results::CResultDialog* window = search("needle");
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    const results::FileListModel& model = window->FileModel();
    QVERIFY(model.rowCount() >= 2);
    QCOMPARE(QString::fromStdString(model.RecordAt(0)->path),
             QString::fromStdString(tree_->path("0-locked")));
    QVERIFY(!model.RecordAt(0)->isFile);
    QCOMPARE(results::FileListModel::ColumnText(*model.RecordAt(1), 0), QStringLiteral("0-locked"));
    QCOMPARE(results::FileListModel::ColumnText(*model.RecordAt(1), 1), QStringLiteral("1"));
    // The first row found is chosen at once.
    QCOMPARE(window->FileList().currentIndex().row(), 1);
    QCOMPARE(window->HitModel().rowCount(), 1);
    QCOMPARE(window->HitModel().Text(0, 0), QStringLiteral("-1"));
    QCOMPARE(window->HitModel().Text(0, 1), QStringLiteral("0"));
    QCOMPARE(window->HitModel().Text(0, 2),
             QStringLiteral("Cannot open folder %1 : %2")
                 .arg(QString::fromStdString(tree_->path("0-locked")),
                      QString::fromLocal8Bit(std::strerror(EACCES))));
    QVERIFY(!window->Loading());
    QVERIFY(!window->Viewer().Loaded());
    // The files of the other folders are found as before.
    int files = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.RecordAt(row)->isFile && !model.RecordAt(row)->folderError) ++files;
    }
    QCOMPARE(files, 3);
    window->close();
}

std::unique_ptr<QObject> MakeResultWindowTest() {
    return std::make_unique<ResultWindowTest>();
}

}  // namespace gui_tests

#include "result_window_test.moc"
