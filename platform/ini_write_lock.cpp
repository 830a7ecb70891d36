// SPDX-License-Identifier: MIT
// The per-user lock of INI rewrites: one lock file per INI file, in a private folder.
#include "platform/ini_write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// How long a rewrite waits for another rewrite of the same file. A holder keeps the lock
// for one read-modify-write only, so the bound is met only when one of this user's own
// processes hangs with the lock; the rewrite then goes ahead.
constexpr std::chrono::milliseconds kLockWait(10000);

// Takes the exclusive lock on fd, waiting at most bound; false when the time ran out. The
// wait blocks in the kernel (in a helper thread, so that it can be given up), which hands
// the lock to a waiter as soon as it is free: waiting by polling would let a process that
// writes key after key take it again and again while the others sleep.
bool LockWithin(int fd, std::chrono::milliseconds bound) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    // The helper locks a duplicate of fd: the lock belongs to the open file, which both
    // share, so it stays when the helper closes its duplicate, and goes when fd is closed.
    const int waiting = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (waiting < 0) return false;
    struct Outcome {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        bool locked = false;
    };
    auto outcome = std::make_shared<Outcome>();
    try {
        std::thread([outcome, waiting] {
            int result;
            do {
                result = flock(waiting, LOCK_EX);
            } while (result != 0 && errno == EINTR);
            close(waiting);
            std::lock_guard<std::mutex> hold(outcome->mutex);
            outcome->done = true;
            outcome->locked = result == 0;
            outcome->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        close(waiting);
        return false;
    }
    std::unique_lock<std::mutex> hold(outcome->mutex);
    outcome->changed.wait_for(hold, bound, [&] { return outcome->done; });
    // A helper still waiting takes the lock later and drops it at once with its duplicate,
    // or when this process closes fd.
    return outcome->locked;
}

// A folder that only this user can enter: a real folder (no link), owned by the caller,
// with no access for group or others.
bool PrivateFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// path made (mode 0700) when it is missing, and accepted when it is private.
bool MakePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return PrivateFolder(path);
}

std::string FindLockFolder() {
    // The runtime folder is the user's own by definition; it is checked all the same.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/' && PrivateFolder(runtime)) {
        const std::string folder = std::string(runtime) + "/grovane-ini";
        if (MakePrivateFolder(folder)) return folder;
    }
    // Anyone may create a name in the temporary folder first: one that is not ours and
    // private is refused, and then there is no lock at all rather than one another user
    // holds.
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    const std::string folder = base + "/grovane-" + std::to_string(geteuid()) + "-ini";
    if (MakePrivateFolder(folder)) return folder;
    return std::string();
}

// The name of the lock of the file at path: "D-I-H" with the device D and inode I of its
// folder and a hash H of its name. It names the place, not the file there, so it stays
// the same across rewrites, which put a new file in that place each time. Empty when the
// folder is missing (the rewrite then fails anyway).
std::string LockName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat dir;
    if (stat(folder.c_str(), &dir) != 0) return std::string();
    uint64_t hash = 14695981039346656037ull;  // FNV-1a of the file's name
    for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < path.size(); ++i)
        hash = (hash ^ static_cast<unsigned char>(path[i])) * 1099511628211ull;
    char name[80];
    std::snprintf(name, sizeof name, "%llx-%llx-%016llx", (unsigned long long)dir.st_dev,
                  (unsigned long long)dir.st_ino, (unsigned long long)hash);
    return name;
}

// The lock files this process has open, by their paths, so that a rewrite after the first
// costs a lock and an unlock. A forked child shares its parent's open files, and with them
// their locks, so it opens its own. Only a few are kept open: a script that writes INI
// files in thousands of folders must not run the process out of descriptors, so once
// kKept are open the ones no rewrite is holding are closed (closing drops nothing, as
// they are unlocked).
class OpenLocks {
  public:
    static constexpr size_t kKept = 16;

    // The open lock file of path, counted as in use until Release(path).
    int Descriptor(const std::string& path) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (owner_ != getpid()) {
            for (auto& [name, entry] : entries_)
                close(entry.fd);
            entries_.clear();
            owner_ = getpid();
        }
        if (auto found = entries_.find(path); found != entries_.end()) {
            ++found->second.users;
            return found->second.fd;
        }
        if (entries_.size() >= kKept) {
            for (auto entry = entries_.begin(); entry != entries_.end();) {
                if (entry->second.users == 0) {
                    close(entry->second.fd);
                    entry = entries_.erase(entry);
                } else {
                    ++entry;
                }
            }
        }
        const int fd =
            open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd >= 0) entries_.emplace(path, Entry{fd, 1});
        return fd;
    }
    // Ends one use of the lock file of path (its lock released).
    void Release(const std::string& path) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (auto found = entries_.find(path); found != entries_.end() && found->second.users > 0)
            --found->second.users;
    }
    // Closes and forgets the lock file of path: one that lost its name (removed by a
    // cleaner of old files), or one a helper thread may still lock.
    void Forget(const std::string& path) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (auto found = entries_.find(path); found != entries_.end()) {
            close(found->second.fd);
            entries_.erase(found);
        }
    }

  private:
    struct Entry {
        int fd;
        int users;
    };
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    pid_t owner_ = getpid();
};

OpenLocks& Locks() {
    static OpenLocks* locks = new OpenLocks;  // used until the process ends
    return *locks;
}

}  // namespace

const std::string& IniLockFolder() {
    static const std::string folder = FindLockFolder();
    return folder;
}

IniWriteLock::IniWriteLock(const std::string& iniPath) {
    const std::string& folder = IniLockFolder();
    if (folder.empty()) return;
    const std::string name = LockName(iniPath);
    if (name.empty()) return;
    const std::string path = folder + "/" + name;
    // A lock file that lost its name while we waited is no lock: another writer may hold
    // the new file of that name. The bound keeps a folder emptied on every look from
    // holding us forever.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = Locks().Descriptor(path);
        if (fd < 0) return;
        // A hung holder is left its lock after the bound, and the rewrite goes ahead. The
        // descriptor is closed, so that the lock the waiting helper may still take on its
        // duplicate goes when the helper closes that.
        if (!LockWithin(fd, kLockWait)) {
            Locks().Forget(path);
            return;
        }
        struct stat locked, named;
        if (fstat(fd, &locked) == 0 && stat(path.c_str(), &named) == 0 &&
            locked.st_ino == named.st_ino && locked.st_dev == named.st_dev) {
            fd_ = fd;
            path_ = path;
            return;
        }
        Locks().Forget(path);
    }
}

IniWriteLock::~IniWriteLock() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    Locks().Release(path_);
}

}  // namespace platform
