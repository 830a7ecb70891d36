// SPDX-License-Identifier: MIT
// Files and folders as scripts see them: wildcard listings, attributes, packed file times,
// copying, moving, deleting, folders, and whole text files read and written safely.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The attribute bits scripts use. On Linux: read-only is a mode without any write bit
// (whoever runs the program, root included); hidden is a name beginning with "."; a
// folder is a directory; archive is every regular file; system is never reported.
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeHidden = 0x02;
inline constexpr uint32_t kAttributeSystem = 0x04;
inline constexpr uint32_t kAttributeFolder = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;

// --- Wildcards ---

// True when name holds "*" or "?".
bool HasWildcards(std::string_view name);

// Whether a file name matches a pattern: "*" stands for any run of characters, "?" for
// exactly one character (a whole UTF-8 sequence), every other character for itself with
// the letters a-z and A-Z compared without regard to case. A pattern that ends in ".*"
// also matches the names that match it without those two characters, so "*.*" matches
// every name and "notes.*" matches "notes" too.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// --- Packed file times ---

// A local date and time of day, each field as written (month 1-12, day 1-31).
struct CalendarTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The packed date-and-time integer of the FAT file system: years since 1980 in bits
// 25-31, month in 21-24, day in 16-20, hours in 11-15, minutes in 5-10 and seconds
// divided by two in 0-4. Seconds lose their last bit (two-second resolution). Gives 0
// for a year outside 1980-2107 or any field out of its range.
uint32_t PackFileTime(const CalendarTime& time);

// The date and time a packed integer holds; nothing when a field is out of range (a
// month of 0 or 13, day 0 or beyond the month's length, hour 24 and above, minute 60
// and above, second 60 and above).
std::optional<CalendarTime> UnpackFileTime(uint32_t packed);

// Local calendar time of a moment in seconds since the epoch.
CalendarTime LocalCalendarTime(int64_t secondsSinceEpoch);

// The moment of a local calendar time; nothing when the C library cannot convert it.
std::optional<int64_t> SecondsOfLocalTime(const CalendarTime& time);

// --- Finding files ---

// What a listing reports about one file or folder.
struct FileInfo {
    std::string name;         // the name alone, without its folder
    uint32_t attributes = 0;  // kAttribute* bits
    uint64_t size = 0;        // bytes; 0 for a folder
    int64_t modified = 0;     // modification time, seconds since the epoch
    bool realFolder = false;  // a folder that is not reached through a symbolic link
};

// Appends to entries every name in folder ("" is the current folder) that matches the
// wildcard pattern, in the order the file system returns them; "." and ".." never. A
// pattern without wildcards names one entry exactly (case matters, as everywhere on
// Linux). With details false only the folder, hidden and archive bits are certain: the
// read-only bit, the size and the time are filled only with details true, because they
// cost one status call per file. Symbolic links report what they point to (a dangling
// link is an ordinary file). False when the folder cannot be read.
bool ListMatches(const std::string& folder, std::string_view pattern, bool details,
                 std::vector<FileInfo>& entries);

// The same search, handing each match to visit as it is found; the search ends early
// when visit returns false.
bool ForEachMatch(const std::string& folder, std::string_view pattern, bool details,
                  const std::function<bool(FileInfo&)>& visit);

// The attributes of an existing file or folder; nothing when it does not exist.
std::optional<uint32_t> FileAttributes(const std::string& path);

// Changes the read-only, hidden, system and archive bits to those in attributes (the
// folder bit is ignored). A change Linux cannot represent (hiding or unhiding, which
// would rename the file; system; archive off for a file or on for a folder) changes
// nothing and gives false; asking for the state a file already has succeeds.
// Read-only on clears every write bit; off adds the owner's write bit.
bool SetFileAttributes(const std::string& path, uint32_t attributes);

// The modification time of a regular file that this process may open for writing, as
// a local calendar time; nothing otherwise (a folder, a read-only or missing file).
std::optional<CalendarTime> WritableFileTime(const std::string& path);

// Sets the modification time of a regular file (the access time is kept).
bool SetModificationTime(const std::string& path, int64_t secondsSinceEpoch);

// --- Copying, moving, deleting ---

// Copies a regular file with its modification time. The copy is written next to the
// target and renamed into place, so a failed copy never leaves a half-written target. A
// new file gets the source's permission bits less the umask and never its set-user-id
// or set-group-id bit, as cp does without -p; a replaced file keeps its owner, group and
// mode (AtomicFileWriter). An existing target is replaced when replace is true, unless
// it is read-only or a folder; with replace false the copy fails when the target exists.
// Copying a file onto itself fails.
bool CopyFile(const std::string& from, const std::string& to, bool replace);

// Renames or moves a file or folder. Never replaces an existing target. A regular file
// is also moved to another file system (copied with its permission bits but without its
// set-id bits, then the original deleted).
bool MoveFile(const std::string& from, const std::string& to);

// Deletes a file (not a folder). A read-only file is not deleted.
bool DeleteFile(const std::string& path);

// Gives the regular file at from (a symbolic link is followed) a second name, to. An
// existing file named to is replaced in one step, and kept when linking fails. Needs no
// disk space: both names share the file's contents. False, with errno set, when the file
// system refuses (another file system, no hard links) or to is a folder.
bool LinkFile(const std::string& from, const std::string& to);

// --- Folders ---

// Creates one folder (its parent must exist). False when it exists already.
bool MakeFolder(const std::string& path);
// Creates the folder; when that fails, creates the part before its last "/" the same
// way and tries once more. The outcome is that of the last attempt, so a folder that
// exists already gives false. A run of separators counts as one, and the work stays
// linear in the length of the path however many separators it holds.
bool MakeFolderWithParents(const std::string& path);
// Makes the folder the current directory of the process.
bool ChangeFolder(const std::string& path);
// Removes an empty folder.
bool RemoveFolder(const std::string& path);

