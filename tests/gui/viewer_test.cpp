// The file viewer in a real result window: loading, showing hits, keys,
// mouse selection, a double-click on a word, copying, marking all, the search
// on a word and fonts.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <map>

#include "core/base/colour_slots.h"
#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "core/viewer/file_text.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/colour_glue.h"
#include "gui/base/icon_button.h"
#include "gui/base/list_paint.h"
#include "gui/gui_tests.h"
#include "gui/results/file_list_model.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_model.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_status_bar.h"
#include "gui/viewer/show_text.h"
#include "gui/window_fixtures.h"
#include "platform/failing_reads.h"
#include "platform/file_system.h"
#include "search/test_tree.h"

namespace gui_tests {

namespace {

// Sends one mouse event straight to the widget, with the button that changed and the buttons held
// given apart: a drag's move has no changed button but the left one held, a release the reverse.
// sendEvent returns after the widget has handled the event, so the caller can check the effect at
// once.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A double-click as the system delivers it: press, release, double-click,
// release, all at one point of the viewer.
void DoubleClick(QWidget* port, QPoint point) {
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, point);
}

// 600 lines "line 1" .. "line 600" in CR LF, "needle" on lines 3 and 500.
std::string LongFile() {
    std::string text;
    for (int n = 1; n <= 600; ++n) {
        text += "line " + std::to_string(n);
        if (n == 3 || n == 500) text += " needle";
        text += "\r\n";
    }
    return text;
}

// The x of the middle of column `column` in the viewer's fixed-pitch font.
int ColumnX(const viewer::CShowText& viewer, int column) {
    // Half a column is added so that rounding cannot slip into the neighbouring one: column 5
    // gives 5.5 advances. The scroll position is not considered, so the result fits only a view
    // scrolled fully left. In short.txt the tab counts as one column like a letter.
    return qRound(QFontMetricsF(viewer.font()).horizontalAdvance(QLatin1Char(' ')) *
                  (column + 0.5));
}

// Bytes the process has mapped (VmSize).
std::int64_t MappedBytes() {
    // Reads word by word until the label "VmSize:"; the number after it is in kilobytes, so 2048
    // gives 2097152 bytes. Returns 0 when the entry is not found.
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmSize:") {
            std::int64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// While it lives, the process may map only `headroom` bytes more than it has
// now (as under ulimit -v): an allocation beyond fails with std::bad_alloc.
class AddressSpaceLimit {
public:
    // Only the soft limit is lowered. The hard limit stays as it was, because an unprivileged
    // process could not raise it again and the destructor could then not restore the old state.
    explicit AddressSpaceLimit(std::int64_t headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(MappedBytes() + headroom);
        // A soft limit above the hard one is refused by setrlimit, so a finite hard limit caps the
        // sum.
        if (saved_.rlim_max != RLIM_INFINITY)
            limit.rlim_cur = std::min(limit.rlim_cur, saved_.rlim_max);
        setrlimit(RLIMIT_AS, &limit);
    }
    // Restoring in the destructor also covers a QVERIFY or QCOMPARE that fails while the limit is
    // in force: the macros return from the test, and later tests must not run under the limit.
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    // A copy would put the old limit back when it dies, while the first object should still hold
    // the process down.
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit saved_{};
};

// A sparse file of `size` bytes, one line without a line end: `head`, then
// zero bytes.
void MakeSparseLine(const std::string& path, const std::string& head, std::int64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    // Extending the file with ftruncate writes no data: the range after `head` reads as zero
    // bytes, and a file system with holes gives it no blocks. That makes a line of 4 GiB cheap to
    // create.
    QCOMPARE(::ftruncate(fd, size), 0);
    ::close(fd);
}

// A viewer of its own showing a one-line file read on demand, as the loader
// leaves a long line: its record indexed, the line kept as a long one.
struct ShownLine {
    // Fills the record by hand instead of running a search: no line feed counted, one line
    // starting at offset 0, and that line entered as a long one with its full size. The descriptor
    // goes to the FileText; nothing here closes it.
    ShownLine(settings::CQsConfig& config, const std::string& folder, const std::string& name)
        : record(search::FileResult::NewFile(folder, name)), viewer(config) {
        std::int64_t size = 0;
        const int fd = viewer::OpenViewedFile(record->path, size);
        text = std::make_unique<viewer::FileText>(fd, size, text::FileEncoding::Windows1252);
        record->lineCount = 0;  // no line feed
        record->lineCountKnown = true;
        record->lineIndex = {0};
        record->longLines = {{0, size}};
        viewer.resize(400, 300);
        viewer.show();
    }
    // Takes the text away from the viewer while record and text are both still alive.
    ~ShownLine() { viewer.SetText(nullptr); }
    // Returns false if the window does not appear in time. The text is set before ViewerShow,
    // which gets -1 as no hit is to be shown. The repaint runs at once, so the first painting is
    // over before a caller sets its memory limit.
    bool show() {
        if (!QTest::qWaitForWindowExposed(&viewer)) return false;
        viewer.SetFileText(text.get());
        viewer.ViewerShow(record.get(), -1);
        viewer.viewport()->repaint();
        return true;
    }

    std::unique_ptr<search::FileResult> record;
    std::unique_ptr<viewer::FileText> text;
    // Declared last and therefore destroyed first: the viewer is handed plain pointers to the
    // record and the text, which must outlive it.
    viewer::CShowText viewer;
};

}  // namespace

// QTest calls init before and cleanup after each test, and once for each row of a _data slot, so
// no test sees the settings, files or windows of another. Most tests go through open(), which runs
// a real search; a few build a viewer alone, with a record made by hand, to reach states a search
// would not give reliably.
class ViewerTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The tests compare menu, status bar and message texts literally, so the language must be
        // fixed before any window is made.
        app::SetLanguage(app::English);
        config_ = MakeWindowConfig();
        settings::LogFont font = config_->Font();
        // A negative height is a size in pixels: -14 means 14 pixels, just as the font test
        // expects -21 for a font of 21 pixels. A fixed size keeps the layout the same on every
        // screen resolution.
        font.height = -14;
        config_->SetFont(font);
        tree_ = std::make_unique<testing_support::TestTree>();
        tree_->file("long.txt", LongFile());
        // The columns used throughout: in the first line the tab is column 2, "cd" 3 and 4,
        // "needle" 6 to 11, so its end is 12. "second line" ends at 11, with "line" from 7.
        tree_->file("short.txt", "ab\tcd needle\r\nsecond line\r\nthird needle x\r\n");
        form_ = std::make_unique<app::CQsDialog>(*config_);
        ShowForm(*form_);
        config_->SetResult({0, 0, 900, 700});
        config_->SetVertical(250);
        config_->SetHorizontal(150);
    }
    // The form goes first because it was built on the settings object and its result windows show
    // files of the tree; the settings go last.
    void cleanup() {
        form_.reset();
        tree_.reset();
        config_.reset();
    }

    void theFirstFileLoadsWithItsFirstHitCurrent();
    void aHitFarDownIsShownInTheMiddle();
    void keysMoveTheCaretAndShiftSelects();
    void ctrlHomeAndCtrlEndGoToTheEnds();
    void aMouseDragSelectsAndCopiesTheBytes();
    void aSelectionOverLinesCopiesTheLineEnds();
    void pastTheEndColumnsAndCopyingStopsAtTheLineEnd();
    void aLargeSelectionIsCopiedOnlyWhenAsked();
    void markAllSelectsEverything();
    void markAllAndCopyOfAHugeLineTakeNoMemoryOfItsSize();
    void aCopyBelowTheLimitHoldsTheTextOnce();
    void markAllBeforeTheIndexReachesTheTextsEnd();
    void aLastLineWithoutALineEndIsALineOfItsOwn();
    void theViewFollowsAHitFarRight();
    void aWordStartsANewSearch();
    void aDoubleClickSelectsTheWordUnderThePointer();
    void theViewerFontReachesEveryWindow();
    void selectedTextIsDrawnInTheSelectionsTextColour_data();
    void selectedTextIsDrawnInTheSelectionsTextColour();
    void aFileThatCannotBeReadIsReported();
    void aReadErrorMidFileShowsWhatWasReadBefore_data();
    void aReadErrorMidFileShowsWhatWasReadBefore();
    void aWideLineInViewWidensTheHorizontalRange();
    void draggingBelowTheWindowScrollsALinePerMove();
    void anErrorHitPutsTheCaretOnTheFirstLine();
    void aVeryLongLineIsDrawnWhereItIsInView();

