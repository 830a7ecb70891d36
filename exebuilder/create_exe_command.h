// SPDX-License-Identifier: MIT
// The command-line form of Create EXE: grovane --create-exe (and gvmakeexe).
#pragma once

#include <QStringList>

// Builds a program from a script without any window:
//
//   SCRIPT.gvc [--output FILE] [--integrated | --launcher] [--16-bit | --32-bit]
//              [--icon FILE.ico | --no-icon]
//
// args are the words after the program's name; a leading "--create-exe" is skipped, so
// grovane can hand over its whole argument list. Options not given come from the script's
// project section as the Create EXE dialog presets them, and a successful build stores
// the choices as the dialog does. Prints the result text ("Finished", "Failed.", "Failed -
// unable to locate runtime") on standard output, and what went wrong on standard error.
// Returns 0 for "Finished", 1 for a failed build or an icon file that is not acceptable
// ("Unsupported icon type"; nothing is built), 64 for wrong usage and 66 when the script
// cannot be read. command is how the usage and the messages name the program:
// "grovane --create-exe", or "gvmakeexe" when it runs by itself.
int CreateExeCommandLine(const QStringList& args, const QString& command = "grovane --create-exe");
