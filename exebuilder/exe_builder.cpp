// SPDX-License-Identifier: MIT
// BuildExe: the base image, the icon patch and the script trailer of a built program.
#include "exebuilder/exe_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/text.h"
#include "exebuilder/default_icon.h"
#include "exebuilder/icon_image.h"
#include "exebuilder/script_trailer.h"
#include "platform/file_system.h"
#include "platform/program_trust.h"
#include "platform/text_file.h"

namespace {

// Compares device and inode, so links and different spellings of one path count as the same file.
// When either file is missing the answer is false, which lets a new output pass.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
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
        const platform::ProgramSearch search = platform::SearchRuntime(sixteenBit);
        runtime = search.found;
        if (runtime.empty())
            return Failure(kBuildNoRuntime,
                           std::string("no ") + (sixteenBit ? "gvrun16" : "gvrun") + " found in " +
                               search.Places() + "; install the grovane package or put " +
                               (sixteenBit ? "gvrun16" : "gvrun") + " on PATH");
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

    // The whole program is put together in memory (a launcher or the stripped runtime,
    // about 1 MB) and written by the project's atomic writer: a replaced program keeps
    // its owner, group and mode, with execute bits added where it can be read.
    std::string image;
    if (choices.integrated) {
        std::string reason;
        std::optional<std::string> bytes = platform::ReadWholeFile(runtime, &reason);
        if (!bytes) return Failure(kBuildNoRuntime, "cannot copy " + runtime + ": " + reason);
        image = std::move(*bytes);
    } else {
        image = std::string(LauncherStubImage(sixteenBit));
    }
    const uint64_t start = choices.integrated ? kRuntimeIconSearchStart : kStubIconSearchStart;
    const std::optional<uint64_t> iconAt = FindIconImage(image, start);
    if (!iconAt) return Failure(kBuildFailed, "no icon image found in the base program");
    std::memcpy(image.data() + *iconAt, icon.data(), icon.size());
    image += ScriptTrailer(BuildScriptBlock(scriptLines));

    platform::AtomicFileWriter writer;
    writer.AllowReadOnlyTarget();
    writer.MakeExecutable();
    if (!writer.Open(output))
        return Failure(choices.integrated ? kBuildNoRuntime : kBuildFailed,
                       "cannot write " + output + ": " + std::strerror(errno));
    if (!writer.Write(image) || !writer.Commit())
        return Failure(kBuildFailed, "cannot write " + output + ": " + std::strerror(errno));
    return {std::string(kBuildFinished), {}};
}
