// SPDX-License-Identifier: MIT
// Programs the system starts or copies on the user's behalf (the runtime, the tool
// programs): taken only from where nobody but the user or the system could have put them.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Why the program file at path must not be taken; the empty text when it may be.
//
// A program may be taken when it is an executable regular file that belongs to the
// caller (the effective user) or to root and that nobody else may write, in a folder
// that belongs to the caller or to root, is not sticky and that nobody else may write.
// "Nobody else may write" means no write bit for others, and no group write bit unless
// the group is the owner's own private group (named as the owner, with no other members),
// as umask 002 setups give every file. A symbolic link is followed: the folder that holds
// the link and the file it leads to, with that file's folder, must all pass.
std::string ProgramDistrust(const std::string& path);

// One search for a program by name through a list of folders.
struct ProgramSearch {
    std::string found;                 // the path it was taken from; empty when none
    std::vector<std::string> folders;  // the folders looked in, in order
    std::vector<std::string> refused;  // "PATH (REASON)" for each file found and not taken

    // The places looked in, for a message: "FOLDER, FOLDER or FOLDER", then what was
    // refused and why ("; refused: /tmp/gvrun (its folder is sticky)").
    std::string Places() const;
};

// Looks for name in each folder of the list in order and takes the first file that
// ProgramDistrust accepts. Empty and relative folders, which would name the current
// folder, are skipped, and so is a folder already searched.
ProgramSearch FindTrustedProgram(const std::string& name, const std::vector<std::string>& folders);

// The folders where programs are installed for the system and for the user, after
// /usr/bin: /usr/local/bin and ~/.local/bin.
std::vector<std::string> InstalledProgramFolders();

// The search for the runtime program, "gvrun" (or "gvrun16" when sixteenBit), in the
// folder of the running program, the environment's folder, the configuration folder,
// /usr/bin, the folders of PATH, /usr/local/bin and ~/.local/bin, in that order, by
// FindTrustedProgram's rules (never the current folder).
ProgramSearch SearchRuntime(bool sixteenBit);

}  // namespace platform
