// Command-line options of deltrove-find.
#pragma once

#include <string>
#include <vector>

#include "core/base/text_encoding.h"
#include "core/results/result_text_writer.h"

namespace cli {

enum class Format { lines, fnd, jsonl };

/// When the lines format is coloured.
enum class ColourMode { automatic, always, never };

struct Options {
    std::string patterns;
    std::string text;  ///< the search text as given (terminal bytes)
    std::string folders = ".";
    bool includeSubfolders = true;
    bool caseSensitive = false;
    /// How file contents are read; --oem is the same as Dos.
    text::EncodingChoice encoding = text::EncodingChoice::Automatic;
    bool wholeComputer = false;
    bool german = false;
    int threads = 0;  ///< scanner threads; 0: one per core (at most 16)
    Format format = Format::lines;
    ColourMode colour = ColourMode::automatic;
    std::string outputPath;  ///< empty: standard output
    results::OutputOptions output;
    bool help = false;
};

/// Parses the arguments after the program name. False with `error` set when
/// they are not valid.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

/// The usage text printed by --help.
std::string UsageText();

}  // namespace cli
