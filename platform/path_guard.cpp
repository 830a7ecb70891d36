// SPDX-License-Identifier: MIT
// The path guard: the confining folder and the test every file operation asks.
#include "platform/path_guard.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// Never destroyed, so that objects destroyed at exit may still lift the confinement.
std::string& ConfiningRoot() {
    static std::string* root = new std::string;
    return *root;
}

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

// The absolute form of path with ".", ".." and repeated separators resolved by their
// text alone.
std::string LexicallyAbsolute(std::string_view path) {
    std::string full =
        path.substr(0, 1) == "/" ? std::string(path) : CurrentFolder() + "/" + std::string(path);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

bool Inside(const std::string& path, const std::string& root) {
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root == "/" || path[root.size()] == '/'));
}

// The path with its longest existing leading part replaced by that part's real path,
// so that symbolic links on the way are seen where they lead.
std::string Resolved(const std::string& absolute) {
    std::string existing = absolute;
    std::string rest;
    for (;;) {
        char buffer[PATH_MAX];
        if (realpath(existing.c_str(), buffer) != nullptr) {
            std::string out = buffer;
            if (!rest.empty()) out = (out == "/" ? "" : out) + rest;
            return out;
        }
        const size_t slash = existing.rfind('/');
        if (slash == std::string::npos || existing == "/") return absolute;
        rest = existing.substr(slash) + rest;
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
}

}  // namespace

void ConfinePathsTo(const std::string& root) {
    if (root.empty()) {
        ConfiningRoot().clear();
        return;
    }
    char buffer[PATH_MAX];
    ConfiningRoot() =
        realpath(root.c_str(), buffer) != nullptr ? std::string(buffer) : LexicallyAbsolute(root);
}

bool PathsConfined() {
    return !ConfiningRoot().empty();
}

bool PathPermitted(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return false;
    const std::string& root = ConfiningRoot();
    if (root.empty()) return true;
    // Resolved from the path as written, so that ".." after a symbolic link climbs from
    // where the link leads, as the system's own walk does.
    const std::string written =
        path.substr(0, 1) == "/" ? std::string(path) : CurrentFolder() + "/" + std::string(path);
    return Inside(LexicallyAbsolute(written), root) &&
           Inside(LexicallyAbsolute(Resolved(written)), root);
}

}  // namespace platform
