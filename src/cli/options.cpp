// Parsing of deltrove-find's command line.
#include "cli/options.h"

#include "core/search/parallel_search.h"

namespace cli {

// Returns the whole help text, which main prints to standard output with exit status 0. It is kept
// by hand apart from the parser below: an option added, renamed or given another range in
// ParseOptions has to be changed here too, such as the thread limit, written out here but read
// there from search::MaxSearchThreads.
std::string UsageText() {
    // A raw string, so backslashes such as those in \x1b reach the user as typed. A closing
    // parenthesis directly followed by a double quote would end the text early.
    return R"(Usage: deltrove-find [options] PATTERNS TEXT [FOLDERS]

Finds TEXT in the files whose names match PATTERNS, in FOLDERS and their
subfolders. PATTERNS and FOLDERS are comma lists (such as "*.c,*.h" and
"src,include"); FOLDERS defaults to ".". TEXT may hold the wildcards '*' and
'?'; an empty TEXT lists the matching files without reading them.

Files named among FOLDERS are searched too, whatever PATTERNS say.

Search:
  -c, --case-sensitive   compare upper and lower case exactly
  -n, --no-subfolders    search the named folders only
      --encoding NAME    how file contents are read: auto (default: as its
                         byte-order mark says, else UTF-8 for a file whose
                         start is UTF-8 beyond ASCII, else Windows-1252),
                         utf-8, windows-1252 or dos (code page 850)
      --oem              the same as --encoding dos
      --whole-computer   search every drive root instead of FOLDERS
  -j, --threads N        walk and scan on N threads (1 to 64; default: one
                         per core); the output is the same for every N

Output:
      --format FORMAT    lines (default): PATH:LINE:COLUMN:TEXT for every hit,
                         COLUMN from 1 (characters of a UTF-8 or UTF-16
                         file, else bytes), TEXT as UTF-8 without its line end;
                         a file listed without reading is its PATH alone
                         fnd: the result text file (columns below), in
                         UTF-8, or in Windows-1252 with the encodings
                         windows-1252 and dos
                         jsonl: one JSON object per folder, file and end
      --color WHEN       colour the lines format: auto (default: only on a
                         terminal, and not when NO_COLOR is set), always, never
  -o, --output FILE      write to FILE instead of standard output; FILE is
                         replaced only when the search has ended and every
                         byte is written, else it stays as it was; a
                         symbolic link is followed to the file it names,
                         which is made when missing
      --german           texts in German (default English)

Result text file columns (all on by default):
      --names-only       file names without hit lines (also in lines format)
      --no-path          file names without their folder
      --no-hit-count     --no-size  --no-last-write  --no-creation
      --no-row           --no-column  --no-line
      --no-head          no head lines

  -h, --help             show this text

On a terminal the lines format shows control characters in names and texts
as escapes (\x1b), and so the bidirectional controls and the line and
paragraph separators (\u202e, \u2028), and a backslash in a name as \\;
to a pipe or a file every byte stays as it is. A file that cannot be read
is reported on standard error and still counts as listed; so is a folder
that cannot be opened, which leaves its files unsearched. Either makes the
exit status 2.

Exit status: 0 when at least one file was listed, 1 when none, 2 on an error
(also a file that could not be read or a folder that could not be opened),
128 + the signal's number when
Ctrl+C (130) or SIGTERM (143) stopped the search.
)";
}

