// Deltro.cfg on disk: where it is read and written, read problems and their
// messages, writes that fail without harming the old file, and the main
// form's corner kept on the desktop.
#include "core/settings/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "core/settings/settings_text.h"
#include "search/test_tree.h"
#include "settings/settings_test_support.h"

namespace {

namespace fs = std::filesystem;

using settings::CQsConfig;
using settings::Rect;
using settings::SettingsLocations;
using testing_support::MakeConfig;
using testing_support::Reports;
using testing_support::TestTree;

// The four numbers are left, top, right and bottom edges, not a corner and a size; the right and
// bottom edges already lie outside.
constexpr Rect Desktop{0, 0, 1920, 1080};

// Binary mode keeps the CRLF line ends, which the byte-for-byte comparisons depend on. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Golden() {
    return ReadBytes(std::string(DELTROVE_SETTINGS_FIXTURES) + "/Deltro.cfg");
}

// The smallest text that is accepted: the QSCONFIG line, without which the reader refuses the
// file, and a language number that tells a test which of several files was read.
std::string SettingsWithLanguage(int language) {
    return "QSCONFIG\r\nLanguage=" + std::to_string(language) + "\r\n";
}

// Names in `folder` other than the ones given: leftovers of a write.
std::vector<std::string> OtherNames(const std::string& folder,
                                    std::initializer_list<std::string> known) {
    // The folder is listed in no particular order, so callers check whether the result is empty
    // and do not compare it with a list.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) names.push_back(name);
    }
    return names;
}

// Runs `work` in a child process, so that limits it sets stay there, and
// returns what it reported; std::nullopt when the child failed. With
// `unprivileged` the child runs without root's power to ignore permissions
// (as user nobody when the tests run as root).
std::optional<std::vector<std::string>> RunInChild(
    bool unprivileged, const std::function<void(const settings::ReportMessage&)>& work) {
    // The pipe is the way back from the child: fork gives it a copy of the memory, so nothing that
    // `work` changes in captured objects is seen by the parent. A test must report whatever it
    // wants to check. Files on disk are shared and can be checked directly afterwards.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // The group is given up before the user, because a process that is no longer root may not
        // change its group. 65534 is the usual number of nobody. When the tests already run as an
        // ordinary user, nothing has to be dropped.
        if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            // _exit ends the child without running exit handlers or flushing output buffers copied
            // from the parent, which would otherwise print or clean up twice.
            _exit(3);
        }
        // A line end marks the end of each message, so a message must not contain one itself, or
        // the parent would split it in two.
        work([fd = pipeFds[1]](const std::string& message) {
            const std::string line = message + "\n";
            if (write(fd, line.data(), line.size()) < 0) _exit(4);
        });
        // Without this the child would return into the test and carry on as a second copy of the
        // test program.
        _exit(0);
    }
    // The parent must close its own copy of the write end; otherwise the read loop would wait for
    // ever, since the end of the data comes when no writer is left.
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    // The pipe is emptied before waitpid. In the other order, a child blocked on a full pipe and a
    // parent waiting for its exit would hold each other up.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // An end by a signal counts as failure, as do the exit codes 3 and 4 above and any code that
    // `work` itself exits with.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    std::vector<std::string> messages;
    // Cuts the output at the line ends: "a\nb\n" gives "a" and "b". Since a complete message ends
    // in a line end, no empty last entry arises.
    for (std::size_t pos = 0; pos < output.size();) {
        const std::size_t end = output.find('\n', pos);
        messages.push_back(output.substr(pos, end - pos));
        pos = end + 1;
    }
    return messages;
}

// Three folders standing for the current, per-user and program folders.
class SettingsPlaces : public testing::Test {
protected:
    // The current and program folders are made, but config/deltrove is not, so that a test can see
    // a write create it. The order of the three paths is current, per-user, program.
    SettingsPlaces() {
        tree.folder("cwd");
        tree.folder("program");
        locations = {tree.path("cwd/"), tree.path("config/deltrove/"), tree.path("program/")};
    }

    TestTree tree;
    SettingsLocations locations;
    Reports reports;
};

