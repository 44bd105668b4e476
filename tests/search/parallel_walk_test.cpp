// A search on several threads posts exactly what one thread posts, whatever
// shape the tree has and however the walk is spread over the threads: deep
// and wide trees, folders that change while they are walked, unreadable
// folders, links and cancellation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/search/parallel_search.h"
#include "search/parallel_support.h"
#include "search/test_tree.h"
#include "search/unprivileged.h"

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define DELTROVE_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define DELTROVE_UNDER_SANITIZER 1
#endif
#endif

namespace {

using testing_support::APrefixOf;
using testing_support::QueueTarget;
using testing_support::RunUnprivileged;
using testing_support::SameMessages;
using testing_support::Search;
using testing_support::SearchInto;
using testing_support::SearchOn;
using testing_support::TestTree;
namespace fs = std::filesystem;

#ifdef DELTROVE_UNDER_SANITIZER
constexpr bool UnderSanitizer = true;  // several times slower: smaller wide trees
#else
constexpr bool UnderSanitizer = false;
#endif

// More hits than this come in parts.
constexpr std::size_t Batch = 64;

// Lines with `hits` hits in both cases, some ending in CR LF.
std::string Lines(std::mt19937& random, unsigned hits) {
    std::string bytes;
    for (unsigned i = 0; i < hits; ++i) {
        bytes += std::string(random() % 30, 'x') + (random() % 2 == 0 ? "needle" : "NEEDLE") +
                 std::string(random() % 10, 'y') + (random() % 4 == 0 ? "\r\n" : "\n");
    }
    if (random() % 3 == 0) bytes += "no hit here\n";
    return bytes;
}

// Mostly a few hits or none; now and then more than a batch holds.
std::string SomeFile(std::mt19937& random) {
    const unsigned pick = random() % 16;
    return Lines(random, pick == 0 ? 0 : pick == 1 ? 65 + random() % 150 : random() % 4);
}

// A name that the patterns of WalkSearches() take or leave.
std::string FileName(std::mt19937& random, int i) {
    static const char* const endings[] = {".txt", ".txt", ".c", ".bin"};
    return "f" + std::to_string(i) + endings[random() % std::size(endings)];
}

// Every shape a walk spread over threads may get wrong: a chain of 64
// levels with files at each; two combs of 40 levels, each level with a leaf
// folder beside the deeper one (named so that the deep one comes first in
// one, last in the other); a folder of many files; a folder of many
// subfolders of one to three files, among them empty folders and folders
// holding only subfolders.
void MakeWalkTree(const TestTree& tree, unsigned seed, int wideFiles, int wideFolders) {
    std::mt19937 random(seed);
    int n = 0;
    std::string chain = "chain/";
    for (int level = 0; level < 64; ++level) {
        tree.file(chain + FileName(random, n++), SomeFile(random));
        if (level % 5 == 0) tree.file(chain + FileName(random, n++), SomeFile(random));
        if (level % 9 == 0) tree.folder(chain + "empty");
        chain += "d/";
    }
    for (const auto& [deep, leaf] : {std::pair{"a", "b"}, std::pair{"z", "b"}}) {
        std::string level = std::string("comb-") + deep + "/";
        for (int i = 0; i < 40; ++i) {
            tree.file(level + FileName(random, n++), SomeFile(random));
            tree.file(level + leaf + "/" + FileName(random, n++), SomeFile(random));
            if (random() % 2 == 0) tree.file(level + leaf + "/" + FileName(random, n++), "needle");
            level += std::string(deep) + "/";
        }
    }
    for (int i = 0; i < wideFiles; ++i) {
        tree.file("many-files/" + FileName(random, n++), random() % 8 == 0   ? SomeFile(random)
                                                         : random() % 2 == 0 ? "a needle\n"
                                                                             : "x\n");
    }
    for (int i = 0; i < wideFolders; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many-folders/s%03d/", i);
        if (i % 7 == 3) {
            tree.folder(name);  // empty
        } else if (i % 11 == 5) {
            tree.folder(std::string(name) + "only/sub");  // only subfolders, the last empty
            tree.file(std::string(name) + "only/" + FileName(random, n++), SomeFile(random));
        } else {
            for (unsigned f = 0; f < 1 + random() % 3; ++f)
                tree.file(name + FileName(random, n++), SomeFile(random));
        }
    }
}

// A text search of some patterns, and a listing of every file of others.
std::vector<Search> WalkSearches() {
    Search text;
    text.patterns = "*.txt,*.c";
    Search listing;
    listing.patterns = "*.txt";
    listing.text = "";
    return {text, listing};
}

// Limits that keep the walk and the scanners waiting for the poster.
search::ParallelLimits Tight(std::size_t filesInFlight, std::size_t hitsWaiting) {
    search::ParallelLimits limits;
    limits.filesInFlight = filesInFlight;
    limits.hitsWaiting = hitsWaiting;
    return limits;
}

TEST(ParallelWalk, DeepWideAndSparseTreesGiveWhatOneThreadGives) {
    for (const unsigned seed : {0u, 1u, 2u}) {
        TestTree tree(testing_support::FastTemporaryFolder());
        // The first tree is the widest.
        const bool wide = seed == 0;
        MakeWalkTree(tree, seed, wide ? (UnderSanitizer ? 600 : 3000) : 200,
                     wide ? (UnderSanitizer ? 150 : 500) : 60);
        // One to four files in flight; the widest tree the most, as handing
        // over one file at a time is slow.
        const search::ParallelLimits limits[] = {{}, Tight((seed + 3) % 4 + 1, 2 + seed)};
        for (const Search& s : WalkSearches()) {
            // A listing is a text search without reading: the widest tree once.
            if (wide && s.text.empty()) continue;
            const std::vector<std::string> one = SearchOn(s, tree.root(), 1, Batch);
            ASSERT_GT(one.size(), 100u);
            // Some files come in parts.
            EXPECT_TRUE(s.text.empty() || std::any_of(one.begin(), one.end(), [](const auto& line) {
                            return line.find(" part") != std::string::npos;
                        }));
            for (const int threads : {2, 3, 8, 16}) {
                for (const search::ParallelLimits& l : limits) {
                    EXPECT_TRUE(SameMessages(SearchOn(s, tree.root(), threads, Batch, l), one))
                        << "seed " << seed << ", text '" << s.text << "', " << threads
                        << " threads, " << l.filesInFlight << " files in flight";
                }
            }
        }
    }
}

// What a well-formed search posts whatever happened to the tree meanwhile:
// every record under the heading of its folder (a folder that cannot be
// listed under its own), the parts of a file together, no file twice and no
// heading twice. Empty when it holds, else what is wrong.
std::string Malformed(const std::vector<std::string>& lines) {
    std::string heading;
    std::string partOf;  // the file whose parts are being posted
    std::set<std::string> headings;
    std::set<std::string> files;
    for (const std::string& line : lines) {
        if (line.rfind("heading ", 0) == 0) {
            heading = line.substr(8);
            if (!headings.insert(heading).second) return "heading twice: " + line;
            if (!partOf.empty()) return "a heading inside the parts of " + partOf;
            continue;
        }
        if (line.rfind("file ", 0) != 0) continue;
        const std::string path = line.substr(5, line.find(' ', 5) - 5);
        const std::string folder = path.substr(0, path.rfind('/'));
        std::string under = heading;
        while (under.size() > 1 && under.back() == '/') under.pop_back();
        if (under != folder && heading != path) return "not under its heading: " + line;
        if (!partOf.empty() && partOf != path) return "parts of " + partOf + " cut by " + line;
        if (files.count(path) != 0) return "a file twice: " + line;
        const bool part = line.find(" part") != std::string::npos;
        partOf = part ? path : "";
        if (!part) files.insert(path);
    }
    return partOf.empty() ? "" : "the parts of " + partOf + " never end";
}

// The lines of `lines` that hold `part`.
std::string Around(const std::vector<std::string>& lines, const std::string& part) {
    std::string text;
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) text += line.substr(0, 60) + "\n";
    }
    return text;
}

