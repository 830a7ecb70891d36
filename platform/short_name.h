// SPDX-License-Identifier: MIT
// What a short (8.3) file name becomes on Linux, where there are none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The absolute path of the existing file or folder that scriptPath names ("\" counts as
// "/"; relative names count from the current directory), with "." and ".." parts and
// doubled "/" taken out where that still names the same file. Nothing when it does not
// exist.
std::optional<std::string> ShortNameOf(std::string_view scriptPath);

// The lexical normal form of an absolute path: "." parts and doubled "/" dropped, ".."
// taking away the part before it (nothing above "/"), no trailing "/" except for "/".
std::string LexicallyNormal(std::string_view absolutePath);

}  // namespace platform
