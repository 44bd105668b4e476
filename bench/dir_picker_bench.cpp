// The directory picker with a folder of 100 000 subfolders: the time to list
// it into the tree and order its rows (the core alone, and the whole Open in
// the dialog offscreen, painting included), median of several runs.
//
//     dir_picker_bench [--folder DIR] [--runs N]
//
// DIR (default /dev/shm/deltrove-dir-bench, else /tmp/...) gets a folder
// "big" with 100 000 subfolders on the first run and is kept for later runs.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app/folder_tree.h"
#include "core/base/text_table.h"
#include "gui/app/dlg_dir.h"
#include "gui/app/folder_list.h"

namespace {

constexpr int Subfolders = 100000;

std::string DefaultFolder() {
    if (access("/dev/shm", W_OK) == 0) return "/dev/shm/deltrove-dir-bench/";
    return "/tmp/deltrove-dir-bench/";
}

void MakeTree(const std::string& top) {
    const std::string marker = top + ".done";
    if (access(marker.c_str(), F_OK) == 0) return;
    std::fprintf(stderr, "making %d folders in %sbig ...\n", Subfolders, top.c_str());
    mkdir(top.c_str(), 0755);
    mkdir((top + "big").c_str(), 0755);
    char name[64];
    for (int i = 0; i < Subfolders; ++i) {
        // Mixed case and digits, so the collation has work to do.
        std::snprintf(name, sizeof name, "big/%c%05d_folder", i % 2 ? 'F' : 'f',
                      (i * 7919) % Subfolders);
        if (mkdir((top + name).c_str(), 0755) != 0 && errno != EEXIST) {
            std::perror(name);
            std::exit(2);
        }
    }
    if (FILE* done = std::fopen(marker.c_str(), "w")) std::fclose(done);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string top = DefaultFolder();
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--folder") == 0) top = argv[i + 1];
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    if (top.back() != '/') top += '/';
    MakeTree(top);
    QApplication application(argc, argv);
    app::SetLanguage(app::English);

    std::vector<double> core;
    std::vector<double> dialog;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<app::FolderNode> root(app::NewRoot(top));
        app::ListSubfolders(*root, top);
        app::FolderNode* big = root->subfolders.first();
        app::OpenRow(*big);
        const auto rows = app::FillFolderList(*root);
        core.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (rows.size() != Subfolders + 2) {
            std::fprintf(stderr, "expected %d rows, got %zu\n", Subfolders + 2, rows.size());
            return 2;
        }

        app::CDlgDir picker;
        picker.SetDrives({{top, platform::DriveType::fixed}});
        picker.SetStartFolder(top);
        picker.show();
        QApplication::processEvents();
        picker.FolderList().selectNode(picker.Root()->subfolders.first());
        timer.restart();
        picker.Open();
        picker.FolderList().viewport()->repaint();
        QApplication::processEvents();
        dialog.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (picker.FolderList().Model().rowCount() != Subfolders + 2) return 2;
    }
    std::printf("folder of %d subfolders, median of %d runs:\n", Subfolders, runs);
    std::printf("  list and order in the core (byte order): %8.1f ms\n", Median(core));
    std::printf("  Open in the dialog, locale order, painted: %8.1f ms\n", Median(dialog));
    return 0;
}
