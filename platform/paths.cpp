// SPDX-License-Identifier: MIT
// Path conversion and existence checks.
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/path_guard.h"

namespace platform {

// Turns a path as a script wrote it into one the system calls take, and on request into an
// absolute one. The existence check runs on the converted text.
std::string FileSystemPath(std::string_view scriptPath) {
    std::string path(scriptPath);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::optional<std::string> ExistingAbsolutePath(std::string_view scriptPath) {
    if (scriptPath.empty()) return std::nullopt;
    std::string path = FileSystemPath(scriptPath);
    struct stat st;
    if (!PathPermitted(path) || stat(path.c_str(), &st) != 0) return std::nullopt;
    if (path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    std::string absolute(cwd);
    if (absolute.empty() || absolute.back() != '/') absolute += '/';
    // With /home/u as the current directory, "./a" gives /home/u/a, while "../a" keeps its dots.
    if (path.rfind("./", 0) == 0) path.erase(0, 2);
    return absolute + path;
}

}  // namespace platform
