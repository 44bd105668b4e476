// The file list's row order: every sort order keeps each folder row directly
// above its own files.
#include "core/results/compare_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/search/file_result.h"

namespace {

using search::FileResult;

/// Rows as the file list numbers them when they arrive.
class Rows {
public:
    // Opens a new group. The heading takes sequence 0 and its files count from 1, so arrival order
    // puts it above them. Later calls of file() belong to this folder until the next call.
    void folder(const std::string& folderText) {
        records_.emplace_back(FileResult::NewHeading(folderText));
        ++group_;
        sequence_ = 1;
        records_.back()->listGroup = group_;
        records_.back()->listSequence = 0;
        folder_ = folderText;
    }

    // Needs a folder() call first, which sets the group and path used here. The hits are added one
    // by one because the sort by hit count reads them from the record; their content does not
    // matter.
    void file(const std::string& name, int hits, std::int64_t size, std::time_t lastWrite,
              std::time_t creation) {
        records_.emplace_back(FileResult::NewFile(folder_, name));
        FileResult& file = *records_.back();
        for (int i = 0; i < hits; ++i) file.addHit("x", i, 0, 1, i + 1);
        file.setDirectoryData(lastWrite, lastWrite, creation, size);
        file.listGroup = group_;
        file.listSequence = sequence_++;
    }

    /// The rows sorted under `command`, starting from `start`, as labels:
    /// a folder's text, or a file's name.
    std::vector<std::string> sorted(int command, std::vector<FileResult*> start) const {
        // The sort is stable, so rows that compare equal keep the order of `start`. A missing
        // tie-break therefore shows up as soon as the rows start shuffled.
        std::stable_sort(start.begin(), start.end(), [command](FileResult* a, FileResult* b) {
            return results::CompareRows(*a, *b, command) < 0;
        });
        std::vector<std::string> labels;
        for (FileResult* row : start)
            labels.push_back(row->isFile ? std::string(row->name()) : row->path);
        return labels;
    }

    // The pointers stay owned by this object and are valid only while it lives. The records sit
    // behind unique_ptr, so growing the vector does not move them.
    std::vector<FileResult*> arrival() const {
        std::vector<FileResult*> rows;
        for (const auto& r : records_) rows.push_back(r.get());
        return rows;
    }

    std::vector<FileResult*> shuffled(unsigned seed) const {
        std::vector<FileResult*> rows = arrival();
        // A fixed seed makes a failing order repeatable.
        std::mt19937 random(seed);
        std::shuffle(rows.begin(), rows.end(), random);
        return rows;
    }

private:
    std::vector<std::unique_ptr<FileResult>> records_;
    // Raised before use, so the first folder is group 1.
    int group_ = 0;
    // The number the next file gets, which restarts at 1 with each folder.
    int sequence_ = 0;
    std::string folder_;
};

/// Two folders arriving out of alphabetical order, with files whose fields
/// each order differently.
Rows Sample() {
    // Arrival order differs from name order both between the folders and within them, so a sort
    // that did nothing would fail under every command except SortNone.
    Rows rows;
    rows.folder("/data/zeta");
    rows.file("m.c", 3, 300, 2000, 50);
    rows.file("b.c", 1, 100, 3000, 70);
    rows.file("x.c", 2, 200, 1000, 60);
    rows.folder("/data/alpha");
    rows.file("q.h", 5, 10, 10, 5);
    rows.file("a.h", 4, 20, 20, 1);
    return rows;
}

// One sort command with the labels expected from top to bottom, headings and files in a single
// list.
struct OrderCase {
    const char* what;
    int command;
    std::vector<std::string> expected;
};

class SortOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SortOrder, KeepsEveryFolderAboveItsFiles) {
    const OrderCase& c = GetParam();
    const Rows rows = Sample();
    EXPECT_EQ(rows.sorted(c.command, rows.arrival()), c.expected) << c.what;
    // Any starting order must give the same result. With SortNone this shows that the order comes
    // from the stored group and sequence numbers, not from the rows' current places.
    for (unsigned seed = 1; seed <= 5; ++seed)
        EXPECT_EQ(rows.sorted(c.command, rows.shuffled(seed)), c.expected)
            << c.what << ", shuffled with seed " << seed;
}

// Except in arrival order, the groups follow their folder text and the chosen field sorts only
// within a group. Under hit count, a.h with 4 hits still stands above b.c with 1, because
// /data/alpha comes before /data/zeta. Files run in ascending order of the field.
INSTANTIATE_TEST_SUITE_P(
    FileList, SortOrder,
    testing::Values(OrderCase{"arrival order",
                              results::SortNone,
                              {"/data/zeta", "m.c", "b.c", "x.c", "/data/alpha", "q.h", "a.h"}},
                    OrderCase{"file name",
                              results::SortByName,
                              {"/data/alpha", "a.h", "q.h", "/data/zeta", "b.c", "m.c", "x.c"}},
                    OrderCase{"hit count",
                              results::SortByHitCount,
                              {"/data/alpha", "a.h", "q.h", "/data/zeta", "b.c", "x.c", "m.c"}},
                    OrderCase{"size",
                              results::SortBySize,
                              {"/data/alpha", "q.h", "a.h", "/data/zeta", "b.c", "x.c", "m.c"}},
                    OrderCase{"last write",
                              results::SortByLastWrite,
                              {"/data/alpha", "q.h", "a.h", "/data/zeta", "x.c", "m.c", "b.c"}},
                    OrderCase{"creation",
                              results::SortByCreation,
                              {"/data/alpha", "a.h", "q.h", "/data/zeta", "m.c", "x.c", "b.c"}},
                    OrderCase{"an unknown command sorts by name",
                              1199,
                              {"/data/alpha", "a.h", "q.h", "/data/zeta", "b.c", "m.c", "x.c"}}));

