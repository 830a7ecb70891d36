// SPDX-License-Identifier: MIT
// Kernel version from uname, free memory from /proc/meminfo, the environment, the cwd.
#include "platform/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform {
namespace {

// Reads the decimal number at text[i...]; false when there is no digit there.
bool ReadNumber(std::string_view text, size_t& i, uint64_t& value) {
    // The start is kept so that the last line can tell whether a digit was read; i is left on the
    // first character that is no digit.
    size_t start = i;
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // The limit is tested before multiplying. A value that passes is at most
        // 1844674407370955160, so ten times it plus 9 still fits in 64 bits.
        if (value > (UINT64_MAX - 9) / 10) return false;
        value = value * 10 + uint64_t(text[i] - '0');
        ++i;
    }
    return i > start;
}

// The kilobytes of the meminfo line "Name:   123 kB"; nothing when the line is absent.
std::optional<uint64_t> MeminfoField(std::string_view meminfo, std::string_view name) {
    size_t at = 0;
    while (at < meminfo.size()) {
        size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        // The length test comes first because line[name.size()] is read after it. The colon makes
        // the whole name match: "Active" does not take the line "Active(anon):".
        if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
            line[name.size()] != ':')
            continue;
        size_t i = name.size() + 1;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        uint64_t value;
        // A matching line without a number ends the search, and AvailableKilobytesInMeminfo then
        // falls back from MemAvailable to MemFree.
        if (!ReadNumber(line, i, value)) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::string MajorMinorVersion(std::string_view release) {
    size_t i = 0;
    uint64_t major, minor;
    if (!ReadNumber(release, i, major) || i >= release.size() || release[i] != '.') return "";
    ++i;
    // Reading stops at the first character after the minor number, so a patch level or suffix is
    // ignored.
    if (!ReadNumber(release, i, minor)) return "";
    return std::to_string(major) + "." + std::to_string(minor);
}

std::string KernelVersion() {
    utsname names;
    if (uname(&names) != 0) return "";
    return MajorMinorVersion(names.release);
}

std::optional<uint64_t> AvailableKilobytesInMeminfo(std::string_view meminfo) {
    if (auto available = MeminfoField(meminfo, "MemAvailable")) return available;
    return MeminfoField(meminfo, "MemFree");
}

std::optional<uint64_t> AvailableMemoryKilobytes() {
    std::ifstream file("/proc/meminfo", std::ios::binary);
    if (!file) return std::nullopt;
    // Files in /proc report a size of 0, so the text is read until its end instead of by size.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return AvailableKilobytesInMeminfo(text);
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
    // c_str() ends at the first NUL, so a name holding one would look up a shorter variable.
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        // Only a buffer that is too small is worth another try. The size doubles until one above 1
        // MiB has failed too.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return "";
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
