// Pictures of the windows for the README: the main form, the directory
// picker and a result window after a search, in English and in German,
// drawn offscreen.
//
//     screenshots OUTPUT-FOLDER SEARCH-FOLDER
//
// tools/demo_tree.sh writes the demo project the README's pictures search.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>

#include "core/base/colour_slots.h"
#include "core/base/text_table.h"
#include "core/settings/colour_palette.h"
#include "gui/app/dlg_dir.h"
#include "gui/app/folder_list.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/file_name_text.h"
#include "gui/results/dlg_print.h"
#include "gui/results/file_list_model.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_output.h"
#include "gui/results/result_status_bar.h"
#include "gui/settings/option_sheet.h"
#include "gui/viewer/show_text.h"

namespace {

// The first page of the window's results printed to PDF, as an image
// (needs pdftoppm of poppler-utils).
bool SavePrintedPage(results::CResultDialog& window, const settings::CQsConfig& config,
                     const QString& file) {
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    QTemporaryDir folder;
    if (pdftoppm.isEmpty() || !folder.isValid()) {
        std::printf("could not write %s: pdftoppm is missing\n", qPrintable(file));
        return false;
    }
    const QString pdf = folder.path() + "/results.pdf";
    std::unique_ptr<QPrinter> printer = results::MakeDefaultPrinter(pdf.toStdString());
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    std::vector<const search::FileResult*> rows;
    for (int row = 0; row < window.FileModel().rowCount(); ++row)
        rows.push_back(window.FileModel().RecordAt(row));
    const bool printed =
        results::PrintResults(nullptr, *printer, config, window.Job(), rows,
                              results::OutputOptions{},
                              config.DateiFont()) == results::PrintOutcome::printed &&
        QProcess::execute(pdftoppm, {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf,
                                     folder.path() + "/page"}) == 0;
    QFile::remove(file);
    const bool saved = printed && QFile::copy(folder.path() + "/page.png", file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

bool Save(QWidget& widget, const QString& file) {
    const bool saved = widget.grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: screenshots OUTPUT-FOLDER SEARCH-FOLDER\n");
        return 2;
    }
    // Offscreen on a screen as large as a desktop's: Qt's default of 800 x 600
    // would cut the result window to its width.
    QTemporaryFile screens(QDir::tempPath() + "/screenshots-XXXXXX.json");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && screens.open()) {
        screens.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1400,)"
                      R"( "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screens.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    QApplication application(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + "/";
    QDir().mkpath(output);

    bool ok = true;
    for (const int language : {app::English, app::German}) {
        app::SetLanguage(language);
        const QString suffix = language == app::English ? "en" : "de";
        settings::CQsConfig config(
            settings::ClassicSystemColors(), [](const std::string&) {},
            DELTROVE_BUILD_DIR "/hilight.txt");
        // As at a first start: no settings file, so the columns fit their texts.
        config.SetLanguage(language);
        config.SetResult({0, 0, 1200, 640});
        for (const char* entry : {"*.cpp,*.h", "*.txt"})
            config.AddToList(settings::HistoryKind::FileName, entry);
        app::CQsDialog form(config);
        form.InitDialog();
        config.SetVertical(560);
        config.SetHorizontal(170);
        form.show();
        form.Combo(app::PatternCombo).setEditText("*.cpp,*.h");
        form.Combo(app::TextCombo).setEditText("return");
        form.Combo(app::FolderCombo).setEditText(folder);
        QApplication::processEvents();
        ok = Save(form, output + "/main-form-" + suffix + ".png") && ok;

        // The options, each page as it first shows; the colours with the
        // viewer's text selected, as Change Color in the viewer opens them.
        {
            options::CPSOption sheet(config, options::ColoursPage, settings::FileViewTextSlot,
                                     &form);
            sheet.show();
            const std::pair<int, const char*> pages[] = {{options::GeneralPage, "general"},
                                                         {options::ColoursPage, "colours"},
                                                         {options::FontsPage, "fonts"}};
            for (const auto& [page, name] : pages) {
                sheet.Tabs().setCurrentIndex(page);
                QApplication::processEvents();
                ok = Save(sheet, output + "/options-" + name + "-" + suffix + ".png") && ok;
            }
        }
        {
            // The picker on the demo's src folder, docs already added and
            // storage selected. Only the root stands in the drive list, so
            // that no mount point of the machine shows.
            app::CDlgDir picker(&form);
            picker.SetDrives({{"/", platform::DriveType::fixed}});
            const std::string demo = gui::FieldTextFileName(folder);
            picker.SetStartFolder(demo + "src/");
            picker.SelectedField().setText(gui::FileNameFieldText(demo + "docs"));
            picker.show();
            app::CLBDir& list = picker.FolderList();
            for (int row = 0; row < list.Model().rowCount(); ++row) {
                if (list.Model().node(row)->folderName == "storage")
                    list.selectNode(list.Model().node(row));
            }
            list.setFocus();
            QApplication::processEvents();
            ok = Save(picker, output + "/dir-picker-" + suffix + ".png") && ok;
        }

        results::CResultDialog* window = form.StartSearch();
        if (window == nullptr) return 1;
        QElapsedTimer clock;
        clock.start();
        while (window->SearchRunning() && clock.elapsed() < 20000) QApplication::processEvents();
        // The last status texts and rows arrive within a few timer periods.
        clock.restart();
        while (clock.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
        // The file with the most hits is shown; its count is the "#" column.
        const results::FileListModel& files = window->FileModel();
        int shown = 0;
        int most = -1;
        for (int row = 0; row < files.rowCount(); ++row) {
            const int hits = files.index(row, 1).data().toInt();
            if (hits > most) {
                most = hits;
                shown = row;
            }
        }
        window->FileList().setCurrentIndex(files.index(shown, 0));
        clock.restart();
        while ((window->Loading() || !window->Viewer().Loaded()) && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        window->HitList().setCurrentIndex(window->HitList().model()->index(1, 0));
        // A selection in the viewer: Shift and the right arrow from the hit on.
        viewer::CShowText& viewer = window->Viewer();
        viewer.setFocus();
        const auto key = [&viewer](QEvent::Type type, int code, Qt::KeyboardModifiers modifiers) {
            QKeyEvent event(type, code, modifiers);
            QApplication::sendEvent(&viewer, &event);
        };
        key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        for (int i = 0; i < 12; ++i) key(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
        key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        window->HitList().setFocus();
        clock.restart();
        while (clock.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
        ok = Save(*window, output + "/result-window-" + suffix + ".png") && ok;

        // The output dialog as the print button opens it, and the first printed page.
        results::CDlgPrint dialog(config, true, folder.toStdString());
        dialog.show();
        QApplication::processEvents();
        ok = Save(dialog, output + "/output-dialog-" + suffix + ".png") && ok;
        dialog.hide();
        if (language == app::English)
            ok = SavePrintedPage(*window, config, output + "/printed-page-en.png") && ok;
    }
    return ok ? 0 : 1;
}
