// What the user feels under a real X server: the program is started with a
// search prepared in a throwaway settings file finds links to one file in a
// folder each, which are selected one after the other in the result window's
// file list (a heading, then its file), and while the viewer shows one and
// builds its index, keys and clicks go to one pane
// through XTest, one every interval after the selection (or as soon as the
// one before was answered, when that took longer). For each, the time from
// sending it to the repaint that shows its effect is measured: in the hit
// list, XDamage on the window and its pixels showing the selection on the
// expected row; in the viewer, the first repaint that changes what it
// shows. For each selection: the time until the viewer shows the file at
// its first hit, and how long its index took.
//
//     x-session [--wm] -- x_latency [--file FILE] [--text TEXT] [--runs N]
//                                   [--interval-ms MS] [--in hits|viewer]
//                                   [--program PATH] [--timeout S] [--verbose]
//
// FILE defaults to bench/corpus/big/big.txt (bench/make_corpus.py), TEXT to
// its rare literal, the pane to the hit list (clicks on a row, Down, Up; the
// viewer takes Down and Right). The program's environment is passed on
// (QT_NO_GLIB=1 and the like reach it), with HOME and XDG_CONFIG_HOME in a
// fresh folder that is removed at the end. Every wait has a time limit, the
// whole run too (--timeout, 240 s), and the program is killed when this ends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// XI.h (through XTest) names a constant AddToList, as the settings record
// names a method.
#undef AddToList

#include "core/settings/colour_palette.h"
#include "core/settings/settings_record.h"
#include "core/settings/settings_text.h"

namespace {

// The result window's place and splitters, written into the settings file;
// the panes follow from them as CResultDialog::layoutPanes places them.
constexpr int ResultWidth = 1100;          // pixels
constexpr int ResultHeight = 800;          // pixels
constexpr int SplitX = 300;                // pixels from the left
constexpr int SplitY = 250;                // pixels from the top
constexpr int PaneTop = 29;                // pixels: below the tool buttons
constexpr int StatusAndMargin = 50;        // pixels kept free at the bottom
constexpr int FirstRowGuess = 27;          // pixels into the hit list: its first row
constexpr double AnswerLimitSeconds = 15;  // a stimulus counts as lost after this
constexpr double LoadLimitSeconds = 60;    // one load of the file
constexpr double SettleSeconds = 0.4;      // quiet time before a selection
constexpr int AfterLoadStimuli = 3;        // per run, for comparison
constexpr int EnglishLanguage = 1;         // text_table.h: English

pid_t program = 0;       ///< the program under test, killed on every way out
std::string homeFolder;  ///< the program's fresh HOME, removed at the end

double Now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

void KillProgram() {
    if (program <= 0) return;
    kill(program, SIGTERM);
    for (int i = 0; i < 30; ++i) {
        if (waitpid(program, nullptr, WNOHANG) == program) {
            program = 0;
            return;
        }
        usleep(100000);
    }
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    program = 0;
}

// Ends the program and removes its home folder with async-signal-safe calls
// only: the time limit and Ctrl+C end the run from here.
[[noreturn]] void OnSignal(int) {
    if (program > 0) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
    }
    if (!homeFolder.empty()) {
        const pid_t remover = fork();
        if (remover == 0) {
            execl("/bin/rm", "rm", "-rf", homeFolder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (remover > 0) waitpid(remover, nullptr, 0);
    }
    _exit(3);
}

// Whether the program's viewer is building a file's index: its thread for
// that, named so, is running.
bool Indexing() {
    const std::string tasks = "/proc/" + std::to_string(program) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "deltrove-index") return true;
    }
    return false;
}

