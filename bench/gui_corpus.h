// The corpus the window benchmarks search: 100 folders of 1 000 files, each
// file 20 lines of which 10 hold "needle".
#pragma once

#include <string>

namespace bench {

inline constexpr int GuiCorpusFolders = 100;
inline constexpr int GuiCorpusFilesPerFolder = 1000;
inline constexpr int GuiCorpusHitLinesPerFile = 10;

/// Makes the corpus under `root` (and every folder above it) unless a
/// marker says it is there already; ends the program when it cannot.
void MakeGuiCorpus(const std::string& root);

}  // namespace bench
