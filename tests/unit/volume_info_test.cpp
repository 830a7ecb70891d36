// SPDX-License-Identifier: MIT
// Mount table parsing, the kind of drive of a file system, sysfs removable flags, labels.
#include "platform/volume_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using platform::DriveType;

// Checks the volume code on fixed texts and a made-up sysfs tree, where exact answers are known,
// and at the end on real paths, where only general properties can be expected. Two tests share
// this mount table: one reads entries by position, the other looks up which mount holds a path.
// Inserting or moving a line therefore shifts the indexes that the parsing test uses.
constexpr const char* kMountInfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "26 24 0:24 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "31 26 0:28 / /dev/shm rw,relatime - tmpfs shm rw\n"
    "40 28 8:17 / /media/usb\\040stick rw master:3 propagate_from:2 - vfat /dev/sdb1 rw\n"
    "41 28 0:50 / /mnt/remote rw - fuse.sshfs me@host:/home rw\n"
    "garbage line\n"
    "42 28 x:y / /broken rw - ext4 /dev/sdc rw\n"
    "43 28 0:51 / /mnt/no-type rw\n";

TEST(VolumeInfo, ParsesMountInfo) {
    auto mounts = platform::ParseMountInfo(kMountInfo);
    // Nine lines go in and six come out: the garbage line, the one with the device "x:y" and the
    // one without a "-" separator are dropped. The assertion stops the test before the indexes
    // below could run past the end.
    ASSERT_EQ(mounts.size(), 6u);
    EXPECT_EQ(mounts[1].mountPoint, "/");
    EXPECT_EQ(mounts[1].fileSystemType, "ext4");
    EXPECT_EQ(mounts[1].source, "/dev/vda");
    EXPECT_EQ(mounts[1].major, 254u);
    EXPECT_EQ(mounts[1].minor, 0u);
    // Optional fields before the "-" are skipped; \040 is a blank.
    EXPECT_EQ(mounts[4].mountPoint, "/media/usb stick");
    // The type is found after the "-", not at a fixed column: this line has two optional fields,
    // the ext4 line one and the tmpfs lines none.
    EXPECT_EQ(mounts[4].fileSystemType, "vfat");
    EXPECT_EQ(mounts[4].major, 8u);
    EXPECT_EQ(mounts[4].minor, 17u);
    EXPECT_EQ(mounts[5].fileSystemType, "fuse.sshfs");
}

// The deepest mount point wins, whatever its place in the table. "/proc/1" lies below both "/proc"
// and "/", and gives "proc" although "/" is listed later.
TEST(VolumeInfo, TheMountHoldingAPath) {
    auto mounts = platform::ParseMountInfo(kMountInfo);
    struct Case {
        const char* path;
        const char* source;
    } cases[] = {
        {"/", "/dev/vda"},
        {"/home/me", "/dev/vda"},
        {"/dev/shm/x", "shm"},  // the later of two mounts on one point covers the earlier
        {"/dev/shm", "shm"},
        {"/dev/shmem", "/dev/vda"},  // a mount point holds only what is below it
        {"/media/usb stick/photos", "/dev/sdb1"},
        {"/proc/1", "proc"},
    };
    for (const Case& c : cases) {
        const platform::MountEntry* mount = platform::MountHolding(mounts, c.path);
        ASSERT_NE(mount, nullptr) << c.path;
        EXPECT_EQ(mount->source, c.source) << c.path;
    }
    EXPECT_EQ(platform::MountHolding({}, "/x"), nullptr);
}

