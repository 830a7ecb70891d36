// SPDX-License-Identifier: MIT
// Locating and creating the per-user configuration folder.
#include "platform/config_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

// Finds the per-user configuration folder and creates it on request. UserConfigFolder only builds
// the path, from the environment or this home folder; EnsureUserConfigFolder passes it to
// CreatePrivateFolders, which makes missing parents first.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    if (passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "";
}

}  // namespace

bool CreatePrivateFolders(const std::string& folder) {
    struct stat st;
    // stat follows links, so a link to a folder counts as one.
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = folder.find_last_of('/');
    // mkdir makes one level only, so parents come first: /a/b handles /a before itself, and the
    // slash at index 0 ends the recursion there.
    if (slash != std::string::npos && slash > 0 && !CreatePrivateFolders(folder.substr(0, slash)))
        return false;
    if (mkdir(folder.c_str(), 0700) == 0) return true;
    // Someone else may have created it in the meantime.
    return errno == EEXIST && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base =
        (xdg != nullptr && xdg[0] == '/') ? std::string(xdg) : HomeFolder() + "/.config";
    return base + "/grovane";
}

bool EnsureUserConfigFolder() {
    return CreatePrivateFolders(UserConfigFolder());
}

}  // namespace platform
