// SPDX-License-Identifier: MIT
// The one QApplication of the program, created when windows are first needed.
#pragma once

#include <QString>

class QApplication;

namespace platform {

// Where windows go when the program creates its application on demand: the console host
// builds its dialogs on Qt's offscreen platform (unless QT_QPA_PLATFORM names one), the
// desktop host on the desktop. The choice is passed to Qt directly rather than through
// the environment, so programs a script starts still open their windows.
void SetOffscreenApplication(bool offscreen);

// What a desktop program's application says of itself: the id of its desktop entry (the
// Wayland app id, and what the desktop groups its windows by), and how to run without a
// display, for the message given when there is none.
// `programName` is how the program names itself there (its own file name when null).
void SetDesktopIdentity(const char* desktopFileName, const char* noDisplayHint,
                        const char* programName = nullptr);

// The program's QApplication, created on first use. On the desktop the windowing platform
// is chosen first (platform/gui/desktop_platform.h); when no display is usable the program
// exits with status 1 after one line on standard error.
QApplication& EnsureApplication();

// The name screen readers give the running program (the application node of the
// accessibility tree): a script's own name rather than the runtime's. Window titles and
// the program's files are not touched by it.
void SetAccessibleApplicationName(const QString& name);

// Destroys the application created by EnsureApplication, before the program exits.
void DestroyApplication();

}  // namespace platform
