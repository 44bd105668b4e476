// The windows under load: a search that lists 100 000 files with 1 000 000
// hits, timed from the start in the main form to "Search finished" in its
// result window (offscreen), against deltrove-find on the same tree; and the
// heap the window holds per listed file and per hit, and how busy the
// window's thread was while the search ran.
//
//     gui_bench [--corpus DIR] [--runs N]
//
// The corpus (DIR, default bench/corpus/gui) is made on the first run:
// 100 folders of 1 000 files, each file 20 lines of which 10 hold "needle".
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "core/settings/colour_palette.h"
#include "gui/app/qs_dialog.h"
#include "gui/results/file_list_model.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_status_bar.h"
#include "gui_corpus.h"

extern char** environ;

namespace {

using bench::GuiCorpusHitLinesPerFile;
using bench::MakeGuiCorpus;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One run of deltrove-find over the corpus, output thrown away: seconds.
double RunCommandLine(const std::string& corpus) {
    const std::string program = DELTROVE_FIND_PATH;
    std::vector<std::string> arguments{program, "-o", "/dev/null", "*.txt", "needle", corpus};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror("deltrove-find");
        std::exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of the calling thread so far, user and system: seconds.
double ThreadCpuSeconds() {
    struct rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct GuiRun {
    double seconds = 0;
    double windowThreadSeconds = 0;  ///< CPU time of the window's thread meanwhile
    std::size_t heapBytes = 0;
    std::size_t files = 0;
    std::size_t hits = 0;
    std::size_t keptTextBytes = 0;
    std::string status;  ///< the final status text, with the worker's own time
};

GuiRun RunWindow(app::CQsDialog& form, const std::string& corpus) {
    form.Combo(app::PatternCombo).setEditText(QStringLiteral("*.txt"));
    form.Combo(app::TextCombo).setEditText(QStringLiteral("needle"));
    form.Combo(app::FolderCombo).setEditText(QString::fromStdString(corpus));
    malloc_trim(0);
    const std::size_t heapBefore = HeapInUse();
    const QString finished = QString::fromUtf8(app::Text(app::MessageGroup, 1245).data());

    const double cpuBefore = ThreadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    results::CResultDialog* window = form.StartSearch();
    if (window == nullptr) std::exit(2);
    // Waits in the event loop as the program does: the overload with a time
    // limit never waits, and its spinning would be timed with the window.
    while (!window->StatusBar().PaneText(0).startsWith(finished))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    GuiRun run;
    run.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    run.windowThreadSeconds = ThreadCpuSeconds() - cpuBefore;
    run.status = window->StatusBar().PaneText(0).toStdString();

    QCoreApplication::processEvents();
    run.heapBytes = HeapInUse() - heapBefore;
    results::FileListModel& model = window->FileModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        const search::FileResult* record = model.RecordAt(row);
        if (!record->isFile) continue;
        ++run.files;
        for (long long n = 1; n <= record->hits.count(); ++n) {
            ++run.hits;
            run.keptTextBytes += record->hits.at(n)->lineText().size();
        }
    }
    delete window;
    QCoreApplication::processEvents();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    std::string corpus = DELTROVE_SOURCE_DIR "/bench/corpus/gui";
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc) {
            corpus = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: gui_bench [--corpus DIR] [--runs N]\n");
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

    // Warm the page cache and the allocator once, then alternate the two.
    RunCommandLine(corpus);
    RunWindow(form, corpus);
    std::vector<double> cli;
    std::vector<double> gui;
    std::vector<double> windowThread;
    GuiRun last;
    for (int run = 0; run < runs; ++run) {
        cli.push_back(RunCommandLine(corpus));
        last = RunWindow(form, corpus);
        gui.push_back(last.seconds);
        windowThread.push_back(last.windowThreadSeconds);
    }
    const double cliMedian = Median(cli);
    const double guiMedian = Median(gui);
    std::printf("files listed %zu, hits %zu; last window: \"%s\"\n", last.files, last.hits,
                last.status.c_str());
    std::printf("deltrove-find   median %.3f s (%d runs)\n", cliMedian, runs);
    std::printf("result window   median %.3f s (%d runs), %.2f x the command line\n", guiMedian,
                runs, guiMedian / cliMedian);
    std::printf("window's thread busy median %.3f s of it (%.0f %%)\n", Median(windowThread),
                100.0 * Median(windowThread) / guiMedian);
    const double perHit = static_cast<double>(last.heapBytes) / static_cast<double>(last.hits);
    const double textPerHit =
        static_cast<double>(last.keptTextBytes) / static_cast<double>(last.hits);
    std::printf(
        "heap held by the window %.1f MiB: %.1f bytes per hit (kept text %.1f bytes per hit), "
        "%.0f bytes per file with its %d hits\n",
        static_cast<double>(last.heapBytes) / (1 << 20), perHit, textPerHit,
        static_cast<double>(last.heapBytes) / static_cast<double>(last.files),
        GuiCorpusHitLinesPerFile);
    return 0;
}
