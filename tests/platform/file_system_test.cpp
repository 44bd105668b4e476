// Platform file services: sorted listings, safe opening, mount table parsing.
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/file_output.h"
#include "platform/mount_table.h"
#include "platform/whole_file.h"
#include "search/test_tree.h"

namespace {

using testing_support::TestTree;

// Byte values decide the order, not a locale: "B" (0x42) comes before "a" (0x61), and the UTF-8
// name, whose first byte is 0xC3, comes after the ASCII names.
TEST(FolderListing, ListsInByteOrderWithKinds) {
    TestTree tree;
    tree.file("b", "");
    tree.file("B", "");
    tree.file("a", "");
    tree.file("\xC3\xA4", "");
    tree.folder("dir");
    ASSERT_EQ(symlink("a", tree.path("link").c_str()), 0);
    ASSERT_EQ(mkfifo(tree.path("pipe").c_str(), 0644), 0);
    platform::FolderListing listing;
    ASSERT_TRUE(listing.open(tree.root(), true));
    std::vector<std::string> names;
    for (const auto& e : listing.entries()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "dir", "link", "pipe", "\xC3\xA4"}));
    EXPECT_EQ(listing.entries()[3].kind, platform::EntryKind::folder);
    // The link points at a regular file but is listed as a link: the kind describes the entry
    // itself, not its target.
    EXPECT_EQ(listing.entries()[4].kind, platform::EntryKind::symbolicLink);
    EXPECT_EQ(listing.entries()[5].kind, platform::EntryKind::other);
    EXPECT_EQ(listing.entries()[0].kind, platform::EntryKind::regularFile);
}

TEST(FolderListing, ProcIsAPseudoFileSystem) {
    platform::FolderListing listing;
    // The skip leaves the whole test, so the ordinary folder below is not checked either where
    // /proc cannot be opened.
    if (!listing.open("/proc/", true)) GTEST_SKIP() << "no /proc here";
    EXPECT_TRUE(listing.onPseudoFileSystem());
    // The open succeeds but hands out no entries, so code that walks the listing finds nothing to
    // descend into.
    EXPECT_TRUE(listing.entries().empty());
    TestTree tree;
    platform::FolderListing normal;
    ASSERT_TRUE(normal.open(tree.root(), true));
    EXPECT_FALSE(normal.onPseudoFileSystem());
}

// The names are looked up relative to the open folder descriptor. The link leads to a readable
// regular file and is still refused, unlike in ReadWholeFile below. The FIFO has no writer, so a
// plain blocking open would hang here.
TEST(OpenRegularFile, RefusesEverythingButRegularFiles) {
    TestTree tree;
    tree.file("plain", "x");
    ASSERT_EQ(symlink("plain", tree.path("link").c_str()), 0);
    ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
    tree.folder("dir");
    const int folder = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    for (const char* name : {"link", "fifo", "dir", "missing"}) {
        platform::FileData data;
        // Left uninitialised, so each refusal has to set the cause before the comparison below
        // reads it.
        platform::FileErrorCause cause;
        EXPECT_EQ(platform::OpenRegularFile(folder, name, data, cause), -1) << name;
        EXPECT_NE(cause, platform::FileErrorCause::none) << name;
    }
    platform::FileData data;
    platform::FileErrorCause cause;
    const int fd = platform::OpenRegularFile(folder, "plain", data, cause);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(data.size, 1);
    platform::CloseFile(fd);
    close(folder);
}

