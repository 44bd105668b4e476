// The drive list over a fixture mount table and a fake /sys/block: the kind
// of each drive, what is left out, and the drive that holds a folder.
#include <gtest/gtest.h>

#include "platform/mount_table.h"
#include "search/test_tree.h"

namespace {

using platform::DriveType;
using testing_support::TestTree;

// Checks how mount table text becomes a list of drives, and how a folder is matched to one of
// them. The first test creates real folders to serve as mount points and a small device tree
// beside them, then passes the table through ParseMountTable into ListDrives and compares mount
// points and kinds in table order. The second works on path strings alone, so DriveOfFolder gets
// its mount points as a plain list and needs nothing on disk.
TEST(Drives, EachMountPointGetsTheKindOfItsFileSystemOrDevice) {
    TestTree tree;
    // Mount points inside the fixture, so that they can be listed.
    for (const char* name : {"root", "usb", "stick", "cd", "nfs", "ram", "shm", "nvme", "card",
                             "gone", "over", "with space"}) {
        tree.folder(std::string("mnt/") + name);
    }
    // The fake /sys/block: sdb and mmcblk0 are removable (their partitions
    // lie inside them), sdc is a removable whole disk, sda and nvme0n1 are fixed.
    tree.file("sys/sda/removable", "0\n");
    // The partition folder has no `removable` file of its own, so the kind of /dev/sda1 has to
    // come from the disk folder around it.
    tree.folder("sys/sda/sda1");
    tree.file("sys/sdb/removable", "1\n");
    tree.folder("sys/sdb/sdb1");
    tree.file("sys/sdc/removable", "1\n");
    tree.file("sys/mmcblk0/removable", "1\n");
    // Here a "p" stands between disk and partition number. Cutting only the trailing digits off
    // mmcblk0p1 would leave mmcblk0p, which has no folder; the disk is mmcblk0.
    tree.folder("sys/mmcblk0/mmcblk0p1");
    tree.file("sys/nvme0n1/removable", "0\n");
    tree.folder("sys/nvme0n1/nvme0n1p2");
    const std::string m = tree.path("mnt/");
    // "missing" has a line here but no folder, and "gone" has a folder but no line, so neither may
    // be listed. "over" is mounted twice: the later line, a udf disc on /dev/sr0, hides the ext4
    // one and decides the kind.
    const std::string table = "/dev/sda1 " + m +
                              "root ext4 rw 0 0\n"
                              "proc /proc proc rw 0 0\n"
                              "sysfs " +
                              m +
                              "root/sys sysfs rw 0 0\n"
                              "/dev/sdb1 " +
                              m +
                              "usb vfat rw 0 0\n"
                              "/dev/sdc " +
                              m +
                              "stick exfat rw 0 0\n"
                              "/dev/sr0 " +
                              m +
                              "cd iso9660 ro 0 0\n"
                              "server:/export " +
                              m +
                              "nfs nfs4 rw 0 0\n"
                              "none " +
                              m +
                              "ram ramfs rw 0 0\n"
                              "tmpfs " +
                              m +
                              "shm tmpfs rw 0 0\n"
                              "/dev/nvme0n1p2 " +
                              m +
                              "nvme btrfs rw 0 0\n"
                              "/dev/mmcblk0p1 " +
                              m +
                              "card vfat rw 0 0\n"
                              "/dev/sdd1 " +
                              m +
                              "missing ext4 rw 0 0\n"
                              "/dev/sda1 " +
                              m +
                              "over ext4 rw 0 0\n"
                              "/dev/sr0 " +
                              m +
                              "over udf ro 0 0\n"
                              "/dev/sda1 " +
                              m +
                              "with\\040space ext4 rw 0 0\n"
                              "tmpfs /dev/shm tmpfs rw 0 0\n";
    const auto drives = platform::ListDrives(platform::ParseMountTable(table), tree.path("sys/"));
    std::vector<std::pair<std::string, DriveType>> got;
    // Only mount point and kind are compared. The vectors must match in order too, so a drive that
    // is listed twice or out of turn fails the test.
    for (const platform::Drive& drive : drives) got.emplace_back(drive.mountPoint, drive.type);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, DriveType>>{
                       {m + "root/", DriveType::fixed},
                       {m + "usb/", DriveType::removable},
                       {m + "stick/", DriveType::removable},
                       {m + "cd/", DriveType::cdRom},
                       {m + "nfs/", DriveType::network},
                       {m + "ram/", DriveType::ramDisk},
                       {m + "shm/", DriveType::ramDisk},
                       {m + "nvme/", DriveType::fixed},
                       {m + "card/", DriveType::removable},
                       {m + "over/", DriveType::cdRom},
                       {m + "with space/", DriveType::fixed},
                   }));
}

TEST(Drives, TheDriveOfAFolderIsTheLongestMountPointHoldingIt) {
    // The root comes first and the outer mount before the inner one, so taking the first match
    // would give "/" for every folder below.
    const std::vector<std::string> mounts = {"/", "/media/usb/", "/media/usb/inner/", "/home/"};
    // A folder may come without its final slash: "/media/usb" still belongs to "/media/usb/". With
    // plain prefix matching, "/media/usbstick/" would wrongly go to the usb drive if the slash
    // were ignored.
    const std::pair<const char*, const char*> cases[] = {
        {"/media/usb/docs/", "/media/usb/"},
        {"/media/usb", "/media/usb/"},
        {"/media/usb/inner/x", "/media/usb/inner/"},
        {"/media/usbstick/", "/"},  // a prefix of the text, not of the path
        {"/etc/", "/"},
        {"/home/", "/home/"},
    };
    for (const auto& [folder, drive] : cases) {
        EXPECT_EQ(platform::DriveOfFolder(mounts, folder), drive) << folder;
    }
    // Without a root entry no mount point holds /etc/, and the answer is an empty string.
    EXPECT_EQ(platform::DriveOfFolder({"/media/usb/"}, "/etc/"), "");
}

}  // namespace