// Changes the tree once a given status has been posted, as a user may while
// the search runs.
class ChangingTarget : public QueueTarget {
public:
    ChangingTarget(std::string trigger, std::function<void()> change)
        : QueueTarget(Batch), trigger_(std::move(trigger)), change_(std::move(change)) {}
    void post(search::Message message) override {
        if (message.number == search::WM_SEARCH_STATUS && *message.text == trigger_ && change_) {
            change_();
            change_ = nullptr;
        }
        QueueTarget::post(std::move(message));
    }

private:
    std::string trigger_;
    std::function<void()> change_;
};

// Writes file `path` (and its folders) holding "needle".
void Needle(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "needle";
}

// A tree at `root` whose folder "b/v" (a file and a subfolder with a file)
// may be moved out of it to `outside`, and into whose folder "c" a folder
// "new" may be moved from `outside`.
void MakeChangingTree(const std::string& root, const std::string& outside) {
    for (const char* folder : {"a/", "a/x/", "b/", "b/u/", "b/v/", "b/v/sub/", "b/w/", "c/"})
        for (const char* name : {"1.txt", "2.txt"}) Needle(root + folder + name);
    for (int i = 0; i < 40; ++i) Needle(root + "a/many/" + std::to_string(i) + ".txt");
    Needle(outside + "new/in.txt");
    Needle(outside + "new/deeper/in.txt");
}

