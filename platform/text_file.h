// SPDX-License-Identifier: MIT
// Reading whole files.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The bytes of the file at path; nothing when it cannot be read (error then holds the
// system's reason). A folder is not a readable file.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error);

}  // namespace platform
