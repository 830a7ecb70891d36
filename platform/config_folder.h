// SPDX-License-Identifier: MIT
// The per-user configuration folder (where bare INI names live, what @WINDIR names) and
// the system's program folder.
#pragma once

#include <string>

namespace platform {

// $XDG_CONFIG_HOME/grovane. An unset, empty or relative XDG_CONFIG_HOME means ~/.config,
// as the XDG base directory rules say; the home folder is $HOME, else the password
// database's entry for the user.
std::string UserConfigFolder();

// Creates the configuration folder, and any missing parent, with mode 0700 when it does
// not exist yet. False when it cannot be created or something other than a folder is in
// the way.
bool EnsureUserConfigFolder();

// Creates folder, and any missing parent, with mode 0700. True when folder is a folder
// afterwards (also when it was one already, or another process made it meanwhile).
bool CreatePrivateFolders(const std::string& folder);

// What the Windows design calls the system folder: where the system's programs live.
inline constexpr const char* kSystemProgramFolder = "/usr/bin";

}  // namespace platform
