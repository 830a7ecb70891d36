// SPDX-License-Identifier: MIT
// File-system paths as scripts give them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The path the file system sees: every "\" a script wrote becomes "/".
std::string FileSystemPath(std::string_view scriptPath);

// The absolute path of an existing file or folder (relative names count from the
// current directory); nothing when it does not exist.
std::optional<std::string> ExistingAbsolutePath(std::string_view scriptPath);

}  // namespace platform
