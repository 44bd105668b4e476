// PrepareJob and NextFolderPath: pattern and folder lists, checks, full paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/base/text_table.h"
#include "core/search/folder_walk.h"
#include "search/test_tree.h"

namespace {

using testing_support::TestTree;

// Checks how the typed pattern and folder texts of a job become lists, which requests are refused
// with which message, and how relative folders turn into full paths. Many tests build their job
// with this helper, whose one-letter search text passes the checks on search texts, then call
// PrepareJob and compare the job's lists or its errorText. NextFolderPath comes after PrepareJob,
// as it hands out the prepared folders one by one. Folders that must exist are made in a TestTree.
search::SearchJob Job(const std::string& patterns, const std::string& folders) {
    search::JobRequest request;
    request.patternText = patterns;
    request.searchText = std::string(1, 'x');
    request.folderText = folders;
    return search::SearchJob(request);
}

// Copies the strings behind the pointers, so that a list is compared by its texts and not by
// addresses.
std::vector<std::string> Entries(const app::PtrList<std::string>& list) {
    std::vector<std::string> out;
    for (const std::string* s : list) out.push_back(*s);
    return out;
}

TEST(PrepareJob, SplitsListsAtCommasKeepingBlanks) {
    TestTree tree;
    tree.folder("a");
    tree.folder("b c");
    // The empty pieces between commas vanish, but the blank in front of " *.log" stays part of the
    // pattern. A folder gets a closing slash unless it has one: "a" becomes "a/", "b c/" stays.
    auto job = Job("*.TXT, *.log,,", tree.path("a") + ",," + tree.path("b c") + "/,");
    ASSERT_TRUE(search::PrepareJob(job)) << job.errorText;
    EXPECT_EQ(Entries(job.patterns), (std::vector<std::string>{"*.txt", " *.log"}));
    EXPECT_EQ(Entries(job.folders), (std::vector<std::string>{tree.path("a/"), tree.path("b c/")}));
    // Lower-casing reaches the pattern list, not the typed text.
    EXPECT_EQ(job.patternText, "*.TXT, *.log,,");
}

TEST(PrepareJob, RefusesAMissingPatternAndABadFolder) {
    auto noPattern = Job("", "/");
    EXPECT_FALSE(search::PrepareJob(noPattern));
    EXPECT_EQ(noPattern.errorText, "You must specify a filenamepattern !");

    TestTree tree;
    // The good folder comes first, so the check has to go on past it, and the message names just
    // the folder that failed.
    auto badFolder = Job("*", tree.root() + "," + tree.path("nothere"));
    EXPECT_FALSE(search::PrepareJob(badFolder));
    EXPECT_EQ(badFolder.errorText, "Invalid Path !" + tree.path("nothere"));
}

// A text that no window can hold is refused before any folder is looked at.
TEST(PrepareJob, RefusesSearchTextsThatCanNeverMatch) {
    const std::string tooLong =
        "The search text is longer than 256 characters and can never be found !";
    const std::string lineBreak = "The search text holds a line break and can never be found !";
    struct Case {
        std::string text;
        std::string error;  // empty: the job is prepared
    };
    const std::string many(256, 'x');
    // The limit counts bytes after the conversion to Windows-1252, without stars. 255 letters and
    // one umlaut are 257 bytes as typed but 256 in the window, so they pass; a second umlaut makes
    // 257 and is refused.
    const std::vector<Case> cases = {
        {many, ""},
        {many + "y", tooLong},
        {many.substr(0, 255) + "\xc3\xa4", ""},  // one Windows-1252 byte for the umlaut
        {many.substr(0, 255) + "\xc3\xa4\xc3\xa4", tooLong},
        {"x*" + many.substr(1) + "*", ""},  // the stars take no byte of the window
        {"x?" + many, tooLong},             // a '?' takes one
        {"***", ""},                        // lists files without reading them
        {"a\nb", lineBreak},
        {"a*\n", lineBreak},
        {"a\r", ""},
    };
    TestTree tree;
    for (const Case& c : cases) {
        search::JobRequest request;
        request.patternText = "*";
        request.searchText = c.text;
        request.folderText = tree.path("nothere");  // would fail the folder check after it
        search::SearchJob job(request);
        EXPECT_FALSE(search::PrepareJob(job));
        // The missing folder makes each case fail, so the message tells which check stopped it: a
        // path error means that the search text was accepted.
        const std::string expected =
            c.error.empty() ? "Invalid Path !" + tree.path("nothere") : c.error;
        EXPECT_EQ(job.errorText, expected) << c.text.size() << " bytes";
    }
}

// A text with a character that no file of the encoding choice can hold is
// refused when every file is read single-byte: it can never match there, and
// its '?' must not stand for any character. A character counts as held when
// the code page holds it or, ignoring case, one of its case variants (simple
// case folding); a choice that may read UTF-8 holds every character.
TEST(PrepareJob, RefusesTextsThatTheCodePageCannotHold) {
    using text::EncodingChoice;
    const std::string windows =
        "The search text holds a character that Windows-1252 text cannot hold and can never be "
        "found !";
    const std::string dos =
        "The search text holds a character that files read as DOS text (code page 850) never "
        "show and can never be found !";
    struct Case {
        std::string text;
        EncodingChoice choice;
        bool caseSensitive;
        std::string error;     // empty: the job is prepared
        std::string prepared;  // the job's searchText when prepared
    };
    const std::vector<Case> cases = {
        {"日本", EncodingChoice::Windows1252, false, windows, ""},
        {"x日*", EncodingChoice::Windows1252, false, windows, ""},
        {"日本", EncodingChoice::Dos, false, dos, ""},
        {"日本", EncodingChoice::Automatic, false, "", "??"},
        {"日本", EncodingChoice::Utf8, true, "", "??"},
        {"ς", EncodingChoice::Windows1252, false, windows, ""},  // nor σ, Σ
        {"ǆ", EncodingChoice::Windows1252, false, windows, ""},  // nor ǅ, Ǆ
        {"ẞ", EncodingChoice::Windows1252, true, windows, ""},
        {"GROẞ", EncodingChoice::Windows1252, false, "", "gro\xDF"},  // ß
        {"ẞ", EncodingChoice::Dos, false, "", "\xDF"},                // code page 850 has ß
        {"\u212A", EncodingChoice::Windows1252, false, "", "k"},      // the Kelvin sign
        {"\u212A", EncodingChoice::Windows1252, true, windows, ""},
        {"€", EncodingChoice::Windows1252, true, "", "\x80"},
        {"€", EncodingChoice::Dos, false, dos, ""},  // read as DOS no byte is €
        {"Ÿ", EncodingChoice::Dos, true, dos, ""},
        {"Ÿ", EncodingChoice::Dos, false, "", "\xFF"},             // ÿ is in code page 850
        {"═", EncodingChoice::Dos, false, dos, ""},                // read as its look-alike '-'
        {"a?b*", EncodingChoice::Windows1252, true, "", "a?b**"},  // typed wildcards
    };
    TestTree tree;
    for (const Case& c : cases) {
        search::JobRequest request;
        request.patternText = "*";
        request.searchText = c.text;
        request.encoding = c.choice;
        request.caseSensitive = c.caseSensitive;
        request.folderText = tree.root();
        search::SearchJob job(request);
        const bool prepared = search::PrepareJob(job);
        EXPECT_EQ(job.errorText, c.error) << c.text << " as " << static_cast<int>(c.choice);
        EXPECT_EQ(prepared, c.error.empty()) << c.text;
        if (prepared) {
            EXPECT_EQ(job.searchText, c.prepared) << c.text;
        }
    }
    app::SetLanguage(app::German);
    search::JobRequest request;
    request.patternText = "*";
    request.searchText = "日本";
    request.encoding = EncodingChoice::Dos;
    search::SearchJob job(request);
    EXPECT_FALSE(search::PrepareJob(job));
    app::SetLanguage(app::English);
    EXPECT_EQ(job.errorText,
              "Der Suchtext enthält ein Zeichen, das in als DOS-Text (Codepage 850) gelesenen "
              "Dateien nie vorkommt, und kann nie gefunden werden !");
}

TEST(PrepareJob, RefusalSpeaksTheCurrentLanguage) {
    app::SetLanguage(app::German);
    search::JobRequest request;
    request.patternText = "*";
    request.searchText = std::string(300, 'x');
    search::SearchJob job(request);
    EXPECT_FALSE(search::PrepareJob(job));
    // The message was stored while German was set and must not change with the language
    // afterwards.
    app::SetLanguage(app::English);
    EXPECT_EQ(job.errorText,
              "Der Suchtext ist länger als 256 Zeichen und kann nie gefunden werden !");
}

// A pattern text of commas is not empty, so it is accepted although it yields no pattern.
TEST(PrepareJob, EmptyFolderTextAndCommaPatternsPass) {
    auto job = Job(",,", "");
    EXPECT_TRUE(search::PrepareJob(job));
    EXPECT_TRUE(job.folders.isEmpty());
    EXPECT_TRUE(job.patterns.isEmpty());
    EXPECT_EQ(search::NextFolderPath(job), nullptr);
}

TEST(NextFolderPath, MakesRelativeFoldersFullLexically) {
    TestTree tree;
    tree.folder("x/y");
    const std::string cwd = platform::CurrentFolder();
    // The working folder belongs to the whole process. It is restored before the result of
    // PrepareJob is asserted, because a failing assertion leaves the test at once.
    ASSERT_EQ(chdir(tree.path("x").c_str()), 0);
    auto job = Job("*", "y,../x/./y/..,.");
    const bool prepared = search::PrepareJob(job);
    std::vector<std::string> paths;
    while (const std::string* p = search::NextFolderPath(job)) paths.push_back(*p);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    ASSERT_TRUE(prepared) << job.errorText;
    const std::string x = tree.path("x");
    // Seen from x, "y" is x/y/, while "../x/./y/.." and "." both end at x/. The duplicate is kept.
    EXPECT_EQ(paths, (std::vector<std::string>{x + "/y/", x + "/", x + "/"}));
    // The call that returned null did not move the counter past the three folders.
    EXPECT_EQ(job.nextFolder, 3);
}

TEST(WholeComputer, WalksRealFileSystemsOnly) {
    const std::string roots = search::WholeComputerFolderText();
    // The added commas let the first and last root match like the others, and keep "/" from
    // matching inside a longer path.
    EXPECT_NE(("," + roots + ",").find(",/,"), std::string::npos) << roots;
    EXPECT_EQ(("," + roots + ",").find(",/proc/,"), std::string::npos) << roots;
    EXPECT_EQ(("," + roots + ",").find(",/sys/,"), std::string::npos) << roots;
}

// These folders need not exist. A closing slash is kept when given, and ".." at the root stays at
// the root.
TEST(FullPath, ResolvesDotsAsText) {
    EXPECT_EQ(platform::FullPath("/a/b/../c/./d/"), "/a/c/d/");
    EXPECT_EQ(platform::FullPath("/a//b"), "/a/b");
    EXPECT_EQ(platform::FullPath("/.."), "/");
    EXPECT_EQ(platform::FullPath("/"), "/");
}

}  // namespace
