// deltrove-find run as a user runs it: its output formats byte for byte,
// exit statuses and messages, its own output file, closed pipes, Ctrl+C and
// the memory a huge hit list takes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "search/column_cases.h"
#include "search/test_tree.h"

extern char** environ;

namespace {

using testing_support::TestTree;

constexpr int GuardMs = 60000;

struct RunOptions {
    std::vector<std::string> environment;  ///< "NAME=value" added to the test's own
    std::string folder;                    ///< working folder; empty: the test's
    std::vector<std::string> prefix;       ///< a program that runs the tool, with its arguments
    std::size_t keepTail = 0;              ///< non-zero: keep only this many last bytes of stdout
    bool closeAfterFirstLine = false;      ///< the reader goes away after one line
    std::function<void(pid_t)> whileRunning;  ///< called on a thread of its own after the start
    bool stdoutTerminal = false;  ///< standard output is a terminal (a raw pseudo-terminal)
};

struct RunResult {
    std::string out;
    std::int64_t outBytes = 0;
    std::string err;
    int exitCode = -1;  ///< -1 when the tool did not exit by itself
    int signal = 0;     ///< the signal that ended it, if one did
    long maxRssKb = 0;
    bool timedOut = false;
};

std::ostream& operator<<(std::ostream& out, const RunResult& r) {
    return out << "exit " << r.exitCode << ", signal " << r.signal << ", stderr \"" << r.err
               << "\"";
}

// Runs the tool with `args`, stdin from /dev/null, and collects what it
// writes. Kills it and fails the test after GuardMs.
RunResult RunTool(const std::vector<std::string>& args, const RunOptions& options = {}) {
    std::vector<std::string> argv = options.prefix;
    argv.push_back(DELTROVE_FIND_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvPointers;
    for (std::string& a : argv) argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envPointers;
    for (std::string& e : env) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    RunResult result;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    int terminal = -1;  // the pseudo-terminal's master side
    std::string terminalName;
    if (options.stdoutTerminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
            ADD_FAILURE() << "pseudo-terminal: " << std::strerror(errno);
            return result;
        }
        terminalName = ptsname(terminal);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        if (terminal >= 0) {
            // Raw, so that the bytes arrive as written (no CR before LF).
            const int slave = open(terminalName.c_str(), O_RDWR | O_NOCTTY);
            termios mode{};
            if (slave < 0 || tcgetattr(slave, &mode) != 0) _exit(125);
            cfmakeraw(&mode);
            tcsetattr(slave, TCSANOW, &mode);
            dup2(slave, STDOUT_FILENO);
        }
        dup2(err[1], STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
        execve(argvPointers[0], argvPointers.data(), envPointers.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    if (terminal >= 0) {
        close(out[0]);
        out[0] = terminal;  // the end of the output shows as EIO once the tool has exited
    }
    std::thread helper;
    if (options.whileRunning) helper = std::thread([&] { options.whileRunning(pid); });

    int outFd = out[0];
    int errFd = err[0];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(GuardMs);
    char chunk[64 * 1024];
    while (outFd >= 0 || errFd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
        if (outFd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = read(outFd, chunk, sizeof chunk);
            if (n <= 0) {
                close(outFd);
                outFd = -1;
            } else {
                result.outBytes += n;
                result.out.append(chunk, static_cast<std::size_t>(n));
                if (options.keepTail != 0 && result.out.size() > 2 * options.keepTail) {
                    result.out.erase(0, result.out.size() - options.keepTail);
                }
                if (options.closeAfterFirstLine && result.out.find('\n') != std::string::npos) {
                    close(outFd);
                    outFd = -1;
                }
            }
        }
        if (errFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = read(errFd, chunk, sizeof chunk);
            if (n <= 0) {
                close(errFd);
                errFd = -1;
            } else {
                result.err.append(chunk, static_cast<std::size_t>(n));
            }
        }
    }
    if (outFd >= 0) close(outFd);
    if (errFd >= 0) close(errFd);
    if (helper.joinable()) helper.join();
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.maxRssKb = usage.ru_maxrss;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (options.keepTail != 0 && result.out.size() > options.keepTail) {
        result.out.erase(0, result.out.size() - options.keepTail);
    }
    if (result.timedOut) ADD_FAILURE() << "deltrove-find did not end within " << GuardMs << " ms";
    return result;
}

// Standard base64 with padding, written out bit by bit so that it shares
// nothing with the tool's own encoder.
std::string Base64(const std::string& bytes) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bits;
    for (const unsigned char c : bytes)
        for (int b = 7; b >= 0; --b) bits += ((c >> b) & 1) != 0 ? '1' : '0';
    while (bits.size() % 6 != 0) bits += '0';
    std::string out;
    for (std::size_t i = 0; i < bits.size(); i += 6)
        out += digits[std::stoi(bits.substr(i, 6), nullptr, 2)];
    while (out.size() % 4 != 0) out += '=';
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Blanks(std::size_t n) {
    return std::string(n, ' ');
}

// `text` cut to `width` bytes or filled with blanks: a column of the result text file.
std::string Column(const std::string& text, std::size_t width) {
    return text.size() >= width ? text.substr(0, width) : text + Blanks(width - text.size());
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetLastWrite(const std::string& path, std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A sparse file of `size` bytes with `text` at its start. Empty on success,
// else why it could not be made.
std::string MakeSparseFile(const std::string& path, std::int64_t size, const std::string& text) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("cannot create it: ") + std::strerror(errno);
    std::string reason;
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        reason = std::string("write: ") + std::strerror(errno);
    } else if (ftruncate(fd, size) != 0) {
        reason = std::string("the file system refuses a sparse file of this size: ") +
                 std::strerror(errno);
    }
    close(fd);
    return reason;
}

// Waits until process `pid` holds `path` open (at most GuardMs).
bool WaitUntilOpen(pid_t pid, const std::string& path) {
    const std::string fdFolder = "/proc/" + std::to_string(pid) + "/fd";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(GuardMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(fdFolder, ec)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(entry.path(), linkError) == path) return true;
        }
        if (ec && ec != std::errc::permission_denied) return false;  // the process is gone
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// What runs the tool as an unprivileged user: nothing when the tests are
// not root, else setpriv to user and group 65534. Empty reason on success.
std::string UnprivilegedPrefix(const TestTree& tree, std::vector<std::string>& prefix) {
    if (geteuid() != 0) return {};
    if (access("/usr/bin/setpriv", X_OK) != 0) return "running as root and setpriv is missing";
    if (chmod(tree.root().c_str(), 0755) != 0) return "cannot open the test tree to other users";
    prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    RunOptions probe;
    probe.prefix = prefix;
    const RunResult r = RunTool({"*", "", tree.root()}, probe);
    if (r.exitCode != 0 && r.exitCode != 1) {
        return "the tool cannot run as user 65534 on the test tree: " + r.err;
    }
    return {};
}

// A file of `lines` lines "a\n", written in one piece.
void WriteLinesOfA(const std::string& path, std::size_t lines) {
    std::string bytes;
    bytes.reserve(2 * lines);
    for (std::size_t i = 0; i < lines; ++i) bytes += "a\n";
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What runs the tool with a file-size limit of `blocks` shell blocks: every
// file it writes fails with EFBIG beyond it (pipes are not limited).
std::vector<std::string> FileSizeLimitPrefix(int blocks) {
    return {"/bin/sh", "-c", "ulimit -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\""};
}

// The names in folder `path`.
std::vector<std::string> NamesIn(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---------------------------------------------------------------------------
// The result text file

void MakeSmallTree(const TestTree& tree) {
    tree.file("a.txt", "one hit\r\ntwo\nhit again\n");
    tree.file("b.txt", "nothing here\n");
    tree.file("skip.dat", "hit\n");
    tree.file("sub/c.txt", "x HIT y");
}

std::string Head(const std::string& folders, const std::string& patterns, const std::string& text) {
    return "Deltrove results\r\n"
           "Searchpath    : " +
           folders +
           "\r\n"
           "Filepattern   : " +
           patterns +
           "\r\n"
           "Searchpattern : " +
           text +
           "\r\n"
           "\r\n";
}

TEST(FndOutput, SmallTreeByteForByte) {
    TestTree tree;
    MakeSmallTree(tree);
    const RunResult r = RunTool({"--format", "fnd", "--no-path", "--no-last-write", "--no-creation",
                                 "*.txt", "hit", tree.root()});
    ASSERT_EQ(r.exitCode, 0) << r;
    EXPECT_EQ(r.err, "");
    // Name 30, hit count 6 and size 8 characters; then the hit lines with
    // line and column right-aligned in 6; folder lines show the folder.
    // clang-format off
    const std::string expected =
        Head(tree.root(), "*.txt", "hit") +
        tree.root() + "\r\n" +
        "a.txt" + Blanks(25) + "2" + Blanks(5) + "23" + Blanks(6) + "\r\n" +
        "     1     5one hit\r\n" +
        "     3     1hit again\r\n" +
        tree.path("sub") + "\r\n" +
        "c.txt" + Blanks(25) + "1" + Blanks(5) + "7" + Blanks(7) + "\r\n" +
        "     1     3x HIT y\r\n";
    // clang-format on
    EXPECT_EQ(r.out, expected);
}

TEST(FndOutput, PathsAndLastWriteDatesInTheirColumns) {
    TestTree tree;
    MakeSmallTree(tree);
    const std::time_t march4 = 1614834367;  // 04.03.2021 05:06:07 UTC
    SetLastWrite(tree.path("a.txt"), march4);
    SetLastWrite(tree.path("sub/c.txt"), march4 + 86400 * 300);  // 29.12.2021
    RunOptions options;
    options.environment = {"TZ=UTC"};
    const RunResult r =
        RunTool({"--format", "fnd", "--no-creation", "*.txt", "hit", tree.root()}, options);
    ASSERT_EQ(r.exitCode, 0) << r;
    // With paths a folder line is empty and the path fills the name column.
    // clang-format off
    const std::string expected =
        Head(tree.root(), "*.txt", "hit") +
        "\r\n" +
        Column(tree.path("a.txt"), 30) + "2" + Blanks(5) + "23" + Blanks(6) +
            "04.03.2021,05:06" + Blanks(4) + "\r\n" +
        "     1     5one hit\r\n" +
        "     3     1hit again\r\n" +
        "\r\n" +
        Column(tree.path("sub/c.txt"), 30) + "1" + Blanks(5) + "7" + Blanks(7) +
            "29.12.2021,05:06" + Blanks(4) + "\r\n" +
        "     1     3x HIT y\r\n";
    // clang-format on
    EXPECT_EQ(r.out, expected);
}

// A number wider than its column must never be cut into another number:
// a file of 123456789 bytes shows '*' in the 8-character size column.
TEST(FndOutput, NumbersTooWideForTheirColumnsAreNeverShownAsOtherNumbers) {
    TestTree tree;
    const std::string reason = MakeSparseFile(tree.path("big.txt"), 123456789, "hit");
    if (!reason.empty()) GTEST_SKIP() << reason;
    const RunResult r = RunTool({"--format", "fnd", "--no-path", "--no-last-write", "--no-creation",
                                 "--no-head", "*", "hit", tree.root()});
    ASSERT_EQ(r.exitCode, 0) << r;
    const auto lines = Lines(r.out);
    ASSERT_GE(lines.size(), 2u);
    const std::string& fileLine = lines[1];
    ASSERT_EQ(fileLine.substr(0, 30), Column("big.txt", 30));
    const std::string sizeColumn = fileLine.substr(36, fileLine.find('\r') - 36);
    EXPECT_TRUE(sizeColumn == "********" || sizeColumn == "123456789") << "'" << sizeColumn << "'";
}

// ---------------------------------------------------------------------------
// JSON lines

TEST(JsonlOutput, ObjectsInOrderWithTextAsUtf8) {
    TestTree tree;
    tree.file("a.txt", "one hit\r\ntwo\nhit again\n");
    tree.file("n\x80m.txt", "x hit\xe4 y\n");  // 0x80 and 0xE4 are not UTF-8 here
    tree.file("sub/deep.txt", "\"hit\"\t\\");
    const RunResult r = RunTool({"--format", "jsonl", "*.txt", "hit", tree.root()});
    ASSERT_EQ(r.exitCode, 0) << r;
    EXPECT_EQ(r.err, "");
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    const std::string root = tree.root();
    EXPECT_EQ(lines[0], "{\"type\":\"folder\",\"folder\":\"" + root + "\"}");
    EXPECT_EQ(lines[1], "{\"type\":\"file\",\"path\":\"" + root +
                            "a.txt\",\"name\":\"a.txt\","
                            "\"size\":23,\"hits\":["
                            "{\"line\":1,\"column\":5,\"start\":4,\"end\":7,\"offset\":4,"
                            "\"text\":\"one hit\"},"
                            "{\"line\":3,\"column\":1,\"start\":0,\"end\":3,\"offset\":13,"
                            "\"text\":\"hit again\"}]}");
    // Windows-1252: 0x80 is the euro sign, 0xE4 is a-umlaut. A name that is
    // not UTF-8 also comes as its bytes, so that a reader can open the file.
    EXPECT_EQ(lines[2], "{\"type\":\"file\",\"path\":\"" + root + "n\xe2\x82\xacm.txt\"," +
                            "\"path_bytes\":\"" + Base64(root + "n\x80m.txt") + "\"," +
                            "\"name\":\"n\xe2\x82\xacm.txt\",\"name_bytes\":\"" +
                            Base64("n\x80m.txt") +
                            "\",\"size\":9,"
                            "\"hits\":[{\"line\":1,\"column\":3,\"start\":2,\"end\":5,"
                            "\"offset\":2,\"text\":\"x hit\xc3\xa4 y\"}]}");
    EXPECT_EQ(lines[3], "{\"type\":\"folder\",\"folder\":\"" + root + "sub\"}");
    EXPECT_EQ(lines[4], "{\"type\":\"file\",\"path\":\"" + root +
                            "sub/deep.txt\",\"name\":\"deep.txt\",\"size\":7,\"hits\":["
                            "{\"line\":1,\"column\":2,\"start\":1,\"end\":4,\"offset\":1,"
                            "\"text\":\"\\\"hit\\\"\\t\\\\\"}]}");
    const std::string end = "{\"type\":\"end\",\"status\":\"Search finished ! (";
    EXPECT_EQ(lines[5].substr(0, end.size()), end) << lines[5];
    const std::string counts = "s )\",\"files\":3,\"hits\":4,\"errors\":0}";
    ASSERT_GE(lines[5].size(), counts.size());
    EXPECT_EQ(lines[5].substr(lines[5].size() - counts.size()), counts) << lines[5];
}

// ---------------------------------------------------------------------------
// The lines format

TEST(LinesOutput, OneLinePerHitWithoutLineEndsAndFilesNamedAmongTheFolders) {
    TestTree tree;
    tree.file("crlf.txt", "one hit\r\nno\r\nhit again\r\n");
    tree.file("lf.txt", "x hit\n");
    tree.file("sub/c.txt", "hit");
    tree.file("named.dat", "a hit\n");  // matches no pattern, but is named
    const std::string root = tree.root();
    const RunResult r = RunTool({"*.txt", "hit", root + "," + tree.path("named.dat")});
    ASSERT_EQ(r.exitCode, 0) << r;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, root + "crlf.txt:1:5:one hit\n" +        //
                         root + "crlf.txt:3:1:hit again\n" +  //
                         root + "lf.txt:1:3:x hit\n" +        //
                         root + "sub/c.txt:1:1:hit\n" +       //
                         root + "named.dat:1:3:a hit\n");

    // An empty text lists the files, each its path alone, and so do names only.
    const std::string paths = root + "crlf.txt\n" + root + "lf.txt\n" + root + "sub/c.txt\n";
    EXPECT_EQ(RunTool({"*.txt", "", root}).out, paths);
    EXPECT_EQ(RunTool({"--names-only", "*.txt", "hit", root}).out, paths);
    // A named file that is not there is an invalid path, as a folder would be.
    const RunResult missing = RunTool({"*", "hit", tree.path("gone.txt")});
    EXPECT_EQ(missing.exitCode, 2) << missing;
}

TEST(LinesOutput, DosTextShowsAsItsCharactersInLinesAndJsonl) {
    TestTree tree;
    tree.file("dos.txt", "gr\x81n hit\r\n");  // 0x81 is u-umlaut in code page 850
    const RunResult lines = RunTool({"--oem", "*", "hit", tree.root()});
    EXPECT_EQ(lines.out, tree.path("dos.txt") + ":1:6:gr\xc3\xbcn hit\n");
    const RunResult jsonl = RunTool({"--oem", "--format", "jsonl", "*", "hit", tree.root()});
    EXPECT_NE(jsonl.out.find("\"text\":\"gr\xc3\xbcn hit\""), std::string::npos) << jsonl.out;
}

// The encoding names in any case and --oem choose how files are read; the
// last choice given counts. 0x81 and 0xE4 are u-umlaut and o-tilde in code
// page 850, a C1 control and a-umlaut in Windows-1252.
TEST(Encoding, EveryNameInAnyCaseAndOemChooseHowFilesAreRead) {
    TestTree tree;
    tree.file("a.txt", "gr\x81n \xe4 hit\n");
    const std::string path = tree.path("a.txt");
    const std::string dos = path + ":1:8:gr\xc3\xbcn \xc3\xb5 hit\n";
    const std::string windows = path + ":1:8:gr\xc2\x81n \xc3\xa4 hit\n";
    const struct Case {
        std::vector<std::string> options;
        std::string lines;
    } cases[] = {
        {{}, windows},
        {{"--encoding", "auto"}, windows},
        {{"--encoding", "AUTO"}, windows},
        {{"--encoding", "utf-8"}, windows},
        {{"--encoding=UTF-8"}, windows},
        {{"--encoding", "windows-1252"}, windows},
        {{"--encoding=Windows-1252"}, windows},
        {{"--encoding", "dos"}, dos},
        {{"--encoding=DOS"}, dos},
        {{"--oem"}, dos},
        {{"--oem", "--encoding", "windows-1252"}, windows},
        {{"--encoding", "utf-8", "--oem"}, dos},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        for (const std::string& arg : {std::string("*"), std::string("hit"), tree.root()})
            args.push_back(arg);
        const RunResult r = RunTool(args);
        EXPECT_EQ(r.exitCode, 0) << r << ::testing::PrintToString(c.options);
        EXPECT_EQ(r.out, c.lines) << ::testing::PrintToString(c.options);
    }
}

// A UTF-8 file: read as UTF-8 its columns count characters and every
// output shows its characters; read as Windows-1252 each byte is one.
TEST(Encoding, AUtf8FileShowsItsCharactersUnlessReadByteForByte) {
    TestTree tree;
    tree.file("u.txt",
              "gr\xc3\xbc\xc3\x9f"
              "e hit\n");  // "grüße hit"
    const std::string path = tree.path("u.txt");
    const std::string fndOptions[] = {"--format",     "fnd",       "--no-head",
                                      "--no-path",    "--no-size", "--no-last-write",
                                      "--no-creation"};
    const struct Case {
        std::string encoding;
        std::string lines;
        std::string coloured;  // the text of the coloured line
        std::string jsonlHit;
        std::string fndHitLine;
    } cases[] = {
        {"auto",
         ":1:7:gr\xc3\xbc\xc3\x9f"
         "e hit\n",
         "gr\xc3\xbc\xc3\x9f"
         "e \x1b[1;31mhit\x1b[0m",
         "{\"line\":1,\"column\":7,\"start\":6,\"end\":9,\"offset\":8,"
         "\"text\":\"gr\xc3\xbc\xc3\x9f"
         "e hit\"}",
         "     1     7gr\xc3\xbc\xc3\x9f"
         "e hit\r\n"},
        {"windows-1252",
         ":1:9:gr\xc3\x83\xc2\xbc\xc3\x83\xc5\xb8"
         "e hit\n",
         "gr\xc3\x83\xc2\xbc\xc3\x83\xc5\xb8"
         "e \x1b[1;31mhit\x1b[0m",
         "{\"line\":1,\"column\":9,\"start\":8,\"end\":11,\"offset\":8,"
         "\"text\":\"gr\xc3\x83\xc2\xbc\xc3\x83\xc5\xb8"
         "e hit\"}",
         "     1     9gr\xc3\xbc\xc3\x9f"
         "e hit\r\n"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> search = {"--encoding", c.encoding, "*", "hit", tree.root()};
        EXPECT_EQ(RunTool(search).out, path + c.lines) << c.encoding;

        std::vector<std::string> args = {"--color=always"};
        args.insert(args.end(), search.begin(), search.end());
        const RunResult coloured = RunTool(args);
        const std::string columnEnd = "\x1b[0m:";  // the text follows the column
        const std::size_t text = coloured.out.rfind(columnEnd);
        ASSERT_NE(text, std::string::npos) << coloured.out;
        EXPECT_EQ(coloured.out.substr(text + columnEnd.size()), c.coloured + "\n") << c.encoding;

        args = {"--format", "jsonl"};
        args.insert(args.end(), search.begin(), search.end());
        EXPECT_NE(RunTool(args).out.find("\"hits\":[" + c.jsonlHit + "]"), std::string::npos)
            << c.encoding;

        args.assign(std::begin(fndOptions), std::end(fndOptions));
        args.insert(args.end(), search.begin(), search.end());
        const std::vector<std::string> fnd = Lines(RunTool(args).out);
        ASSERT_EQ(fnd.size(), 3u) << c.encoding;
        EXPECT_EQ(fnd[2] + "\n", c.fndHitLine) << c.encoding;
    }
}

TEST(Encoding, AnUnknownNameIsAUsageError) {
    TestTree tree;
    tree.file("a.txt", "hit\n");
    const struct Case {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--encoding", "latin1"},
         "unknown encoding 'latin1' (use auto, utf-8, windows-1252 or dos)"},
        {{"--encoding=utf-16"}, "unknown encoding 'utf-16' (use auto, utf-8, windows-1252 or dos)"},
        {{"--encoding="}, "unknown encoding '' (use auto, utf-8, windows-1252 or dos)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        for (const std::string& arg : {std::string("*"), std::string("hit"), tree.root()})
            args.push_back(arg);
        const RunResult r = RunTool(args);
        EXPECT_EQ(r.exitCode, 2) << r;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "deltrove-find: " + c.message + "\nTry 'deltrove-find --help'.\n");
    }
    // Without a name the option is missing its value.
    const RunResult r = RunTool({"*", "hit", tree.root(), "--encoding"});
    EXPECT_EQ(r.exitCode, 2) << r;
    EXPECT_EQ(r.err,
              "deltrove-find: option --encoding needs a value\nTry 'deltrove-find --help'.\n");
}

// A text with a character that the chosen code page cannot hold, nor a case
// variant of it, can never match: it is refused with status 2, never taken
// as a '?' that matches every character.
TEST(Encoding, ATextTheCodePageCannotHoldIsRefused) {
    TestTree tree;
    tree.file("ansi.txt",
              "Stra\xDF"
              "e k\n");
    tree.file("utf8.txt", "日本 ς ǆ\n");
    tree.file("dos.txt",
              "Stra\xE1"
              "e\n");  // ß in code page 850
    const std::string windows =
        "deltrove-find: The search text holds a character that Windows-1252 text cannot hold and "
        "can never be found !\n";
    const std::string dos =
        "deltrove-find: The search text holds a character that files read as DOS text (code page "
        "850) never show and can never be found !\n";
    const struct Case {
        std::vector<std::string> options;
        std::string text;
        std::string err;  // empty: found in the one file `found`
        std::string found;
    } cases[] = {
        {{"--encoding", "windows-1252"}, "日本", windows, ""},
        {{"--encoding", "dos"}, "日本", dos, ""},
        {{"--oem"}, "ẞ", "", "dos.txt"},  // ß, which code page 850 holds too
        {{"-c", "--encoding", "windows-1252"}, "ẞ", windows, ""},
        {{"--encoding", "windows-1252"}, "straẞe", "", "ansi.txt"},
        {{"--encoding", "windows-1252"}, "ς", windows, ""},
        {{"--encoding", "windows-1252"}, "ǆ", windows, ""},
        {{"--encoding", "windows-1252"}, "\u212A", "", "ansi.txt"},  // the Kelvin sign: k
        {{"--encoding", "auto"}, "ǆ", "", "utf8.txt"},
        {{"--encoding", "utf-8"}, "日本", "", "utf8.txt"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--names-only", "*", c.text, tree.root()});
        const RunResult r = RunTool(args);
        const std::string which = ::testing::PrintToString(args);
        EXPECT_EQ(r.err, c.err) << which;
        if (!c.err.empty()) {
            EXPECT_EQ(r.exitCode, 2) << which << ": " << r;
            EXPECT_EQ(r.out, "") << which;
            continue;
        }
        EXPECT_EQ(r.exitCode, 0) << which << ": " << r;
        EXPECT_EQ(r.out, tree.path(c.found) + "\n") << which;
    }
}

// A text of up to 256 characters matches, however many bytes a UTF-8 file
// takes for them; one of 257 characters is refused.
TEST(Encoding, UpTo256CharactersOfAnyWidthAreFound) {
    TestTree tree;
    std::string japanese;
    for (int i = 0; i < 86; ++i) japanese += "日";  // 258 bytes
    std::string greek;
    for (int i = 0; i < 256; ++i) greek += "λ";  // 512 bytes
    tree.file("jp.txt", "- " + japanese + " -\n");
    tree.file("el.txt", "- " + greek + " -\n");
    for (const std::string& text : {japanese, greek}) {
        const RunResult r = RunTool({"--names-only", "*", text, tree.root()});
        EXPECT_EQ(r.exitCode, 0) << r;
        EXPECT_EQ(r.out, tree.path(text == japanese ? "jp.txt" : "el.txt") + "\n");
    }
    const RunResult tooLong = RunTool({"*", greek + "λ", tree.root()});
    EXPECT_EQ(tooLong.exitCode, 2) << tooLong;
    EXPECT_EQ(tooLong.err,
              "deltrove-find: The search text is longer than 256 characters and can never be "
              "found !\n");
}

TEST(LinesOutput, AFileThatCannotBeReadIsReportedOnStandardErrorAndEndsWithStatusTwo) {
    TestTree tree;
    tree.file("locked.txt", "hit\n");
    ASSERT_EQ(chmod(tree.path("locked.txt").c_str(), 0), 0);
    RunOptions options;
    const std::string reason = UnprivilegedPrefix(tree, options.prefix);
    if (!reason.empty()) GTEST_SKIP() << reason;
    const RunResult r = RunTool({"*", "hit", tree.root()}, options);
    EXPECT_EQ(r.exitCode, 2) << r;  // listed, but the search is incomplete
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "deltrove-find: " + tree.path("locked.txt") + ": Error during Reading !\n");
}

// A folder that may not be listed (mode 000) or only passed through (111)
// is reported at its place like a file that cannot be read, counted among
// the errors, and its files left unsearched make the status 2; what was
// found is still written.
TEST(LinesOutput, AFolderThatCannotBeOpenedIsReportedCountedAndEndsWithStatusTwo) {
    TestTree tree;
    tree.file("a.txt", "hit\n");
    tree.file("locked/b.txt", "hit\n");
    tree.file("passed/c.txt", "hit\n");
    tree.file("z/d.txt", "hit\n");
    RunOptions options;
    const std::string reason = UnprivilegedPrefix(tree, options.prefix);
    if (!reason.empty()) GTEST_SKIP() << reason;
    ASSERT_EQ(chmod(tree.path("locked").c_str(), 0), 0);
    ASSERT_EQ(chmod(tree.path("passed").c_str(), 0111), 0);
    const auto message = [&](const std::string& name, const char* text) {
        return tree.path(name) + ": " + text + " " + tree.path(name) + " : " +
               std::strerror(EACCES);
    };
    const RunResult lines = RunTool({"*", "hit", tree.root()}, options);
    EXPECT_EQ(lines.exitCode, 2) << lines;
    EXPECT_EQ(lines.out, tree.path("a.txt") + ":1:1:hit\n" + tree.path("z/d.txt") + ":1:1:hit\n");
    EXPECT_EQ(lines.err, "deltrove-find: " + message("locked", "Cannot open folder") +
                             "\ndeltrove-find: " + message("passed", "Cannot open folder") + "\n");
    const RunResult german = RunTool({"--german", "-j", "3", "*", "hit", tree.root()}, options);
    EXPECT_EQ(german.exitCode, 2) << german;
    EXPECT_NE(german.err.find(": Der Ordner " + tree.path("locked") +
                              " kann nicht ge\xc3\xb6"
                              "ffnet werden : Zugriff verweigert\n"),
              std::string::npos)
        << german.err;
    const RunResult jsonl = RunTool({"--format", "jsonl", "*", "hit", tree.root()}, options);
    EXPECT_EQ(jsonl.exitCode, 2) << jsonl;
    EXPECT_NE(
        jsonl.out.find("{\"type\":\"folder\",\"folder\":\"" + tree.path("locked") +
                       "\"}\n{\"type\":\"file\",\"path\":\"" + tree.path("locked") +
                       "\",\"name\":\"locked\",\"size\":0,\"hits\":[{\"line\":-1,\"column\":0,"
                       "\"start\":-1,\"end\":-1,\"offset\":-1,\"text\":\"Cannot open folder " +
                       tree.path("locked") + " : " + std::strerror(EACCES) + "\"}]}\n"),
        std::string::npos)
        << jsonl.out;
    EXPECT_NE(jsonl.out.find(",\"files\":2,\"hits\":2,\"errors\":2}\n"), std::string::npos)
        << jsonl.out;
    // The result text file is written all the same, the folder's row in it.
    tree.folder("out");
    ASSERT_EQ(chmod(tree.path("out").c_str(), 0777), 0);
    const std::string target = tree.path("out/out.fnd");
    const RunResult fnd =
        RunTool({"--format", "fnd", "-o", target, "*.txt", "hit", tree.root()}, options);
    EXPECT_EQ(fnd.exitCode, 2) << fnd;
    EXPECT_EQ(fnd.err, "");
    EXPECT_NE(ReadWholeFile(target).find("    -1     0Cannot open folder " + tree.path("passed")),
              std::string::npos);
}

TEST(LinesOutput, ColourOnlyOnATerminalOrWhenAskedFor) {
    TestTree tree;
    tree.file("a.txt", "x hit y\n");
    const std::string path = tree.path("a.txt");
    const std::string coloured = "\x1b[35m" + path +
                                 "\x1b[0m:\x1b[32m1\x1b[0m:\x1b[32m3\x1b[0m:x " +
                                 "\x1b[1;31mhit\x1b[0m y\n";
    const std::string plain = path + ":1:3:x hit y\n";
    RunOptions terminal;
    terminal.stdoutTerminal = true;
    RunOptions noColour = terminal;
    noColour.environment = {"NO_COLOR=1"};
    const struct Case {
        std::vector<std::string> args;
        RunOptions options;
        std::string expected;
    } cases[] = {
        {{"*", "hit", tree.root()}, terminal, coloured},
        {{"*", "hit", tree.root()}, {}, plain},
        {{"*", "hit", tree.root()}, noColour, plain},
        {{"--color", "never", "*", "hit", tree.root()}, terminal, plain},
        {{"--color=always", "*", "hit", tree.root()}, {}, coloured},
    };
    for (const Case& c : cases) {
        const RunResult r = RunTool(c.args, c.options);
        EXPECT_EQ(r.out, c.expected) << ::testing::PrintToString(c.args);
    }
    EXPECT_EQ(RunTool({"--color", "blue", "*", "hit", tree.root()}).exitCode, 2);
}

TEST(LinesOutput, ControlCharactersReachATerminalOnlyAsEscapes) {
    TestTree tree;
    // A name with an escape sequence, a tab, a line feed, a backslash, a
    // quote, a comma, a leading dash and a byte that is not UTF-8.
    const std::string name = "-e\x1b[2Jq\t\"n\nb\\,\xff.txt";
    tree.file(name, "hit \x1b]0;title\x07 \x9b\ttab\n");
    RunOptions terminal;
    terminal.stdoutTerminal = true;
    terminal.environment = {"NO_COLOR=1"};
    const RunResult shown = RunTool({"*", "hit", tree.root()}, terminal);
    ASSERT_EQ(shown.exitCode, 0) << shown;
    // 0x9B is Windows-1252's single right angle quote, which is no control.
    EXPECT_EQ(shown.out, tree.root() + "-e\\x1b[2Jq\\x09\"n\\x0ab\\\\,\\xff.txt:1:1:" +
                             "hit \\x1b]0;title\\x07 \xe2\x80\xba\ttab\n");
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
    // To a pipe a script gets the name's bytes.
    const RunResult piped = RunTool({"*", "hit", tree.root()});
    EXPECT_EQ(piped.out, tree.root() + name + ":1:1:hit \x1b]0;title\x07 \xe2\x80\xba\ttab\n");
}

// Bidirectional controls reorder what a terminal shows after them, and the
// line and paragraph separators break its line: they are escaped as the
// other controls are, in names and in texts.
TEST(LinesOutput, BidirectionalControlsAndSeparatorsReachATerminalOnlyAsEscapes) {
    const struct Case {
        const char* character;
        const char* escape;
    } cases[] = {
        {"\u202E", "\\u202e"}, {"\u202A", "\\u202a"}, {"\u202D", "\\u202d"}, {"\u2066", "\\u2066"},
        {"\u2069", "\\u2069"}, {"\u200E", "\\u200e"}, {"\u200F", "\\u200f"}, {"\u061C", "\\u061c"},
        {"\u2028", "\\u2028"}, {"\u2029", "\\u2029"},
    };
    RunOptions terminal;
    terminal.stdoutTerminal = true;
    terminal.environment = {"NO_COLOR=1"};
    for (const Case& c : cases) {
        TestTree tree;
        const std::string name = std::string("a") + c.character + "txt.exe";
        tree.file(name, std::string("hit ") + c.character + "gnp.exe\n");
        const RunResult shown = RunTool({"*", "hit", tree.root()}, terminal);
        ASSERT_EQ(shown.exitCode, 0) << shown;
        EXPECT_EQ(shown.out,
                  tree.root() + "a" + c.escape + "txt.exe:1:1:hit " + c.escape + "gnp.exe\n")
            << c.escape;
        // To a pipe the bytes stay as they are.
        const RunResult piped = RunTool({"*", "hit", tree.root()});
        EXPECT_EQ(piped.out, tree.path(name) + ":1:1:hit " + c.character + "gnp.exe\n");
    }
    // Characters beside them that only look unusual are shown as they are.
    TestTree tree;
    tree.file("\u05D0\u200D.txt", "hit \u0627\u00A0\n");
    const RunResult shown = RunTool({"*", "hit", tree.root()}, terminal);
    EXPECT_EQ(shown.out, tree.path("\u05D0\u200D.txt") + ":1:1:hit \u0627\u00A0\n");
}

// Every format gives the same bytes on one thread and on several: parts of
// a file with many hits, files among the folders, names only.
TEST(Threads, EveryFormatIsTheSameOnOneThreadAndOnSeveral) {
    TestTree tree;
    WriteLinesOfA(tree.path("many.txt"), 20000);  // several parts of hits
    for (int i = 0; i < 30; ++i) {
        std::string name = "d";
        name += std::to_string(i % 4);
        name += "/f";
        name += std::to_string(i);
        name += ".txt";
        std::string text(static_cast<std::size_t>(i) * 1500, 'x');
        text += "\na line\r\n";
        tree.file(name, text);
    }
    tree.file("named.dat", "a\n");
    const std::string folders = tree.root() + "," + tree.path("named.dat");
    // The jsonl end record holds the time the search took.
    const auto withoutTime = [](std::string out) {
        const std::size_t end = out.rfind("{\"type\":\"end\"");
        return end == std::string::npos ? out : out.substr(0, end);
    };
    const std::vector<std::vector<std::string>> formats = {{"--format", "lines"},
                                                           {"--format", "lines", "--names-only"},
                                                           {"--format", "fnd"},
                                                           {"--format", "jsonl"}};
    for (const std::vector<std::string>& options : formats) {
        std::vector<std::string> one = {"-j", "1"};
        std::vector<std::string> four = {"-j", "4"};
        for (std::vector<std::string>* args : {&one, &four}) {
            for (const std::string& option : options) args->push_back(option);
            args->push_back("*");
            args->push_back("a");
            args->push_back(folders);
        }
        const RunResult a = RunTool(one);
        const RunResult b = RunTool(four);
        ASSERT_EQ(a.exitCode, 0) << a;
        EXPECT_EQ(withoutTime(b.out), withoutTime(a.out)) << ::testing::PrintToString(options);
        EXPECT_EQ(b.err, a.err);
    }
}

// Under a limit of memory that leaves no room for the stacks of many
// threads, or of open files far below what many threads would open, a search
// on several threads runs with what it gets and gives what one thread gives:
// a file large enough to be read in ranges, and a deep tree of folders.
TEST(Threads, UnderResourceLimitsSeveralThreadsGiveWhatOneGives) {
    TestTree tree;
    std::string big;
    while (big.size() < (9 << 20)) {
        big += std::string(4000, 'x');
        big += " needle\n";
    }
    tree.file("a/big.txt", big);
    // A tree seven folders deep, two subfolders in each folder: the walk
    // keeps a descriptor for every level, each scanner one for its file (of
    // two blocks), and the files in flight their folders'.
    const std::string twoBlocks = std::string(40000, 'x') + " needle\n";
    std::vector<std::string> folders = {"b/"};
    for (std::size_t next = 0; next < folders.size(); ++next) {
        for (const char* name : {"f0", "f1", "f2", "f3", "f4", "f5"})
            tree.file(folders[next] + name, twoBlocks);
        if (folders[next].size() < 2 + 3 * 6) {
            folders.push_back(folders[next] + "s0/");
            folders.push_back(folders[next] + "s1/");
        }
    }
    // The end record without its status, which holds the time the search took.
    const auto withoutTime = [](std::string out) {
        const std::size_t end = out.rfind("{\"type\":\"end\"");
        const std::size_t counts = out.find("\"files\"", end == std::string::npos ? 0 : end);
        if (end != std::string::npos && counts != std::string::npos) out.erase(end, counts - end);
        return out;
    };
    struct Case {
        const char* limit;
        bool addressSpace;
    } cases[] = {
        // Room for the tool on one thread (its stack among them), not for
        // the stacks of eight scanners, their range readers and the poster.
        {"ulimit -s 8192 && ulimit -v 48000", true},
        {"ulimit -n 20", false},
    };
    for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's shadow memory needs far more address space.
        if (c.addressSpace) continue;
#endif
        RunOptions options;
        options.prefix = {"/bin/sh", "-c", std::string(c.limit) + " && exec \"$0\" \"$@\""};
        const RunResult one =
            RunTool({"-j", "1", "--format", "jsonl", "*", "needle", tree.root()}, options);
        const RunResult eight =
            RunTool({"-j", "8", "--format", "jsonl", "*", "needle", tree.root()}, options);
        ASSERT_EQ(one.exitCode, 0) << c.limit << ": " << one;
        EXPECT_EQ(eight.exitCode, 0) << c.limit << ": " << eight;
        EXPECT_EQ(eight.err, "") << c.limit;
        const std::size_t end = eight.out.rfind("{\"type\":\"end\"");
        EXPECT_TRUE(withoutTime(eight.out) == withoutTime(one.out))
            << c.limit << ": " << eight.out.size() << " bytes against " << one.out.size()
            << (end == std::string::npos ? std::string() : ", " + eight.out.substr(end));
    }
}

// ---------------------------------------------------------------------------
// Columns

// The numbers that follow each `key` in `text`.
std::vector<std::int64_t> NumbersAfter(const std::string& text, const std::string& key) {
    std::vector<std::int64_t> numbers;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        numbers.push_back(std::stoll(text.substr(at + key.size())));
    return numbers;
}

// Every format gives a hit's column in its line, counted in characters from
// 1, however far into a long line the hit lies; the text stays the kept one.
TEST(Columns, EveryFormatGivesTheHitsColumnInItsLine) {
    TestTree tree;
    const std::vector<testing_support::ColumnCase> cases = testing_support::ColumnCases();
    for (const auto& c : cases)
        tree.file(testing_support::ColumnCaseName(c), testing_support::ColumnCaseBytes(c));
    const RunResult lines = RunTool({"*", "needle", tree.root()});
    const RunResult threads = RunTool({"-j", "3", "*", "needle", tree.root()});
    const RunResult jsonl = RunTool({"--format", "jsonl", "*", "needle", tree.root()});
    const RunResult fnd = RunTool({"--format", "fnd", "--no-path", "*", "needle", tree.root()});
    for (const RunResult* r : {&lines, &threads, &jsonl, &fnd}) ASSERT_EQ(r->exitCode, 0) << *r;
    EXPECT_EQ(threads.out, lines.out);
    for (const auto& c : cases) {
        const std::string name = testing_support::ColumnCaseName(c);
        SCOPED_TRACE(name);
        const std::array<std::int64_t, 2> expected = testing_support::ColumnCaseColumns(c);
        const std::vector<std::int64_t> columns = {expected[0], expected[1]};
        // lines: PATH:LINE:COLUMN:TEXT
        EXPECT_EQ(NumbersAfter(lines.out, tree.path(name) + ":2:"), columns);
        // jsonl: the file's object, one line
        const std::size_t object = jsonl.out.find("\"name\":\"" + name + "\"");
        ASSERT_NE(object, std::string::npos);
        const std::string objectLine =
            jsonl.out.substr(object, jsonl.out.find('\n', object) - object);
        EXPECT_EQ(NumbersAfter(objectLine, "\"column\":"), columns);
        // fnd: the file's line, then its hit lines, line and column in 6 characters each
        const std::size_t fileLine = fnd.out.find("\r\n" + name + " ");
        ASSERT_NE(fileLine, std::string::npos);
        std::size_t at = fnd.out.find("\r\n", fileLine + 2) + 2;
        for (const std::int64_t column : columns) {
            EXPECT_EQ(fnd.out.substr(at, 12),
                      "     2" + std::string(6 - std::to_string(column).size(), ' ') +
                          std::to_string(column));
            at = fnd.out.find("\r\n", at) + 2;
        }
    }
}

// A thread count outside 1 to 64 is a usage error that gives the range,
// never a count quietly taken as another.
TEST(Threads, ACountOutsideTheRangeIsAUsageErrorThatGivesIt) {
    TestTree tree;
    tree.file("a.txt", "hit\n");
    const struct Case {
        std::vector<std::string> option;
        std::string given;  // empty: the count is taken
    } cases[] = {
        {{"-j", "65"}, "65"},       {{"-j", "100"}, "100"},
        {{"--threads=0"}, "0"},     {{"-j", "99999999999999999999"}, "99999999999999999999"},
        {{"-j", "-3"}, "-3"},       {{"-jx"}, "x"},
        {{"-j", "64"}, ""},         {{"-j1"}, ""},
        {{"--threads", "008"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.option;
        args.insert(args.end(), {"*", "hit", tree.root()});
        const RunResult r = RunTool(args);
        const std::string which = ::testing::PrintToString(c.option);
        if (c.given.empty()) {
            EXPECT_EQ(r.exitCode, 0) << which << ": " << r;
            EXPECT_EQ(r.out, tree.path("a.txt") + ":1:1:hit\n") << which;
            continue;
        }
        EXPECT_EQ(r.exitCode, 2) << which << ": " << r;
        EXPECT_EQ(r.out, "") << which;
        EXPECT_EQ(r.err, "deltrove-find: the number of threads must be 1 to 64, not '" + c.given +
                             "'\nTry 'deltrove-find --help'.\n")
            << which;
    }
}

// ---------------------------------------------------------------------------
// Exit statuses and messages

TEST(ExitStatus, ZeroWhenFilesAreListedOneWhenNoneTwoOnErrors) {
    TestTree tree;
    tree.file("a.txt", "hit");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string inStderr;  // empty: stderr stays empty
    } cases[] = {
        {{"*", "hit", tree.root()}, 0, ""},
        {{"--format", "jsonl", "*", "hit", tree.root()}, 0, ""},
        {{"*", "", tree.root()}, 0, ""},
        {{"*", "absent", tree.root()}, 1, ""},
        {{"*.c", "hit", tree.root()}, 1, ""},
        {{"*", "hit", "/no/such"}, 2, "Invalid Path !/no/such"},
        {{"*", "hit", tree.root() + ",/no/such"}, 2, "Invalid Path !/no/such"},
        {{"--german", "*", "hit", "/no/such"}, 2, "Ung\xc3\xbcltiger Pfadname !/no/such"},
        {{"--format", "xml", "*", "hit", tree.root()}, 2, "xml"},
        {{"*", std::string(257, 'x'), tree.root()},
         2,
         "The search text is longer than 256 characters and can never be found !"},
        {{"*", "a\nb", tree.root()},
         2,
         "The search text holds a line break and can never be found !"},
        {{"*"}, 2, "PATTERNS TEXT"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunTool(c.args);
        const std::string which = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << which << ": " << r;
        if (c.inStderr.empty()) {
            EXPECT_EQ(r.err, "") << which;
        } else {
            EXPECT_NE(r.err.find(c.inStderr), std::string::npos) << which << ": " << r.err;
        }
    }
}

// ---------------------------------------------------------------------------
// The output file

// The output grows past the first flush before the walk reaches it, so it
// holds the search text by then; it must not be searched.
TEST(OutputFile, InsideTheSearchedTreeIsNotSearched) {
    struct Case {
        const char* format;
        bool relative;  // given as a name in the working folder, the tree searched as "."
    } cases[] = {{"fnd", false}, {"jsonl", false}, {"fnd", true}, {"jsonl", true}};
    for (const Case& c : cases) {
        TestTree tree;
        std::string many;
        for (int i = 0; i < 30000; ++i) many += "hit\n";
        tree.file("a.txt", many);
        tree.file("zz-out.txt", "hit from an older run\n");
        RunOptions options;
        std::vector<std::string> args = {"--no-path", "--format", c.format, "-o"};
        if (c.relative) {
            options.folder = tree.root();
            args.insert(args.end(), {"zz-out.txt", "*", "hit", "."});
        } else {
            args.insert(args.end(), {tree.path("zz-out.txt"), "*", "hit", tree.root()});
        }
        const RunResult r = RunTool(args, options);
        const std::string which = std::string(c.format) + (c.relative ? " relative" : " absolute");
        EXPECT_EQ(r.exitCode, 0) << which << ": " << r;
        EXPECT_EQ(r.out, "") << which;
        const std::string written = ReadWholeFile(tree.path("zz-out.txt"));
        EXPECT_GT(written.size(), 256u * 1024) << which;
        EXPECT_NE(written.find("a.txt"), std::string::npos) << which;
        EXPECT_EQ(written.find("zz-out.txt"), std::string::npos) << which;
    }
}

TEST(OutputFile, WriteFailuresNameTheFileAndEndWithStatusTwo) {
    TestTree tree;
    tree.file("a.txt", "hit");
    for (const std::string target : {"/dev/full", "/no/such/folder/out.txt"}) {
        const RunResult r = RunTool({"-o", target, "*", "hit", tree.root()});
        EXPECT_EQ(r.exitCode, 2) << target << ": " << r;
        EXPECT_NE(r.err.find("cannot write " + target), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << target;
    }
}

TEST(OutputFile, InAFolderThatMayNotBeWrittenNamesTheFileAndEndsWithStatusTwo) {
    TestTree tree;
    tree.file("a.txt", "hit");
    tree.folder("locked");
    ASSERT_EQ(chmod(tree.path("locked").c_str(), 0555), 0);
    RunOptions options;
    const std::string reason = UnprivilegedPrefix(tree, options.prefix);
    if (!reason.empty()) GTEST_SKIP() << reason;
    const std::string target = tree.path("locked/out.txt");
    const RunResult r = RunTool({"-o", target, "*", "hit", tree.root()}, options);
    EXPECT_EQ(r.exitCode, 2) << r;
    EXPECT_NE(r.err.find("cannot write " + target), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(target));
}

// An output file that the user may not write is refused, as opening it for
// writing refused it, and kept: writing beside it and renaming over it must
// not get round its permissions through a folder the user may write.
TEST(OutputFile, AFileThatMayNotBeWrittenIsRefusedAndKept) {
    TestTree tree;
    tree.file("a.txt", "hit");
    tree.file("out/kept.fnd", "keep me\n");
    RunOptions options;
    const std::string reason = UnprivilegedPrefix(tree, options.prefix);
    if (!reason.empty()) GTEST_SKIP() << reason;
    ASSERT_EQ(chmod(tree.path("out").c_str(), 0777), 0);
    ASSERT_EQ(chmod(tree.path("out/kept.fnd").c_str(), 0444), 0);
    const std::string target = tree.path("out/kept.fnd");
    const RunResult r = RunTool({"-o", target, "*", "hit", tree.root()}, options);
    EXPECT_EQ(r.exitCode, 2) << r;
    EXPECT_NE(r.err.find("cannot write " + target + ": " + std::strerror(EACCES)),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadWholeFile(target), "keep me\n");
}

// A failure while the output is written leaves the file named by -o as it
// was, and no half-written file beside it.
TEST(OutputFile, IsReplacedOnlyWhenComplete) {
    TestTree tree;
    tree.folder("in");
    WriteLinesOfA(tree.path("in/a.txt"), 100000);
    tree.file("out/results.fnd", "old contents\n");
    ASSERT_EQ(chmod(tree.path("out/results.fnd").c_str(), 0640), 0);
    const std::string target = tree.path("out/results.fnd");

    RunOptions limited;
    limited.prefix = FileSizeLimitPrefix(16);
    const RunResult failed = RunTool({"-o", target, "*", "a", tree.path("in")}, limited);
    EXPECT_EQ(failed.exitCode, 2) << failed;
    EXPECT_NE(failed.err.find("cannot write " + target + ": File too large"), std::string::npos)
        << failed.err;
    EXPECT_EQ(ReadWholeFile(target), "old contents\n");
    EXPECT_EQ(NamesIn(tree.path("out")), std::vector<std::string>{"results.fnd"});

    const RunResult done = RunTool({"--format", "fnd", "-o", target, "*", "a", tree.path("in")});
    EXPECT_EQ(done.exitCode, 0) << done;
    const std::string written = ReadWholeFile(target);
    EXPECT_EQ(written.substr(0, 16), "Deltrove results");
    EXPECT_EQ(NamesIn(tree.path("out")), std::vector<std::string>{"results.fnd"});
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file lends its permissions
}

// -o through a symbolic link writes the file the link names, as a shell's
// '>' does, also when that file is not there yet; the link stays a link.
TEST(OutputFile, ASymbolicLinkIsWrittenThroughToItsFileAlsoWhenThatIsMissing) {
    const struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, where it points
        std::string existing;                                    // a file there before, empty: none
        std::string written;                                     // the file that gets the output
    } cases[] = {
        {"a live link", {{"out.txt", "real.txt"}}, "real.txt", "real.txt"},
        {"a dangling link", {{"out.txt", "real.txt"}}, "", "real.txt"},
        {"a dangling link into a folder", {{"out.txt", "sub/real.txt"}}, "", "sub/real.txt"},
        {"a chain of links, the last dangling",
         {{"out.txt", "hop.txt"}, {"hop.txt", "sub/real.txt"}},
         "",
         "sub/real.txt"},
        {"an absolute dangling link", {{"out.txt", "/ABSOLUTE/sub/real.txt"}}, "", "sub/real.txt"},
    };
    for (const Case& c : cases) {
        TestTree tree;
        tree.file("in/a.txt", "hit\n");
        tree.folder("sub");
        if (!c.existing.empty()) tree.file(c.existing, "old contents\n");
        for (const auto& [link, to] : c.links) {
            std::string where = to;
            if (where.rfind("/ABSOLUTE/", 0) == 0) where = tree.path(where.substr(10));
            ASSERT_EQ(symlink(where.c_str(), tree.path(link).c_str()), 0) << link;
        }
        const RunResult r =
            RunTool({"--no-head", "-o", tree.path("out.txt"), "*", "hit", tree.path("in")});
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r;
        const std::string written = ReadWholeFile(tree.path(c.written));
        EXPECT_NE(written.find("a.txt"), std::string::npos) << c.name << ": " << written;
        for (const auto& [link, to] : c.links) {
            struct stat st;
            ASSERT_EQ(lstat(tree.path(link).c_str(), &st), 0) << c.name;
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name << ": " << link << " is no link any more";
        }
    }
}

// A link that leads nowhere a file can be made, or round in a loop, is an
// error that names the file and leaves every link as it was.
TEST(OutputFile, ALinkThatCannotBeWrittenThroughIsAnErrorAndStays) {
    const struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;
        std::string reason;
    } cases[] = {
        {"into a missing folder", {{"out.txt", "nothere/real.txt"}}, std::strerror(ENOENT)},
        {"a loop", {{"out.txt", "loop.txt"}, {"loop.txt", "out.txt"}}, std::strerror(ELOOP)},
    };
    for (const Case& c : cases) {
        TestTree tree;
        tree.file("in/a.txt", "hit\n");
        for (const auto& [link, to] : c.links)
            ASSERT_EQ(symlink(to.c_str(), tree.path(link).c_str()), 0) << link;
        const std::string target = tree.path("out.txt");
        const RunResult r = RunTool({"-o", target, "*", "hit", tree.path("in")});
        EXPECT_EQ(r.exitCode, 2) << c.name << ": " << r;
        EXPECT_NE(r.err.find("cannot write " + target + ": " + c.reason), std::string::npos)
            << c.name << ": " << r.err;
        for (const auto& [link, to] : c.links) {
            std::error_code error;
            EXPECT_EQ(std::filesystem::read_symlink(tree.path(link), error), to) << c.name;
        }
    }
}

// A file whose hits arrive in parts comes out the same on every kind of
// output: its line, which shows the count of all hits, still comes first.
TEST(FndOutput, AFileInPartsIsTheSameOnAPipeAFileAndOutputFile) {
    TestTree tree;
    tree.folder("in");
    WriteLinesOfA(tree.path("in/a.txt"), 20000);  // several parts of hits
    tree.file("in/b.txt", "a\n");
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, {"--no-hit-count"}, {"--names-only"}, {"--no-head"}}) {
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"--format", "fnd", "--no-path", "*", "a", tree.path("in")});
        const RunResult piped = RunTool(args);
        ASSERT_EQ(piped.exitCode, 0) << piped;

        std::vector<std::string> toFile = {"-o", tree.path("out.fnd")};
        toFile.insert(toFile.end(), args.begin(), args.end());
        const RunResult written = RunTool(toFile);
        ASSERT_EQ(written.exitCode, 0) << written;
        EXPECT_EQ(ReadWholeFile(tree.path("out.fnd")), piped.out)
            << ::testing::PrintToString(extra);

        // Standard output redirected to a file that already holds a line:
        // the tool starts writing behind it.
        RunOptions redirected;
        redirected.prefix = {
            "/bin/sh", "-c",
            "{ printf 'before\\n'; exec \"$0\" \"$@\"; } > " + tree.path("redirected.fnd")};
        const RunResult viaShell = RunTool(args, redirected);
        ASSERT_EQ(viaShell.exitCode, 0) << viaShell;
        EXPECT_EQ(ReadWholeFile(tree.path("redirected.fnd")), "before\n" + piped.out)
            << ::testing::PrintToString(extra);
        if (extra.empty()) {
            EXPECT_NE(piped.out.find(Column("a.txt", 30) + "20000 "), std::string::npos);
        }
    }
}

// The hit lines of a file in parts wait in a scratch file when the output
// cannot be changed later; a scratch file that cannot take them is an error.
TEST(FndOutput, HitLinesThatCannotBeKeptAreAnErrorNotALoss) {
    TestTree tree;
    tree.folder("in");
    WriteLinesOfA(tree.path("in/a.txt"), 1'000'000);  // about 15 MB of hit lines
    tree.folder("scratch");
    RunOptions options;
    options.environment = {"TMPDIR=" + tree.path("scratch")};
    options.keepTail = 64;
    const RunResult kept =
        RunTool({"--format", "fnd", "--no-head", "*", "a", tree.path("in")}, options);
    EXPECT_EQ(kept.exitCode, 0) << kept;
    // The folder's empty line, the file line, every hit line.
    EXPECT_EQ(kept.outBytes, 2 + 30 + 6 + 8 + 20 + 20 + 2 + 1'000'000 * 15);
    EXPECT_EQ(kept.out.substr(kept.out.size() - 15), "******     1a\r\n");

    options.prefix = FileSizeLimitPrefix(64);
    const RunResult lost =
        RunTool({"--format", "fnd", "--no-head", "*", "a", tree.path("in")}, options);
    EXPECT_EQ(lost.exitCode, 2) << lost;
    EXPECT_NE(lost.err.find("cannot keep the hit lines of a file in " + tree.path("scratch") +
                            ": File too large"),
              std::string::npos)
        << lost.err;
    EXPECT_TRUE(NamesIn(tree.path("scratch")).empty());
}

// ---------------------------------------------------------------------------
// A reader that goes away, and Ctrl+C

// The output is many times what a pipe holds, so the tool writes again after
// the reader has gone; it stops without a message.
TEST(ClosedPipe, ToolEndsQuietlyWhenTheReaderLeavesAfterOneLine) {
    TestTree tree;
    std::string hits;
    for (int i = 0; i < 200; ++i) hits += "hit\n";
    for (int i = 0; i < 2000; ++i) tree.file("tree/f" + std::to_string(i) + ".txt", hits);
    tree.folder("one");
    WriteLinesOfA(tree.path("one/big.txt"), 2'000'000);
    struct Case {
        const char* format;
        std::string text;
        std::string folder;
    } cases[] = {
        {"fnd", "hit", tree.path("tree")},
        {"jsonl", "hit", tree.path("tree")},
        {"lines", "hit", tree.path("tree")},
        {"fnd", "a", tree.path("one")},  // one file whose hits come in parts
        {"jsonl", "a", tree.path("one")},
        {"lines", "a", tree.path("one")},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.closeAfterFirstLine = true;
        const RunResult r = RunTool({"--format", c.format, "*", c.text, c.folder}, options);
        const std::string which = std::string(c.format) + " " + c.folder;
        EXPECT_EQ(r.signal, 0) << which;
        EXPECT_EQ(r.exitCode, 0) << which << ": " << r;
        EXPECT_EQ(r.err, "") << which;
        EXPECT_FALSE(r.out.empty()) << which;
    }
}

// An output that cannot take the results stops the search at once, before
// it reads on: after the one hit here comes a sparse file of 1 TiB, which
// would take many minutes to read. Both a full device and a reader that
// takes the first line and goes are noticed before the search reaches it.
TEST(ClosedPipe, AFullDeviceOrAReaderThatLeavesStopsTheSearchAtOnce) {
    TestTree tree;
    tree.file("a.txt", "hit\n");
    const std::string reason =
        MakeSparseFile(tree.path("huge.bin"), std::int64_t{1} << 40, "no hit here");
    if (!reason.empty()) GTEST_SKIP() << reason;
    for (const char* format : {"fnd", "jsonl", "lines"}) {
        const RunResult full =
            RunTool({"--format", format, "-o", "/dev/full", "*", "hit", tree.root()});
        EXPECT_EQ(full.exitCode, 2) << format << ": " << full;
        EXPECT_NE(full.err.find("cannot write /dev/full"), std::string::npos) << full.err;

        RunOptions options;
        options.closeAfterFirstLine = true;
        const RunResult gone = RunTool({"--format", format, "*", "hit", tree.root()}, options);
        EXPECT_EQ(gone.signal, 0) << format;
        EXPECT_EQ(gone.exitCode, 0) << format << ": " << gone;
        EXPECT_EQ(gone.err, "") << format;
    }
}

TEST(Interrupt, CtrlCEndsTheSearchAndTheOutputCleanly) {
    TestTree tree;
    tree.file("a.txt", "needle\n");
    const std::string huge = tree.path("huge.bin");
    const std::string reason = MakeSparseFile(huge, std::int64_t{1} << 40, "no hit here");
    if (!reason.empty()) GTEST_SKIP() << reason;
    bool interrupted = false;
    RunOptions options;
    options.whileRunning = [&](pid_t pid) {
        if (WaitUntilOpen(pid, huge)) interrupted = kill(pid, SIGINT) == 0;
    };
    // One thread: the huge file is opened only once a.txt is done, which is
    // the moment the signal is sent. (On several threads a file behind it may
    // be opened first; what is then posted is still a prefix of the whole.)
    const RunResult r =
        RunTool({"-j", "1", "--format", "jsonl", "*", "needle", tree.root()}, options);
    ASSERT_TRUE(interrupted) << "the tool never opened " << huge;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 128 + SIGINT) << r;
    EXPECT_EQ(r.err, "deltrove-find: Search aborted !\n");
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "{\"type\":\"folder\",\"folder\":\"" + tree.root() + "\"}");
    EXPECT_EQ(lines[1].rfind("{\"type\":\"file\",\"path\":\"" + tree.path("a.txt") + "\"", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2],
              "{\"type\":\"end\",\"status\":\"Search aborted !\",\"files\":1,\"hits\":1,"
              "\"errors\":0}");
    EXPECT_EQ(r.out.back(), '\n');
}

