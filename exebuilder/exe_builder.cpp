// BuildExe: the base image, the icon patch and the script trailer of a built program.
#include "exebuilder/exe_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/text.h"
#include "engine/program_starting.h"
#include "exebuilder/default_icon.h"
#include "exebuilder/icon_image.h"
#include "exebuilder/script_trailer.h"
#include "platform/file_system.h"

namespace {

// A temporary file beside the output, removed unless it was committed.
class PendingOutput {
  public:
    explicit PendingOutput(const std::string& output) {
        path_ = output + ".building-XXXXXX";
        fd_ = mkostemp(path_.data(), O_CLOEXEC);
    }
    ~PendingOutput() {
        if (fd_ >= 0) close(fd_);
        if (!committed_) unlink(path_.c_str());
    }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    int Fd() const { return fd_; }
    // Gives the file the executable bits less the umask and renames it over the output.
    bool Commit(const std::string& output, std::string& detail) {
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd_, 0755 & ~mask) != 0 || close(fd_) != 0) {
            fd_ = -1;
            detail = std::strerror(errno);
            return false;
        }
        fd_ = -1;
        if (rename(path_.c_str(), output.c_str()) != 0) {
            detail = std::strerror(errno);
            return false;
        }
        committed_ = true;
        return true;
    }

  private:
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Copies the whole runtime file into fd.
bool CopyRuntime(const std::string& runtime, int fd) {
    const int in = open(runtime.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::string buffer(1 << 20, '\0');
    bool ok = true;
    for (;;) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        if (!platform::WriteAll(fd, std::string_view(buffer.data(), size_t(got)))) {
            ok = false;
            break;
        }
    }
    close(in);
    return ok;
}

bool WriteAt(int fd, uint64_t offset, const void* data, size_t n) {
    auto* bytes = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = pwrite(fd, bytes, n, off_t(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        n -= size_t(put);
        offset += uint64_t(put);
    }
    return true;
}

ExeBuildResult Failure(std::string_view status, std::string detail) {
    return {std::string(status), std::move(detail)};
}

}  // namespace

ExeBuildResult BuildExe(const std::vector<std::string>& scriptLines, const ExeChoices& choices,
                        const std::string& scriptPath) {
    const bool sixteenBit = choices.exeType == 0;
    const std::string& output = choices.outputPath;
    if (output.empty()) return Failure(kBuildFailed, "no output file given");
    if (!scriptPath.empty() && SameFile(output, scriptPath))
        return Failure(kBuildFailed, "the output file is the script itself");

    std::string runtime;
    if (choices.integrated) {
        runtime = ToUtf8(FindRuntime(sixteenBit));
        if (runtime.empty())
            return Failure(kBuildNoRuntime, sixteenBit ? "no gvrun16 found" : "no gvrun found");
        if (SameFile(output, runtime))
            return Failure(kBuildFailed, "the output file is the runtime itself");
    }

    // The icon first: a build with an unreadable icon file leaves nothing behind.
    IconImage icon{};
    if (choices.iconFile.empty()) {
        std::memcpy(icon.data(), gv_default_icon_image, icon.size());
    } else if (std::optional<IconImage> chosen = ReadIconFileImage(choices.iconFile)) {
        icon = *chosen;
    } else {
        return Failure(kBuildFailed, "unsupported icon file " + choices.iconFile);
    }

    PendingOutput pending(output);
    if (pending.Fd() < 0)
        return Failure(choices.integrated ? kBuildNoRuntime : kBuildFailed,
                       "cannot create a file beside " + output + ": " + std::strerror(errno));
    if (choices.integrated) {
        if (!CopyRuntime(runtime, pending.Fd()))
            return Failure(kBuildNoRuntime, "cannot copy " + runtime);
    } else if (!platform::WriteAll(pending.Fd(), LauncherStubImage(sixteenBit))) {
        return Failure(kBuildFailed, std::string("cannot write ") + output);
    }

    const int64_t baseSize = FileSizeOf(pending.Fd());
    const uint64_t start = choices.integrated ? kRuntimeIconSearchStart : kStubIconSearchStart;
    const std::optional<uint64_t> iconAt = FindIconImage(pending.Fd(), start);
    if (baseSize < 0 || !iconAt)
        return Failure(kBuildFailed, "no icon image found in the base program");
    if (!WriteAt(pending.Fd(), *iconAt, icon.data(), icon.size()))
        return Failure(kBuildFailed, std::string("cannot write ") + output);

    const std::string trailer = ScriptTrailer(BuildScriptBlock(scriptLines));
    if (!WriteAt(pending.Fd(), uint64_t(baseSize), trailer.data(), trailer.size()))
        return Failure(kBuildFailed, std::string("cannot write ") + output);

    std::string detail;
    if (!pending.Commit(output, detail))
        return Failure(kBuildFailed, "cannot replace " + output + ": " + detail);
    return {std::string(kBuildFinished), {}};
}