// Starts from rows already sorted by name, as when a user turns sorting off again: group 1,
// /data/zeta, has to return to the top.
TEST(SortOrder, NoneAfterNameRestoresArrivalOrder) {
    const Rows rows = Sample();
    std::vector<FileResult*> byName = rows.arrival();
    std::stable_sort(byName.begin(), byName.end(), [](FileResult* a, FileResult* b) {
        return results::CompareRows(*a, *b, results::SortByName) < 0;
    });
    EXPECT_EQ(
        rows.sorted(results::SortNone, byName),
        (std::vector<std::string>{"/data/zeta", "m.c", "b.c", "x.c", "/data/alpha", "q.h", "a.h"}));
}

TEST(SortOrder, SizesAndTimesBeyondThirtyTwoBitsOrderByValue) {
    Rows rows;
    rows.folder("/big");
    // 5 << 32 has only zeros in its low 32 bits, so a comparison cut to an int would see 0 and put
    // "huge" before "small" with its 7. "huge" also arrives first, so leaving the rows alone fails
    // too.
    rows.file("huge", 1, std::int64_t{5} << 32, std::time_t{5} << 32, 1);
    rows.file("small", 1, 7, 7, 2);
    EXPECT_EQ(rows.sorted(results::SortBySize, rows.arrival()),
              (std::vector<std::string>{"/big", "small", "huge"}));
    EXPECT_EQ(rows.sorted(results::SortByLastWrite, rows.arrival()),
              (std::vector<std::string>{"/big", "small", "huge"}));
}

TEST(CompareRows, FolderRowComesBeforeEachFileOfItsGroupUnderEveryCommand) {
    const Rows rows = Sample();
    const std::vector<FileResult*> all = rows.arrival();
    // Relies on the commands from SortNone to SortByCreation having consecutive numbers. Row 0 is
    // the heading /data/zeta and row 1 its file m.c; both directions are checked because a sort
    // needs the comparison to be consistent when its arguments are swapped.
    for (int command = results::SortNone; command <= results::SortByCreation; ++command) {
        EXPECT_LT(results::CompareRows(*all[0], *all[1], command), 0) << command;
        EXPECT_GT(results::CompareRows(*all[1], *all[0], command), 0) << command;
        EXPECT_EQ(results::CompareRows(*all[0], *all[0], command), 0) << command;
    }
}

// m.c arrived before b.c, the reverse of their name order, so the sign must come from the sequence
// numbers.
TEST(CompareRows, ArrivalOrderNeverCallsTwoFilesEqual) {
    const Rows rows = Sample();
    const std::vector<FileResult*> all = rows.arrival();
    EXPECT_LT(results::CompareRows(*all[1], *all[2], results::SortNone), 0);
    EXPECT_GT(results::CompareRows(*all[2], *all[1], results::SortNone), 0);
}

// The rows are 0 "/B", 1 "f", 2 "/a" and 3 "g". All sizes are equal, so only the folder text can
// separate the groups, and a file compared with a foreign heading goes by its own folder.
TEST(CompareRows, FoldersOfOtherGroupsCompareByFolderTextNotByCase) {
    Rows rows;
    rows.folder("/B");
    rows.file("f", 1, 1, 1, 1);
    rows.folder("/a");
    rows.file("g", 1, 1, 1, 1);
    const std::vector<FileResult*> all = rows.arrival();
    // Byte order: 'B' (0x42) before 'a' (0x61): the folder text keeps its case.
    EXPECT_LT(results::CompareRows(*all[1], *all[3], results::SortByName), 0);
    EXPECT_GT(results::CompareRows(*all[3], *all[0], results::SortBySize), 0);
}

// Columns outside 0 to 4 give 0, which stands for no command.
TEST(CompareRows, HeadingClicksChooseTheirCommands) {
    EXPECT_EQ(results::SortCommandForColumn(0), results::SortByName);
    EXPECT_EQ(results::SortCommandForColumn(1), results::SortByHitCount);
    EXPECT_EQ(results::SortCommandForColumn(2), results::SortBySize);
    EXPECT_EQ(results::SortCommandForColumn(3), results::SortByLastWrite);
    EXPECT_EQ(results::SortCommandForColumn(4), results::SortByCreation);
    EXPECT_EQ(results::SortCommandForColumn(5), 0);
    EXPECT_EQ(results::SortCommandForColumn(-1), 0);
}

}  // namespace
