// SPDX-License-Identifier: MIT
// The folder the fuzz targets run in: nothing they do reaches anything outside it.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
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
        MakeRemovable(root_);
        std::filesystem::remove_all(root_, ignored);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // Empties the folder for the next input and makes it the current directory again.
    // The registry stays open and is emptied instead (a new database per input would cost
    // more than most inputs do), unless the input removed or replaced its file or the
    // store cannot be emptied: then it is closed and starts from a new file.
    void Reset() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::current_path(root_, ignored);
        MakeRemovable(root_);
        const fs::path registry = platform::RegistryStore::Shared().Path();
        struct stat now {};
        const bool sameFile = registryKnown_ && stat(registry.c_str(), &now) == 0 &&
                              now.st_dev == registryFile_.st_dev &&
                              now.st_ino == registryFile_.st_ino;
        const bool kept = sameFile && platform::RegistryStore::Shared().DeleteEverything();
        if (!kept) platform::RegistryStore::Shared().Close();
        for (const auto& entry : fs::directory_iterator(root_, ignored)) {
            if (kept && entry.path() == registry.parent_path().parent_path()) {
                RemoveAllBut(registry.parent_path().parent_path(), registry.parent_path());
                RemoveAllBut(registry.parent_path(), registry);
                continue;
            }
            fs::remove_all(entry.path(), ignored);
        }
        fs::create_directory(root_ / "home", ignored);
        if (!kept) {
            // The store opens its file on first use: open it now to know which file it is.
            platform::RegistryStore::Shared().KeyExists(platform::RegistryRoot::CurUser, "");
        }
        registryKnown_ = stat(registry.c_str(), &registryFile_) == 0;
    }

  private:
    // Removes everything in folder but keep and the files beside keep that share its name
    // (a database's journal and shared-memory files).
    static void RemoveAllBut(const std::filesystem::path& folder,
                             const std::filesystem::path& keep) {
        std::error_code ignored;
        const std::string kept = keep.filename().string();
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            if (entry.path().filename().string().rfind(kept, 0) != 0)
                std::filesystem::remove_all(entry.path(), ignored);
    }

    void Set(const char* name, std::optional<std::string> value) {
        const char* old = getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    // A script may have made files read-only or folders unwritable.
    static void MakeRemovable(const std::filesystem::path& folder) {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(folder, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            if (!it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    std::filesystem::path root_;
    std::filesystem::path previous_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    bool registryKnown_ = false;
    struct stat registryFile_ {};
};

}  // namespace fuzzing