struct ReadPlaceCase {
    const char* name;
    bool inCurrent, inUser, inProgram;
    int expectedLanguage;  // 0 current, 1 user, 2 program, -1 none
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it, a failing
// case would be shown as raw bytes.
void PrintTo(const ReadPlaceCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam has testing::Test as a base of its
// own, so combining it with SettingsPlaces would give the class two of them.
class SettingsReadPlace : public SettingsPlaces,
                          public testing::WithParamInterface<ReadPlaceCase> {};

// Each file carries a different language number, so the language after reading shows which place
// won. With no file at all the language stays at -1, nothing counts as loaded, and no message
// appears: a missing file is no error.
TEST_P(SettingsReadPlace, CurrentFolderThenPerUserFolderThenProgramFolder) {
    const ReadPlaceCase& c = GetParam();
    if (c.inCurrent) tree.file("cwd/Deltro.cfg", SettingsWithLanguage(0));
    if (c.inUser) tree.file("config/deltrove/Deltro.cfg", SettingsWithLanguage(1));
    if (c.inProgram) tree.file("program/Deltro.cfg", SettingsWithLanguage(2));
    auto config = MakeConfig();
    settings::ReadSettings(*config, locations, Desktop, reports.callback());
    EXPECT_EQ(config->Language(), c.expectedLanguage);
    EXPECT_EQ(config->SettingsLoaded(), c.expectedLanguage >= 0 ? 1 : 0);
    EXPECT_TRUE(reports.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsReadPlace,
                         testing::Values(ReadPlaceCase{"all_three", true, true, true, 0},
                                         ReadPlaceCase{"user_and_program", false, true, true, 1},
                                         ReadPlaceCase{"program_only", false, false, true, 2},
                                         ReadPlaceCase{"current_only", true, false, false, 0},
                                         ReadPlaceCase{"none", false, false, false, -1}),
                         [](const testing::TestParamInfo<ReadPlaceCase>& info) {
                             // GoogleTest makes this part of the test's name, so the case names
                             // must be unique and consist of letters, digits and underscores.
                             return info.param.name;
                         });

TEST_F(SettingsPlaces, AFolderNamedLikeTheFileIsPassedOver) {
    // A folder of this name exists in the first place searched, so a mere check for existence
    // would stop there and miss the program folder's file.
    tree.folder("cwd/Deltro.cfg");
    tree.file("program/Deltro.cfg", SettingsWithLanguage(2));
    auto config = MakeConfig();
    settings::ReadSettings(*config, locations, Desktop, reports.callback());
    EXPECT_EQ(config->Language(), 2);
}

TEST_F(SettingsPlaces, WritesToThePerUserFolderMadeOnFirstUse) {
    auto config = MakeConfig();
    // Makes sure that the folder found later was created by WriteSettings and not by the fixture.
    ASSERT_FALSE(fs::exists(tree.path("config")));
    ASSERT_TRUE(settings::WriteSettings(*config, locations, reports.callback()));
    EXPECT_EQ(ReadBytes(tree.path("config/deltrove/Deltro.cfg")),
              settings::FormatSettingsText(*config));
    EXPECT_FALSE(fs::exists(tree.path("cwd/Deltro.cfg")));
    EXPECT_TRUE(reports.messages.empty());
}

TEST_F(SettingsPlaces, SaveActDirWritesToTheCurrentFolderAndIsReadBackFromThere) {
    auto config = MakeConfig();
    config->SetSaveActDir(1);
    config->SetLanguage(1);
    ASSERT_TRUE(settings::WriteSettings(*config, locations, reports.callback()));
    EXPECT_TRUE(fs::exists(tree.path("cwd/Deltro.cfg")));
    // The per-user folder is not even created when the write goes elsewhere.
    EXPECT_FALSE(fs::exists(tree.path("config")));
    auto next = MakeConfig();
    settings::ReadSettings(*next, locations, Desktop, reports.callback());
    EXPECT_EQ(next->Language(), 1);
    // The flag travels in the file itself, so the next session keeps writing to the current
    // folder.
    EXPECT_EQ(next->SaveActDir(), 1);
}

// Reading and writing choose their places separately. With the flag off, language 1 goes to the
// per-user file, but the current folder is searched first, so the next read still finds the
// untouched file with language 0.
TEST_F(SettingsPlaces, AFileInTheCurrentFolderIsStillReadAfterSaveActDirIsOff) {
    tree.file("cwd/Deltro.cfg", SettingsWithLanguage(0));
    auto config = MakeConfig();
    settings::ReadSettings(*config, locations, Desktop, reports.callback());
    config->SetLanguage(1);
    ASSERT_TRUE(settings::WriteSettings(*config, locations, reports.callback()));
    EXPECT_EQ(ReadBytes(tree.path("cwd/Deltro.cfg")), SettingsWithLanguage(0));
    auto next = MakeConfig();
    settings::ReadSettings(*next, locations, Desktop, reports.callback());
    EXPECT_EQ(next->Language(), 0);
}

// ReadSettings may move the main form's corner, so identical bytes also require the fixture's
// corner to lie on Desktop. The second write shows that writing leaves the settings in memory as
// they were.
TEST_F(SettingsPlaces, ReadThenWriteOnDiskReproducesTheFileByteForByte) {
    tree.file("config/deltrove/Deltro.cfg", Golden());
    auto config = MakeConfig();
    settings::ReadSettings(*config, locations, Desktop, reports.callback());
    ASSERT_TRUE(settings::WriteSettings(*config, locations, reports.callback()));
    EXPECT_EQ(ReadBytes(tree.path("config/deltrove/Deltro.cfg")), Golden());
    ASSERT_TRUE(settings::WriteSettings(*config, locations, reports.callback()));
    EXPECT_EQ(ReadBytes(tree.path("config/deltrove/Deltro.cfg")), Golden());
    EXPECT_TRUE(reports.messages.empty());
}

TEST_F(SettingsPlaces, AWrongFirstLineIsReportedAndTheDefaultsStay) {
    tree.file("cwd/Deltro.cfg", "[settings]\r\nLanguage=1\r\n");
    auto config = MakeConfig();
    settings::ReadSettings(*config, locations, Desktop, reports.callback());
    // The texts are compared character by character, so a change to the wording or spacing of a
    // message breaks these tests.
    EXPECT_EQ(reports.messages, std::vector<std::string>{"Deltro.cfgis no Deltrove-Config-File !"});
    EXPECT_EQ(config->Language(), -1);
    EXPECT_EQ(config->SettingsLoaded(), 0);
}

TEST_F(SettingsPlaces, AFileTooBigToBeOursCannotBeOpened) {
    tree.file("cwd/Deltro.cfg", SettingsWithLanguage(1));
    // truncate lengthens the file here, to 65 MiB of mostly zero bytes. The beginning stays a
    // valid settings text, so the refusal must come from the size.
    ASSERT_EQ(truncate(tree.path("cwd/Deltro.cfg").c_str(), 65 * 1024 * 1024), 0);
    auto config = MakeConfig();
    settings::ReadSettings(*config, locations, Desktop, reports.callback());
    EXPECT_EQ(reports.messages, std::vector<std::string>{"Couldn't open Deltro.cfg!"});
    EXPECT_EQ(config->Language(), -1);
}

TEST_F(SettingsPlaces, AnUnreadableFileCannotBeOpened) {
    tree.file("cwd/Deltro.cfg", SettingsWithLanguage(1));
    // Mode 0 shuts out the owner too, but not root, hence the unprivileged child. The folders
    // above are opened to others so that the child can reach the file and it is the file itself
    // that refuses.
    ASSERT_EQ(chmod(tree.path("cwd/Deltro.cfg").c_str(), 0), 0);
    ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.path("cwd").c_str(), 0755), 0);
    const auto messages = RunInChild(true, [this](const settings::ReportMessage& report) {
        auto config = MakeConfig();
        settings::ReadSettings(*config, locations, Desktop, report);
        // The child's settings are out of the parent's reach, so a wrong result is turned into an
        // additional message that makes the comparison fail.
        if (config->Language() != -1) report("language changed");
    });
    if (!messages) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(*messages, std::vector<std::string>{"Couldn't open Deltro.cfg!"});
}

TEST_F(SettingsPlaces, ReadingKeepsTheMainFormOnTheDesktopAndRebuildsBrushes) {
    // The colour numbers are pairs of foreground and background: slots 0 and 1 have background 4,
    // slot 2 has 15. Slot 1 therefore shares slot 0's background and slot 2 does not, which holds
    // only if the comparison was redone after reading.
    tree.file("cwd/Deltro.cfg",
              "QSCONFIG\r\nMainWnd=-500,-20,86,181\r\nColorTable=0,4,0,4,0,15,\r\n");
    auto config = MakeConfig();
    settings::ReadSettings(*config, locations, Rect{0, 0, 1024, 768}, reports.callback());
    // The corner's -500 and -20 become 0, while the other two numbers, 86 and 181, are left alone.
    EXPECT_EQ(config->MainWnd(), (Rect{0, 0, 86, 181}));
    EXPECT_TRUE(config->SameBackground(1));
    EXPECT_FALSE(config->SameBackground(2));
}

TEST_F(SettingsPlaces, AWrongFirstLineFromMemoryIsReportedToo) {
    auto config = MakeConfig();
    settings::ReadSettingsFromText(*config, "nothing of ours", Desktop, reports.callback());
    EXPECT_EQ(reports.messages, std::vector<std::string>{"Deltro.cfgis no Deltrove-Config-File !"});
}

// Saves and restores the current folder and XDG_CONFIG_HOME around a test.
class SettingsDefaultPlaces : public testing::Test {
protected:
    // The old values are noted before anything is changed. Both the current folder and the
    // environment belong to the whole process, so a change left behind would reach later tests.
    void SetUp() override {
        oldFolder_ = fs::current_path();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv.
        if (old != nullptr) oldConfigHome_ = old;
        tree.folder("cwd");
        fs::current_path(tree.path("cwd"));
        setenv("XDG_CONFIG_HOME", tree.path("xdg").c_str(), 1);
    }
    void TearDown() override {
        // Leaves the temporary folder while it still exists: TearDown runs before the members,
        // `tree` among them, are destroyed.
        fs::current_path(oldFolder_);
        // An unset variable and an empty one are kept apart: the optional stays empty only if the
        // variable was not set, and then it is removed again.
        if (oldConfigHome_) {
            setenv("XDG_CONFIG_HOME", oldConfigHome_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }

    TestTree tree;
    Reports reports;

private:
    fs::path oldFolder_;
    std::optional<std::string> oldConfigHome_;
};

TEST_F(SettingsDefaultPlaces, PerUserFolderIsUnderXdgConfigHome) {
    auto config = MakeConfig();
    config->SetLanguage(0);
    // This overload takes no locations and works them out from the process, which is why the
    // fixture changes the environment and the current folder.
    ASSERT_TRUE(settings::WriteSettings(*config, reports.callback()));
    EXPECT_TRUE(fs::exists(tree.path("xdg/deltrove/Deltro.cfg")));
    EXPECT_FALSE(fs::exists(tree.path("cwd/Deltro.cfg")));
    auto next = MakeConfig();
    settings::ReadSettings(*next, Desktop, reports.callback());
    EXPECT_EQ(next->Language(), 0);
}

TEST_F(SettingsDefaultPlaces, SaveActDirUsesTheProcesssCurrentFolder) {
    auto config = MakeConfig();
    config->SetSaveActDir(1);
    config->SetLanguage(1);
    ASSERT_TRUE(settings::WriteSettings(*config, reports.callback()));
    EXPECT_TRUE(fs::exists(tree.path("cwd/Deltro.cfg")));
    EXPECT_FALSE(fs::exists(tree.path("xdg/deltrove/Deltro.cfg")));
    auto next = MakeConfig();
    settings::ReadSettings(*next, Desktop, reports.callback());
    EXPECT_EQ(next->Language(), 1);
}

TEST_F(SettingsDefaultPlaces, APerUserFolderUnderAFileIsAnInvalidPath) {
    // A plain file stands where a folder is needed, so xdg/deltrove cannot be created. The write
    // must give up with the bad-path message and leave that file as it was.
    tree.file("xdg", "a file, not a folder");
    auto config = MakeConfig();
    EXPECT_FALSE(settings::WriteSettings(*config, reports.callback()));
    EXPECT_EQ(reports.messages, std::vector<std::string>{"Path Invalid for qs.config !"});
    EXPECT_EQ(ReadBytes(tree.path("xdg")), "a file, not a folder");
}

TEST_F(SettingsPlaces, AReadOnlyFolderKeepsTheOldFileAndReportsAccessDenied) {
    tree.file("cwd/Deltro.cfg", Golden());
    ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
    // Mode 0555 lets the folder be entered and listed, but no name can be created, replaced or
    // removed in it.
    ASSERT_EQ(chmod(tree.path("cwd").c_str(), 0555), 0);
    const auto messages = RunInChild(true, [this](const settings::ReportMessage& report) {
        auto config = MakeConfig();
        config->SetSaveActDir(1);
        config->SetLanguage(1);
        // A write that succeeds adds "written" to the messages, so the comparison below fails even
        // if no error was reported.
        if (settings::WriteSettings(*config, locations, report)) report("written");
    });
    if (!messages) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(*messages, std::vector<std::string>{"Access denied during writing qs.config ! "});
    // The files are checked by the parent, after the child has ended, since both see the same
    // disk.
    EXPECT_EQ(ReadBytes(tree.path("cwd/Deltro.cfg")), Golden());
    EXPECT_TRUE(OtherNames(tree.path("cwd"), {"Deltro.cfg"}).empty());
}

TEST_F(SettingsPlaces, AWriteCutShortKeepsTheOldFileAndLeavesNothingBehind) {
    tree.file("cwd/Deltro.cfg", Golden());
    // Privileges need not be dropped here, because the size limit holds for root as well. A child
    // that fails is therefore a test failure and not a reason to skip.
    const auto messages = RunInChild(false, [this](const settings::ReportMessage& report) {
        // The file-size limit makes the write fail part of the way through.
        signal(SIGXFSZ, SIG_IGN);
        // No file may grow beyond 100 bytes. By default, passing the limit ends the process with
        // SIGXFSZ; with the signal ignored, the write returns an error that can be reported. The
        // pipe is not a regular file, so the messages still get through.
        const rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(5);
        auto config = MakeConfig();
        config->SetSaveActDir(1);
        for (int i = 0; i < 20; ++i) config->AddToList(settings::HistoryKind::Dirs, "/x");
        if (settings::WriteSettings(*config, locations, report)) report("written");
    });
    ASSERT_TRUE(messages);
    EXPECT_EQ(*messages, std::vector<std::string>{"Unspecified error during writing qs.config ! "});
    EXPECT_EQ(ReadBytes(tree.path("cwd/Deltro.cfg")), Golden());
    EXPECT_TRUE(OtherNames(tree.path("cwd"), {"Deltro.cfg"}).empty());
}

TEST_F(SettingsPlaces, AFolderInTheFilesPlaceStaysAndNothingIsLeftBehind) {
    // The folder in the file's place holds a file, so it can be neither overwritten like a file
    // nor silently replaced as an empty folder.
    tree.file("cwd/Deltro.cfg/keep", "x");
    auto config = MakeConfig();
    config->SetSaveActDir(1);
    EXPECT_FALSE(settings::WriteSettings(*config, locations, reports.callback()));
    EXPECT_EQ(reports.messages,
              std::vector<std::string>{"Unspecified error during writing qs.config ! "});
    EXPECT_EQ(ReadBytes(tree.path("cwd/Deltro.cfg/keep")), "x");
    EXPECT_TRUE(OtherNames(tree.path("cwd"), {"Deltro.cfg"}).empty());
}

TEST_F(SettingsPlaces, ReplacingKeepsTheOldPermissionsAndANewFileIsPrivate) {
    auto config = MakeConfig();
    config->SetSaveActDir(1);
    ASSERT_TRUE(settings::WriteSettings(*config, locations, reports.callback()));
    struct stat st;
    ASSERT_EQ(stat(tree.path("cwd/Deltro.cfg").c_str(), &st), 0);
    // The mask removes the file type bits, leaving the permissions to compare: owner read and
    // write for a new file, and below 0640, which must survive the second write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(chmod(tree.path("cwd/Deltro.cfg").c_str(), 0640), 0);
    ASSERT_TRUE(settings::WriteSettings(*config, locations, reports.callback()));
    ASSERT_EQ(stat(tree.path("cwd/Deltro.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SettingsPlaces, ALinkInTheFilesPlaceKeepsPointingAtTheReplacedFile) {
    tree.file("program/real.cfg", SettingsWithLanguage(0));
    // The link and its target lie in different folders. Replacing the link by name would leave
    // real.cfg with its old content, so the test checks both that the link is still there and that
    // the target has the new text.
    ASSERT_EQ(symlink(tree.path("program/real.cfg").c_str(), tree.path("cwd/Deltro.cfg").c_str()),
              0);
    auto config = MakeConfig();
    config->SetSaveActDir(1);
    config->SetLanguage(1);
    ASSERT_TRUE(settings::WriteSettings(*config, locations, reports.callback()));
    EXPECT_TRUE(fs::is_symlink(tree.path("cwd/Deltro.cfg")));
    EXPECT_EQ(ReadBytes(tree.path("program/real.cfg")), settings::FormatSettingsText(*config));
}

TEST(SettingsWriteMessages, EachCauseHasItsMessage) {
    using platform::FileErrorCause;
    // Pairs each cause with its exact text, including the blank at the end of some and the double
    // blank in one. The row for none is the general message without a particular cause.
    const std::pair<FileErrorCause, std::string> rows[] = {
        {FileErrorCause::badPath, "Path Invalid for qs.config !"},
        {FileErrorCause::generic, "Unspecified error during writing qs.config ! "},
        {FileErrorCause::fileNotFound, "File not found  during writing qs.config ! "},
        {FileErrorCause::tooManyOpenFiles, "Too many open files during writing qs.config ! "},
        {FileErrorCause::accessDenied, "Access denied during writing qs.config ! "},
        {FileErrorCause::invalidFile, "Invalid File handle used !"},
        {FileErrorCause::diskFull, "Disk Full !"},
        {FileErrorCause::none, "Error during writing qs.config !"},
    };
    for (const auto& [cause, message] : rows) {
        EXPECT_EQ(settings::WriteErrorMessage(cause), message) << message;
    }
}

struct OnScreenCase {
    const char* name;
    Rect desktop;
    Rect before;
    Rect after;
};

void PrintTo(const OnScreenCase& c, std::ostream* out) {
    *out << c.name;
}

class MainWndOnScreen : public testing::TestWithParam<OnScreenCase> {};

// CheckMainWndOnScreen is called directly, without a file, so that a case depends on nothing but
// the desktop and the rectangle.
TEST_P(MainWndOnScreen, KeepsTheTopLeftCornerOnTheDesktop) {
    const OnScreenCase& c = GetParam();
    auto config = MakeConfig();
    config->SetMainWnd(c.before);
    settings::CheckMainWndOnScreen(*config, c.desktop);
    EXPECT_EQ(config->MainWnd(), c.after);
}

// Holds edges: 1023 and 767 are the last pixels inside.
constexpr Rect Screen1024{0, 0, 1024, 768};

// The axes are treated separately, and only the first two numbers change. A corner before the
// desktop moves to its first pixel; one at or beyond the far edge moves to 300 before that edge:
// 1024 - 300 = 724 and 768 - 300 = 468. If that falls before the start, the start wins: 200 - 300
// = -100 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainWndOnScreen,
    testing::Values(
        OnScreenCase{"inside", Screen1024, {20, 20, 586, 221}, {20, 20, 586, 221}},
        OnScreenCase{"top_left_pixel", Screen1024, {0, 0, 5, 5}, {0, 0, 5, 5}},
        OnScreenCase{"negative", Screen1024, {-500, -20, 86, 181}, {0, 0, 86, 181}},
        OnScreenCase{"far_beyond", Screen1024, {5000, 5000, 5566, 5201}, {724, 468, 5566, 5201}},
        OnScreenCase{"only_top_off", Screen1024, {100, -1, 10, 10}, {100, 0, 10, 10}},
        OnScreenCase{"only_left_beyond", Screen1024, {2000, 700, 1, 1}, {724, 700, 1, 1}},
        // The right and bottom edges are outside: a corner on them is moved in.
        OnScreenCase{"on_the_right_edge", Screen1024, {1024, 10, 0, 0}, {724, 10, 0, 0}},
        OnScreenCase{"on_the_bottom_edge", Screen1024, {10, 768, 0, 0}, {10, 468, 0, 0}},
        OnScreenCase{"last_pixel", Screen1024, {1023, 767, 0, 0}, {1023, 767, 0, 0}},
        // A desktop narrower than the margin: never before its first pixel.
        OnScreenCase{"small_desktop", Rect{0, 0, 200, 100}, {500, 500, 0, 0}, {0, 0, 0, 0}},
        // A desktop that does not start at 0, as with a screen left of the primary one.
        OnScreenCase{
            "offset_desktop_inside", Rect{-1920, 0, 1024, 768}, {-1000, 5, 0, 0}, {-1000, 5, 0, 0}},
        OnScreenCase{
            "offset_desktop_before", Rect{-1920, 0, 1024, 768}, {-3000, 5, 0, 0}, {-1920, 5, 0, 0}},
        OnScreenCase{"extreme_values", Screen1024, {INT32_MAX, INT32_MIN, 0, 0}, {724, 0, 0, 0}}),
    [](const testing::TestParamInfo<OnScreenCase>& info) { return info.param.name; });

}  // namespace