private:
    // Fills the form, starts the search and waits until the window is exposed, the search has
    // ended and the first file is in the viewer. A failure or timeout on the way gives nullptr, so
    // each caller checks the result before using it.
    results::CResultDialog* open(const QString& pattern,
                                 const QString& text = QStringLiteral("needle")) {
        FillForm(*form_, pattern, text, QString::fromStdString(tree_->root()));
        results::CResultDialog* window = form_->StartSearch();
        if (window == nullptr) return nullptr;
        if (!QTest::qWaitForWindowExposed(window) || !WaitForSearchEnd(*window)) return nullptr;
        // Both conditions are needed: a load that failed has also stopped loading, but leaves the
        // viewer without a text. The wait is limited to ten seconds.
        if (!QTest::qWaitFor([window] { return !window->Loading() && window->Viewer().Loaded(); },
                             10000))
            return nullptr;
        return window;
    }

    // Declared in order of dependence, so that even without cleanup the form would be destroyed
    // before the tree and the settings.
    std::unique_ptr<settings::CQsConfig> config_;
    std::unique_ptr<testing_support::TestTree> tree_;
    std::unique_ptr<app::CQsDialog> form_;
};

void ViewerTest::theFirstFileLoadsWithItsFirstHitCurrent() {
    results::CResultDialog* window = open("long.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    // Hits are counted from 1, rows of the hit list from 0: hit 1 is row 0.
    QCOMPARE(viewer.CurrentHit(), 1);
    QCOMPARE(viewer.TopLine(), 0);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{2, 7}));
    QCOMPARE(window->HitList().currentIndex().row(), 0);
    QVERIFY(window->ToolButton(results::MarkAllCommand).isEnabled());
    QVERIFY(window->ToolButton(results::CopyCommand).isEnabled());
    QCOMPARE(window->StatusBar().PaneText(1), QStringLiteral("Row          3"));
    QCOMPARE(window->StatusBar().PaneText(2), QStringLiteral("Column          8"));
    QCOMPARE(viewer.LineCount(), 600);
    // Only the lines in view are painted.
    viewer.viewport()->repaint();
    // Two lines more than fit are allowed, for lines cut off at the edges of the window.
    QVERIFY(viewer.PaintedLines() <= viewer.viewport()->height() / viewer.LineHeight() + 2);
}

void ViewerTest::aHitFarDownIsShownInTheMiddle() {
    results::CResultDialog* window = open("long.txt");
    QVERIFY(window != nullptr);
    window->HitList().setCurrentIndex(window->HitModel().index(1, 0));
    viewer::CShowText& viewer = window->Viewer();
    const int half = viewer.viewport()->height() / (2 * viewer.LineHeight());
    QCOMPARE(viewer.CurrentHit(), 2);
    QCOMPARE(viewer.TopLine(), 500 - half - 1);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{499, 9}));
    QCOMPARE(viewer.verticalScrollBar()->value(), 500 - half - 1);
    QCOMPARE(window->StatusBar().PaneText(1), QStringLiteral("Row        500"));
}

