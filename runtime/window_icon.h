// SPDX-License-Identifier: MIT
// The window icon of gvrun's windows: the icon image of the program's own file.
#pragma once

#include <QIcon>

struct ScriptSource;

// The icon a run's windows show. gvrun, and an integrated program (a copy of gvrun with a
// chosen icon written over its built-in image), show the image in their own file; a
// launcher's script shows the image the builder wrote into the launcher, found after the
// stub's search start; the built-in default where none is found.
QIcon ProgramWindowIcon(const ScriptSource& source);

// Makes ProgramWindowIcon the icon of every window of the application (which must exist).
void ApplyProgramWindowIcon(const ScriptSource& source);