// --- Text files ---

// Reads a text file from start to end in chunks, so that the whole file never has to
// be in memory at once, and a binary file is refused as soon as it shows.
class TextFileReader {
  public:
    TextFileReader() = default;
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // Opens a regular file of at most limit bytes; false for anything else (a folder, a
    // named pipe, a device, a missing or unreadable file, a larger file).
    bool Open(const std::string& path, uint64_t limit);
    // The size the file had when it was opened (0 for files in /proc, which still have
    // text to read).
    uint64_t Size() const { return size_; }
    // The next bytes of the file (at most 1 MiB), valid until the next call; empty at the
    // end. Nothing when reading fails, when the chunk holds a NUL byte (the file is not
    // text) or when the file has grown beyond the limit.
    std::optional<std::string_view> Next();
    // Next, read straight onto the end of out instead: the number of bytes added (at most
    // 1 MiB, no more than out has room for when it has any), 0 at the end. Out may hold
    // part of a refused chunk then.
    std::optional<size_t> NextInto(std::string& out);
    // Starts again from the beginning of the file.
    bool Rewind();

  private:
    int fd_ = -1;
    uint64_t limit_ = 0;
    uint64_t size_ = 0;
    uint64_t read_ = 0;
    std::string buffer_;
};

// The bytes of a text file, read with TextFileReader; nothing where it refuses.
std::optional<std::string> ReadTextFileBytes(const std::string& path, uint64_t limit);

// Writes all of bytes to fd, going on after interruptions; false when the disk refuses
// them.
bool WriteAll(int fd, std::string_view bytes);

// The file a write to path must replace: path itself, or where its symbolic links lead,
// so that a link stays a link. Nothing when the write must not happen: a link in a folder
// that others may write into (a world-writable or sticky folder such as /tmp) is only
// followed when it belongs to the folder's owner or to the caller, as the kernel's
// protected-symlinks rule has it, since anyone else may have planted it there to turn our
// write against another file; and a path outside the folder the program is confined to.
std::optional<std::string> WriteTarget(const std::string& path);

// Writes a new version of a file: the bytes go to a temporary file in the same folder,
// which Commit() flushes to disk and renames over the old file, so neither a failure
// nor a crash ever leaves half a file. The target of a symbolic link is rewritten, not
// the link (see WriteTarget for the links that are refused). A read-only file or a
// folder at the path cannot be replaced. Destroying the writer without Commit()
// discards the temporary file.
//
// The temporary file is never readable by more people than the finished file: before
// its first byte it has the old file's permission bits (or those given to
// SetPermissions), and for a new file at most 0600 until Commit gives it the usual mode
// (0666 less the umask). A replaced file keeps its mode, and its owner and group where
// the caller may give them (root saving over another user's file gives it back).
//
// Temporary files are named ".NAME.gvtmp.PID.RANDOM", so that a writer that was killed
// can be recognised: Open removes the caller's own temporary files in the folder whose
// writing process no longer exists.
class AtomicFileWriter {
  public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file for path; false when the path cannot be written. With
    // replace false an existing file is never replaced: Open fails when one exists, and
    // so does Commit when one appeared in the meantime.
    bool Open(const std::string& path, bool replace = true);
    // Lets Open replace a file without write permission bits (INI files are rewritten
    // whatever their mode, as they always were). Call before Open.
    void AllowReadOnlyTarget() { allowReadOnly_ = true; }
    // Appends bytes; false (and every later call fails) when the disk refuses them.
    bool Write(std::string_view bytes);
    // The permission bits and the modification time the finished file gets, instead of
    // the old file's permissions (or the usual ones for a new file) and the time of
    // writing. Permissions given after Open apply to the temporary file at once.
    void SetPermissions(uint32_t mode);
    // The permission bits the finished file gets when it is new; a replaced file keeps
    // its own. Call before Open.
    void SetNewFilePermissions(uint32_t mode) { newMode_ = int(mode & 07777); }
    // The finished file can be run: it gets an execute bit wherever its mode (kept, given
    // or the usual one) has a read bit, so a replaced 0640 program becomes 0750 and a new
    // one 0755 less the umask.
    void MakeExecutable() { executable_ = true; }
    void SetModificationTime(int64_t seconds, int64_t nanoseconds);
    // For a file rewritten again and again, such as an INI file written key by key:
    // Commit does not wait for the disk (the rename still leaves the old or the new file
    // whole when the writer is killed; a power cut may bring the old one back), and the
    // folder's stale temporary files are swept by the first Open for that folder in this
    // process only. Call before Open.
    void SetFrequentRewrite() { frequent_ = true; }
    // Finishes the file; true when it now holds everything written. With kept given,
    // *kept receives an open descriptor of the finished file (the caller closes
    // it), so that the caller knows which file it wrote even when another has replaced
    // it since.
    bool Commit(int* kept = nullptr);

  private:
    void Discard();

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool ok_ = false;
    bool replace_ = true;
    bool allowReadOnly_ = false;
    bool frequent_ = false;
    bool executable_ = false;
    int mode_ = -1;     // the finished file's mode; -1: the usual one for a new file
    int oldMode_ = -1;  // the replaced file's mode, when there is one
    int newMode_ = -1;  // a new file's mode; -1: the usual one
    bool setTime_ = false;
    int64_t seconds_ = 0;
    int64_t nanoseconds_ = 0;
};

// Removes from folder the temporary files of AtomicFileWriter that belong to the caller
// and whose writing process no longer exists. Done by every AtomicFileWriter::Open; for
// writers that keep their own temporary names.
void RemoveStaleTemporaryFiles(const std::string& folder);

}  // namespace platform