// Either signal ends the search with its status and the message; an output
// file is left as it was, since the search did not end.
TEST(Interrupt, SignalsGiveTheirStatusAndKeepTheOutputFile) {
    TestTree tree;
    tree.file("a.txt", "needle\n");
    const std::string huge = tree.path("huge.bin");
    const std::string reason = MakeSparseFile(huge, std::int64_t{1} << 40, "no hit here");
    if (!reason.empty()) GTEST_SKIP() << reason;
    tree.file("out/old.fnd", "old results\n");
    struct Case {
        int signal;
        bool toFile;
    } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGINT, true}};
    for (const Case& c : cases) {
        bool interrupted = false;
        RunOptions options;
        options.whileRunning = [&](pid_t pid) {
            if (WaitUntilOpen(pid, huge)) interrupted = kill(pid, c.signal) == 0;
        };
        // One thread, so that a.txt is done once the huge file is open.
        std::vector<std::string> args = {"-j", "1", "--format", "fnd", "*", "needle", tree.root()};
        if (c.toFile) args.insert(args.begin(), {"-o", tree.path("out/old.fnd")});
        const RunResult r = RunTool(args, options);
        const std::string which = std::to_string(c.signal) + (c.toFile ? " to a file" : "");
        ASSERT_TRUE(interrupted) << which;
        EXPECT_EQ(r.exitCode, 128 + c.signal) << which << ": " << r;
        EXPECT_EQ(r.err, "deltrove-find: Search aborted !\n") << which;
        if (c.toFile) {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(ReadWholeFile(tree.path("out/old.fnd")), "old results\n");
            EXPECT_EQ(NamesIn(tree.path("out")), std::vector<std::string>{"old.fnd"});
        } else {
            EXPECT_NE(r.out.find("     1     1needle\r\n"), std::string::npos)
                << which << ": " << r.out;
        }
    }
}