void ViewerTest::keysMoveTheCaretAndShiftSelects() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    window->activateWindow();
    // Key handling depends on the focus, and a widget has the focus only in the active window, so
    // the test waits for activation before it sets the focus and sends keys.
    QVERIFY(QTest::qWaitForWindowActive(window));
    viewer.setFocus();
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 6}));
    QTest::keyClick(&viewer, Qt::Key_Home);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 0}));
    QTest::keyClick(&viewer, Qt::Key_End);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 12}));
    QTest::keyClick(&viewer, Qt::Key_Down);
    // Down keeps column 12 although "second line" is only 11 characters long: the caret may stand
    // beyond a line's end. Left then brings it to 11, and Up keeps that column too.
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 12}));
    QTest::keyClick(&viewer, Qt::Key_Left);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 11}));
    QTest::keyClick(&viewer, Qt::Key_Up);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 11}));

    // Shift+Right three times, then Shift released: three characters selected.
    QTest::keyClick(&viewer, Qt::Key_Home);
    // Shift is pressed and released as a key of its own, besides being the modifier of the arrow
    // keys, so the viewer gets the same sequence as from a keyboard.
    QTest::keyPress(&viewer, Qt::Key_Shift);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&viewer, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyRelease(&viewer, Qt::Key_Shift);
    QVERIFY(viewer.HasSelection());
    QCOMPARE(viewer.Anchor(), (viewer::TextPosition{0, 0}));
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 3}));
    // The selection excludes the caret's column: from 0 to 3 it holds columns 0, 1 and 2, which
    // are "a", "b" and the tab.
    QVERIFY(viewer.IsSelected(0, 2));
    QVERIFY(!viewer.IsSelected(0, 3));
    viewer.CopySelection();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab\t"));
    // Right without Shift drops it.
    QTest::keyClick(&viewer, Qt::Key_Right);
    QVERIFY(!viewer.HasSelection());
    // The key both drops the selection and moves the caret: it goes on from the selection's end, 3
    // to 4.
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 4}));
}

void ViewerTest::ctrlHomeAndCtrlEndGoToTheEnds() {
    results::CResultDialog* window = open("long.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    viewer.setFocus();
    QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{599, 0}));
    QCOMPARE(viewer.TopLine(), 600 - viewer.VisibleLines() + 2);
    QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 0}));
    QCOMPARE(viewer.TopLine(), 0);
    QTest::keyClick(&viewer, Qt::Key_PageDown);
    QCOMPARE(viewer.Caret().line, viewer.VisibleLines());
    QCOMPARE(viewer.TopLine(), viewer.VisibleLines() - 1);
    QTest::keyClick(&viewer, Qt::Key_PageUp);
    QCOMPARE(viewer.Caret().line, 1);
    QCOMPARE(viewer.TopLine(), 0);
}

void ViewerTest::aMouseDragSelectsAndCopiesTheBytes() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QWidget* port = viewer.viewport();
    const int y = viewer.LineHeight() / 2;
    // From column 5 to column 2 of the first line: columns 2 to 4.
    SendMouse(port, QEvent::MouseButtonPress, QPoint(ColumnX(viewer, 5), y), Qt::LeftButton,
              Qt::LeftButton);
    QVERIFY(viewer.Selecting());
    SendMouse(port, QEvent::MouseMove, QPoint(ColumnX(viewer, 2), y), Qt::NoButton, Qt::LeftButton);
    SendMouse(port, QEvent::MouseButtonRelease, QPoint(ColumnX(viewer, 2), y), Qt::LeftButton,
              Qt::NoButton);
    QVERIFY(viewer.HasSelection());
    QCOMPARE(viewer.Anchor(), (viewer::TextPosition{0, 5}));
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 2}));
    QTest::mouseClick(&window->ToolButton(results::CopyCommand), Qt::LeftButton);
    // Columns 2 to 4 are the tab, "c" and "d"; column 5, the blank under the anchor, is not part
    // of the selection.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\tcd"));
    // A click on a selection only removes it.
    SendMouse(port, QEvent::MouseButtonPress, QPoint(ColumnX(viewer, 1), y), Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(port, QEvent::MouseButtonRelease, QPoint(ColumnX(viewer, 1), y), Qt::LeftButton,
              Qt::NoButton);
    QVERIFY(!viewer.HasSelection());
}

void ViewerTest::aSelectionOverLinesCopiesTheLineEnds() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QWidget* port = viewer.viewport();
    const int lh = viewer.LineHeight();
    SendMouse(port, QEvent::MouseButtonPress, QPoint(ColumnX(viewer, 3), lh / 2), Qt::LeftButton,
              Qt::LeftButton);
    // The middle of the third line: two full line heights and a half. The pointer jumps there in
    // one move, so the viewer must select the line in between without having seen the pointer on
    // it.
    SendMouse(port, QEvent::MouseMove, QPoint(ColumnX(viewer, 2), 2 * lh + lh / 2), Qt::NoButton,
              Qt::LeftButton);
    SendMouse(port, QEvent::MouseButtonRelease, QPoint(ColumnX(viewer, 2), 2 * lh + lh / 2),
              Qt::LeftButton, Qt::NoButton);
    viewer.CopySelection();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("cd needle\r\nsecond line\r\nth"));
    // The search item is disabled for a selection over lines.
    viewer.RunCommand(viewer::SearchSelectionCommand);
    QCOMPARE(form_->ResultWindowCount(), 1);
}

// Answers the next message box with `button` and keeps its text.
void AnswerQuestion(QMessageBox::StandardButton button, QString* text) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        *text = box->text();
        box->button(button)->click();
        timer->stop();
        // The timer's own signal is being handled here, so it may not be deleted directly;
        // deleteLater waits for the event loop.
        timer->deleteLater();
    });
    timer->start();
}

void ViewerTest::aLargeSelectionIsCopiedOnlyWhenAsked() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QCOMPARE(viewer::CShowText::LargeCopyBytes, std::int64_t{64} << 20);
    // short.txt has 14 + 13 + 16 = 43 bytes, so a limit of 10 is enough to bring the question
    // without a large file. The default of 64 MiB is checked before.
    viewer.SetLargeCopyLimit(10);
    viewer.MarkAll();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QString question;
    AnswerQuestion(QMessageBox::No, &question);
    viewer.CopySelection();
    // The 43 bytes are reported as 1 MB: a small size does not appear as 0.
    QCOMPARE(question,
             QStringLiteral("The selection holds 1 MB. Copy it to the clipboard anyway ?"));
    // The answer No must leave what was in the clipboard; only Yes, below, replaces it.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    AnswerQuestion(QMessageBox::Yes, &question);
    viewer.CopySelection();
    QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("ab\tcd needle")));
}

