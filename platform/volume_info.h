// SPDX-License-Identifier: MIT
// The volume (mounted file system) a path lies on: space, label and kind of drive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The kinds of drive scripts know, in the order of their Windows type numbers 2 to 6.
enum class DriveType { Removable, Fixed, Network, CdRom, Ram };

// The name scripts see: "Removable", "Fixed", "Network", "CD-ROM" or "RAM".
std::string_view DriveTypeName(DriveType type);

struct VolumeSpace {
    uint64_t freeKilobytes = 0;  // available to unprivileged users (f_bavail)
    uint64_t totalKilobytes = 0;
};

// Space of the file system that holds path (statvfs); nothing when path does not exist.
std::optional<VolumeSpace> VolumeSpaceOf(const std::string& path);

// The label of the file system that holds path: FS_IOC_GETFSLABEL, else the name of the
// device's link in /dev/disk/by-label, else empty. Nothing when path does not exist.
std::optional<std::string> VolumeLabelOf(const std::string& path);

// The kind of drive that holds path; nothing when path does not exist.
std::optional<DriveType> DriveTypeOf(const std::string& path);

// --- The parts above, exposed for tests ---

// One line of /proc/self/mountinfo.
struct MountEntry {
    std::string mountPoint;  // with the \ooo escapes decoded
    std::string fileSystemType;
    std::string source;
    unsigned major = 0;
    unsigned minor = 0;
};

// The entries of a mountinfo text, in order; malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mount that holds the absolute, symlink-free path: the one with the longest mount
// point that contains it, the latest among equals (a later mount covers an earlier one).
// Null when none does.
const MountEntry* MountHolding(const std::vector<MountEntry>& mounts, std::string_view path);

// What the file system type alone says: RAM for tmpfs and ramfs, Network for network
// file systems (FUSE ones included), CD-ROM for iso9660 and udf. Nothing when the block
// device has to decide between Removable and Fixed.
std::optional<DriveType> DriveTypeOfFileSystem(std::string_view fileSystemType);

// Whether sysfs marks the block device major:minor, or the disk it is a partition of, as
// removable. sysRoot is "/sys" except in tests.
bool BlockDeviceRemovable(unsigned major, unsigned minor, const std::string& sysRoot = "/sys");

// The label a /dev/disk/by-label link name stands for: udev writes unsafe characters as
// \xHH escapes.
std::string DecodeUdevName(std::string_view name);

}  // namespace platform
