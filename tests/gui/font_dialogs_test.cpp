// Every font dialog of the program, opened through its real control: it
// starts on the font that is really drawn for the stored description, and
// OK without a change keeps the stored description.
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDialog>
#include <QFontInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/base/text_table.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/font_glue.h"
#include "gui/base/language_dialogs.h"
#include "gui/gui_tests.h"
#include "gui/results/dlg_print.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/list_menus.h"
#include "gui/results/result_dialog.h"
#include "gui/settings/option_sheet.h"
#include "gui/viewer/show_text.h"
#include "gui/window_fixtures.h"
#include "search/test_tree.h"

namespace gui_tests {

namespace {

/// Where a font dialog is opened from.
enum class FontOpener {
    // The three Fonts page values share one path through the option sheet and differ only in the
    // button that is clicked there.
    fontsPageFileList,
    fontsPageHitList,
    fontsPageViewer,
    // This value and the two list menus act on a result window, so each needs a finished search
    // first.
    viewerCommand,
    fileListMenu,
    hitListMenu,
    outputDialog,
};

// Calls `handle` once with the next modal window of type T, giving up after
// five seconds so that a window that never opens fails the test, not the run.
template <typename T>
void OnNextModal(std::function<void(T*)> handle) {
    // A modal dialog runs an event loop of its own inside the call that opens it, so this has to
    // be called before that call; the timer then ticks within the dialog's loop.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    // On the heap because the polling outlives this function; the tick that ends the polling
    // deletes it.
    auto* deadline = new QElapsedTimer;
    deadline->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, handle] {
        // A modal window of another type gives null here, so while the option sheet is in front a
        // wait for the font dialog simply goes on.
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool ready = widget != nullptr && widget->isVisible();
        if (!ready && deadline->elapsed() < 5000) return;
        // Stopped before `handle` runs, since the handler may open a further dialog whose event
        // loop would let this timer tick again. deleteLater() keeps the timer, and the lambda's
        // captures with it, alive until the handler has returned.
        timer->stop();
        timer->deleteLater();
        delete deadline;
        if (ready) handle(widget);
    });
    timer->start();
}

// The family that `font` is drawn in for `use`.
QString DrawnFamily(const settings::LogFont& font, gui::FontUse use) {
    // QFontInfo tells which font was matched, while QFont::family() would only repeat the
    // requested name.
    return QFontInfo(gui::ToQFont(font, use)).family();
}

}  // namespace

// QTest runs init() and cleanup() around each data row, so a font changed through one opener
// cannot reach the next row.
class FontDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        app::SetLanguage(app::English);
        config_ = MakeWindowConfig();
        config_->SetLanguage(app::English);
        tree_ = std::make_unique<testing_support::TestTree>();
        tree_->file("a.c", "int needle;\n");
        form_ = std::make_unique<app::CQsDialog>(*config_);
        ShowForm(*form_);
    }
    void cleanup() {
        // The reverse of the order in init(): the form goes before the config it was built on.
        form_.reset();
        tree_.reset();
        config_.reset();
    }

    void okWithoutAChangeKeepsTheStoredFont_data();
    void okWithoutAChangeKeepsTheStoredFont();

private:
    // Runs a search over the one-file tree and returns its window once the results have loaded, or
    // null if the start, the search or the loading fails.
    results::CResultDialog* search() {
        FillForm(*form_, "*.c", "needle", QString::fromStdString(tree_->root()));
        results::CResultDialog* window = form_->StartSearch();
        if (window == nullptr || !WaitForSearchEnd(*window)) return nullptr;
        if (!QTest::qWaitFor([window] { return !window->Loading(); }, 10000)) return nullptr;
        return window;
    }

    std::unique_ptr<settings::CQsConfig> config_;
    std::unique_ptr<testing_support::TestTree> tree_;
    std::unique_ptr<app::CQsDialog> form_;
};

}  // namespace gui_tests

// The macro has to stand at global scope and before addColumn and QFETCH use the type, so the
// namespace is closed here and the test bodies follow the class.
Q_DECLARE_METATYPE(gui_tests::FontOpener)