void ViewerTest::pastTheEndColumnsAndCopyingStopsAtTheLineEnd() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    viewer.setFocus();
    QTest::keyClick(&viewer, Qt::Key_Down);
    QTest::keyClick(&viewer, Qt::Key_End);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 11}));
    const int endX = viewer.CaretPoint().x();
    QTest::keyClick(&viewer, Qt::Key_Right);
    QTest::keyClick(&viewer, Qt::Key_Right);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 13}));
    // Beyond the line's end there is no character to measure, so each column there has the fixed
    // width PastEndWidth. Two steps from column 11 give twice that width.
    QCOMPARE(viewer.CaretPoint().x(), endX + 2 * viewer.PastEndWidth());
    // A selection ending beyond its line copies up to the line's end.
    QTest::keyClick(&viewer, Qt::Key_Home);
    QTest::keyClick(&viewer, Qt::Key_Right);
    QTest::keyPress(&viewer, Qt::Key_Shift);
    // Fifteen steps from column 1 lead to column 16, five beyond the end at 11. The copy holds
    // neither blanks for the missing columns nor the line end.
    for (int i = 0; i < 15; ++i) QTest::keyClick(&viewer, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyRelease(&viewer, Qt::Key_Shift);
    viewer.CopySelection();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("econd line"));
}

void ViewerTest::markAllSelectsEverything() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    QTest::mouseClick(&window->ToolButton(results::MarkAllCommand), Qt::LeftButton);
    viewer::CShowText& viewer = window->Viewer();
    QVERIFY(viewer.HasSelection());
    QCOMPARE(viewer.Anchor(), (viewer::TextPosition{0, 0}));
    QCOMPARE(viewer.Caret().line, 3);
    viewer.CopySelection();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("ab\tcd needle\r\nsecond line\r\nthird needle x\r\n"));
}

void ViewerTest::markAllAndCopyOfAHugeLineTakeNoMemoryOfItsSize() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer maps memory of its own beyond any limit");
#endif
    // 4 GiB is one more than the largest unsigned 32-bit number, so the caret's column and the
    // sizes only come out right with 64-bit arithmetic.
    const std::int64_t size = std::int64_t{4} << 30;
    MakeSparseLine(tree_->path("huge.txt"), "head needle ", size);
    ShownLine shown(*config_, tree_->root(), "huge.txt");
    viewer::CShowText& viewer = shown.viewer;
    QVERIFY(shown.show());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QString message;
    {
        // Far less than the line: marking, painting, the menu and copying
        // must not take it into memory.
        const AddressSpaceLimit limit(std::int64_t{512} << 20);
        viewer.MarkAll();
        QVERIFY(viewer.HasSelection());
        QCOMPARE(viewer.Anchor(), (viewer::TextPosition{0, 0}));
        QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, size}));
        viewer.viewport()->repaint();

        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    viewer.viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewer.viewport(), &menuEvent);
        QMenu* menu = viewer.OpenMenu();
        QVERIFY(menu != nullptr);
        // The search item comes second in the menu, after Copy.
        QAction* search = menu->actions().at(1);
        QVERIFY(search->text().startsWith(QStringLiteral("Search on ' head needle ")));
        // The item shows only the beginning of the selection: its whole text is held to 255
        // characters, however long the line is.
        QCOMPARE(search->text().size(), 255);
        menu->close();

        // Prepared before the copy, which does not return while its message box is open.
        AnswerNextMessageBox(&message);
        viewer.CopySelection();
    }
    // 4 GiB are 4096 MB and lie above the fixed limit of 256 MB, so the viewer refuses with a
    // message instead of asking whether to copy.
    QCOMPARE(message,
             QStringLiteral("The selection holds 4096 MB, more than the 256 MB the file "
                            "view copies to the clipboard. Please select a smaller part."));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(viewer.HasSelection());
}

void ViewerTest::aCopyBelowTheLimitHoldsTheTextOnce() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer maps memory of its own beyond any limit");
#endif
    // More than the question's threshold, within the copy's limit.
    const std::int64_t size = std::int64_t{160} << 20;
    MakeSparseLine(tree_->path("big.txt"), "start ", size);
    ShownLine shown(*config_, tree_->root(), "big.txt");
    viewer::CShowText& viewer = shown.viewer;
    QVERIFY(shown.show());
    QString question;
    {
        // The clipboard's text takes two bytes a character; a copy of the
        // bytes or of the text besides it would not fit.
        const AddressSpaceLimit limit(2 * size + (std::int64_t{256} << 20));
        viewer.MarkAll();
        AnswerQuestion(QMessageBox::Yes, &question);
        viewer.CopySelection();
    }
    QCOMPARE(question,
             QStringLiteral("The selection holds 160 MB. Copy it to the clipboard anyway ?"));
    const QString copied = QApplication::clipboard()->text();
    // In Windows-1252 each byte is one character, so the length in characters equals the file's
    // size. The last character being zero shows that the copy did not stop at the first zero byte.
    QCOMPARE(copied.size(), size);
    QVERIFY(copied.startsWith(QStringLiteral("start ")));
    QCOMPARE(copied.back(), QChar(0));
    // Frees the 320 MiB of text, which the clipboard would otherwise carry into the following
    // tests.
    QApplication::clipboard()->clear();
}

void ViewerTest::markAllBeforeTheIndexReachesTheTextsEnd() {
    // More lines than are looked for from the hit while the index is built.
    std::string bytes = "needle\n";
    for (int n = 0; n < 5000; ++n) bytes += "line\n";
    bytes += "last line, no line end";
    viewer::FileText text(bytes, text::FileEncoding::Windows1252);
    std::unique_ptr<search::FileResult> record(search::FileResult::NewFile("/d", "f.txt"));
    record->lineCount = 5001;
    record->lineCountKnown = true;
    record->addHit("needle", 0, 0, 6, 1);
    viewer::CShowText viewer(*config_);
    viewer.resize(400, 300);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // Pending is set before the viewer gets the text, so that showing the hit and marking all both
    // run without a finished line index.
    text.SetIndexPending(true);
    viewer.SetFileText(&text);
    viewer.ViewerShow(record.get(), 1);
    viewer.MarkAll();
    // The index comes: the selection still ends at the text's end.
    viewer::BuildLineIndex(*record, text.Text());
    text.SetIndexPending(false);
    viewer.TextChanged();
    // "last line, no line end" has 22 characters. Both numbers can only be right if the end of the
    // selection was worked out anew with the finished index.
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{5001, 22}));
    viewer.CopySelection();
    QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(bytes));
    viewer.SetText(nullptr);
}

