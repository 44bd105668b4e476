// The file viewer in a real result window: loading, showing hits, keys,
// mouse selection, a double-click on a word, copying, marking all, the search
// on a word and fonts.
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

#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "core/viewer/file_text.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/icon_button.h"
#include "gui/gui_tests.h"
#include "gui/results/file_list_model.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_model.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_status_bar.h"
#include "gui/viewer/show_text.h"
#include "gui/window_fixtures.h"
#include "platform/file_system.h"
#include "search/test_tree.h"

namespace gui_tests {

namespace {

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
    return qRound(QFontMetricsF(viewer.font()).horizontalAdvance(QLatin1Char(' ')) *
                  (column + 0.5));
}

}  // namespace

class ViewerTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        app::SetLanguage(app::English);
        config_ = MakeWindowConfig();
        settings::LogFont font = config_->Font();
        font.height = -14;
        config_->SetFont(font);
        tree_ = std::make_unique<testing_support::TestTree>();
        tree_->file("long.txt", LongFile());
        tree_->file("short.txt", "ab\tcd needle\r\nsecond line\r\nthird needle x\r\n");
        form_ = std::make_unique<app::CQsDialog>(*config_);
        ShowForm(*form_);
        config_->SetResult({0, 0, 900, 700});
        config_->SetVertical(250);
        config_->SetHorizontal(150);
    }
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
    void aWordStartsANewSearch();
    void aDoubleClickSelectsTheWordUnderThePointer();
    void theViewerFontReachesEveryWindow();
    void aFileThatCannotBeReadIsReported();
    void aReadErrorMidFileShowsWhatWasReadBefore_data();
    void aReadErrorMidFileShowsWhatWasReadBefore();
    void aWideLineInViewWidensTheHorizontalRange();
    void draggingBelowTheWindowScrollsALinePerMove();
    void anErrorHitPutsTheCaretOnTheFirstLine();
    void aVeryLongLineIsDrawnWhereItIsInView();

private:
    results::CResultDialog* open(const QString& pattern,
                                 const QString& text = QStringLiteral("needle")) {
        FillForm(*form_, pattern, text, QString::fromStdString(tree_->root()));
        results::CResultDialog* window = form_->StartSearch();
        if (window == nullptr) return nullptr;
        if (!QTest::qWaitForWindowExposed(window) || !WaitForSearchEnd(*window)) return nullptr;
        if (!QTest::qWaitFor([window] { return !window->Loading() && window->Viewer().Loaded(); },
                             10000))
            return nullptr;
        return window;
    }

    std::unique_ptr<settings::CQsConfig> config_;
    std::unique_ptr<testing_support::TestTree> tree_;
    std::unique_ptr<app::CQsDialog> form_;
};

void ViewerTest::theFirstFileLoadsWithItsFirstHitCurrent() {
    results::CResultDialog* window = open("long.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QCOMPARE(viewer.CurrentHit(), 1);
    QCOMPARE(viewer.TopLine(), 0);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{2, 7}));
    QCOMPARE(window->HitList().currentIndex().row(), 0);
    QVERIFY(window->ToolButton(results::MarkAllCommand).isEnabled());
    QVERIFY(window->ToolButton(results::CopyCommand).isEnabled());
    QCOMPARE(window->StatusBar().PaneText(1), QStringLiteral("Row       3"));
    QCOMPARE(window->StatusBar().PaneText(2), QStringLiteral("Column       8"));
    QCOMPARE(viewer.LineCount(), 600);
    // Only the lines in view are painted.
    viewer.viewport()->repaint();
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
    QCOMPARE(window->StatusBar().PaneText(1), QStringLiteral("Row     500"));
}

void ViewerTest::keysMoveTheCaretAndShiftSelects() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    viewer.setFocus();
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 6}));
    QTest::keyClick(&viewer, Qt::Key_Home);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 0}));
    QTest::keyClick(&viewer, Qt::Key_End);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 12}));
    QTest::keyClick(&viewer, Qt::Key_Down);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 12}));
    QTest::keyClick(&viewer, Qt::Key_Left);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 11}));
    QTest::keyClick(&viewer, Qt::Key_Up);
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 11}));

    // Shift+Right three times, then Shift released: three characters selected.
    QTest::keyClick(&viewer, Qt::Key_Home);
    QTest::keyPress(&viewer, Qt::Key_Shift);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&viewer, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyRelease(&viewer, Qt::Key_Shift);
    QVERIFY(viewer.HasSelection());
    QCOMPARE(viewer.Anchor(), (viewer::TextPosition{0, 0}));
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{0, 3}));
    QVERIFY(viewer.IsSelected(0, 2));
    QVERIFY(!viewer.IsSelected(0, 3));
    viewer.CopySelection();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab\t"));
    // Right without Shift drops it.
    QTest::keyClick(&viewer, Qt::Key_Right);
    QVERIFY(!viewer.HasSelection());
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
        timer->deleteLater();
    });
    timer->start();
}

