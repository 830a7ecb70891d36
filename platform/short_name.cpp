// SPDX-License-Identifier: MIT
// Absolute paths for @SHORTNAME.
#include "platform/short_name.h"

#include <sys/stat.h>

#include <vector>

#include "platform/paths.h"

namespace platform {

std::string LexicallyNormal(std::string_view absolutePath) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < absolutePath.size()) {
        while (i < absolutePath.size() && absolutePath[i] == '/')
            ++i;
        size_t start = i;
        while (i < absolutePath.size() && absolutePath[i] != '/')
            ++i;
        std::string_view part = absolutePath.substr(start, i - start);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

std::optional<std::string> ShortNameOf(std::string_view scriptPath) {
    std::optional<std::string> absolute = ExistingAbsolutePath(scriptPath);
    if (!absolute) return std::nullopt;
    // ".." after a symbolic link leads to the parent of the link's target, so the tidy
    // form is only used when it still names the same file.
    std::string normal = LexicallyNormal(*absolute);
    struct stat original, tidy;
    if (stat(absolute->c_str(), &original) == 0 && stat(normal.c_str(), &tidy) == 0 &&
        original.st_dev == tidy.st_dev && original.st_ino == tidy.st_ino)
        return normal;
    return absolute;
}

}  // namespace platform