void ViewerTest::aLastLineWithoutALineEndIsALineOfItsOwn() {
    // The search counts two line feeds: the lines are 0 to 2, line 2 "last".
    tree_->file("open.txt", "a needle\nb\nlast");
    results::CResultDialog* window = open("open.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    // LineCount gives the line feeds, here 2, while three lines are painted. Code that takes it
    // for the number of lines would miss a last line without a line end.
    QCOMPARE(viewer.LineCount(), 2);
    viewer.viewport()->repaint();
    QCOMPARE(viewer.PaintedLines(), 3);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    viewer.setFocus();
    QTest::keyClick(&viewer, Qt::Key_Down);
    QTest::keyClick(&viewer, Qt::Key_End);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 1}));
    QTest::keyClick(&viewer, Qt::Key_Down);
    QTest::keyClick(&viewer, Qt::Key_End);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{2, 4}));
    QCOMPARE(viewer.CaretPoint().y(), 2 * viewer.LineHeight());
    QTest::keyPress(&viewer, Qt::Key_Shift);
    QTest::keyClick(&viewer, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyRelease(&viewer, Qt::Key_Shift);
    viewer.CopySelection();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("last"));
    viewer.MarkAll();
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{2, 4}));
    viewer.CopySelection();
    // The text comes back exactly as in the file; no line end is added after "last".
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a needle\nb\nlast"));
}

void ViewerTest::theViewFollowsAHitFarRight() {
    tree_->file("right.txt", "needle first\n" + std::string(1000, 'x') + "needle\n");
    results::CResultDialog* window = open("right.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QWidget* port = viewer.viewport();
    const qreal advance = QFontMetricsF(viewer.font()).horizontalAdvance(QLatin1Char('x'));
    const QColor mark = results::SlotBrush(*config_, settings::CurrentHitMarkSlot, false).color();
    // The current hit's mark as the user sees it: the run of its colour
    // along the top of the hit's line, above the letters.
    const auto markSeen = [&](int line) {
        // A known pixel format without transparency, so that comparing with the mark's colour is
        // exact.
        const QImage image = port->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int y = line * viewer.LineHeight() + 1;
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != mark) continue;
            if (first < 0) first = x;
            last = x;
        }
        return std::pair{first, last};
    };
    struct Case {
        int hit;
        int line;
        int column;
    };
    // Hit 1 is current after loading. The order takes the view far right, back to the left edge
    // and right again, so scrolling is tested both ways and from a view already moved.
    for (const Case c : {Case{2, 1, 1000}, Case{1, 0, 0}, Case{2, 1, 1000}}) {
        window->HitList().setCurrentIndex(window->HitModel().index(c.hit - 1, 0));
        QCOMPARE(viewer.Caret(), (viewer::TextPosition{c.line, c.column}));
        const auto [first, last] = markSeen(c.line);
        // "needle", six characters, wholly in the window.
        QVERIFY2(first >= 0, qPrintable(QString::number(viewer.ScrollX())));
        QVERIFY(last < port->width());
        // Six characters of one advance each. The advance may be a fraction, while the mark starts
        // and ends on whole pixels, hence the tolerance of one.
        QVERIFY(qAbs(last + 1 - first - 6 * advance) <= 1);
        // A place in the window is the place in the line less the scroll position: column 1000
        // with an advance of 8 and a scroll position of 7600 would stand at x 400.
        QVERIFY(qAbs(first - (c.column * advance - viewer.ScrollX())) <= 1);
        QCOMPARE(viewer.horizontalScrollBar()->value(), viewer.ScrollX());
        if (c.column == 0) QCOMPARE(viewer.ScrollX(), 0);
        // The caret stands at the mark's start.
        QVERIFY(qAbs(viewer.CaretPoint().x() - first) <= 1);
    }
}

void ViewerTest::aWordStartsANewSearch() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QWidget* port = viewer.viewport();
    const int y = viewer.LineHeight() + viewer.LineHeight() / 2;
    SendMouse(port, QEvent::MouseButtonPress, QPoint(ColumnX(viewer, 0), y), Qt::LeftButton,
              Qt::LeftButton);
    // From column 0 to 6, the word "second" without the blank after it.
    SendMouse(port, QEvent::MouseMove, QPoint(ColumnX(viewer, 6), y), Qt::NoButton, Qt::LeftButton);
    SendMouse(port, QEvent::MouseButtonRelease, QPoint(ColumnX(viewer, 6), y), Qt::LeftButton,
              Qt::NoButton);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, y),
                                port->mapToGlobal(QPoint(5, y)));
    QApplication::sendEvent(port, &menuEvent);
    QMenu* menu = viewer.OpenMenu();
    QVERIFY(menu != nullptr);
    QAction* search = nullptr;
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        if (action->text().startsWith(QStringLiteral("Search on"))) search = action;
    }
    QVERIFY2(search != nullptr, qPrintable(texts.join('|')));
    QCOMPARE(search->text(), QStringLiteral("Search on ' second '"));
    QVERIFY(search->isEnabled());
    QVERIFY(menu->actions().at(0)->isEnabled());  // Copy, with a selection
    // The position counts separators too: Change Color is the fourth real item but has index 5, as
    // two separators come before it.
    QVERIFY(menu->actions().at(5)->isEnabled());  // Change Color
    menu->close();

    // The menu speaks the language of the texts.
    app::SetLanguage(app::German);
    QApplication::sendEvent(port, &menuEvent);
    // The language goes back before the texts are read. They must still be German, which shows
    // that the menu takes its texts when it is opened.
    app::SetLanguage(app::English);
    QStringList german;
    for (QAction* action : viewer.OpenMenu()->actions())
        if (!action->isSeparator()) german << action->text();
    QCOMPARE(german, (QStringList{"Kopieren", "Suche nach ' second '", "Alles markieren",
                                  QString::fromUtf8("Farben \xC3\xA4ndern"),
                                  QString::fromUtf8("Font \xC3\xA4ndern ")}));
    viewer.OpenMenu()->close();
    QApplication::sendEvent(port, &menuEvent);
    // Each context menu event is followed by a new look at OpenMenu, and `search` is set again
    // from it: the action found before belonged to the earlier menu.
    menu = viewer.OpenMenu();
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QStringLiteral("Search on"))) search = action;
    search->trigger();
    menu->close();
    QCOMPARE(form_->ResultWindowCount(), 2);
    results::CResultDialog* second = form_->ResultWindow(2);
    QCOMPARE(second->Job().enteredText, std::string("second"));
    // The new search also goes through the form: its text field now holds the word.
    QCOMPARE(form_->Combo(app::TextCombo).currentText(), QStringLiteral("second"));
    // The second search must end before cleanup removes the files it reads.
    QVERIFY(WaitForSearchEnd(*second));
}

