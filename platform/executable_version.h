// SPDX-License-Identifier: MIT
// Version resources of Windows executables (PE and NE), read without the Windows API.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class ExecutableType {
    CannotOpen,  // missing, not accessible, or a folder
    Unreadable,  // too short for a header, a header offset beyond the end, or not a plain file
    Other,       // readable, but neither a PE nor an NE executable (ELF and text included)
    Pe,          // a 32- or 64-bit Windows executable
    Ne,          // a 16-bit Windows executable
};

struct ExecutableVersion {
    ExecutableType type = ExecutableType::CannotOpen;
    // The first entry of \VarFileInfo\Translation: language in the low 16 bits, code page
    // in the high 16 bits. Nothing without a version resource or without that entry.
    std::optional<uint32_t> translation;
    // The strings of the table \StringFileInfo\<language><code page> named by that
    // translation, in file order, names and values as UTF-8 (NE files hold Windows-1252
    // text). Empty when the file has no such table.
    std::vector<std::pair<std::string, std::string>> strings;

    // The value of the string called name, the name compared without regard to ASCII
    // case, as the Windows version query does; empty when there is none.
    std::string String(std::string_view name) const;
};

// Reads the executable header and the version resource of the file at path. Only the
// few parts that are needed are read, every offset and length checked against the file,
// so a damaged or hostile file gives empty values, never a fault. A file that is not a
// regular file (a device, a FIFO) is never read from.
ExecutableVersion ReadExecutableVersion(const std::string& path);

// The same for the bytes of a whole file held in memory.
ExecutableVersion ParseExecutableVersion(std::string_view bytes);

}  // namespace platform