// A file that cannot be read is listed with its error hit, which the end
// record counts apart from the places found.
TEST(JsonlOutput, EndRecordCountsErrorHitsApart) {
    TestTree tree;
    tree.file("a.txt", "hit hit\n");
    tree.file("locked.txt", "hit\n");
    ASSERT_EQ(chmod(tree.path("locked.txt").c_str(), 0), 0);
    RunOptions options;
    const std::string reason = UnprivilegedPrefix(tree, options.prefix);
    if (!reason.empty()) GTEST_SKIP() << reason;
    const RunResult r = RunTool({"--format", "jsonl", "*", "hit", tree.root()}, options);
    ASSERT_EQ(r.exitCode, 2) << r;  // the unread file leaves the search incomplete
    EXPECT_NE(r.out.find("\"text\":\"Error during Reading !\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(",\"files\":2,\"hits\":2,\"errors\":1}\n"), std::string::npos) << r.out;
}

// ---------------------------------------------------------------------------
// Memory

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SanitizedBuild = true;  // the tool carries the sanitizer's own memory
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SanitizedBuild = true;
#else
constexpr bool SanitizedBuild = false;
#endif
#else
constexpr bool SanitizedBuild = false;
#endif

class HugeHitList : public ::testing::TestWithParam<const char*> {};

