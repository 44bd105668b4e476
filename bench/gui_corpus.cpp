// The window benchmarks' corpus, made once and kept.
#include "gui_corpus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bench {

void MakeGuiCorpus(const std::string& root) {
    const std::string marker = root + "/.corpus-done-2";
    if (access(marker.c_str(), F_OK) == 0) return;
    std::fprintf(stderr, "making %d files in %s ...\n", GuiCorpusFolders * GuiCorpusFilesPerFolder,
                 root.c_str());
    // The corpus folder and every folder above it: a search over a folder
    // that was never made would stop at the message box of its bad path.
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", root.c_str(), error.message().c_str());
        std::exit(2);
    }
    for (int folder = 0; folder < GuiCorpusFolders; ++folder) {
        char name[64];
        std::snprintf(name, sizeof name, "/f%03d", folder);
        const std::string dir = root + name;
        mkdir(dir.c_str(), 0755);
        for (int file = 0; file < GuiCorpusFilesPerFolder; ++file) {
            std::snprintf(name, sizeof name, "/file%04d.txt", file);
            std::ofstream out(dir + name, std::ios::binary);
            for (int line = 0; line < GuiCorpusHitLinesPerFile; ++line) {
                out << "    value = compute(index, " << line << ");\n";
                out << "    if (index_" << line << " != limit) return needle + offset;  // line "
                    << line << "\n";
            }
        }
    }
    std::ofstream(marker) << "1\n";
}

}  // namespace bench
