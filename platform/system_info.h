// SPDX-License-Identifier: MIT
// What the machine says about itself: kernel version, free memory, environment variables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "major.minor" of the running kernel (from uname), such as "6.1"; empty when unknown.
std::string KernelVersion();

// "major.minor" of a kernel release text: "6.1.0-18-amd64" gives "6.1". Empty when the text
// does not begin with two numbers separated by a ".".
std::string MajorMinorVersion(std::string_view release);

// Physical memory available to new programs, in kilobytes: MemAvailable of /proc/meminfo
// (MemFree on kernels older than 3.14, which do not report MemAvailable). Nothing when it
// cannot be read.
std::optional<uint64_t> AvailableMemoryKilobytes();

// The same figure taken from the text of /proc/meminfo.
std::optional<uint64_t> AvailableKilobytesInMeminfo(std::string_view meminfo);

// The value of the environment variable name; nothing when it is not set. The whole value
// is returned, however long.
std::optional<std::string> EnvironmentValue(const std::string& name);

// The current working directory; empty when it cannot be determined (it was removed).
std::string CurrentDirectory();

}  // namespace platform