// Ten million hits in one file stream through the tool in parts: its peak
// memory stays far below what the hit list itself would take.
TEST_P(HugeHitList, TenMillionHitsKeepThePeakMemoryUnder64MB) {
    if (SanitizedBuild) GTEST_SKIP() << "a sanitizer build measures the sanitizer's memory";
    TestTree tree;
    WriteLinesOfA(tree.path("a.txt"), 10'000'000);
    RunOptions options;
    options.keepTail = 4096;
    const RunResult r = RunTool({"--format", GetParam(), "*", "a", tree.root()}, options);
    ASSERT_EQ(r.exitCode, 0) << r;
    EXPECT_LT(r.maxRssKb, 64 * 1024);
    const std::string format = GetParam();
    if (format == "jsonl") {
        EXPECT_NE(r.out.find("\"line\":10000000,\"column\":1,\"start\":0,\"end\":1,"
                             "\"offset\":19999998,\"text\":\"a\"}]}\n{\"type\":\"end\""),
                  std::string::npos)
            << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
        EXPECT_NE(r.out.find("\"files\":1,\"hits\":10000000,\"errors\":0}\n"), std::string::npos);
    } else {
        // The last hit lines: line numbers of more than six digits show as '*'.
        EXPECT_EQ(r.out.substr(r.out.size() - 30), "******     1a\r\n******     1a\r\n");
        EXPECT_GT(r.outBytes, 10'000'000 * 15);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HugeHitList, ::testing::Values("fnd", "jsonl"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