TEST(VolumeInfo, DriveTypeOfFileSystems) {
    // An empty optional means that the file system type alone does not settle the kind of drive.
    // "fuse.sshfsx" shows that a name must match whole, not just by its beginning.
    struct Case {
        const char* type;
        std::optional<DriveType> drive;
    } cases[] = {
        {"tmpfs", DriveType::Ram},
        {"ramfs", DriveType::Ram},
        {"nfs4", DriveType::Network},
        {"cifs", DriveType::Network},
        {"smb3", DriveType::Network},
        {"fuse.sshfs", DriveType::Network},
        {"fuse.rclone", DriveType::Network},
        {"iso9660", DriveType::CdRom},
        {"udf", DriveType::CdRom},
        {"ext4", std::nullopt},
        {"fuseblk", std::nullopt},
        {"fuse.sshfsx", std::nullopt},
        {"vfat", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::DriveTypeOfFileSystem(c.type), c.drive) << c.type;
    EXPECT_EQ(platform::DriveTypeName(DriveType::CdRom), "CD-ROM");
    EXPECT_EQ(platform::DriveTypeName(DriveType::Removable), "Removable");
}

// A sysfs tree as the kernel lays it out: /sys/dev/block/M:m links to the device folder,
// a partition's folder sits inside its disk's and has no "removable" of its own.
TEST(VolumeInfo, RemovableFromSysfs) {
    char pattern[] = "/tmp/gv-sysfs-XXXXXX";
    const std::string root = mkdtemp(pattern);
    namespace fs = std::filesystem;
    auto disk = [&](const std::string& name, const char* removable) {
        // Creates the disk's folder along with the partition's, which has to happen first because
        // opening a stream creates no folders.
        fs::create_directories(root + "/devices/pci0/block/" + name + "/" + name + "1");
        std::ofstream(root + "/devices/pci0/block/" + name + "/removable") << removable << "\n";
    };
    disk("sdb", "1");
    disk("sda", "0");
    fs::create_directories(root + "/dev/block");
    auto link = [&](const char* numbers, const std::string& target) {
        // A relative link target is resolved from the folder holding the link, so the two ".."
        // climb from dev/block back to root.
        fs::create_directory_symlink("../../devices/pci0/block/" + target,
                                     root + "/dev/block/" + numbers);
    };
    link("8:16", "sdb");
    link("8:17", "sdb/sdb1");
    link("8:0", "sda");
    link("8:1", "sda/sda1");

    EXPECT_TRUE(platform::BlockDeviceRemovable(8, 16, root));
    // 8:17 leads to sdb/sdb1, which has no flag file, so the answer has to come from the "1" of
    // the enclosing sdb.
    EXPECT_TRUE(platform::BlockDeviceRemovable(8, 17, root));
    EXPECT_FALSE(platform::BlockDeviceRemovable(8, 0, root));
    EXPECT_FALSE(platform::BlockDeviceRemovable(8, 1, root));
    // No link exists for 9:9; an unknown device counts as not removable.
    EXPECT_FALSE(platform::BlockDeviceRemovable(9, 9, root));
    fs::remove_all(root);
}

TEST(VolumeInfo, UdevLabelEscapes) {
    EXPECT_EQ(platform::DecodeUdevName("My\\x20Disk"), "My Disk");
    EXPECT_EQ(platform::DecodeUdevName("a\\x2fb"), "a/b");
    EXPECT_EQ(platform::DecodeUdevName("plain"), "plain");
    // An escape needs two hexadecimal digits after the x; one that is cut short or malformed stays
    // in the name as it is.
    EXPECT_EQ(platform::DecodeUdevName("odd\\x2"), "odd\\x2");
    EXPECT_EQ(platform::DecodeUdevName("odd\\xZZ"), "odd\\xZZ");
}

TEST(VolumeInfo, FiguresOfRealPaths) {
    auto space = platform::VolumeSpaceOf("/");
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->totalKilobytes, 0u);
    EXPECT_LE(space->freeKilobytes, space->totalKilobytes);
    // Only the presence of a result is checked, since the label itself depends on the machine.
    EXPECT_TRUE(platform::VolumeLabelOf("/").has_value());
    // The proc file system has no disk behind it, yet it is reported as Fixed rather than as no
    // answer.
    EXPECT_EQ(platform::DriveTypeOf("/proc/self"), DriveType::Fixed);
    // A path that does not exist and an empty one both give no value, which keeps them apart from
    // a volume that was found.
    for (const char* missing : {"/no/such/path", ""}) {
        EXPECT_FALSE(platform::VolumeSpaceOf(missing).has_value());
        EXPECT_FALSE(platform::VolumeLabelOf(missing).has_value());
        EXPECT_FALSE(platform::DriveTypeOf(missing).has_value());
    }
}

}  // namespace
