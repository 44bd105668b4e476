// Pictures of the windows for the README: the main form and a result window
// after a search, in English and in German, drawn offscreen.
//
//     screenshots OUTPUT-FOLDER SEARCH-FOLDER
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <cstdio>

#include "core/base/text_table.h"
#include "core/settings/colour_palette.h"
#include "gui/app/qs_dialog.h"
#include "gui/results/file_list_model.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_status_bar.h"
#include "gui/viewer/show_text.h"

namespace {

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
        config.SetLanguage(language);
        config.SetSettingsLoaded(1);
        config.SetResult({0, 0, 980, 600});
        config.SetVertical(330);
        config.SetHorizontal(190);
        config.ColumnSettings() = {150, 30, 50, 125, 125, 50, 60, 400};
        for (const char* entry : {"*.cpp,*.h", "*.txt"})
            config.AddToList(settings::HistoryKind::FileName, entry);
        app::CQsDialog form(config);
        form.InitDialog();
        form.show();
        form.Combo(app::PatternCombo).setEditText("*.cpp,*.h");
        form.Combo(app::TextCombo).setEditText("return");
        form.Combo(app::FolderCombo).setEditText(folder);
        QApplication::processEvents();
        ok = Save(form, output + "/main-form-" + suffix + ".png") && ok;

        results::CResultDialog* window = form.StartSearch();
        if (window == nullptr) return 1;
        QElapsedTimer clock;
        clock.start();
        while (window->SearchRunning() && clock.elapsed() < 20000) QApplication::processEvents();
        // The last status texts and rows arrive within a few timer periods.
        clock.restart();
        while (clock.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
        window->FileList().setCurrentIndex(window->FileModel().index(2, 0));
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
    }
    return ok ? 0 : 1;
}
