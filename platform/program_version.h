// SPDX-License-Identifier: MIT
// What every program prints for --version.
#pragma once

#include <optional>
#include <string>

#include <QCommandLineParser>
#include <QStringList>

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

// The program's command line as Qt's words (argv as given, the program's name first).
QStringList CommandLineWords(int argc, char** argv);

// Reads a program's command line with `parser`, which holds the program's own options:
// adds -h/--help and -v/--version and answers them itself (the usage or VersionText on
// standard output, status 0), as it does a usage error ("NAME: what is wrong" and the usage
// on standard error, status 64). Returns that status when the program ends here, nothing
// when it goes on with the parsed words.
std::optional<int> ReadCommandLine(QCommandLineParser& parser, const QStringList& words,
                                   const std::string& name, const std::string& usage,
                                   bool withQScintilla = false);

}  // namespace platform