void ViewerTest::aLargeSelectionIsCopiedOnlyWhenAsked() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QCOMPARE(viewer::CShowText::LargeCopyBytes, std::int64_t{64} << 20);
    viewer.SetLargeCopyLimit(10);
    viewer.MarkAll();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QString question;
    AnswerQuestion(QMessageBox::No, &question);
    viewer.CopySelection();
    QCOMPARE(question,
             QStringLiteral("The selection holds 1 MB. Copy it to the clipboard anyway ?"));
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
    QCOMPARE(viewer.CaretPoint().x(), endX + 2 * viewer.PastEndWidth());
    // A selection ending beyond its line copies up to the line's end.
    QTest::keyClick(&viewer, Qt::Key_Home);
    QTest::keyClick(&viewer, Qt::Key_Right);
    QTest::keyPress(&viewer, Qt::Key_Shift);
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

void ViewerTest::aWordStartsANewSearch() {
    results::CResultDialog* window = open("short.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    QWidget* port = viewer.viewport();
    const int y = viewer.LineHeight() + viewer.LineHeight() / 2;
    SendMouse(port, QEvent::MouseButtonPress, QPoint(ColumnX(viewer, 0), y), Qt::LeftButton,
              Qt::LeftButton);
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
    QVERIFY(menu->actions().at(5)->isEnabled());  // Change Color
    menu->close();

    // The menu speaks the language of the texts.
    app::SetLanguage(app::German);
    QApplication::sendEvent(port, &menuEvent);
    app::SetLanguage(app::English);
    QStringList german;
    for (QAction* action : viewer.OpenMenu()->actions())
        if (!action->isSeparator()) german << action->text();
    QCOMPARE(german, (QStringList{"Kopieren", "Suche nach ' second '", "Alles markieren",
                                  QString::fromUtf8("Farben \xC3\xA4ndern"),
                                  QString::fromUtf8("Font \xC3\xA4ndern ")}));
    viewer.OpenMenu()->close();
    QApplication::sendEvent(port, &menuEvent);
    menu = viewer.OpenMenu();
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QStringLiteral("Search on"))) search = action;
    search->trigger();
    menu->close();
    QCOMPARE(form_->ResultWindowCount(), 2);
    results::CResultDialog* second = form_->ResultWindow(2);
    QCOMPARE(second->Job().enteredText, std::string("second"));
    QCOMPARE(form_->Combo(app::TextCombo).currentText(), QStringLiteral("second"));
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
    QVERIFY(!viewer.Selecting());
    QCOMPARE(viewer.Anchor(), (viewer::TextPosition{1, 7}));
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 11}));
    QCOMPARE(window->StatusBar().PaneText(1), QStringLiteral("Row       2"));
    QCOMPARE(window->StatusBar().PaneText(2), QStringLiteral("Column      12"));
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
    QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 6}));
    QCOMPARE(window->StatusBar().PaneText(2), QStringLiteral("Column       7"));

    // Beyond the line end: no selection either, the caret where clicked.
    DoubleClick(port, QPoint(ColumnX(viewer, 30), second));
    QVERIFY(!viewer.HasSelection());
    QCOMPARE(viewer.Caret().line, 1);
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
    QTimer::singleShot(50, [] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        QFont font = dialog->currentFont();
        font.setPixelSize(21);
        dialog->setCurrentFont(font);
        dialog->accept();
    });
    first->Viewer().RunCommand(viewer::ChangeFontCommand);
    QCOMPARE(config_->Font().height, -21);
    for (results::CResultDialog* window : {first, second})
        QCOMPARE(window->Viewer().LineHeight(), QFontMetrics(window->Viewer().font()).height());
    QCOMPARE(second->Viewer().font().pixelSize(), 21);
    QCOMPARE(first->Viewer().font().pixelSize(), 21);
}

