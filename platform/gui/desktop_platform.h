// SPDX-License-Identifier: MIT
// Choosing how a desktop program reaches the screen, before its QApplication exists.
#pragma once

namespace platform {

// Picks the windowing platform of a desktop program. The user's choice (QT_QPA_PLATFORM)
// stands. Otherwise X11 is taken whenever an X server answers on DISPLAY, also on a
// Wayland session (through XWayland), so that window automation, dialog positions and the
// tray work; without one, a Wayland compositor on WAYLAND_DISPLAY. When no display is
// usable, writes "PROGRAM: cannot open display" with what was tried (and `hint`, the way
// to run without one, when the program has it) to standard error and returns false; the
// program then exits with status 1 rather than letting Qt abort.
bool ChooseDesktopPlatform(const char* hint = nullptr);

// Puts QT_QPA_PLATFORM back as the program found it, once its application exists, so the
// programs a script starts choose their own platform.
void RestorePlatformChoice();

// The name the "cannot open display" message gives the program: the file name it was
// started under unless set (a built program names itself, not the runtime that runs it).
void SetProgramName(const char* name);

}  // namespace platform
