// Saving and printing the results of a search that lists 100 000 files with
// 1 000 000 hits (offscreen): the time to write the result text file beside
// the search's own time, and printing the list to PDF, timed, with the
// longest stretch the window's thread spent without handling its events.
//
//     output_bench [--corpus DIR] [--cancel-after SECONDS]
//
// The corpus (DIR, default bench/corpus/gui) is the one gui_bench makes, and
// is made here on the first run the same way: 100 folders of 1 000 files,
// each file 20 lines of which 10 hold "needle". With --cancel-after the print
// is cancelled through its progress dialog after that many seconds.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/text_table.h"
#include "core/results/result_file.h"
#include "core/settings/colour_palette.h"
#include "gui/app/qs_dialog.h"
#include "gui/results/dlg_print.h"
#include "gui/results/file_list_model.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_output.h"
#include "gui/results/result_status_bar.h"
#include "gui_corpus.h"

namespace {

using bench::MakeGuiCorpus;

}  // namespace

int main(int argc, char** argv) {
    std::string corpus = DELTROVE_SOURCE_DIR "/bench/corpus/gui";
    double cancelAfter = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc) {
            corpus = argv[++i];
        } else if (std::strcmp(argv[i], "--cancel-after") == 0 && i + 1 < argc) {
            cancelAfter = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: output_bench [--corpus DIR] [--cancel-after SECONDS]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    MakeGuiCorpus(corpus);
    if (corpus.back() != '/') corpus += '/';

    QApplication application(argc, argv);
    app::SetLanguage(app::English);
    settings::CQsConfig config(
        settings::ClassicSystemColors(), [](const std::string&) {},
        DELTROVE_BUILD_DIR "/hilight.txt");
    app::CQsDialog form(config);
    form.InitDialog();
    form.show();
    form.Combo(app::PatternCombo).setEditText(QStringLiteral("*.txt"));
    form.Combo(app::TextCombo).setEditText(QStringLiteral("needle"));
    form.Combo(app::FolderCombo).setEditText(QString::fromStdString(corpus));

    const QString finished = QString::fromUtf8(app::Text(app::MessageGroup, 1245).data());
    QElapsedTimer clock;
    clock.start();
    results::CResultDialog* window = form.StartSearch();
    if (window == nullptr) return 2;
    // Waits in the event loop as the program does: the overload with a time
    // limit never waits, and its spinning would be timed with the window.
    while (!window->StatusBar().PaneText(0).startsWith(finished))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double searchSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    QCoreApplication::processEvents();

    std::vector<const search::FileResult*> rows;
    std::size_t files = 0;
    std::size_t hits = 0;
    for (int row = 0; row < window->FileModel().rowCount(); ++row) {
        const search::FileResult* record = window->FileModel().RecordAt(row);
        rows.push_back(record);
        if (!record->isFile) continue;
        ++files;
        hits += static_cast<std::size_t>(record->hits.count());
    }
    std::printf("search: %zu files, %zu hits listed in %.3f s\n", files, hits, searchSeconds);

    QTemporaryDir output;
    const std::string textFile = output.path().toStdString() + "/deltro.fnd";
    std::vector<double> saves;
    for (int run = 0; run < 5; ++run) {
        clock.restart();
        const results::ResultFileOutcome saved =
            results::WriteResultFile(textFile, window->Job(), rows, results::OutputOptions{});
        saves.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (!saved.ok()) {
            std::fprintf(stderr, "cannot write %s\n", textFile.c_str());
            return 2;
        }
    }
    std::sort(saves.begin(), saves.end());
    std::printf("save: %.1f MiB text file, median of 5 %.3f s (%.0f %% of the search)\n",
                static_cast<double>(QFileInfo(QString::fromStdString(textFile)).size()) / (1 << 20),
                saves[2], 100 * saves[2] / searchSeconds);

    // The window's thread answers its events between the print's steps: a
    // timer due every 5 ms sees the longest stretch without them.
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    bool progressShown = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress != nullptr && progress->isVisible()) progressShown = true;
        if (progress != nullptr && cancelAfter > 0 &&
            static_cast<double>(clock.elapsed()) / 1000 >= cancelAfter)
            progress->cancel();
    });
    const QString pdf = output.path() + "/deltro.pdf";
    std::unique_ptr<QPrinter> printer = results::MakeDefaultPrinter(pdf.toStdString());
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    clock.restart();
    sinceTick.start();
    tick.start();
    watch.start();
    const results::PrintOutcome outcome =
        results::PrintResults(window, *printer, config, window->Job(), rows,
                              results::OutputOptions{}, config.DateiFont());
    const double printSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    tick.stop();
    watch.stop();
    const char* outcomeText = outcome == results::PrintOutcome::printed     ? "printed"
                              : outcome == results::PrintOutcome::cancelled ? "cancelled"
                                                                            : "failed";
    std::printf(
        "print to PDF: %s in %.3f s, %.1f MiB; progress dialog %s; longest stretch "
        "without events %.1f ms\n",
        outcomeText, printSeconds, static_cast<double>(QFileInfo(pdf).size()) / (1 << 20),
        progressShown ? "shown" : "not shown", static_cast<double>(longestGapNs) / 1e6);
    delete window;
    return 0;
}
