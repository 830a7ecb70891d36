// SPDX-License-Identifier: MIT
// Files and folders with plain POSIX calls: listings, attributes, times, copies, moves.
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include "platform/path_guard.h"

namespace platform {

namespace {

// Every path the platform receives comes from script text. An empty path names nothing,
// and a NUL character would silently cut the path short, so both are refused, as is any
// path outside the folder a host confines the program to.
bool UsablePath(const std::string& path) {
    return !path.empty() && PathPermitted(path);
}

bool ReadOnlyMode(mode_t mode) {
    return (mode & 0222) == 0;
}

// The last component of a path, trailing slashes ignored.
std::string_view BaseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool HiddenName(std::string_view name) {
    return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

uint32_t AttributesOf(const struct stat& st, std::string_view name) {
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= kAttributeFolder;
    if (S_ISREG(st.st_mode)) attributes |= kAttributeArchive;
    if (ReadOnlyMode(st.st_mode)) attributes |= kAttributeReadOnly;
    if (HiddenName(name)) attributes |= kAttributeHidden;
    return attributes;
}

// stat that reports a dangling symbolic link as the link itself.
bool StatFollowing(int dirfd, const char* name, struct stat& st, bool& viaLink) {
    viaLink = false;
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(st.st_mode)) return true;
    viaLink = true;
    struct stat target;
    if (fstatat(dirfd, name, &target, 0) == 0) st = target;
    return true;
}

void FillFromStat(const struct stat& st, bool viaLink, FileInfo& info) {
    info.attributes = AttributesOf(st, info.name);
    info.size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    info.modified = int64_t(st.st_mtim.tv_sec);
    info.realFolder = S_ISDIR(st.st_mode) && !viaLink;
}

// Fills info for one directory entry; false when the entry vanished meanwhile.
bool DescribeEntry(int dirfd, const char* name, unsigned char type, bool details, FileInfo& info) {
    info.name = name;
    if (!details && (type == DT_REG || type == DT_DIR)) {
        info.attributes = type == DT_DIR ? kAttributeFolder : kAttributeArchive;
        if (HiddenName(info.name)) info.attributes |= kAttributeHidden;
        info.realFolder = type == DT_DIR;
        return true;
    }
    struct stat st;
    bool viaLink;
    if (!StatFollowing(dirfd, name, st, viaLink)) return false;
    FillFromStat(st, viaLink, info);
    return true;
}

// Renames without ever replacing an existing target. File systems without the no-replace
// flag get a hard link and an unlink instead, which is just as atomic for files.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

namespace {

// Whether a symbolic link may be followed out of the folder that holds it: anywhere but
// in a folder that others may write into, only when the link belongs to the folder's
// owner or to the caller (the kernel's protected-symlinks rule, for folders that are
// world-writable or sticky).
bool LinkFollowable(const std::string& folder, const struct stat& link) {
    struct stat st;
    if (stat(folder.empty() ? "/" : folder.c_str(), &st) != 0) return false;
    if ((st.st_mode & (S_ISVTX | S_IWOTH)) == 0) return true;
    return link.st_uid == st.st_uid || link.st_uid == geteuid();
}

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

}  // namespace

std::optional<std::string> WriteTarget(const std::string& path) {
    if (!UsablePath(path)) return std::nullopt;
    struct stat st;
    // Nothing on the way is a link: the path itself, as the caller wrote it.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        bool anyLink = false;
        for (size_t slash = path.find('/', 1); slash != std::string::npos && !anyLink;
             slash = path.find('/', slash + 1))
            anyLink = lstat(path.substr(0, slash).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        if (!anyLink) return path;
    }
    // Walks the path one name at a time, as the kernel does, checking every link before
    // following it. resolved never holds a link, so ".." simply goes up one name.
    std::string pending = path[0] == '/' ? path : CurrentFolder() + "/" + path;
    std::string resolved;
    int links = 0;
    while (!pending.empty()) {
        const size_t start = pending.find_first_not_of('/');
        if (start == std::string::npos) break;
        const size_t end = pending.find('/', start);
        const std::string name =
            pending.substr(start, end == std::string::npos ? end : end - start);
        pending.erase(0, end == std::string::npos ? pending.size() : end);
        if (name == ".") continue;
        if (name == "..") {
            resolved.erase(resolved.empty() ? 0 : resolved.rfind('/'));
            continue;
        }
        const std::string candidate = resolved + "/" + name;
        if (lstat(candidate.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = candidate;
            continue;
        }
        if (++links > 40 || !LinkFollowable(resolved, st)) return std::nullopt;
        std::string destination(size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t length = readlink(candidate.c_str(), destination.data(), destination.size());
        if (length <= 0) return std::nullopt;
        destination.resize(size_t(length));
        if (destination[0] == '/') resolved.clear();
        pending = destination + "/" + pending;
    }
    if (resolved.empty()) resolved = "/";
    if (!PathPermitted(resolved)) return std::nullopt;
    // A dangling link is replaced itself, as it always was, rather than followed to
    // create a file wherever it points.
    if (stat(resolved.c_str(), &st) != 0 && errno == ENOENT) return path;
    return resolved;
}

// --- Wildcards ---

bool HasWildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

namespace {

char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

// Length of the UTF-8 sequence that starts with byte b (1 for a stray byte).
size_t SequenceLength(std::string_view s, size_t i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t length = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + length > s.size()) return 1;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return length;
}

// The greedy matcher with one backtracking point: on a mismatch after a "*", the star
// takes one more character and the match resumes behind it. Linear for the patterns
// people write, never worse than pattern length times name length.
bool MatchPlain(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += SequenceLength(name, n);
        } else if (p < pattern.size() && FoldAscii(pattern[p]) == FoldAscii(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            starN += SequenceLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    if (MatchPlain(pattern, name)) return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return MatchPlain(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

// --- Packed file times ---

namespace {

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

bool ValidCalendarTime(const CalendarTime& t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) &&
           t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
           t.second <= 59;
}

}  // namespace

uint32_t PackFileTime(const CalendarTime& t) {
    if (t.year < 1980 || t.year > 2107 || !ValidCalendarTime(t)) return 0;
    return (uint32_t(t.year - 1980) << 25) | (uint32_t(t.month) << 21) | (uint32_t(t.day) << 16) |
           (uint32_t(t.hour) << 11) | (uint32_t(t.minute) << 5) | uint32_t(t.second / 2);
}

std::optional<CalendarTime> UnpackFileTime(uint32_t packed) {
    CalendarTime t;
    t.year = int(packed >> 25) + 1980;
    t.month = int((packed >> 21) & 0x0F);
    t.day = int((packed >> 16) & 0x1F);
    t.hour = int((packed >> 11) & 0x1F);
    t.minute = int((packed >> 5) & 0x3F);
    t.second = int(packed & 0x1F) * 2;
    if (!ValidCalendarTime(t)) return std::nullopt;
    return t;
}

CalendarTime LocalCalendarTime(int64_t secondsSinceEpoch) {
    time_t moment = time_t(secondsSinceEpoch);
    struct tm local {};
    if (localtime_r(&moment, &local) == nullptr) return CalendarTime{};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::optional<int64_t> SecondsOfLocalTime(const CalendarTime& t) {
    struct tm local {};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;
    errno = 0;
    time_t moment = mktime(&local);
    if (moment == time_t(-1) && errno != 0) return std::nullopt;
    return int64_t(moment);
}

// --- Finding files ---

bool ForEachMatch(const std::string& folder, std::string_view pattern, bool details,
                  const std::function<bool(FileInfo&)>& visit) {
    const std::string where = folder.empty() ? "." : folder;
    if (!PathPermitted(where) || pattern.empty() || pattern.find('\0') != std::string_view::npos)
        return false;
    int dirfd = open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return false;

    if (!HasWildcards(pattern)) {
        // One name, looked up directly instead of read from the whole folder.
        FileInfo info;
        info.name = std::string(pattern);
        struct stat st;
        bool viaLink;
        if (info.name != "." && info.name != ".." && info.name.find('/') == std::string::npos &&
            StatFollowing(dirfd, info.name.c_str(), st, viaLink)) {
            FillFromStat(st, viaLink, info);
            visit(info);
        }
        close(dirfd);
        return true;
    }

    DIR* dir = fdopendir(dirfd);
    if (dir == nullptr) {
        close(dirfd);
        return false;
    }
    const bool everything = pattern == "*" || pattern == "*.*";
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (!everything && !MatchesWildcard(pattern, name)) continue;
        FileInfo info;
        if (DescribeEntry(dirfd, name, entry->d_type, details, info) && !visit(info)) break;
    }
    closedir(dir);
    return true;
}

bool ListMatches(const std::string& folder, std::string_view pattern, bool details,
                 std::vector<FileInfo>& entries) {
    return ForEachMatch(folder, pattern, details, [&entries](FileInfo& info) {
        entries.push_back(std::move(info));
        return true;
    });
}

std::optional<uint32_t> FileAttributes(const std::string& path) {
    if (!UsablePath(path)) return std::nullopt;
    struct stat st;
    bool viaLink;
    if (!StatFollowing(AT_FDCWD, path.c_str(), st, viaLink)) return std::nullopt;
    return AttributesOf(st, BaseName(path));
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
    if (!UsablePath(path)) return false;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    const uint32_t current = AttributesOf(st, BaseName(path));
    const uint32_t change = (current ^ attributes) & (kAttributeReadOnly | kAttributeHidden |
                                                      kAttributeSystem | kAttributeArchive);
    if (change & (kAttributeHidden | kAttributeSystem | kAttributeArchive)) return false;
    if (change & kAttributeReadOnly) {
        const mode_t mode = (attributes & kAttributeReadOnly) ? (st.st_mode & ~mode_t(0222))
                                                              : (st.st_mode | S_IWUSR);
        return chmod(path.c_str(), mode & 07777) == 0;
    }
    return true;
}

std::optional<CalendarTime> WritableFileTime(const std::string& path) {
    if (!UsablePath(path)) return std::nullopt;
    // Non-blocking, so that a named pipe without a reader fails at once instead of
    // stopping the script.
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    const bool usable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !ReadOnlyMode(st.st_mode);
    close(fd);
    if (!usable) return std::nullopt;
    return LocalCalendarTime(int64_t(st.st_mtim.tv_sec));
}

bool SetModificationTime(const std::string& path, int64_t secondsSinceEpoch) {
    if (!UsablePath(path)) return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(secondsSinceEpoch);
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// --- Copying, moving, deleting ---

namespace {

mode_t CurrentUmask();

// CopyFile and the copy of MoveFile: newMode gives the new file's permission bits from
// the source's mode.
bool CopyRegularFile(const std::string& from, const std::string& to, bool replace,
                     mode_t (*newMode)(mode_t source)) {
    if (!UsablePath(from) || !UsablePath(to)) return false;
    int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat source;
    if (fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
        close(in);
        return false;
    }
    struct stat target;
    if (stat(to.c_str(), &target) == 0 && target.st_dev == source.st_dev &&
        target.st_ino == source.st_ino) {
        close(in);
        return false;
    }
    AtomicFileWriter writer;
    writer.SetNewFilePermissions(uint32_t(newMode(source.st_mode)));
    bool ok = writer.Open(to, replace);
    static constexpr size_t kChunk = 1 << 20;
    std::string buffer(kChunk, '\0');
    while (ok) {
        ssize_t got = read(in, buffer.data(), kChunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = writer.Write(std::string_view(buffer.data(), size_t(got)));
    }
    close(in);
    if (!ok) return false;
    writer.SetModificationTime(int64_t(source.st_mtim.tv_sec), int64_t(source.st_mtim.tv_nsec));
    return writer.Commit();
}

}  // namespace

bool CopyFile(const std::string& from, const std::string& to, bool replace) {
    return CopyRegularFile(from, to, replace,
                           [](mode_t source) { return mode_t(source & 0777 & ~CurrentUmask()); });
}

bool MoveFile(const std::string& from, const std::string& to) {
    if (!UsablePath(from) || !UsablePath(to)) return false;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return false;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // No no-replace flag on this file system: check, then rename.
        struct stat existing;
        if (lstat(to.c_str(), &existing) == 0) return false;
        return rename(from.c_str(), to.c_str()) == 0;
    }
    if (errno != EXDEV || !S_ISREG(st.st_mode)) return false;
    // Another file system: copy, then delete the original, or undo the copy.
    if (!CopyRegularFile(from, to, false, [](mode_t source) { return mode_t(source & 0777); }))
        return false;
    if (unlink(from.c_str()) == 0) return true;
    unlink(to.c_str());
    return false;
}

bool DeleteFile(const std::string& path) {
    if (!UsablePath(path)) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (S_ISREG(st.st_mode) && ReadOnlyMode(st.st_mode)) return false;
    return unlink(path.c_str()) == 0;
}

bool LinkFile(const std::string& from, const std::string& to) {
    if (!UsablePath(from) || !UsablePath(to)) {
        errno = EINVAL;
        return false;
    }
    struct stat st;
    if (stat(from.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    const std::string temporary = to + ".gvlink." + std::to_string(getpid());
    unlink(temporary.c_str());
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return false;
    struct stat target;
    if (lstat(to.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
        unlink(temporary.c_str());
        errno = EISDIR;
        return false;
    }
    if (rename(temporary.c_str(), to.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

// --- Folders ---

bool MakeFolder(const std::string& path) {
    return UsablePath(path) && mkdir(path.c_str(), 0777) == 0;
}

bool MakeFolderWithParents(const std::string& path) {
    if (!UsablePath(path)) return false;
    // Each prefix is made a C string in place by a NUL at its end, so an attempt costs
    // no copy of the path.
    std::string buffer = path;
    auto attempt = [&buffer](size_t length) {
        const char saved = buffer[length];
        buffer[length] = '\0';
        const bool made = mkdir(buffer.c_str(), 0777) == 0;
        buffer[length] = saved;
        return made;
    };
    std::vector<size_t> retry;  // lengths of the prefixes to try again, innermost last
    size_t length = buffer.size();
    bool made = false;
    for (;;) {
        made = attempt(length);
        if (made) break;
        size_t separator = buffer.rfind('/', length - 1);
        if (separator == std::string::npos) break;
        // "a//b" names the same folder as "a/b": the run is one separator.
        while (separator > 0 && buffer[separator - 1] == '/')
            --separator;
        retry.push_back(length);
        length = separator;
        if (length == 0) {
            made = false;  // the empty prefix names nothing
            break;
        }
    }
    for (auto it = retry.rbegin(); it != retry.rend(); ++it)
        made = attempt(*it);
    return made;
}

bool ChangeFolder(const std::string& path) {
    return UsablePath(path) && chdir(path.c_str()) == 0;
}

bool RemoveFolder(const std::string& path) {
    return UsablePath(path) && rmdir(path.c_str()) == 0;
}

// --- Text files ---

TextFileReader::~TextFileReader() {
    if (fd_ >= 0) close(fd_);
}

bool TextFileReader::Open(const std::string& path, uint64_t limit) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!UsablePath(path)) return false;
    // Non-blocking, so that a named pipe without a writer fails at once instead of
    // stopping the script; the test for a regular file then refuses it anyway.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > limit) {
        close(fd);
        return false;
    }
    fd_ = fd;
    limit_ = limit;
    size_ = uint64_t(st.st_size);
    read_ = 0;
    return true;
}

std::optional<std::string_view> TextFileReader::Next() {
    if (fd_ < 0) return std::nullopt;
    static constexpr size_t kChunk = 1 << 20;
    buffer_.resize(kChunk);
    ssize_t got;
    do {
        got = read(fd_, buffer_.data(), kChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return std::nullopt;
    read_ += uint64_t(got);
    const std::string_view chunk(buffer_.data(), size_t(got));
    if (read_ > limit_ || chunk.find('\0') != std::string_view::npos) return std::nullopt;
    return chunk;
}

std::optional<size_t> TextFileReader::NextInto(std::string& out) {
    if (fd_ < 0) return std::nullopt;
    static constexpr size_t kChunk = 1 << 20;
    const size_t at = out.size();
    const size_t room = out.capacity() - at;
    const size_t want = room > 0 ? std::min(kChunk, room) : kChunk;
    out.resize(at + want);
    ssize_t got;
    do {
        got = read(fd_, out.data() + at, want);
    } while (got < 0 && errno == EINTR);
    out.resize(at + size_t(std::max<ssize_t>(got, 0)));
    if (got < 0) return std::nullopt;
    read_ += uint64_t(got);
    if (read_ > limit_ || std::memchr(out.data() + at, '\0', size_t(got)) != nullptr)
        return std::nullopt;
    return size_t(got);
}

bool TextFileReader::Rewind() {
    read_ = 0;
    return fd_ >= 0 && lseek(fd_, 0, SEEK_SET) == 0;
}

std::optional<std::string> ReadTextFileBytes(const std::string& path, uint64_t limit) {
    TextFileReader reader;
    if (!reader.Open(path, limit)) return std::nullopt;
    std::string data;
    if (reader.Size() > 0) data.reserve(size_t(reader.Size()));
    for (;;) {
        std::optional<std::string_view> chunk = reader.Next();
        if (!chunk) return std::nullopt;
        if (chunk->empty()) return data;
        data += *chunk;
    }
}

namespace {

constexpr std::string_view kTemporaryMark = ".gvtmp.";

// The process's umask, read without changing it (the status file has it since Linux
// 4.7; older systems set it back at once).
mode_t CurrentUmask() {
    std::optional<std::string> status = ReadTextFileBytes("/proc/self/status", 1 << 16);
    if (status) {
        const size_t at = status->find("\nUmask:");
        if (at != std::string::npos)
            return mode_t(std::strtoul(status->c_str() + at + 7, nullptr, 8));
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// The pid in a temporary name ".NAME.gvtmp.PID.RANDOM"; 0 for any other name.
pid_t WriterOfTemporary(std::string_view name) {
    if (name.empty() || name[0] != '.') return 0;
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos) return 0;
    std::string_view rest = name.substr(mark + kTemporaryMark.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 9 || dot + 1 == rest.size()) return 0;
    pid_t pid = 0;
    for (char c : rest.substr(0, dot)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    for (char c : rest.substr(dot + 1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return 0;
    return pid;
}

bool ProcessGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

std::string RandomWord() {
    static std::atomic<unsigned> counter{0};
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits))
        bits = uint64_t(std::time(nullptr)) * 2654435761u;
    bits ^= uint64_t(counter++) << 48;
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string word;
    for (int i = 0; i < 10; ++i, bits /= 36)
        word.push_back(kDigits[bits % 36]);
    return word;
}

// True the first time a folder is named in this process: writers of frequently rewritten
// files sweep its stale temporary files then only.
bool FirstOpenIn(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> seen;
    std::lock_guard<std::mutex> hold(mutex);
    return seen.insert(folder).second;
}

}  // namespace

void RemoveStaleTemporaryFiles(const std::string& folder) {
    const std::string where = folder.empty() ? "." : folder;
    if (!PathPermitted(where)) return;
    DIR* dir = opendir(where.c_str());
    if (dir == nullptr) return;
    const int dirfd = ::dirfd(dir);
    const pid_t self = getpid();
    while (struct dirent* entry = readdir(dir)) {
        const pid_t writer = WriterOfTemporary(entry->d_name);
        if (writer <= 0 || writer == self || !ProcessGone(writer)) continue;
        struct stat st;
        if (fstatat(dirfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid())
            unlinkat(dirfd, entry->d_name, 0);
    }
    closedir(dir);
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

void AtomicFileWriter::Discard() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
    ok_ = false;
}

bool AtomicFileWriter::Open(const std::string& path, bool replace) {
    Discard();
    oldMode_ = -1;
    replace_ = replace;
    std::optional<std::string> target = WriteTarget(path);
    if (!target) return false;
    target_ = std::move(*target);
    struct stat old;
    const bool exists = stat(target_.c_str(), &old) == 0;
    if (exists) {
        if (!replace || !S_ISREG(old.st_mode) || (ReadOnlyMode(old.st_mode) && !allowReadOnly_))
            return false;
        oldMode_ = int(old.st_mode & 07777);
    } else if (errno != ENOENT) {
        return false;
    }
    const size_t slash = target_.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = target_.substr(prefix.size());
    if (name.empty()) return false;
    if (!frequent_ || FirstOpenIn(prefix)) RemoveStaleTemporaryFiles(prefix.empty() ? "." : prefix);

    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = prefix + "." + name + std::string(kTemporaryMark) + std::to_string(getpid()) +
                     "." + RandomWord();
        fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        return false;
    }
    // Owner and group first: giving a file away clears its set-id bits, and nobody but
    // the old owner's group may see the bytes. A caller who may not give the file away
    // keeps it, as any editor would; the group alone is often still possible.
    if (exists && (old.st_uid != geteuid() || old.st_gid != getegid()) &&
        fchown(fd_, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int ignored = fchown(fd_, uid_t(-1), old.st_gid);
    }
    // The finished file's permission bits before the first byte, or at most 0600 for a
    // new file (the usual mode follows at Commit): the bytes are never more visible than
    // they will be. Set-id bits wait for Commit, as writing would clear them.
    const int finalMode = mode_ >= 0 ? mode_ : oldMode_;  // a new mode waits for Commit
    const mode_t early = finalMode >= 0 ? mode_t(finalMode & 0777) : mode_t(0600 & ~CurrentUmask());
    if (fchmod(fd_, early) != 0) {
        Discard();
        return false;
    }
    ok_ = true;
    return true;
}

void AtomicFileWriter::SetPermissions(uint32_t mode) {
    mode_ = int(mode & 07777);
    if (fd_ >= 0 && fchmod(fd_, mode_t(mode_ & 0777)) != 0) ok_ = false;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
    ok_ = ok_ && WriteAll(fd_, bytes);
    return ok_;
}

void AtomicFileWriter::SetModificationTime(int64_t seconds, int64_t nanoseconds) {
    setTime_ = true;
    seconds_ = seconds;
    nanoseconds_ = nanoseconds;
}

bool AtomicFileWriter::Commit(int* kept) {
    if (kept != nullptr) *kept = -1;
    if (!ok_ || fd_ < 0) {
        Discard();
        return false;
    }
    int finalMode = mode_ >= 0      ? mode_
                    : oldMode_ >= 0 ? oldMode_
                    : newMode_ >= 0 ? newMode_
                                    : int(0666 & ~CurrentUmask());
    if (executable_) finalMode |= (finalMode & 0444) >> 2;
    bool ok = fchmod(fd_, mode_t(finalMode)) == 0;
    if (ok && setTime_) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = time_t(seconds_);
        times[1].tv_nsec = long(nanoseconds_);
        ok = futimens(fd_, times) == 0;
    }
    ok = ok && (frequent_ || fsync(fd_) == 0);
    // The kept descriptor is taken before the rename, so that it names this file whatever
    // happens to the path afterwards.
    const int keptFd = (ok && kept != nullptr) ? fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok)
        ok = replace_ ? rename(temporary_.c_str(), target_.c_str()) == 0
                      : RenameNoReplace(temporary_, target_);
    if (!ok) {
        if (keptFd >= 0) close(keptFd);
        Discard();
        return false;
    }
    temporary_.clear();
    if (kept != nullptr) *kept = keptFd;
    if (frequent_) return true;
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace platform
