// SPDX-License-Identifier: MIT
// The installed layout, found from the running program's own location.
#include "platform/install_layout.h"

#include <filesystem>

#include "platform/process.h"

namespace platform {

namespace {

// folder + relative with "." and ".." resolved by name (the executable's own folder has
// its links resolved already), ending in "/".
std::string Joined(const std::string& folder, const char* relative) {
    std::string joined = (std::filesystem::path(folder) / relative).lexically_normal().string();
    if (joined.empty() || joined.back() != '/') joined += '/';
    return joined;
}

}  // namespace

std::string EnvironmentFolderFor(const std::string& exeFolder) {
    if (exeFolder.empty()) return {};
    const std::string installed = Joined(exeFolder, "../libexec/grovane");
    return IsFolder(installed) ? installed : Joined(exeFolder, ".");
}

std::string SharedDataFolderFor(const std::string& exeFolder) {
    if (exeFolder.empty()) return {};
    for (const char* relative : {"../share/grovane", "../../share/grovane"}) {
        const std::string candidate = Joined(exeFolder, relative);
        if (IsFolder(candidate)) return candidate;
    }
    return {};
}

std::string EnvironmentFolder() {
    return EnvironmentFolderFor(OwnExecutableFolder());
}

std::string SharedDataFolder() {
    return SharedDataFolderFor(OwnExecutableFolder());
}

}  // namespace platform