void ViewerTest::aDoubleClickSelectsTheWordUnderThePointer() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QWidget* port = viewer.viewport();
    const int second = viewer.LineHeight() + viewer.LineHeight() / 2;  // "second line"
    const int first = viewer.LineHeight() / 2;                         // "ab", a tab, "cd needle"

    // On the "i" of "line": the word from column 7 to 11, caret at its end.
    DoubleClick(port, QPoint(ColumnX(viewer, 8), second));
    QVERIFY(viewer.HasSelection());
    // The double-click must leave no drag open, or the next pointer move would pull the caret away
    // from the word's end.
    QVERIFY(!viewer.Selecting());
    QCOMPARE(viewer.Anchor(), (viewer::TextPosition{1, 7}));
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 11}));
    QCOMPARE(window->StatusBar().PaneText(1), QStringLiteral("Row          2"));
    QCOMPARE(window->StatusBar().PaneText(2), QStringLiteral("Column         12"));
    QTest::mouseClick(&window->ToolButton(results::CopyCommand), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line"));
    // A move after the double-click drags nothing.
    SendMouse(port, QEvent::MouseMove, QPoint(ColumnX(viewer, 2), second), Qt::NoButton,
              Qt::NoButton);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 11}));

    // "Search on" takes the word.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, second),
                                port->mapToGlobal(QPoint(5, second)));
    QApplication::sendEvent(port, &menuEvent);
    QMenu* menu = viewer.OpenMenu();
    QVERIFY(menu != nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    QVERIFY2(texts.contains(QStringLiteral("Search on ' line '")), qPrintable(texts.join('|')));
    menu->close();

    // The tab ends a word: "cd" on the first line, its first character hit.
    DoubleClick(port, QPoint(ColumnX(viewer, 3), first));
    QVERIFY(viewer.HasSelection());
    QCOMPARE(viewer.Anchor(), (viewer::TextPosition{0, 3}));
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 5}));

    // On the space between two words: the click's effect only, no selection.
    DoubleClick(port, QPoint(ColumnX(viewer, 6), second));
    QVERIFY(!viewer.HasSelection());
    // The first click of the four events has already put the caret at column 6. The double-click
    // finds no word there and changes nothing, so the status bar shows column 7.
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 6}));
    QCOMPARE(window->StatusBar().PaneText(2), QStringLiteral("Column          7"));

    // Beyond the line end: no selection either, the caret where clicked.
    DoubleClick(port, QPoint(ColumnX(viewer, 30), second));
    QVERIFY(!viewer.HasSelection());
    QCOMPARE(viewer.Caret().line, 1);
    // Only a lower bound is checked: past the end at 11, columns have the width PastEndWidth and
    // not that of a character, so the clicked x need not mean column 30.
    QVERIFY(viewer.Caret().column > 11);

    // A drag still selects as before.
    SendMouse(port, QEvent::MouseButtonPress, QPoint(ColumnX(viewer, 1), second), Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(port, QEvent::MouseMove, QPoint(ColumnX(viewer, 4), second), Qt::NoButton,
              Qt::LeftButton);
    SendMouse(port, QEvent::MouseButtonRelease, QPoint(ColumnX(viewer, 4), second), Qt::LeftButton,
              Qt::NoButton);
    QCOMPARE(viewer.Anchor(), (viewer::TextPosition{1, 1}));
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 4}));
}

void ViewerTest::theViewerFontReachesEveryWindow() {
    results::CResultDialog* first = open("short.txt");
    results::CResultDialog* second = open("long.txt");
    QVERIFY(first != nullptr && second != nullptr);
    // Set up before the command, since the font dialog runs its own event loop and the command
    // returns only after it is closed. The timer fires inside that loop, sets 21 pixels and
    // accepts.
    QTimer::singleShot(50, [] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        QFont font = dialog->currentFont();
        font.setPixelSize(21);
        dialog->setCurrentFont(font);
        dialog->accept();
    });
    first->Viewer().RunCommand(viewer::ChangeFontCommand);
    // The choice reaches the shared settings as a negative height, -21 for 21 pixels. Both windows
    // take their font from there, though the command was given to the first only.
    QCOMPARE(config_->Font().height, -21);
    for (results::CResultDialog* window : {first, second})
        QCOMPARE(window->Viewer().LineHeight(), QFontMetrics(window->Viewer().font()).height());
    QCOMPARE(second->Viewer().font().pixelSize(), 21);
    QCOMPARE(first->Viewer().font().pixelSize(), 21);
}

// Four rows: a C file with syntax colours and a plain text file, each with the normal colours and
// with the weak ones.
void ViewerTest::selectedTextIsDrawnInTheSelectionsTextColour_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("weakSlot");  ///< the selection's text colour as its background
    QTest::newRow("syntax-coloured") << "sel.c" << false;
    QTest::newRow("plain") << "sel.txt" << false;
    QTest::newRow("syntax-coloured, weak slot") << "sel.c" << true;
    QTest::newRow("plain, weak slot") << "sel.txt" << true;
}