// Reads the arguments once from left to right and writes straight into `options`, so a repeated
// setting takes its last value, and a false return can leave some fields already changed. Options
// and positional arguments may be mixed in any order. Every false return has set `error`, which
// main prints.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    // An index, not a range loop, because `value` below moves `i` on past the argument it
    // consumes.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" count as positional, which is how an empty TEXT gets
        // through. After "--" everything is positional, even a second "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Takes the next argument as it stands, even one starting with a dash: "-o --german" names
        // a file "--german". `arg` still refers to the option itself after `i` has moved.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = "option " + arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        results::OutputOptions& out = options.output;
        if (arg == "-h" || arg == "--help") {
            // Only noted here, so a faulty option further on still ends in an error instead of the
            // help.
            options.help = true;
        } else if (arg == "-c" || arg == "--case-sensitive") {
            options.caseSensitive = true;
        } else if (arg == "-n" || arg == "--no-subfolders") {
            // Has no effect together with --whole-computer, since main then searches subfolders
            // anyway.
            options.includeSubfolders = false;
        } else if (arg == "--oem") {
            // Shares its field with --encoding, so whichever of the two comes last decides.
            options.encoding = text::EncodingChoice::Dos;
        } else if (arg == "--encoding" || arg.rfind("--encoding=", 0) == 0) {
            std::string name;
            if (arg == "--encoding") {
                if (!value(name)) return false;
            } else {
                // 11 is the length of "--encoding=", so "--encoding=dos" gives "dos". The other
                // joined forms cut off their prefix the same way.
                name = arg.substr(11);
            }
            if (!text::ChoiceOfName(name, options.encoding)) {
                error = "unknown encoding '" + name + "' (use auto, utf-8, windows-1252 or dos)";
                return false;
            }
        } else if (arg == "--whole-computer") {
            options.wholeComputer = true;
        } else if (arg == "--german") {
            options.german = true;
        } else if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
            std::string format;
            if (arg == "--format") {
                if (!value(format)) return false;
            } else {
                format = arg.substr(9);
            }
            if (format == "lines") {
                options.format = Format::lines;
            } else if (format == "fnd") {
                options.format = Format::fnd;
            } else if (format == "jsonl") {
                options.format = Format::jsonl;
            } else {
                error = "unknown format '" + format + "' (use lines, fnd or jsonl)";
                return false;
            }
        } else if (arg == "--color" || arg == "--colour" || arg.rfind("--color=", 0) == 0 ||
                   arg.rfind("--colour=", 0) == 0) {
            std::string mode;
            if (arg == "--color" || arg == "--colour") {
                if (!value(mode)) return false;
            } else {
                // Cut at the first '=', because the two spellings differ in length.
                mode = arg.substr(arg.find('=') + 1);
            }
            if (mode == "auto") {
                // Settled only in main, once the output is open and it is known whether it is a
                // terminal.
                options.colour = ColourMode::automatic;
            } else if (mode == "always") {
                options.colour = ColourMode::always;
            } else if (mode == "never") {
                options.colour = ColourMode::never;
            } else {
                error = "unknown colour mode '" + mode + "' (use auto, always or never)";
                return false;
            }
        } else if (arg == "-j" || arg == "--threads" || arg.rfind("--threads=", 0) == 0 ||
                   (arg.size() > 2 && arg.rfind("-j", 0) == 0)) {
            std::string count;
            if (arg == "-j" || arg == "--threads") {
                if (!value(count)) return false;
            } else {
                // "-j8" gives "8"; "-j=8" gives "=8", which the digit check below refuses.
                count = arg.rfind("--threads=", 0) == 0 ? arg.substr(10) : arg.substr(2);
            }
            // Digits only, compared as text first so that no count overflows.
            const std::string range = "1 to " + std::to_string(search::MaxSearchThreads);
            // Leading zeros are skipped, so "008" counts as one digit. For "000" or an empty count
            // there is no such position and the result is npos.
            const std::size_t firstDigit = count.find_first_not_of('0');
            const bool digits =
                !count.empty() && count.find_first_not_of("0123456789") == std::string::npos;
            // At most three digits reach std::stoi, so it sees 999 at the highest and cannot
            // throw. "064" becomes 64; "1000", "4x" and "000" become 0, which the range check
            // refuses. The npos test has to come before the subtraction, which is unsigned. A
            // limit above 999 would need more digits let through here.
            const int n =
                digits && firstDigit != std::string::npos && count.size() - firstDigit <= 3
                    ? std::stoi(count.substr(firstDigit))
                    : 0;
            if (n < 1 || n > search::MaxSearchThreads) {
                error = "the number of threads must be " + range + ", not '" + count + "'";
                return false;
            }
            options.threads = n;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(options.outputPath)) return false;
        } else if (arg.rfind("--output=", 0) == 0) {
            // An empty path, as from "--output=", means standard output to main.
            options.outputPath = arg.substr(9);
        } else if (arg == "--names-only") {
            // The one setting of `out` that main also hands to the lines format; the whole set
            // goes to the fnd writer alone.
            out.namesOnly = true;
        } else if (arg == "--no-path") {
            out.withPath = false;
        } else if (arg == "--no-hit-count") {
            out.showHitCount = false;
        } else if (arg == "--no-size") {
            out.showSize = false;
        } else if (arg == "--no-last-write") {
            out.showLastWrite = false;
        } else if (arg == "--no-creation") {
            out.showCreation = false;
        } else if (arg == "--no-row") {
            out.showRow = false;
        } else if (arg == "--no-column") {
            out.showColumn = false;
        } else if (arg == "--no-line") {
            out.showLine = false;
        } else if (arg == "--no-head") {
            out.withHead = false;
        } else {
            // Short options cannot be bundled or joined to a value, except for -j: "-cn" and
            // "-oFILE" both end here.
            error = "unknown option " + arg;
            return false;
        }
    }
    // Before the count below, so that --help works without PATTERNS and TEXT.
    if (options.help) return true;
    // An unquoted *.c that the shell expands to several names often ends here: three files and a
    // TEXT make four.
    if (positional.size() < 2 || positional.size() > 3) {
        error = "expected PATTERNS TEXT [FOLDERS]";
        return false;
    }
    options.patterns = positional[0];
    options.text = positional[1];
    // Without a third argument the default already in `options` stays.
    if (positional.size() == 3) options.folders = positional[2];
    return true;
}

}  // namespace cli