// A folder moved out of the tree or into it during the walk, or removed.
// Whichever moment a walk on several threads sees it at, its messages are
// those of one thread that saw it at one moment: the tree before the change,
// after it, or (for a folder moved out) after its parent was listed but
// before it, or one of its subfolders, was opened. A folder removed entry by
// entry may be seen half removed, but what is posted stays well-formed.
TEST(ParallelWalk, AFolderMovedOrRemovedDuringTheWalkGivesTheTreeOfOneMoment) {
    struct Case {
        const char* what;
        const char* trigger;  // the folder whose status starts the change
        bool moveOut;         // b/v out of the tree, else "new" into c
        bool remove;          // b/v removed instead of moved
    } cases[] = {
        {"b/v moved out before b is listed", "a/x", true, false},
        {"b/v moved out once b is listed", "b/u", true, false},
        {"a folder moved into c before c is listed", "a/x", false, false},
        {"a folder moved into c before it is listed", "b/v", false, false},
        {"b/v removed", "a", true, true},
    };
    const Search s;
    TestTree scratch;
    for (const Case& c : cases) {
        // The one-thread search of a fresh tree, changed when `trigger`'s status
        // is posted ("" never, "before" before the search).
        const auto run = [&](const std::string& trigger, int threads,
                             const search::ParallelLimits& limits) {
            // Every run at the same paths, so that error texts are the same too.
            const std::string root = scratch.path("tree/");
            const std::string outside = scratch.path("outside/");
            fs::remove_all(root);
            fs::remove_all(outside);
            MakeChangingTree(root, outside);
            const auto change = [&] {
                if (c.remove) {
                    fs::remove_all(root + "b/v");
                } else if (c.moveOut) {
                    fs::rename(root + "b/v", outside + "v");
                } else {
                    fs::rename(outside + "new", root + "c/new");
                }
            };
            if (trigger == "before") change();
            ChangingTarget target(trigger.empty() || trigger == "before" ? "" : root + trigger,
                                  change);
            return SearchInto(target, s, root, threads, limits);
        };
        std::vector<std::vector<std::string>> moments = {run("", 1, {}), run("before", 1, {})};
        if (c.moveOut && !c.remove) {
            moments.push_back(run("b/v", 1, {}));
            moments.push_back(run("b/v/sub", 1, {}));
        }
        ASSERT_NE(moments[0], moments[1]) << c.what;
        const auto oneOfTheMoments = [&](const std::vector<std::string>& got) {
            return std::find(moments.begin(), moments.end(), got) != moments.end();
        };
        EXPECT_TRUE(c.remove || oneOfTheMoments(run(c.trigger, 1, {}))) << c.what;
        for (const int threads : {2, 8}) {
            for (const search::ParallelLimits& limits : {search::ParallelLimits{}, Tight(1, 2)}) {
                const std::vector<std::string> got = run(c.trigger, threads, limits);
                EXPECT_EQ(Malformed(got), "") << c.what << ", " << threads << " threads";
                if (!c.remove) {
                    EXPECT_TRUE(oneOfTheMoments(got))
                        << c.what << ", " << threads << " threads, " << limits.filesInFlight
                        << " files in flight:\n"
                        << Around(got, "b/");
                }
            }
        }
    }
}

