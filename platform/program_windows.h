// SPDX-License-Identifier: MIT
// How a started program's first window is shown: hidden, minimised or maximised (X11).
#pragma once

namespace platform {

enum class FirstWindowState { Hidden, Minimised, Maximised };

// Watches, for up to five seconds and without blocking the caller, for the first
// top-level window whose _NET_WM_PID is pid, and shows it as asked once it is mapped:
// hidden = withdrawn, minimised = iconified, maximised = _NET_WM_STATE maximised (resized
// to the screen when no window manager runs). Best effort: nothing happens without an
// X11 display or when the program shows no window in time. When the calling program
// ends, it waits for the watches still running.
void ShowFirstWindowOfProcess(int pid, FirstWindowState state);

}  // namespace platform