// The whole-file reader takes regular files up to its limit, a link to one
// too, and refuses everything else without blocking or filling memory.
TEST(ReadWholeFile, TakesRegularFilesUpToItsLimit) {
    TestTree tree;
    tree.file("ten", "0123456789");
    ASSERT_EQ(symlink("ten", tree.path("link").c_str()), 0);
    ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
    tree.folder("dir");
    const int sparse = open(tree.path("sparse").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(sparse, 0);
    // The 1 is widened to off_t before the shift, because shifting a 32-bit int by 40 is
    // undefined.
    ASSERT_EQ(ftruncate(sparse, off_t{1} << 40), 0);  // a terabyte that takes no room
    close(sparse);
    struct Case {
        const char* name;
        std::size_t limit;
        bool read;
    } cases[] = {{"ten", 10, true},
                 {"ten", 9, false},
                 {"link", 10, true},
                 {"fifo", 10, false},
                 {"dir", 10, false},
                 {"missing", 10, false},
                 {"sparse", platform::DefaultWholeFileLimit, false}};
    for (const Case& c : cases) {
        // The old content shows that a successful read replaces the string instead of appending to
        // it, and that a refused one leaves it empty.
        std::string bytes = "old";
        EXPECT_EQ(platform::ReadWholeFile(tree.path(c.name), bytes, c.limit), c.read) << c.name;
        EXPECT_EQ(bytes, c.read ? "0123456789" : "") << c.name;
    }
}

TEST(MountTable, ParsesEscapesAndDropsPseudoFileSystems) {
    const auto table = platform::ParseMountTable(
        "/dev/sda1 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /mnt/my\\040disk vfat rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "broken\n"
        "devtmpfs /dev devtmpfs rw 0 0\n"
        // Under /proc, /sys and /dev nothing is a drive, whatever its type.
        "none /sys/fs/bpf ext4 rw 0 0\n"
        "/dev/sdc1 /dev/shm/disk ext4 rw 0 0\n"
        "/dev/sdd1 /proc/x xfs rw 0 0\n");
    // Nine lines go in and only "broken" is dropped. Entries such as proc and devtmpfs stay in the
    // table; DriveRoots is what leaves them out.
    ASSERT_EQ(table.size(), 8u);
    // The table writes a space as \040, octal for 32. The parsed mount point also gains a closing
    // slash.
    EXPECT_EQ(table[2].mountPoint, "/mnt/my disk/");
    EXPECT_EQ(platform::DriveRoots(table),
              (std::vector<std::string>{"/", "/mnt/my disk/", "/tmp/"}));
}

TEST(ErrorCauses, ErrnoMapsToTheProgramsCauses) {
    using platform::FileErrorCause;
    EXPECT_EQ(platform::CauseOfErrno(ENOENT), FileErrorCause::fileNotFound);
    EXPECT_EQ(platform::CauseOfErrno(EACCES), FileErrorCause::accessDenied);
    EXPECT_EQ(platform::CauseOfErrno(EPERM), FileErrorCause::accessDenied);
    EXPECT_EQ(platform::CauseOfErrno(ENOSPC), FileErrorCause::diskFull);
    // An exhausted quota counts as a full disk, although the drive itself may still have room.
    EXPECT_EQ(platform::CauseOfErrno(EDQUOT), FileErrorCause::diskFull);
    EXPECT_EQ(platform::CauseOfErrno(ENAMETOOLONG), FileErrorCause::badPath);
    EXPECT_EQ(platform::CauseOfErrno(EMFILE), FileErrorCause::tooManyOpenFiles);
    EXPECT_EQ(platform::CauseOfErrno(EIO), FileErrorCause::generic);
}

}  // namespace

namespace {

// A pipe for the output grows to the size asked for, as far as the system
// lets an unprivileged process ask; a regular file is left as it is.
TEST(WidenPipe, GrowsAPipeWithinTheSystemsLimitAndLeavesFilesAlone) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int before = fcntl(ends[1], F_GETPIPE_SZ);
    ASSERT_GT(before, 0);
    constexpr std::size_t Wanted = 1 << 20;
    platform::WidenPipe(ends[1], Wanted);
    const int after = fcntl(ends[1], F_GETPIPE_SZ);
    // Stays 0 when the limit cannot be read. Without root the test then only asks that the pipe
    // has not shrunk.
    long most = 0;
    if (FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
        if (std::fscanf(limit, "%ld", &most) != 1) most = 0;
        std::fclose(limit);
    }
    // Root may go beyond pipe-max-size, so it must get the full size whatever the limit says. The
    // checks use "at least" because the kernel may round a pipe's size up.
    if (most >= static_cast<long>(Wanted) || geteuid() == 0) {
        EXPECT_GE(after, static_cast<int>(Wanted));
    } else {
        EXPECT_GE(after, before);
    }
    close(ends[0]);
    close(ends[1]);

    TestTree tree;
    tree.file("out.txt", "kept");
    // O_APPEND puts the "!" behind "kept", so the final comparison shows both that the content
    // survived and that the descriptor still writes after WidenPipe.
    const int fd = open(tree.path("out.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    platform::WidenPipe(fd, Wanted);
    EXPECT_TRUE(write(fd, "!", 1) == 1);
    close(fd);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(tree.path("out.txt"), bytes));
    EXPECT_EQ(bytes, "kept!");
}

}  // namespace