// Folders that may not be listed (mode 000) or only passed through (111), at
// the top, deep in a chain, among many siblings and beside files after them:
// the same error rows at the same places on any number of threads.
TEST(ParallelWalk, UnreadableFoldersGiveTheSameErrorRowsOnAnyNumberOfThreads) {
    TestTree tree;
    MakeWalkTree(tree, 3, 100, UnderSanitizer ? 40 : 120);
    const std::vector<std::string> locked = {"chain/d/d/d", "comb-a/a/a/b", "comb-z/z",
                                             "many-folders/s010", "many-folders/s011"};
    tree.folder("0-locked");
    tree.file("0-locked/f.txt", "needle");
    ASSERT_EQ(chmod(tree.path("0-locked").c_str(), 0), 0);
    for (std::size_t i = 0; i < locked.size(); ++i)
        ASSERT_EQ(chmod(tree.path(locked[i]).c_str(), i % 2 == 0 ? 0 : 0111), 0) << locked[i];
    // The one-thread messages, then a line for every run that differs.
    std::string skipReason;
    const std::string result = RunUnprivileged(
        tree,
        [&] {
            const Search s;
            const std::vector<std::string> one = SearchOn(s, tree.root(), 1, Batch);
            std::string text;
            for (const std::string& line : one) text += line + "\n";
            text += "--\n";
            for (const int threads : {2, 3, 8, 16}) {
                for (const search::ParallelLimits& l : {search::ParallelLimits{}, Tight(2, 3)}) {
                    const testing::AssertionResult same =
                        SameMessages(SearchOn(s, tree.root(), threads, Batch, l), one);
                    if (!same) {
                        text += std::to_string(threads) + " threads, " +
                                std::to_string(l.filesInFlight) + " in flight: " + same.message() +
                                "\n";
                    }
                }
            }
            return text;
        },
        skipReason, 30000);
    if (!skipReason.empty()) GTEST_SKIP() << skipReason;
    const std::size_t split = result.find("--\n");
    ASSERT_NE(split, std::string::npos) << result;
    EXPECT_EQ(result.substr(split + 3), "");
    // Each locked folder is a row of its own, and nothing of what it holds.
    const std::string one = result.substr(0, split);
    for (const std::string& folder : locked) {
        EXPECT_NE(one.find("\nfile " + tree.path(folder) + " "), std::string::npos) << folder;
        EXPECT_EQ(one.find(tree.path(folder) + "/"), std::string::npos) << folder;
    }
}