// A line of the program's /proc status, such as "VmHWM", in MiB.
double StatusMiB(const char* key) {
    std::ifstream status("/proc/" + std::to_string(program) + "/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size()) / 1024;
    }
    return -1;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "x_latency: %s\n", what);
    KillProgram();
    if (!homeFolder.empty()) std::filesystem::remove_all(homeFolder);
    std::exit(2);
}

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;  // windows of the program may go away while they are looked at
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Meets(int ox, int oy, int ow, int oh) const {
        return ox < x + width && x < ox + ow && oy < y + height && y < oy + oh;
    }
};

// One key or click sent while a file loads, and when its effect showed.
struct Stimulus {
    const char* kind = "";
    double sentAt = 0;          ///< seconds since the file was selected
    double answerSeconds = -1;  ///< from sending to the repaint showing it; -1 lost
    bool duringLoad = false;    ///< sent before the viewer showed the file, or while it indexed it
};

class Session {
public:
    explicit Session(Display* display) : display_(display) {
        int errorBase = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &errorBase))
            Fail("the X server has no DAMAGE extension");
        int major = 0;
        int minor = 0;
        if (!XTestQueryExtension(display_, &errorBase, &errorBase, &major, &minor))
            Fail("the X server has no XTEST extension");
        root_ = DefaultRootWindow(display_);
        pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    }

    /// The first viewable top-level window of the program other than
    /// `except`, at least 200 pixels wide, waited for up to `limit` seconds.
    Window WaitForWindow(Window except, double limit) {
        const double end = Now() + limit;
        while (Now() < end) {
            std::optional<Window> found;
            Visit(root_, 0, [&](Window window) {
                if (found || window == except || PidOf(window) != program) return;
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, window, &attributes) == 0) return;
                if (attributes.map_state == IsViewable && attributes.width >= 200) found = window;
            });
            if (found) return *found;
            if (waitpid(program, nullptr, WNOHANG) == program) {
                program = 0;
                Fail("the program ended before its window showed");
            }
            usleep(20000);
        }
        Fail("no window of the program showed in time");
    }

    /// Watches `window` for repaints from now on.
    void Watch(Window window) {
        window_ = window;
        damage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
        XSync(display_, False);
    }

    void Focus(Window window) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    void Key(KeySym symbol, bool shift = false) {
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
        if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
        XFlush(display_);
    }

    /// A left click at (x, y) of the watched window.
    void Click(int x, int y) {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window_, root_, x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    }

    /// Waits until `until` or a repaint of the watched window meets `box`;
    /// returns whether one did, and the time it arrived in `at`.
    bool WaitForDamage(const Box& box, double until, double& at) {
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != damageEvent_ + XDamageNotify) continue;
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                if (damage.drawable != window_) continue;
                if (box.Meets(damage.area.x, damage.area.y, damage.area.width,
                              damage.area.height)) {
                    at = Now();
                    return true;
                }
            }
            const double left = until - Now();
            if (left <= 0) return false;
            pollfd socket{ConnectionNumber(display_), POLLIN, 0};
            poll(&socket, 1, std::max(1, static_cast<int>(left * 1000)));
        }
    }

    /// Drops the repaints reported so far.
    void Drain() {
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    /// The pixels of one column (`width` 1) or area of the watched window.
    std::vector<unsigned long> Pixels(const Box& box) {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(display_, window_, box.x, box.y, static_cast<unsigned>(box.width),
                                  static_cast<unsigned>(box.height), AllPlanes, ZPixmap);
        if (image == nullptr) return pixels;
        pixels.reserve(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height));
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x) pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }

private:
    void Visit(Window window, int depth, const std::function<void(Window)>& visit) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count) == 0) return;
        for (unsigned i = 0; i < count; ++i) {
            visit(children[i]);
            // A window manager puts each top-level window into a frame of its own.
            if (depth < 1) Visit(children[i], depth + 1, visit);
        }
        if (children != nullptr) XFree(children);
    }

    pid_t PidOf(Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data != nullptr) {
            if (format == 32 && items == 1)
                pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
        }
        return pid;
    }

    Display* display_;
    int damageEvent_ = 0;
    Window root_ = 0;
    Atom pidAtom_ = 0;
    Window window_ = 0;
    Damage damage_ = 0;
};

