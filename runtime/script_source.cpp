// SPDX-License-Identifier: MIT
// Reading gvrun's script: plain script files, built programs and gvrun's own trailer.
#include "runtime/script_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exebuilder/script_trailer.h"
#include "platform/paths.h"
#include "platform/text_file.h"

namespace {

// Closes a descriptor when it goes out of scope.
struct FileDescriptor {
    // Negative when open failed; the destructor then has nothing to close.
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
};

void ReportNotPackaged(const std::string& file, TrailerFault fault) {
    std::fprintf(stderr, "gvrun: %s: not a packaged script: %s\n", file.c_str(),
                 TrailerFaultText(fault).c_str());
}

// The packaged lines of an open built program, or nothing with the fault reported.
std::optional<ScriptSource> Unpack(int fd, const std::string& file, Text caption, int& exitStatus) {
    PackagedScript script;
    const TrailerFault fault = ReadScriptTrailer(fd, script);
    // exitStatus is written only on a fault; on success it keeps the caller's value.
    if (fault != TrailerFault::kNone) {
        ReportNotPackaged(file, fault);
        exitStatus = kExitNotPackaged;
        return std::nullopt;
    }
    ScriptSource source;
    source.script = ScriptText::FromUtf8Lines(script.lines);
    source.caption = std::move(caption);
    source.file = file;
    source.packaged = true;
    // The icon search in runtime/window_icon.cpp uses this as its upper limit.
    source.baseImageSize = script.baseImageSize;
    return source;
}

// readlink does not end the path with a zero byte, so the string is built from the returned
// length. Empty when the link cannot be read.
std::string OwnFilePath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    return std::string(path, size_t(length));
}

}  // namespace

std::optional<ScriptSource> LoadScriptSource(const std::string& path, int& exitStatus) {
    const std::string fileSystemPath = platform::FileSystemPath(path);
    FileDescriptor file{open(fileSystemPath.c_str(), O_RDONLY | O_CLOEXEC)};
    // A failed open is not reported here: control falls through to ReadWholeFile, which supplies
    // the reason for the message. The caption and messages use the path as given, not the
    // converted one.
    if (file.fd >= 0 && HasElfMagic(file.fd))
        return Unpack(file.fd, path, FromUtf8(path), exitStatus);

    std::string reason;
    std::optional<std::string> bytes = platform::ReadWholeFile(fileSystemPath, &reason);
    if (!bytes) {
        std::fprintf(stderr, "gvrun: cannot read %s: %s\n", path.c_str(), reason.c_str());
        exitStatus = kExitNoInput;
        return std::nullopt;
    }
    ScriptSource source;
    source.script = ScriptText::FromFileBytes(std::move(*bytes));
    source.caption = FromUtf8(path);
    source.file = path;
    return source;
}

std::optional<ScriptSource> LoadOwnScriptSource(int& exitStatus) {
    // main tells the outcomes apart by this value: nothing with 0 means it goes on to the command
    // line, nothing with another status ends the program.
    exitStatus = 0;
    const std::string own = OwnFilePath();
    if (own.empty()) return std::nullopt;
    FileDescriptor file{open(own.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return std::nullopt;
    const uint64_t imageEnd = ElfImageEnd(file.fd);
    const int64_t size = FileSizeOf(file.fd);
    // With an image end of 1000, a file of 1000 bytes is a plain gvrun and one of 1400 has 400
    // bytes appended. The size < 0 test must come before the cast, which would turn -1 into a huge
    // size.
    if (imageEnd == 0 || size < 0 || uint64_t(size) <= imageEnd) return std::nullopt;
    std::optional<ScriptSource> source = Unpack(file.fd, own, FromUtf8(own), exitStatus);
    if (source) source->ownFile = true;
    return source;
}

bool PackagedConsoleRequested() {
    const char* value = std::getenv("GROVANE_CONSOLE");
    // Only the exact value "1" counts; "true", "01" or an unset variable leaves the desktop host
    // in place.
    return value != nullptr && std::strcmp(value, "1") == 0;
}
