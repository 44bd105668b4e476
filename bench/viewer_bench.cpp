// The viewer under load, offscreen: a 1 GiB text file loaded into a result
// window (time, the percentages the status bar counted through, the longest
// time the window's thread was away from its event loop, memory), repaints
// after scrolling to places across it, and a file of one 50 MB line.
//
//     viewer_bench [BIG-FILE]
//
// BIG-FILE defaults to bench/corpus/big/big.txt (bench/make_corpus.py); the
// search text is its rare literal, so the window holds a few hits only.
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/text_table.h"
#include "core/settings/colour_palette.h"
#include "gui/app/qs_dialog.h"
#include "gui/results/file_list_model.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_status_bar.h"
#include "gui/viewer/show_text.h"

namespace {

// The second field of statm counts resident pages: 25600 pages of 4096 bytes give 100 MiB. If the
// file can't be read, the result is 0.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// What one load measured, with the window it ran in. The window is left open for further
// measuring, and main deletes it.
struct LoadFigures {
    double seconds = 0;
    // The longest gap between two ticks of a 1 ms timer, so a free event loop still shows about 1
    // ms.
    double longestTurnMs = 0;
    // Each text of the status pane once per change: the same text seen on several ticks in a row
    // is stored once.
    std::vector<QString> percentages;
    results::CResultDialog* window = nullptr;
};

// Searches `folder` for `text` in files named `pattern` and waits until the
// first file found is in the viewer.
LoadFigures SearchAndLoad(app::CQsDialog& form, const QString& pattern, const QString& text,
                          const QString& folder) {
    form.Combo(app::PatternCombo).setEditText(pattern);
    form.Combo(app::TextCombo).setEditText(text);
    form.Combo(app::FolderCombo).setEditText(folder);
    LoadFigures figures;
    figures.window = form.StartSearch();
    if (figures.window == nullptr) std::exit(2);
    results::CResultDialog& window = *figures.window;
    // Waits for the search to end and the load to have begun. Loaded() is accepted as well,
    // because a short load may be over between two looks.
    while (window.SearchRunning() || (!window.Loading() && !window.Viewer().Loaded()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // From here the file is being read: time it, and watch the event loop.
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer turn;
    turn.start();
    QTimer ticker;
    // The lambda refers to turn and figures on the stack; ticker is declared after both, so it is
    // destroyed, and the connection with it, before they are.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // A tick can only arrive when the event loop runs. If the thread is busy for 80 ms, the
        // next tick comes late and the gap since the last restart shows it.
        figures.longestTurnMs =
            std::max(figures.longestTurnMs, static_cast<double>(turn.nsecsElapsed()) / 1e6);
        turn.restart();
        const QString pane = window.StatusBar().PaneText(2);
        if (figures.percentages.empty() || figures.percentages.back() != pane)
            figures.percentages.push_back(pane);
    });
    ticker.start(1);
    while (window.Loading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    figures.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    ticker.stop();
    return figures;
}

// The longest of several repaints of the viewer, in milliseconds.
double RepaintMs(viewer::CShowText& viewer) {
    // The worst of five is kept, as a single slow repaint is what a user would notice.
    double longest = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        // repaint() paints before it returns, while update() would only schedule the painting and
        // leave it out of the time.
        viewer.viewport()->repaint();
        longest = std::max(longest, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return longest;
}

}  // namespace

// Measures the big file first, then the single long line, reusing one form. Returns 2 if the big
// file can't be read.
int main(int argc, char** argv) {
    std::string big = DELTROVE_SOURCE_DIR "/bench/corpus/big/big.txt";
    if (argc > 1) big = argv[1];
    if (access(big.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "no %s: run bench/make_corpus.py first\n", big.c_str());
        return 2;
    }
    // Must come before the QApplication is constructed, which chooses the platform plugin. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::SetLanguage(app::English);
    settings::CQsConfig config(
        settings::ClassicSystemColors(), [](const std::string&) {},
        DELTROVE_BUILD_DIR "/hilight.txt");
    // A fixed window size and fixed splitters keep the painted area comparable between runs.
    config.SetResult({0, 0, 1200, 800});
    config.SetVertical(300);
    config.SetHorizontal(200);
    app::CQsDialog form(config);
    form.InitDialog();
    form.show();

    // The folder keeps its trailing slash: "/a/big.txt" splits into "/a/" and "big.txt". Without a
    // slash, npos + 1 wraps to 0, so the folder is empty and the name is the whole argument.
    const std::string folder = big.substr(0, big.rfind('/') + 1);
    const std::string name = big.substr(big.rfind('/') + 1);
    // Taken once the form is shown, so the growth reported covers the search, the result window
    // and the load, but not the start of the program.
    const double before = ResidentMiB();
    LoadFigures load = SearchAndLoad(form, QString::fromStdString(name), "zqxjunique",
                                     QString::fromStdString(folder));
    viewer::CShowText& viewer = load.window->Viewer();
    const double after = ResidentMiB();
    std::printf(
        "1 GiB file: loaded in %.2f s; the window's thread was away from its event loop at most "
        "%.0f ms\n",
        load.seconds, load.longestTurnMs);
    std::printf("status pane 2 counted:");
    for (const QString& pane : load.percentages) std::printf(" [%s]", qPrintable(pane));
    std::printf(
        "\nresident memory grew by %.0f MiB (file %.0f MiB, %lld lines, index %zu entries)\n",
        after - before, static_cast<double>(load.window->FileText()->Size()) / (1 << 20),
        static_cast<long long>(viewer.LineCount()),
        load.window->FileModel().RecordAt(1)->lineIndex.size());

    struct Place {
        const char* what;
        std::int64_t line;
    };
    const std::int64_t lines = viewer.LineCount();
    // Places are line numbers computed from the real line count. For 1000 lines with 40 visible,
    // they are 0, 250, 500, 750 and 961.
    const Place places[] = {{"top", 0},
                            {"a quarter", lines / 4},
                            {"the middle", lines / 2},
                            {"three quarters", 3 * lines / 4},
                            {"the end", lines - viewer.VisibleLines() + 1}};
    double worst = 0;
    for (const Place& place : places) {
        viewer.VerticalScroll(viewer::ThumbTrack, place.line);
        const double ms = RepaintMs(viewer);
        worst = std::max(worst, ms);
        // Prints the top line read back from the viewer, not the one asked for, so the output
        // shows where the repaint really took place.
        std::printf("  repaint at %-14s (line %lld): %.2f ms, %lld lines drawn\n", place.what,
                    static_cast<long long>(viewer.TopLine()), ms, viewer.PaintedLines());
    }
    viewer.VerticalScroll(viewer::ThumbTrack, 0);
    // All twenty pages are scrolled first; only the repaints at the place reached are timed.
    for (int i = 0; i < 20; ++i) viewer.VerticalScroll(viewer::PageDown);
    worst = std::max(worst, RepaintMs(viewer));
    std::printf("longest repaint %.2f ms\n", worst);
    // Ends the first window before the second load. The viewer reference above belongs to it and
    // must not be used from here on.
    delete load.window;

    // One line of 50 MB without a line end.
    const std::string lineFolder = "/tmp/deltrove-viewer-bench/";
    const std::string lineFile = lineFolder + "oneline.txt";
    std::system(("mkdir -p " + lineFolder).c_str());
    {
        std::ofstream out(lineFile, std::ios::binary);
        std::string piece = "value = compute(index); ";
        // Whole pieces of 24 bytes are written until 50 MiB is reached: 2184534 of them, 52428816
        // bytes. The search word follows once at the very end, so the only hit lies at the far end
        // of the line.
        for (std::size_t written = 0; written < 50u << 20; written += piece.size()) out << piece;
        out << "needle";
    }
    LoadFigures line =
        SearchAndLoad(form, "oneline.txt", "needle", QString::fromStdString(lineFolder));
    viewer::CShowText& lineViewer = line.window->Viewer();
    lineViewer.VerticalScroll(viewer::ThumbTrack, 0);
    const double first = RepaintMs(lineViewer);
    QCoreApplication::processEvents();  // the bar learns the line's width
    // Half of the range is meaningful only after the events above have been processed, as the
    // scroll bar has its range from then on.
    lineViewer.HorizontalScroll(viewer::ThumbTrack, lineViewer.ScrollRangeX() / 2);
    const double middle = RepaintMs(lineViewer);
    // Read now, because the End key and the click below may scroll the view before the figure is
    // printed.
    const int middleX = lineViewer.ScrollX();
    // The caret on it: the End key, and a click into the middle of the view.
    lineViewer.setFocus();
    QElapsedTimer keyClock;
    keyClock.start();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    // sendEvent returns after the event has been handled, so the time covers the handling, and the
    // event can live on the stack. Painting that is merely scheduled by it is not included.
    QApplication::sendEvent(&lineViewer, &end);
    const double endMs = static_cast<double>(keyClock.nsecsElapsed()) / 1e6;
    keyClock.restart();
    // Half a line height down lies within the first text row, the one that holds the long line.
    const QPoint middlePoint(lineViewer.viewport()->width() / 2, lineViewer.LineHeight() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(middlePoint),
                      lineViewer.viewport()->mapToGlobal(QPointF(middlePoint)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport, where a scroll area receives its mouse events, whereas the key went to
    // the viewer itself, which has the focus.
    QApplication::sendEvent(lineViewer.viewport(), &press);
    const double clickMs = static_cast<double>(keyClock.nsecsElapsed()) / 1e6;
    std::printf(
        "50 MB line: loaded in %.2f s; repaint at its start %.2f ms, scrolled to its middle "
        "(x %d of %d) %.2f ms; End key %.2f ms, a click %.2f ms\n",
        line.seconds, first, middleX, lineViewer.ScrollRangeX(), middle, endMs, clickMs);
    // The window goes before the file it shows is removed. The folder in /tmp stays for the next
    // run.
    delete line.window;
    std::remove(lineFile.c_str());
    return 0;
}