void ViewerTest::selectedTextIsDrawnInTheSelectionsTextColour() {
    QFETCH(QString, name);
    QFETCH(bool, weakSlot);
    if (weakSlot) {
        settings::SlotColors& marking = config_->ColorTable()[settings::TextMarkingSlot];
        // Text and background now have the same colour, a contrast of 1 to 1, so text drawn in the
        // slot's own colour would be invisible. The brushes are rebuilt after the change and
        // before the window is opened.
        marking.foreground = marking.background;
        config_->RebuildBrushes();
    }
    // Keywords, a number, an operator, a comment and a string on the second line.
    tree_->file(name.toStdString(), "int needle;\r\nreturn count + 42; /* note */ \"text\"\r\n");
    results::CResultDialog* window = open(name);
    QVERIFY(window != nullptr);
    QTest::mouseClick(&window->ToolButton(results::MarkAllCommand), Qt::LeftButton);
    viewer::CShowText& viewer = window->Viewer();
    QVERIFY(viewer.HasSelection());
    QCOMPARE(viewer.TopLine(), 0);
    const QImage image = viewer.viewport()->grab().toImage();
    // The second line, without a hit, all of it selected.
    const QRect area(0, viewer.LineHeight(), viewer.CharWidth() * 36, viewer.LineHeight());
    const settings::ColorRef back =
        gui::FromQColor(results::SlotBrush(*config_, settings::TextMarkingSlot, false).color());
    // Most pixels of a line are background, so the most frequent colour has to be that of the
    // selection.
    QCOMPARE(gui::FromQColor(MostCommonColour(image, area)), back);
    // The text's own pixels: every pixel that stands out from the selection.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (gui::ContrastRatio(gui::FromQColor(image.pixelColor(x, y)), back) >= 2.0)
                ++counts[image.pixel(x, y)];
    // Checked before the largest entry is read below: with an empty map max_element would return
    // the end, which must not be dereferenced.
    QVERIFY(counts.size() > 0);
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto a, auto b) { return a.second < b.second; });
    // The most frequent of the remaining colours is taken as the full text colour, the others
    // being edge shades.
    const settings::ColorRef text = gui::FromQColor(QColor(most->first));
    // With normal colours the text must have the slot's own colour. With the weak ones that cannot
    // hold, as it equals the background; there only the contrast of 4.5 below is required.
    if (!weakSlot) {
        QCOMPARE(text,
                 gui::FromQColor(results::SlotForeground(*config_, settings::TextMarkingSlot)));
        QVERIFY(gui::ContrastRatio(text, back) >= 4.5);
    }
    QVERIFY2(gui::ContrastRatio(text, back) >= 4.5, qPrintable(QColor(most->first).name()));
    // No syntax colour is left on the selection: the text's pixels are all
    // shades between the selection's background and its text colour.
    const QColor from = gui::ToQColor(back);
    const QColor to = gui::ToQColor(text);
    // Tests one colour channel, in either direction, with 8 steps of tolerance: between 40 and 200
    // it accepts 32 to 208. A syntax colour left in the text would fall outside in at least one
    // channel, if it is not a shade between the two.
    const auto between = [](int value, int a, int b) {
        return value >= std::min(a, b) - 8 && value <= std::max(a, b) + 8;
    };
    for (const auto& [rgb, count] : counts) {
        const QColor pixel(rgb);
        QVERIFY2(between(pixel.red(), from.red(), to.red()) &&
                     between(pixel.green(), from.green(), to.green()) &&
                     between(pixel.blue(), from.blue(), to.blue()),
                 qPrintable(pixel.name()));
    }
}

void ViewerTest::aFileThatCannotBeReadIsReported() {
    FillForm(*form_, "short.txt", "needle", QString::fromStdString(tree_->root()));
    results::CResultDialog* window = form_->StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    // Here only the end of loading is awaited, so that the first load cannot still be reading when
    // the file is removed.
    QTRY_VERIFY(!window->Loading());
    // The file goes away after the search; selecting it again reports it.
    std::remove(tree_->path("short.txt").c_str());
    QString message;
    AnswerNextMessageBox(&message);
    // A view reports its current row only when it changes, so two different rows are selected in
    // turn to have the file asked for again.
    window->FileList().setCurrentIndex(window->FileModel().index(0, 0));
    window->FileList().setCurrentIndex(window->FileModel().index(1, 0));
    // The load runs on after the selection, so the message is waited for rather than expected at
    // once.
    QTRY_VERIFY(!message.isEmpty());
    QCOMPARE(message, QStringLiteral("Error during Reading !"));
    QVERIFY(!window->Viewer().Loaded());
    QVERIFY(!window->ToolButton(results::CopyCommand).isEnabled());
}

// A file that cannot be read beyond a place: the message, and the text up to
// there, with its copy buttons.
void ViewerTest::aReadErrorMidFileShowsWhatWasReadBefore_data() {
    QTest::addColumn<bool>("utf16");
    QTest::newRow("single bytes") << false;
    QTest::newRow("UTF-16") << true;
}

void ViewerTest::aReadErrorMidFileShowsWhatWasReadBefore() {
    QFETCH(bool, utf16);
    std::string text;
    // Lines are added until the text has at least 3 MiB, which puts its end beyond the place where
    // reading fails. Only the first line gets "needle", at column 7.
    for (int n = 0; text.size() < (std::size_t{3} << 20); ++n)
        text += "line " + std::to_string(n) + (n == 0 ? " needle" : "") + "\r\n";
    std::string bytes = text;
    if (utf16) {
        // The byte order mark FF FE announces little-endian UTF-16. The text is plain ASCII, so
        // each character becomes its own byte followed by a zero byte.
        bytes = "\xFF\xFE";
        for (const char c : text) bytes += {c, '\0'};
    }
    tree_->file("unread.txt", bytes);
    results::CResultDialog* window = open("*.txt");
    QVERIFY(window != nullptr);
    const results::FileListModel& model = window->FileModel();
    int row = -1;
    // Looks the row up by path, so the test does not depend on how the list orders its files.
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.RecordAt(r)->path.ends_with("unread.txt")) row = r;
    }
    QVERIFY(row >= 0);
    // The file must not be the one shown already, or its text would have been read before the
    // reads are made to fail.
    QVERIFY(window->Viewer().ShownResult() != model.RecordAt(row));
    // The reads fail 2.5 MiB into the file, which is read there for the first time.
    const std::int64_t readable = (std::int64_t{5} << 19) + 124;
    const testing_support::FailingReads failing(tree_->path("unread.txt"), readable);
    QString message;
    AnswerNextMessageBox(&message);
    window->FileList().setCurrentIndex(model.index(row, 0));
    QTRY_VERIFY(!message.isEmpty());
    QCOMPARE(message, QStringLiteral("Error during Reading !"));
    QVERIFY(!window->Loading());
    viewer::CShowText& viewer = window->Viewer();
    QVERIFY(viewer.Loaded());
    QVERIFY(window->ToolButton(results::CopyCommand).isEnabled());
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 7}));
    viewer.grab();
    QVERIFY(viewer.PaintedLines() > 10);
    viewer.MarkAll();
    viewer.CopySelection();
    // For UTF-16 this gives (2621564 - 2) / 2 = 1310781 characters, for single bytes one for each
    // of the 2621564.
    const auto characters = static_cast<std::size_t>(utf16 ? (readable - 2) / 2 : readable);
    QCOMPARE(QApplication::clipboard()->text().toStdString(), text.substr(0, characters));
}

