// SPDX-License-Identifier: MIT
// The folder the fuzz targets run in: nothing they do reaches anything outside it.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/path_guard.h"
#include "platform/registry_store.h"

namespace fuzzing {

// A fresh temporary folder that becomes the current directory, the home and the
// configuration folder (so the registry and INI files live there too), with every file
// operation of the platform layer confined to it. The desktop, the session and system
// buses and the sound device are taken away for the life of the object: nothing can
// reach a window, a D-Bus service or a speaker. Everything is put back and the folder
// removed when the object goes.
class Sandbox {
  public:
    Sandbox() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "grovane-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = std::filesystem::canonical(pattern);
        previous_ = std::filesystem::current_path();
        Set("HOME", (root_ / "home").string());
        Set("XDG_CONFIG_HOME", (root_ / "config").string());
        Set("DISPLAY", std::nullopt);
        Set("WAYLAND_DISPLAY", std::nullopt);
        Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/grovane-fuzz");
        Set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/grovane-fuzz");
        Set("SDL_AUDIODRIVER", "dummy");
        Set("QT_QPA_PLATFORM", "offscreen");
        rootFd_ = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (rootFd_ < 0) throw std::runtime_error("cannot open the sandbox folder");
        FindRegistryPath();
        Reset();
        platform::ConfinePathsTo(root_.string());
    }
    ~Sandbox() {
        platform::ConfinePathsTo("");
        platform::RegistryStore::Shared().Close();
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        fchmod(rootFd_, 0700);
        EmptyFolder(rootFd_, kRemoveAll);
        close(rootFd_);
        rmdir(root_.c_str());
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // Empties the folder for the next input and makes it the current directory again.
    // The registry stays open and is emptied instead (a new database per input would cost
    // more than most inputs do), unless the input removed or replaced its file or the
    // store cannot be emptied: then it is closed and starts from a new file. This runs
    // before every input, so it lists and removes through descriptors with the system
    // calls themselves, and gives permissions back only where a removal was refused.
    void Reset() {
        fchmod(rootFd_, 0700);
        static_cast<void>(fchdir(rootFd_));
        platform::RegistryStore& store = platform::RegistryStore::Shared();
        struct stat now {};
        const bool sameFile = registryKnown_ && stat(registryPath_.c_str(), &now) == 0 &&
                              now.st_dev == registryFile_.st_dev &&
                              now.st_ino == registryFile_.st_ino;
        const bool kept = sameFile && store.DeleteEverything();
        if (!kept) store.Close();
        EmptyFolder(rootFd_, kept ? 0 : kRemoveAll);
        mkdirat(rootFd_, "home", 0777);
        if (!kept) {
            // The store opens its file on first use: open it now to know which file it is.
            store.KeyExists(platform::RegistryRoot::CurUser, "");
        }
        registryKnown_ = stat(registryPath_.c_str(), &registryFile_) == 0;
    }

  private:
    static constexpr size_t kRemoveAll = size_t(-1);

    // The registry file's path below the folder, one name a step (the configuration
    // folder, grovane, the file); no steps when it does not lie below the folder.
    void FindRegistryPath() {
        registryPath_ = platform::RegistryStore::Shared().Path();
        const std::string prefix = root_.string() + "/";
        if (registryPath_.compare(0, prefix.size(), prefix) != 0) return;
        std::string rest = registryPath_.substr(prefix.size());
        for (size_t slash; (slash = rest.find('/')) != std::string::npos;) {
            registrySteps_.push_back(rest.substr(0, slash));
            rest.erase(0, slash + 1);
        }
        registrySteps_.push_back(rest);
    }

    // The record getdents64 fills in.
    struct Entry {
        ino64_t d_ino;
        off64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[1];
    };

    // Removes what the open folder holds, except what lies on the registry's way: at
    // step of the registry's path below the sandbox folder, the folder of that name
    // (emptied the same way, one step further), or at the last step the file with its
    // journal and shared-memory files (named like it). kRemoveAll keeps nothing. (Entries
    // removed while the folder is listed do not disturb the listing of the others.)
    void EmptyFolder(int folder, size_t step) {
        alignas(Entry) char buffer[4096];
        for (int pass = 0; pass < 2; ++pass) {
            bool refused = false;
            lseek(folder, 0, SEEK_SET);
            for (long size; (size = syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0;) {
                for (long at = 0; at < size;) {
                    const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
                    at += entry->d_reclen;
                    const std::string_view name(entry->d_name);
                    if (name == "." || name == ".." || OnRegistryWay(folder, *entry, step))
                        continue;
                    if (!Remove(folder, entry->d_name, entry->d_type)) refused = true;
                }
            }
            if (!refused) return;
            // The input made the folder unwritable: made writable again, and listed anew.
            fchmod(folder, 0700);
        }
    }

    // True when the entry is the registry's own at this step: its folder (then emptied
    // but for the registry) or its files.
    bool OnRegistryWay(int folder, const Entry& entry, size_t step) {
        if (step >= registrySteps_.size()) return false;
        const std::string_view name(entry.d_name);
        const std::string& kept = registrySteps_[step];
        if (step + 1 == registrySteps_.size()) return name.substr(0, kept.size()) == kept;
        if (name != kept || entry.d_type != DT_DIR) return false;
        const int inner =
            openat(folder, entry.d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) return false;
        EmptyFolder(inner, step + 1);
        close(inner);
        return true;
    }

    // Removes the entry of the open folder, a folder with everything in it (opened up
    // first when the input made it unreadable or unwritable). A link is removed, never
    // followed. False when the entry is still there.
    bool Remove(int folder, const char* name, unsigned char type) {
        if (type != DT_DIR && unlinkat(folder, name, 0) == 0) return true;
        if (type != DT_DIR && type != DT_UNKNOWN) return errno == ENOENT;
        if (unlinkat(folder, name, AT_REMOVEDIR) == 0) return true;
        int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0 && errno == EACCES) {
            fchmodat(folder, name, 0700, 0);
            inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (inner < 0) return errno == ENOENT;
        EmptyFolder(inner, kRemoveAll);
        close(inner);
        return unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
    }

    void Set(const char* name, std::optional<std::string> value) {
        const char* old = getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::filesystem::path root_;
    std::filesystem::path previous_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    int rootFd_ = -1;
    std::string registryPath_;
    std::vector<std::string> registrySteps_;
    bool registryKnown_ = false;
    struct stat registryFile_ {};
};

}  // namespace fuzzing