namespace gui_tests {

void FontDialogsTest::okWithoutAChangeKeepsTheStoredFont_data() {
    QTest::addColumn<FontOpener>("opener");
    QTest::newRow("Fonts page, file list") << FontOpener::fontsPageFileList;
    QTest::newRow("Fonts page, hit list") << FontOpener::fontsPageHitList;
    QTest::newRow("Fonts page, viewer") << FontOpener::fontsPageViewer;
    QTest::newRow("viewer's Change Font") << FontOpener::viewerCommand;
    QTest::newRow("file list's Change Font") << FontOpener::fileListMenu;
    QTest::newRow("hit list's Change Font") << FontOpener::hitListMenu;
    QTest::newRow("output dialog's Change Font") << FontOpener::outputDialog;
}

void FontDialogsTest::okWithoutAChangeKeepsTheStoredFont() {
    QFETCH(FontOpener, opener);
    // The defaults name faces this system lacks; fontconfig draws others for them.
    const settings::LogFont viewerFont = config_->Font();
    const settings::LogFont fileListFont = config_->DateiFont();
    const settings::LogFont hitListFont = config_->FoundFont();
    const bool forViewer =
        opener == FontOpener::fontsPageViewer || opener == FontOpener::viewerCommand;
    const gui::FontUse use = forViewer ? gui::FontUse::Viewer : gui::FontUse::List;
    // Refers to one of the copies taken above, not to the live setting. The output dialog falls
    // through to the file list font, as its own check below expects.
    const settings::LogFont& stored =
        forViewer ? viewerFont
        : opener == FontOpener::fontsPageHitList || opener == FontOpener::hitListMenu
            ? hitListFont
            : fileListFont;
    const QString drawn = DrawnFamily(stored, use);

    QString opened;
    // Only arms the wait; the click or command that opens the dialog must follow. The family is
    // read before accept(), and it stays empty if no dialog appears, which fails the comparison at
    // the end.
    const auto acceptUnchanged = [&opened] {
        OnNextModal<QFontDialog>([&opened](QFontDialog* dialog) {
            opened = dialog->currentFont().family();
            dialog->accept();
        });
    };
    switch (opener) {
        case FontOpener::fontsPageFileList:
        case FontOpener::fontsPageHitList:
        case FontOpener::fontsPageViewer: {
            const int button = opener == FontOpener::fontsPageFileList  ? 213
                               : opener == FontOpener::fontsPageHitList ? 214
                                                                        : 215;
            bool seen = false;
            OnNextModal<options::CPSOption>([&](options::CPSOption* sheet) {
                seen = true;
                sheet->Tabs().setCurrentIndex(options::FontsPage);
                QApplication::processEvents();
                // Armed inside the sheet's handler, right before the click. That click returns
                // once the font dialog is accepted, and only then is the sheet closed with OK.
                acceptUnchanged();
                QTest::mouseClick(qobject_cast<QPushButton*>(gui::FindControl(sheet, button)),
                                  Qt::LeftButton);
                QTest::mouseClick(&sheet->Button(options::OkButton), Qt::LeftButton);
            });
            form_->RunCommand(app::OptionsButton);
            QVERIFY(seen);
            break;
        }
        case FontOpener::viewerCommand:
        case FontOpener::fileListMenu:
        case FontOpener::hitListMenu: {
            results::CResultDialog* window = search();
            QVERIFY(window != nullptr);
            // Armed after the search, so that the five seconds cover only the opening of the
            // dialog.
            acceptUnchanged();
            if (opener == FontOpener::viewerCommand)
                window->Viewer().RunCommand(viewer::ChangeFontCommand);
            else if (opener == FontOpener::fileListMenu)
                window->FileList().RunMenuCommand(results::ChangeFileListFont);
            else
                window->HitList().RunMenuCommand(results::ChangeHitListFont);
            break;
        }
        case FontOpener::outputDialog: {
            results::CDlgPrint dialog(*config_, true, tree_->root());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            acceptUnchanged();
            QTest::mouseClick(
                qobject_cast<QPushButton*>(gui::FindControl(&dialog, results::ChangeFontButton)),
                Qt::LeftButton);
            // Checked here because the dialog and its font are gone after this block.
            QVERIFY(dialog.printFont() == fileListFont);
            break;
        }
    }
    // The dialog showed the face that is drawn, not the toolkit's default face.
    QCOMPARE(opened, drawn);
    // All three fonts are compared, whichever was opened, so a dialog that writes into another
    // one's setting fails too.
    QVERIFY(config_->Font() == viewerFont);
    QVERIFY(config_->DateiFont() == fileListFont);
    QVERIFY(config_->FoundFont() == hitListFont);
    // The viewer still draws in a fixed-pitch face.
    QVERIFY(QFontInfo(gui::ToQFont(config_->Font(), gui::FontUse::Viewer)).fixedPitch());
}

std::unique_ptr<QObject> MakeFontDialogsTest() {
    return std::make_unique<FontDialogsTest>();
}

}  // namespace gui_tests

#include "font_dialogs_test.moc"
