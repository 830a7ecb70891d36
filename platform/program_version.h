// SPDX-License-Identifier: MIT
// What every program prints for --version.
#pragma once

#include <string>

namespace platform {

// The release of Visual Grovane these programs belong to, "2.10".
const char* ReleaseVersion();

// The --version text of the program named `program`: its name and release, then the
// licence. `withQScintilla` is for the environment, whose binary links QScintilla and is
// therefore conveyed under the GPL-3.
std::string VersionText(const std::string& program, bool withQScintilla = false);

// How a program names itself: the file name it was started under (argv[0] without its
// folder; the running program's own when argv0 is null), so gvrun16 says gvrun16.
std::string ProgramFileName(const char* argv0);

}  // namespace platform
