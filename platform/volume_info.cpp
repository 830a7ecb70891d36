// SPDX-License-Identifier: MIT
// Volume figures: statvfs for space, FS_IOC_GETFSLABEL or /dev/disk/by-label for the
// label, /proc/self/mountinfo and sysfs for the kind of drive.
#include "platform/volume_info.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/path_guard.h"

namespace platform {
namespace {

// Kilobytes of count blocks of blockSize bytes, split so that the product cannot overflow.
uint64_t Kilobytes(uint64_t count, uint64_t blockSize) {
    // The rest of the division is scaled separately, so nothing but a fraction of a kilobyte is
    // lost: 1500 blocks of 4096 bytes give 4096 + 1904 = 6000.
    return count / 1024 * blockSize + count % 1024 * blockSize / 1024;
}

std::optional<std::string> RealPath(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // Given a null buffer, realpath allocates the result with malloc, so it has to be released
    // with free.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

std::string ReadSmallFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened and an empty one look the same to callers.
    if (!file) return "";
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// mountinfo writes blanks, tabs, line feeds and backslashes in paths as \ooo.
std::string DecodeOctalEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape is decoded only when all three digits are there: "\040" gives 4 * 8 + 0 = 32,
        // a blank. Anything else keeps its backslash.
        if (text[i] == '\\' && i + 3 < text.size()) {
            bool octal = true;
            int value = 0;
            for (size_t k = 1; k <= 3; ++k) {
                char c = text[i + k];
                if (c < '0' || c > '7') octal = false;
                value = value * 8 + (c - '0');
            }
            // Three octal digits reach 511, so values that do not fit a byte stay as written.
            if (octal && value < 256) {
                out.push_back(char(value));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The fields are views into line, so the text behind it must outlive them. Runs of blanks give no
// empty fields.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// On false, major and minor may already have been overwritten.
bool ParseDeviceNumbers(std::string_view text, unsigned& major, unsigned& minor) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
    auto number = [](std::string_view digits, unsigned& value) {
        value = 0;
        // Nine digits are at most 999999999, which fits a 32-bit unsigned without an overflow test
        // in the loop.
        if (digits.empty() || digits.size() > 9) return false;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + unsigned(c - '0');
        }
        return true;
    };
    return number(text.substr(0, colon), major) && number(text.substr(colon + 1), minor);
}

std::optional<MountEntry> MountOfPath(const std::string& path) {
    // MountHolding compares paths as text, so symbolic links have to be resolved first; otherwise
    // a link would count for the volume it lies on, not the one it leads to.
    std::optional<std::string> resolved = RealPath(path);
    if (!resolved) return std::nullopt;
    std::vector<MountEntry> mounts = ParseMountInfo(ReadSmallFile("/proc/self/mountinfo"));
    const MountEntry* mount = MountHolding(mounts, *resolved);
    // An existing path without a known mount gives an empty entry, not nothing. With no type,
    // source or major number, it leads to an empty label and to DriveType::Fixed.
    if (mount == nullptr) return MountEntry{};
    return *mount;
}

// The block device behind a mount: its source when that is a device node (btrfs reports
// anonymous numbers in mountinfo), else the numbers mountinfo gives, when they are not
// the anonymous major 0.
std::optional<dev_t> BlockDeviceOf(const MountEntry& mount) {
    struct stat st;
    if (mount.source.rfind("/dev/", 0) == 0 && stat(mount.source.c_str(), &st) == 0 &&
        S_ISBLK(st.st_mode))
        return st.st_rdev;
    if (mount.major != 0) return makedev(mount.major, mount.minor);
    return std::nullopt;
}

// sysfs ends the value with a line feed, so only the first character is compared. A missing file
// counts as no.
bool FileSaysOne(const std::string& path) {
    std::string text = ReadSmallFile(path);
    return !text.empty() && text[0] == '1';
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string LabelFromByLabelLinks(dev_t device) {
    constexpr const char* kFolder = "/dev/disk/by-label";
    struct CloseFolder {
        void operator()(DIR* d) const { closedir(d); }
    };
    std::unique_ptr<DIR, CloseFolder> folder(opendir(kFolder));
    if (!folder) return "";
    while (dirent* entry = readdir(folder.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        // stat follows the link to the device node, and st_rdev is the number of that device;
        // st_dev would be the file system that holds the node.
        if (stat((std::string(kFolder) + "/" + name).c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
            st.st_rdev == device)
            return DecodeUdevName(name);
    }
    return "";
}

}  // namespace

std::string_view DriveTypeName(DriveType type) {
    static constexpr std::array<std::string_view, 5> kNames = {"Removable", "Fixed", "Network",
                                                               "CD-ROM", "RAM"};
    // The enumerator is the index, so kNames must keep the order of DriveType.
    return kNames[size_t(type)];
}

std::optional<VolumeSpace> VolumeSpaceOf(const std::string& path) {
    struct statvfs figures;
    if (path.empty() || !PathPermitted(path) || statvfs(path.c_str(), &figures) != 0)
        return std::nullopt;
    // statvfs counts blocks in units of f_frsize; f_bsize steps in only when that is 0.
    const uint64_t blockSize = figures.f_frsize != 0 ? figures.f_frsize : figures.f_bsize;
    return VolumeSpace{Kilobytes(figures.f_bavail, blockSize),
                       Kilobytes(figures.f_blocks, blockSize)};
}

std::optional<std::string> VolumeLabelOf(const std::string& path) {
    struct stat st;
    if (path.empty() || !PathPermitted(path) || stat(path.c_str(), &st) != 0) return std::nullopt;
    // Only files and folders are opened: opening a device node or a FIFO can block or
    // have effects of its own.
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        // O_NONBLOCK and O_NOCTTY keep the open from waiting or taking a controlling terminal if
        // path names something else by now.
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0) {
            char label[FSLABEL_MAX + 1] = {};
            const bool known = ioctl(fd, FS_IOC_GETFSLABEL, label) == 0;
            close(fd);
            // The array has one byte more than the ioctl fills, so a label of full length still
            // ends in a NUL.
            label[FSLABEL_MAX] = '\0';
            // An empty label the file system reports is final; only a failed ioctl leads on to the
            // links.
            if (known) return std::string(label);
        }
    }
    std::optional<MountEntry> mount = MountOfPath(path);
    // The path existed at the stat above, so the answer is an empty label; nothing is kept for a
    // path that is missing or not permitted.
    if (!mount) return std::string();
    std::optional<dev_t> device = BlockDeviceOf(*mount);
    return device ? LabelFromByLabelLinks(*device) : std::string();
}

std::optional<DriveType> DriveTypeOf(const std::string& path) {
    if (!PathPermitted(path)) return std::nullopt;
    std::optional<MountEntry> mount = MountOfPath(path);
    if (!mount) return std::nullopt;
    // The type goes first because memory and network file systems have no block device to ask.
    if (std::optional<DriveType> type = DriveTypeOfFileSystem(mount->fileSystemType)) return type;
    std::optional<dev_t> device = BlockDeviceOf(*mount);
    if (device && BlockDeviceRemovable(major(*device), minor(*device))) return DriveType::Removable;
    // Without a block device, or with one not marked removable, the drive counts as fixed.
    return DriveType::Fixed;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::vector<std::string_view> fields = SplitBlanks(text.substr(at, end - at));
        at = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super
        size_t dash = 6;
        // Six fields come before the optional ones, whose number varies. In "36 25 8:1 / /mnt rw
        // shared:1 - ext4 /dev/sda1 rw" the dash is field 7, the type field 8 and the source field
        // 9.
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (fields.size() < 7 || dash + 1 >= fields.size()) continue;
        MountEntry entry;
        if (!ParseDeviceNumbers(fields[2], entry.major, entry.minor)) continue;
        // Decoding has to follow the splitting: a blank decoded earlier would cut the mount point
        // in two.
        entry.mountPoint = DecodeOctalEscapes(fields[4]);
        entry.fileSystemType = DecodeOctalEscapes(fields[dash + 1]);
        if (dash + 2 < fields.size()) entry.source = DecodeOctalEscapes(fields[dash + 2]);
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

// The result points into mounts and is valid only as long as that vector is unchanged.
const MountEntry* MountHolding(const std::vector<MountEntry>& mounts, std::string_view path) {
    const MountEntry* best = nullptr;
    for (const MountEntry& mount : mounts) {
        std::string_view point = mount.mountPoint;
        // The character after the mount point must be a slash, so "/media/usb" does not hold
        // "/media/usb2". The root is a case of its own because its slash is already part of the
        // point.
        bool holds = point == "/" || (path.substr(0, point.size()) == point &&
                                      (path.size() == point.size() || path[point.size()] == '/'));
        // The >= lets a later mount on the same point replace the earlier one.
        if (holds && (best == nullptr || point.size() >= best->mountPoint.size())) best = &mount;
    }
    return best;
}

std::optional<DriveType> DriveTypeOfFileSystem(std::string_view type) {
    static constexpr std::array<std::string_view, 3> kRam = {"tmpfs", "ramfs", "devtmpfs"};
    static constexpr std::array<std::string_view, 11> kNetwork = {
        "nfs", "nfs4", "cifs",      "smb3",   "smbfs", "ncpfs",
        "afs", "ceph", "glusterfs", "lustre", "davfs"};
    // FUSE file systems are "fuse.<name>"; these names are network clients.
    static constexpr std::array<std::string_view, 11> kNetworkFuse = {
        "sshfs",  "rclone",   "s3fs",      "gcsfuse", "curlftpfs", "glusterfs",
        "davfs2", "smbnetfs", "ceph-fuse", "cephfs",  "goofys"};
    static constexpr std::array<std::string_view, 2> kOptical = {"iso9660", "udf"};
    auto in = [&](const auto& names, std::string_view name) {
        for (std::string_view n : names)
            if (n == name) return true;
        return false;
    };
    if (in(kRam, type)) return DriveType::Ram;
    if (in(kNetwork, type)) return DriveType::Network;
    // The prefix is required for these names: "fuse.sshfs" is a network type, plain "sshfs" is
    // not. Other FUSE types are left to the block device.
    if (type.substr(0, 5) == "fuse." && in(kNetworkFuse, type.substr(5))) return DriveType::Network;
    if (in(kOptical, type)) return DriveType::CdRom;
    return std::nullopt;
}

bool BlockDeviceRemovable(unsigned major, unsigned minor, const std::string& sysRoot) {
    const std::string device =
        sysRoot + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    // A partition has no "removable" of its own; its disk, the folder above it, has.
    if (Exists(device + "/removable")) return FileSaysOne(device + "/removable");
    // The dev/block entry is a symbolic link, and the system follows it before applying "..", so
    // this reaches the folder above the device's own, not dev/block.
    return FileSaysOne(device + "/../removable");
}

std::string DecodeUdevName(std::string_view name) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // Both digits are checked before they are used, so -1 never enters the sum. "USB\x20Stick"
        // gives 2 * 16 + 0 = 32 and becomes "USB Stick"; an incomplete escape is copied unchanged.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex(name[i + 2]) >= 0 &&
            hex(name[i + 3]) >= 0) {
            out.push_back(char(hex(name[i + 2]) * 16 + hex(name[i + 3])));
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

}  // namespace platform
