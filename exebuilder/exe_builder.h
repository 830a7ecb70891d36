// SPDX-License-Identifier: MIT
// BuildExe: writes a launcher or an integrated program with the script appended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The choices of one build, as the Create EXE dialog shows them and the project section
// of the settings stores them.
struct ExeChoices {
    std::string outputPath;
    int exeType = 1;          // the list index: 0 "16-bit", 1 "32-bit"
    bool integrated = false;  // a copy of the runtime instead of a launcher
    std::string iconFile;     // empty: the built-in default icon
};

// The result texts of a build, shown in the dialog's status bar and printed by the
// command-line form.
inline constexpr std::string_view kBuildFinished = "Finished";
inline constexpr std::string_view kBuildFailed = "Failed.";
inline constexpr std::string_view kBuildNoRuntime = "Failed - unable to locate runtime";

struct ExeBuildResult {
    std::string status;  // one of the three texts above
    std::string detail;  // for a failure, what went wrong (for the terminal), else empty
    bool Finished() const { return status == kBuildFinished; }
};

// Builds choices.outputPath from the script's lines (UTF-8):
//  - the base image: for a launcher, the stub of the chosen width carried in this program;
//    for an integrated program, the runtime ("gvrun", or "gvrun16" for 16-bit) found by
//    FindRuntime, copied byte for byte ("Failed - unable to locate runtime" when there is
//    none or it cannot be read);
//  - the first icon image at an even offset after the search start (278528 in the runtime,
//    2048 in a stub) is overwritten with the chosen icon file's image or the built-in
//    default ("Failed." when there is none, or the icon file cannot be read);
//  - the script trailer is appended.
// The file is written by platform::AtomicFileWriter, beside the output under a temporary
// name renamed over it only when complete: a failed build leaves an existing output file
// as it was and never half a program. A new program gets 0755 less the umask; a replaced
// one keeps its owner, group and mode, with an execute bit added wherever it has a read
// bit (a link is followed, and rewritten where the writer's link rules allow). A build whose output
// would replace the script itself or the runtime is refused ("Failed."). Nothing waits: the copy is
// complete when the call returns.
ExeBuildResult BuildExe(const std::vector<std::string>& scriptLines, const ExeChoices& choices,
                        const std::string& scriptPath = {});

// The launcher stub of the chosen width, as carried in this program.
std::string_view LauncherStubImage(bool sixteenBit);
