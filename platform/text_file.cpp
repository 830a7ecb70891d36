// SPDX-License-Identifier: MIT
// Whole-file reading with plain POSIX calls.
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/path_guard.h"

namespace platform {

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
    if (!PathPermitted(path)) {
        // A path with an embedded NUL can name no file, so it is reported as missing; other
        // refused paths are reported as access denied.
        if (error) *error = std::strerror(path.find('\0') == std::string::npos ? EACCES : ENOENT);
        return std::nullopt;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    // open with O_RDONLY succeeds on a folder too, so the kind of file is looked at before
    // reading.
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (error) *error = S_ISDIR(st.st_mode) ? "Is a directory" : std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    // The size is only a hint that saves reallocations; the loop below reads until end of file,
    // whatever fstat reported.
    if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0) {
            // A signal that interrupts the read is no failure; the same read is tried again.
            if (errno == EINTR) continue;
            if (error) *error = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        data.append(buf, size_t(got));
    }
    ::close(fd);
    return data;
}

}  // namespace platform