void ViewerTest::aWideLineInViewWidensTheHorizontalRange() {
    tree_->file("wide.txt", "short needle\r\n" + std::string(400, 'w') + " wide\r\nend\r\n");
    results::CResultDialog* window = open("wide.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    viewer.viewport()->repaint();
    // Waited for, because the range need not have grown by the time the painting returns.
    QTRY_VERIFY(viewer.ScrollRangeX() >= viewer.WidestLine());
    QVERIFY(viewer.WidestLine() > viewer.viewport()->width());
    // The last position shows the right end of the range: with a range of 3200 and a viewport of
    // 640 pixels the maximum is 2561.
    QCOMPARE(viewer.horizontalScrollBar()->maximum(),
             viewer.ScrollRangeX() - viewer.viewport()->width() + 1);
    viewer.HorizontalScroll(viewer::PageDown);
    QCOMPARE(viewer.ScrollX(), viewer.viewport()->width());
    viewer.HorizontalScroll(viewer::ThumbTrack, -50);
    // A position below zero is held at the left edge.
    QCOMPARE(viewer.ScrollX(), 0);
}

void ViewerTest::draggingBelowTheWindowScrollsALinePerMove() {
    results::CResultDialog* window = open("long.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QWidget* port = viewer.viewport();
    SendMouse(port, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    const std::int64_t top = viewer.TopLine();
    for (int i = 0; i < 3; ++i)
        SendMouse(port, QEvent::MouseMove, QPoint(5, port->height() + 30), Qt::NoButton,
                  Qt::LeftButton);
    QCOMPARE(viewer.TopLine(), top + 3);
    SendMouse(port, QEvent::MouseButtonRelease, QPoint(5, port->height() + 30), Qt::LeftButton,
              Qt::NoButton);
    QVERIFY(viewer.HasSelection());
    QCOMPARE(viewer.Anchor(), (viewer::TextPosition{0, 0}));
}

void ViewerTest::anErrorHitPutsTheCaretOnTheFirstLine() {
    viewer::CShowText viewer(*config_);
    viewer.resize(400, 300);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const std::string text = "one\ntwo\nthree";
    std::unique_ptr<search::FileResult> record(search::FileResult::NewFile("/d", "f.txt"));
    // Such a hit has no place in the text, so the caret goes to the start.
    record->addErrorHit();
    // The line index is built before ViewerShow, which gets the record and needs to know where the
    // lines start.
    viewer::BuildLineIndex(*record, text);
    viewer.SetText(&text);
    viewer.ViewerShow(record.get(), 1);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 0}));
    QCOMPARE(viewer.TopLine(), 0);
    viewer.viewport()->repaint();
    QCOMPARE(viewer.PaintedLines(), 3);
    // Below the last line, which has no line end, the caret is drawn on it.
    viewer.setFocus();
    QTest::keyClick(&viewer, Qt::Key_Down);
    QTest::keyClick(&viewer, Qt::Key_Down);
    QTest::keyClick(&viewer, Qt::Key_Down);
    QCOMPARE(viewer.Caret().line, 3);
    QCOMPARE(viewer.CaretPoint().y(), 2 * viewer.LineHeight());
    // Needed here because the viewer was declared before the text and the record and so is
    // destroyed after them; it must not keep pointers to them.
    viewer.SetText(nullptr);
}

void ViewerTest::aVeryLongLineIsDrawnWhereItIsInView() {
    // A hit far into a line: its kept text starts 255 bytes before it, and the
    // viewer still puts the caret (and the mark) on the hit's own column.
    tree_->file("far.txt", std::string(1000, 'x') + "needle\n");
    results::CResultDialog* far = open("far.txt");
    QVERIFY(far != nullptr);
    QCOMPARE(far->Viewer().Caret(), (viewer::TextPosition{0, 1000}));

    tree_->file("one.txt", std::string(200000, 'x') + "needle tail\nnext\n");
    results::CResultDialog* window = open("one.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 200000}));
    viewer.viewport()->repaint();
    QCOMPARE(viewer.PaintedLines(), 2);
    // "needle tail" adds 11 characters to the 200000 before it. The full width is waited for, as
    // it need not be known right after the first painting.
    QTRY_COMPARE(viewer.ScrollRangeX(), 200011 * viewer.CharWidth());
    // Scrolled to the hit, a click there puts the caret on the hit's column.
    viewer.HorizontalScroll(viewer::ThumbTrack, 200000 * viewer.CharWidth());
    QCOMPARE(viewer.ScrollX(), 200000 * viewer.CharWidth());
    // Half a character into the window is the middle of its first column, which after scrolling is
    // column 200000. The caret then stands at x 0.
    SendMouse(viewer.viewport(), QEvent::MouseButtonPress, QPoint(viewer.CharWidth() / 2, 2),
              Qt::LeftButton, Qt::LeftButton);
    SendMouse(viewer.viewport(), QEvent::MouseButtonRelease, QPoint(viewer.CharWidth() / 2, 2),
              Qt::LeftButton, Qt::NoButton);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 200000}));
    QCOMPARE(viewer.CaretPoint().x(), 0);
    QTest::keyClick(&viewer, Qt::Key_End);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 200011}));
    QTest::keyClick(&viewer, Qt::Key_Down);
    QTest::keyClick(&viewer, Qt::Key_Home);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 0}));
    // Going to column 0 of the next line must bring the view all the way back to the left edge.
    QCOMPARE(viewer.ScrollX(), 0);
}

// The caller gets a plain QObject and needs no declaration of the class: QTest finds the test
// slots through the meta-object.
std::unique_ptr<QObject> MakeViewerTest() {
    return std::make_unique<ViewerTest>();
}

}  // namespace gui_tests

#include "viewer_test.moc"