// Links inside the tree to an ancestor, to the tree's top, to themselves, to
// a file, to nowhere and in a loop: the walk ends and posts the same on any
// number of threads; a top folder named by a link is walked as itself.
TEST(ParallelWalk, LinksGiveTheSameMessagesAndTheWalkEnds) {
    TestTree tree;
    TestTree other;
    MakeWalkTree(tree, 4, 50, 30);
    const struct {
        const char* target;
        const char* link;
    } links[] = {{"..", "chain/d/up"},
                 {"../../../..", "chain/d/d/d/top"},
                 {".", "comb-a/a/self"},
                 {"../f1.txt", "chain/d/tofile.txt"},
                 {"nowhere", "comb-z/dangling.txt"},
                 {"loop2.txt", "loop1.txt"},
                 {"loop1.txt", "loop2.txt"},
                 {"../../comb-a", "comb-z/z/again"}};
    for (const auto& l : links)
        ASSERT_EQ(symlink(l.target, tree.path(l.link).c_str()), 0) << l.link;
    const std::string top = other.path("top");
    ASSERT_EQ(symlink(tree.path("comb-a").c_str(), top.c_str()), 0);
    const std::string folders = tree.root() + "," + top;
    for (const Search& s : WalkSearches()) {
        const std::vector<std::string> one = SearchOn(s, folders, 1, Batch);
        for (const std::string& line : one) {
            for (const auto& l : links) EXPECT_EQ(line.find(l.link), std::string::npos) << line;
        }
        for (const int threads : {2, 8, 16}) {
            for (const search::ParallelLimits& l : {search::ParallelLimits{}, Tight(1, 2)}) {
                EXPECT_TRUE(SameMessages(SearchOn(s, folders, threads, Batch, l), one))
                    << "text '" << s.text << "', " << threads << " threads, " << l.filesInFlight
                    << " files in flight";
            }
        }
    }
}

// Cancels the search once it has received a given number of messages (0:
// before it starts).
class MessageCancellingTarget : public QueueTarget {
public:
    explicit MessageCancellingTarget(std::size_t cancelAfter)
        : QueueTarget(Batch), left_(cancelAfter) {}
    void attach(std::atomic<int>& flag) {
        flag_ = &flag;
        if (left_ == 0) flag.store(1);
    }
    void post(search::Message message) override {
        if (left_ > 0 && --left_ == 0) flag_->store(1);
        QueueTarget::post(std::move(message));
    }

private:
    std::atomic<int>* flag_ = nullptr;
    std::size_t left_;
};

// Cancelled before it starts, after its first message, in the middle of the
// tree, right after a part of a file, or just before its end: a search on
// several threads posts every message it had posted when it was cancelled,
// and then at most what one thread would post next.
TEST(ParallelWalk, ACancelledWalkPostsAPrefixOfTheWholeSearch) {
    TestTree tree;
    MakeWalkTree(tree, 5, 100, 40);
    std::mt19937 random(5);
    tree.file("chain/d/d/parts.txt", Lines(random, 400));
    const Search s;
    const std::vector<std::string> whole = SearchOn(s, tree.root(), 1, Batch);
    ASSERT_GT(whole.size(), 100u);
    std::size_t firstPart = 0;
    while (firstPart < whole.size() && whole[firstPart].find(" part") == std::string::npos)
        ++firstPart;
    ASSERT_LT(firstPart, whole.size());
    const std::size_t afters[] = {0, 1, whole.size() / 2, firstPart + 1, whole.size() - 2};
    for (const std::size_t after : afters) {
        for (const int threads : {1, 2, 8}) {
            for (const search::ParallelLimits& l : {search::ParallelLimits{}, Tight(3, 2)}) {
                MessageCancellingTarget target(after);
                const std::vector<std::string> got =
                    SearchInto(target, s, tree.root(), threads, l,
                               [&](search::SearchThreadParams& p) { target.attach(p.cancelFlag); });
                const std::vector<std::string> posted(
                    whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(after));
                EXPECT_TRUE(got.size() >= after &&
                            std::equal(posted.begin(), posted.end(), got.begin()))
                    << "cancelled after " << after << ", " << threads << " threads";
                EXPECT_TRUE(APrefixOf(got, whole))
                    << "cancelled after " << after << ", " << threads << " threads";
            }
        }
    }
}

}  // namespace
