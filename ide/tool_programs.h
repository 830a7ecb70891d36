// SPDX-License-Identifier: MIT
// The environment's tool programs (Tip of the Day, Window Spy, the tool manager): scripts
// packaged as programs in the environment's folder, which the environment runs through
// the runtime.
#pragma once

#include <QString>

// The tool program called name ("TipOfDay", "WinSpy", "ToolMgr") in the folder, named as
// given, in lower case or with the extension it had on Windows; empty when there is none
// or the file found may not be run (platform::ProgramDistrust: a file or folder that
// someone else could have changed).
QString ToolProgramIn(const QString& folder, const QString& name);

// The same in the environment's folder of the running program: its own folder in the
// build tree, libexec/grovane/ beside an installed bin/ (platform/install_layout.h).
QString ToolProgramPath(const QString& name);
