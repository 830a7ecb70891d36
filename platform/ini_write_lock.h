// SPDX-License-Identifier: MIT
// The lock that serialises rewrites of one INI file between the processes of one user.
#pragma once

#include <string>

namespace platform {

// Held by every rewrite of an INI file from reading the file to renaming its new version
// over it, so that two processes' changes never overwrite each other.
//
// The lock is a file in a folder only this user may enter ($XDG_RUNTIME_DIR/grovane-ini,
// else a private folder grovane-UID-ini in the temporary folder), named after the device
// and inode of the INI file's folder and the file's name: the place, which every rewrite
// fills with a new file. Nothing is created beside the INI file, and no other user can
// create or hold the lock. The lock files stay in that folder (a few bytes of metadata
// each, one per INI file written); the process keeps the last few open, so that a
// rewrite after the first costs one lock and one unlock.
//
// Without a private folder (another user took the name in the temporary folder, say) the
// rewrite goes ahead unlocked rather than not at all. A holder that hangs is waited for
// 10 seconds at most.
class IniWriteLock {
  public:
    explicit IniWriteLock(const std::string& iniPath);
    ~IniWriteLock();
    IniWriteLock(const IniWriteLock&) = delete;
    IniWriteLock& operator=(const IniWriteLock&) = delete;

  private:
    int fd_ = -1;
    std::string path_;  // the lock file's
};

// The folder of the lock files, created on first use; empty when there is none. Exposed
// for the tests.
const std::string& IniLockFolder();

}  // namespace platform