// The hit list's rows, found by selecting the next row and seeing which
// pixels of a column change.
struct HitRows {
    Box column;                ///< one pixel wide, down the hit list
    int firstTop = 0;          ///< of row 1, in column coordinates
    int height = 0;            ///< of every row
    unsigned long selected{};  ///< the colour of a selected row there
    int count = 0;             ///< rows that fit in the list

    int CentreY(int row) const { return column.y + firstTop + (row - 1) * height + height / 2; }

    /// The row shown selected in `pixels` (of `column`), or 0.
    int SelectedRow(const std::vector<unsigned long>& pixels) const {
        for (int row = 1; row <= count; ++row) {
            const int y = firstTop + (row - 1) * height + height / 2;
            if (y >= 0 && static_cast<std::size_t>(y) < pixels.size() &&
                pixels[static_cast<std::size_t>(y)] == selected)
                return row;
        }
        return 0;
    }
};

// Writes the settings file the program reads at start: English, the result
// window's place and splitters, and the histories that fill the search form.
void WriteSettings(const std::string& folder, const std::string& pattern, const std::string& text,
                   const std::string& searchFolder) {
    settings::CQsConfig config(settings::ClassicSystemColors(), [](const std::string&) {});
    config.SetLanguage(EnglishLanguage);
    config.SetMainWnd({ResultWidth + 20, 0, ResultWidth + 420, 200});
    config.SetResult({0, 0, ResultWidth, ResultHeight});
    config.SetVertical(SplitX);
    config.SetHorizontal(SplitY);
    config.SetSaveCount(10);
    config.AddToList(settings::HistoryKind::FileName, pattern);
    config.AddToList(settings::HistoryKind::SearchText, text);
    config.AddToList(settings::HistoryKind::Dirs, searchFolder);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/Deltro.cfg", std::ios::binary);
    out << settings::FormatSettingsText(config);
    if (!out) Fail("cannot write the settings file");
}

