// SPDX-License-Identifier: MIT
// Where gvrun's script comes from: a script file, a built program named on the command
// line, or the script appended to gvrun's own file (an integrated program).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/script_text.h"
#include "base/text.h"

// The script a run executes.
struct ScriptSource {
    ScriptText script;
    // What %0, the script's folder and the reports name: the script file or the packaged
    // program as it was given, or the path of gvrun's own file for an integrated program.
    Text caption;
    // The file the lines came from, for messages (UTF-8).
    std::string file;
    // True when the lines were unpacked from a built program's trailer; then
    // baseImageSize is where the trailer begins, and ownFile says whether the program is
    // gvrun's own file (an integrated program) rather than a launcher named on the command
    // line.
    bool packaged = false;
    uint64_t baseImageSize = 0;
    bool ownFile = false;
};

// Exit statuses for a source that cannot be used.
inline constexpr int kExitNotPackaged = 65;  // a program without a sound trailer
inline constexpr int kExitNoInput = 66;      // the file cannot be read

// Reads the script named on the command line:
//  - a file that begins with the ELF magic is a built program and must carry a sound
//    trailer: its packaged lines, or "not a packaged script" (kExitNotPackaged);
//  - any other file is read as a script (UTF-8, else Windows-1252; CR LF, LF or CR).
// On failure prints one line to standard error ("gvrun: FILE: not a packaged script: the
// last 16 bytes are not a closing record", "gvrun: cannot read FILE: ...") and gives the
// exit status in exitStatus.
std::optional<ScriptSource> LoadScriptSource(const std::string& path, int& exitStatus);

// The script appended to gvrun's own file, when there is one. gvrun's own file is a built
// program when bytes follow the end of its ELF image; those bytes must then be a sound
// trailer, or the program reports "not a packaged script" and exitStatus is
// kExitNotPackaged. Nothing, with exitStatus 0, for a plain gvrun.
std::optional<ScriptSource> LoadOwnScriptSource(int& exitStatus);

// True when the environment asks a packaged program for the console host
// (GROVANE_CONSOLE=1), for pipelines and tests.
bool PackagedConsoleRequested();
