// SPDX-License-Identifier: MIT
// Where an installed program finds what ships with it, relative to its own file: the
// environment's folder (launchers, tool programs) and the shared data folder (help,
// examples). Nothing here names a build folder; programs run from the build tree keep
// their own look-ups beside themselves.
#pragma once

#include <string>

namespace platform {

// The folder of the environment's own programs for an executable in exeFolder (with its
// trailing "/"): exeFolder/../libexec/grovane/ when the programs are installed (a "bin"
// folder with that folder beside it), else exeFolder itself (the build tree, or the
// environment's folder when the program already lives there). Always ends in "/".
std::string EnvironmentFolderFor(const std::string& exeFolder);

// The shared data folder for an executable in exeFolder: exeFolder/../share/grovane/, or
// ../../share/grovane/ from the environment's folder, when it exists; empty otherwise.
std::string SharedDataFolderFor(const std::string& exeFolder);

// The two folders above for the running executable.
std::string EnvironmentFolder();
std::string SharedDataFolder();

}  // namespace platform