void ViewerTest::aFileThatCannotBeReadIsReported() {
    FillForm(*form_, "short.txt", "needle", QString::fromStdString(tree_->root()));
    results::CResultDialog* window = form_->StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    QTRY_VERIFY(!window->Loading());
    // The file goes away after the search; selecting it again reports it.
    std::remove(tree_->path("short.txt").c_str());
    QString message;
    AnswerNextMessageBox(&message);
    window->FileList().setCurrentIndex(window->FileModel().index(0, 0));
    window->FileList().setCurrentIndex(window->FileModel().index(1, 0));
    QTRY_VERIFY(!message.isEmpty());
    QCOMPARE(message, QStringLiteral("Error during Reading !"));
    QVERIFY(!window->Viewer().Loaded());
    QVERIFY(!window->ToolButton(results::CopyCommand).isEnabled());
}

namespace {

// Reads of one file fail from an offset on, as on a failing drive: a read
// reaching there comes back short, the next one fails.
std::atomic<ino_t> failingInode{0};
std::atomic<std::int64_t> failingFrom{0};

long FailingReadAt(int fd, char* buffer, std::size_t length, std::int64_t offset) {
    struct stat data {};
    if (fstat(fd, &data) == 0 && data.st_ino == failingInode.load()) {
        if (offset >= failingFrom.load()) return -1;
        length = std::min<std::size_t>(length, static_cast<std::size_t>(failingFrom - offset));
    }
    return static_cast<long>(::pread(fd, buffer, length, static_cast<off_t>(offset)));
}

struct FailingReads {
    FailingReads(const std::string& path, std::int64_t from) {
        struct stat data {};
        if (stat(path.c_str(), &data) == 0) failingInode.store(data.st_ino);
        failingFrom.store(from);
        platform::SetReadAtForTests(FailingReadAt);
    }
    ~FailingReads() { platform::SetReadAtForTests(nullptr); }
};

}  // namespace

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
    for (int n = 0; text.size() < (std::size_t{3} << 20); ++n)
        text += "line " + std::to_string(n) + (n == 0 ? " needle" : "") + "\r\n";
    std::string bytes = text;
    if (utf16) {
        bytes = "\xFF\xFE";
        for (const char c : text) bytes += {c, '\0'};
    }
    tree_->file("unread.txt", bytes);
    results::CResultDialog* window = open("*.txt");
    QVERIFY(window != nullptr);
    const results::FileListModel& model = window->FileModel();
    int row = -1;
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.RecordAt(r)->path.ends_with("unread.txt")) row = r;
    }
    QVERIFY(row >= 0);
    QVERIFY(window->Viewer().ShownResult() != model.RecordAt(row));
    // The reads fail 2.5 MiB into the file, which is read there for the first time.
    const std::int64_t readable = (std::int64_t{5} << 19) + 124;
    const FailingReads failing(tree_->path("unread.txt"), readable);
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
    const auto characters = static_cast<std::size_t>(utf16 ? (readable - 2) / 2 : readable);
    QCOMPARE(QApplication::clipboard()->text().toStdString(), text.substr(0, characters));
}

void ViewerTest::aWideLineInViewWidensTheHorizontalRange() {
    tree_->file("wide.txt", "short needle\r\n" + std::string(400, 'w') + " wide\r\nend\r\n");
    results::CResultDialog* window = open("wide.txt");
    QVERIFY(window != nullptr);
    viewer::CShowText& viewer = window->Viewer();
    viewer.viewport()->repaint();
    QTRY_VERIFY(viewer.ScrollRangeX() >= viewer.WidestLine());
    QVERIFY(viewer.WidestLine() > viewer.viewport()->width());
    QCOMPARE(viewer.horizontalScrollBar()->maximum(),
             viewer.ScrollRangeX() - viewer.viewport()->width() + 1);
    viewer.HorizontalScroll(viewer::PageDown);
    QCOMPARE(viewer.ScrollX(), viewer.viewport()->width());
    viewer.HorizontalScroll(viewer::ThumbTrack, -50);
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
    record->addErrorHit();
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
    QTRY_COMPARE(viewer.ScrollRangeX(), 200011 * viewer.CharWidth());
    // Scrolled to the hit, a click there puts the caret on the hit's column.
    viewer.HorizontalScroll(viewer::ThumbTrack, 200000 * viewer.CharWidth());
    QCOMPARE(viewer.ScrollX(), 200000 * viewer.CharWidth());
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
    QCOMPARE(viewer.ScrollX(), 0);
}

std::unique_ptr<QObject> MakeViewerTest() {
    return std::make_unique<ViewerTest>();
}

}  // namespace gui_tests

#include "viewer_test.moc"