void StartProgram(const std::string& path, const std::string& home) {
    program = fork();
    if (program < 0) Fail("fork failed");
    if (program > 0) return;
    // The program dies with this benchmark, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (chdir(home.c_str()) != 0) _exit(127);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
    std::string file = DELTROVE_SOURCE_DIR "/bench/corpus/big/big.txt";
    std::string text = "zqxjunique";
    std::string programPath = DELTROVE_BUILD_DIR "/deltrove";
    int runs = 5;
    int intervalMs = 250;
    int timeoutSeconds = 240;
    bool verbose = false;
    bool inViewer = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--file" && hasValue) {
            file = argv[++i];
        } else if (argument == "--text" && hasValue) {
            text = argv[++i];
        } else if (argument == "--program" && hasValue) {
            programPath = argv[++i];
        } else if (argument == "--runs" && hasValue) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--interval-ms" && hasValue) {
            intervalMs = std::max(20, std::atoi(argv[++i]));
        } else if (argument == "--timeout" && hasValue) {
            timeoutSeconds = std::max(10, std::atoi(argv[++i]));
        } else if (argument == "--in" && hasValue) {
            inViewer = std::strcmp(argv[++i], "viewer") == 0;
        } else if (argument == "--verbose") {
            verbose = true;
        } else {
            std::fprintf(stderr,
                         "usage: x_latency [--file FILE] [--text TEXT] [--runs N] "
                         "[--interval-ms MS] [--in hits|viewer] [--program PATH] [--timeout S] "
                         "[--verbose]\n");
            return 2;
        }
    }
    struct stat fileStat {};
    if (stat(file.c_str(), &fileStat) != 0) {
        std::fprintf(stderr, "no %s: run bench/make_corpus.py first\n", file.c_str());
        return 2;
    }
    if (access(programPath.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no program at %s\n", programPath.c_str());
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display: run this inside x-session\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    signal(SIGALRM, OnSignal);
    alarm(static_cast<unsigned>(timeoutSeconds));

    char homeTemplate[] = "/tmp/x-latency-XXXXXX";
    if (mkdtemp(homeTemplate) == nullptr) Fail("cannot make a home folder");
    const std::string home = homeTemplate;
    homeFolder = home;
    // One link to the file in a folder of its own for every run and one more,
    // so that every run selects a file the window has not indexed yet (the
    // first is selected by the search itself); the page cache is shared.
    const std::size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::string folder = home + "/tree/";
    for (int run = 0; run <= runs; ++run) {
        char sub[32];
        std::snprintf(sub, sizeof sub, "run%03d/", run);
        std::filesystem::create_directories(folder + sub);
        const std::string link = folder + sub + name;
        if (::link(file.c_str(), link.c_str()) != 0 && symlink(file.c_str(), link.c_str()) != 0)
            Fail("cannot link the file into the run folders");
    }
    WriteSettings(home + "/.config/deltrove", name, text, folder);

    Session session(display);
    StartProgram(programPath, home);
    const Window form = session.WaitForWindow(0, 20);
    session.Focus(form);
    usleep(300000);
    session.Key(XK_Return);  // Start: the fields hold the histories' first entries
    const Window result = session.WaitForWindow(form, 20);
    session.Watch(result);
    session.Focus(result);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, result, &attributes);
    const int width = attributes.width;
    const int height = attributes.height;
    const Box hitList{SplitX + 3, PaneTop, width - 5 - (SplitX + 3), SplitY - 3 - PaneTop};
    // The viewer without its scroll bars, whose arrows are never blank.
    const Box viewerInside{SplitX + 3 + 2, SplitY + 3 + 2, width - 5 - (SplitX + 3) - 24,
                           height - StatusAndMargin - (SplitY + 3) - 24};
    auto viewerShowsText = [&] {
        const std::vector<unsigned long> pixels = session.Pixels(viewerInside);
        return !pixels.empty() && std::any_of(pixels.begin(), pixels.end(),
                                              [&](unsigned long p) { return p != pixels.front(); });
    };
    auto waitForViewerText = [&](double limit) {
        const double end = Now() + limit;
        while (Now() < end) {
            if (viewerShowsText()) return true;
            double at = 0;
            session.WaitForDamage(viewerInside, std::min(end, Now() + 0.1), at);
        }
        return false;
    };
    // The search selects the file it finds and loads it; then the hit list's
    // rows are found by moving its selection from row 1 to row 2.
    if (!waitForViewerText(LoadLimitSeconds)) Fail("the viewer never showed the file");
    usleep(static_cast<useconds_t>(SettleSeconds * 1e6));
    HitRows rows;
    rows.column = {hitList.x + 3, hitList.y, 1, hitList.height};
    {
        // A click on its first row, selected already, gives the hit list the
        // keys; the row lies below the list's header.
        session.Click(rows.column.x + 20, hitList.y + FirstRowGuess);
        usleep(300000);
        const std::vector<unsigned long> before = session.Pixels(rows.column);
        session.Key(XK_Down);
        usleep(300000);
        const std::vector<unsigned long> after = session.Pixels(rows.column);
        int first = -1;
        int last = -1;
        for (std::size_t y = 0; y < before.size() && y < after.size(); ++y) {
            if (before[y] == after[y]) continue;
            if (first < 0) first = static_cast<int>(y);
            last = static_cast<int>(y);
        }
        if (verbose) std::fprintf(stderr, "hit list column changed in rows %d..%d\n", first, last);
        if (first < 0 || last - first < 6) Fail("cannot find the hit list's rows");
        rows.firstTop = first;
        rows.height = (last - first + 1) / 2;
        rows.selected = before[static_cast<std::size_t>(first + rows.height / 2)];
        rows.count = std::max(1, (hitList.height - first) / rows.height);
        if (rows.SelectedRow(after) != 2) Fail("the hit list's selection is not where expected");
        session.Key(XK_Up);
        usleep(200000);
        if (verbose)
            std::fprintf(stderr, "hit list rows: first at %d, %d pixels high, %d fit\n", first,
                         rows.height, rows.count);
    }
    const int lastRow = std::min(rows.count, 12);
    if (lastRow < 5) Fail("the hit list shows fewer than 5 rows");

    std::vector<double> firstHitSeconds;
    std::vector<double> indexedSeconds;
    std::vector<Stimulus> stimuli;
    // The hit list and the viewer, whose repaints are looked at.
    const Box panes{hitList.x, hitList.y, hitList.width,
                    viewerInside.y + viewerInside.height - hitList.y};
    for (int run = 0; run < runs; ++run) {
        // To the file list (from the hit list backwards, from the viewer
        // forwards), the next run's heading, then its file: the load starts.
        session.Key(XK_Tab, !inViewer || run == 0);
        usleep(100000);
        session.Key(XK_Down);
        usleep(static_cast<useconds_t>(SettleSeconds * 1e6));
        if (viewerShowsText()) Fail("the viewer still shows the file after its heading");
        session.Drain();
        const double selected = Now();
        session.Key(XK_Down);
        if (inViewer) session.Key(XK_Tab, true);  // back from the file list to the viewer
        // In the hit list: clicks on a row and Down and Up keys in turn, each
        // moving the selection, answered by the repaint that shows it there.
        // In the viewer: Down and Right in turn, answered by the first repaint
        // that changes what the viewer shows.
        int expected = 1;
        double shownAt = -1;
        double indexedAt = -1;
        int sent = 0;
        int cycle = 0;
        bool restarted = false;
        int afterLoad = 0;
        auto noteViewer = [&](double at) {
            if (shownAt < 0 && viewerShowsText()) shownAt = at;
        };
        while (afterLoad < AfterLoadStimuli) {
            const double due = selected + (sent + 1) * intervalMs / 1000.0;
            while (shownAt < 0 && Now() < due) {
                double at = 0;
                if (session.WaitForDamage(viewerInside, due, at)) noteViewer(at);
            }
            if (shownAt < 0 && Now() - selected > LoadLimitSeconds)
                Fail("the file did not load in time");
            while (Now() < due) usleep(1000);
            // The end of the load selects the first hit: the next stimulus
            // is a click again, whose row does not depend on the last one.
            if (shownAt >= 0 && !restarted) {
                restarted = true;
                expected = 1;
                cycle = 0;
            }
            Stimulus stimulus;
            const bool indexing = Indexing();
            if (!indexing && indexedAt < 0) indexedAt = Now();
            stimulus.duringLoad = shownAt < 0 || indexing;
            int target = 0;
            std::vector<unsigned long> viewerBefore;
            if (inViewer) {
                stimulus.kind = cycle % 2 == 0 ? "Down" : "Right";
                viewerBefore = session.Pixels(viewerInside);
            } else if (cycle % 3 == 0) {
                target = expected <= 2 ? 4 : 2;
                stimulus.kind = "click";
            } else if (cycle % 3 == 1) {
                target = std::min(expected + 1, lastRow);
                stimulus.kind = "Down";
            } else {
                target = std::max(expected - 1, 1);
                stimulus.kind = "Up";
            }
            const double sentAt = Now();
            if (inViewer) {
                session.Key(cycle % 2 == 0 ? XK_Down : XK_Right);
            } else if (cycle % 3 == 0) {
                session.Click(rows.column.x + 20, rows.CentreY(target));
            } else {
                session.Key(cycle % 3 == 1 ? XK_Down : XK_Up);
            }
            stimulus.sentAt = sentAt - selected;
            ++sent;
            ++cycle;
            expected = target;
            double limit = sentAt + AnswerLimitSeconds;
            for (;;) {
                double at = 0;
                if (!session.WaitForDamage(inViewer ? viewerInside : panes, limit, at)) break;
                const bool wasLoading = shownAt < 0;
                noteViewer(at);
                const bool answered = inViewer
                                          ? session.Pixels(viewerInside) != viewerBefore
                                          : rows.SelectedRow(session.Pixels(rows.column)) == target;
                if (answered) {
                    stimulus.answerSeconds = at - sentAt;
                    break;
                }
                // The load's end may have put the selection back on the first
                // hit before this stimulus showed: no longer worth waiting for.
                if (wasLoading && shownAt >= 0) limit = std::min(limit, at + 1.0);
            }
            // A stimulus not seen by the end of the load, which moved the
            // selection itself, is left out.
            if (stimulus.duringLoad && stimulus.answerSeconds < 0 && shownAt >= 0) continue;
            if (!stimulus.duringLoad) ++afterLoad;
            if (verbose)
                std::fprintf(stderr,
                             "run %d: %-5s at %5.2f s (CLOCK_MONOTONIC %.3f) -> row %2d: %7.1f "
                             "ms%s\n",
                             run + 1, stimulus.kind, stimulus.sentAt, sentAt, target,
                             stimulus.answerSeconds * 1000,
                             stimulus.duringLoad ? " (loading)" : "");
            stimuli.push_back(stimulus);
        }
        firstHitSeconds.push_back(shownAt - selected);
        indexedSeconds.push_back(indexedAt - selected);
        if (verbose)
            std::fprintf(stderr, "run %d: the file's first hit painted %.2f s after selecting it\n",
                         run + 1, shownAt - selected);
        usleep(static_cast<useconds_t>(SettleSeconds * 1e6));
    }

    auto answers = [&](bool duringLoad, const char* kind) {
        std::vector<double> values;
        int lost = 0;
        for (const Stimulus& stimulus : stimuli) {
            if (stimulus.duringLoad != duringLoad) continue;
            if (kind != nullptr && std::strcmp(stimulus.kind, kind) != 0) continue;
            if (stimulus.answerSeconds < 0) {
                ++lost;
                continue;
            }
            values.push_back(stimulus.answerSeconds * 1000);
        }
        return std::pair{values, lost};
    };
    std::printf("%s (%.0f MiB), %d runs, a key%s every %d ms in the %s\n", file.c_str(),
                static_cast<double>(fileStat.st_size) / (1 << 20), runs,
                inViewer ? "" : " or click", intervalMs, inViewer ? "viewer" : "hit list");
    std::printf("selecting the file -> its first hit painted: median %.3f s, worst %.3f s\n",
                Median(firstHitSeconds), Worst(firstHitSeconds));
    std::printf("selecting the file -> its index built (seen by the next key): median %.2f s\n",
                Median(indexedSeconds));
    std::printf("program's memory: resident %.0f MiB, at most %.0f MiB\n", StatusMiB("VmRSS"),
                StatusMiB("VmHWM"));
    for (const bool duringLoad : {true, false}) {
        for (const char* kind :
             {static_cast<const char*>(nullptr), "click", "Down", "Up", "Right"}) {
            const auto [values, lost] = answers(duringLoad, kind);
            if (values.empty() && lost == 0) continue;
            // In the viewer the first change may be the loaded text itself:
            // a key the viewer cannot act on is not told from one it did.
            std::printf("%s %-6s %3zu %s: median %6.0f ms, worst %6.0f ms%s\n",
                        duringLoad ? "while loading" : "after loading", kind ? kind : "all",
                        values.size(), inViewer ? "followed by a change" : "answered",
                        Median(values), Worst(values),
                        lost > 0 ? (", " + std::to_string(lost) + " lost").c_str() : "");
        }
    }
    KillProgram();
    XCloseDisplay(display);
    std::filesystem::remove_all(home);
    return 0;
}
