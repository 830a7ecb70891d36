// SPDX-License-Identifier: MIT
// The first icon stored in a Windows executable (PE file), read from its resources.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The first icon group of the executable's resources (named groups first, then numbered
// ones in ascending order, the first language of that group) as the bytes of an .ico
// file holding every image of the group. Nothing when the bytes are not a PE file, have
// no icon group, or any offset, size or count points outside the file: every read is
// checked against the file's bounds, so damaged or hostile files are simply refused.
std::optional<std::string> FirstIconOfExecutable(std::string_view file);
