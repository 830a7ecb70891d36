// SPDX-License-Identifier: MIT
// Other programs' windows on the X11 desktop: finding, inspecting and changing them, for
// the WINDOW command and the window functions. No X11 type crosses this header.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An X window id; 0 names no window.
using WindowId = uint64_t;

// Serves the caller's pending messages for about ms milliseconds. The operations that
// wait for the window manager call it between their looks, so that the caller's own
// windows keep working meanwhile.
using Pause = std::function<void(int ms)>;

// A rectangle on the screen in pixels: a window's frame, as the window manager draws it.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// Whether window automation can reach an X11 display (an X11 session, or XWayland). The
// connection opens on first use and stays open. When there is no display, the first call
// says once on standard error that window automation needs X11, and every operation
// below then finds nothing and changes nothing.
bool WindowAutomationAvailable();

// --- Finding windows ---

// The first top-level window whose title (_NET_WM_NAME, else WM_NAME) equals title
// without regard to case: the window manager's clients in the order they were mapped,
// then the other children of the root window, so that a withdrawn window is found too.
WindowId FindWindowByTitle(std::string_view titleUtf8);
// The first top-level window, in the same order, one of whose two WM_CLASS parts equals
// name without regard to case.
WindowId FindWindowByClass(std::string_view nameUtf8);
// Whether id names an existing window (of any depth).
bool WindowExists(WindowId id);
// The first window whose title equals title exactly, case included (at most its first
// 126 characters compared): the descendants of parent depth-first in stacking order, then
// the top-level windows that declare themselves transient for parent.
WindowId FindChildWindow(WindowId parent, std::string_view titleUtf8);

// --- Reading windows ---

// The window's title as UTF-8; empty when it has none.
std::string WindowTitle(WindowId id);
// The class part of the window's WM_CLASS; empty when it has none.
std::string WindowClass(WindowId id);
// The window's frame on the screen: the window manager's frame around it (the window's
// ancestor just below the root, or the window and its _NET_FRAME_EXTENTS where the
// manager does not reparent); nothing when the window does not exist.
std::optional<ScreenRect> WindowFrame(WindowId id);
// 2 minimised (iconic), 3 maximised both ways, otherwise 1.
int WindowShowState(WindowId id);
// The active window: the manager's _NET_ACTIVE_WINDOW, else the top-level window that
// holds the keyboard focus; 0 when there is none.
WindowId ActiveWindow();
// The deepest window at the screen point: a subwindow of a client where there is one, the
// client itself where the point lies on its frame, the root window on the bare desktop.
WindowId WindowAtPoint(int x, int y);
// Where the mouse pointer is on the screen.
std::optional<ScreenPoint> PointerPosition();
// The screen's size in pixels; 0 x 0 without a display.
ScreenPoint ScreenSize();

// --- Changing windows ---
//
// Each change that the window manager carries out waits until the manager shows it, or
// at most 500 ms, calling pause meanwhile, so that what is read next is the new state.

// Brings the window to the front with the keyboard focus (_NET_ACTIVE_WINDOW, which also
// de-iconifies it; raise and focus without a manager).
void ActivateWindow(WindowId id, const Pause& pause);
// Maximises vertically and horizontally, showing the window first if it is hidden or
// iconic (the whole screen without a manager).
void MaximiseWindow(WindowId id, const Pause& pause);
// Iconifies the window (ICCCM WM_CHANGE_STATE).
void IconifyWindow(WindowId id, const Pause& pause);
// Shows the window neither maximised nor iconic, mapping it if it is hidden.
void RestoreWindow(WindowId id, const Pause& pause);
// Withdraws the window: unmapped and no longer managed, but still found by its title.
void HideWindow(WindowId id, const Pause& pause);
// Keeps the window above others (_NET_WM_STATE_ABOVE; raised without a manager).
void SetWindowOnTop(WindowId id, const Pause& pause);
// Asks the window to close through WM_DELETE_WINDOW and waits until it has gone; a window
// that does not take part in that protocol has its client disconnected, as window
// managers do.
void CloseWindow(WindowId id, const Pause& pause);
// Sets _NET_WM_NAME and WM_NAME.
void SetWindowTitle(WindowId id, std::string_view titleUtf8);
// Moves and sizes the window so that its frame takes rect.
void MoveWindowFrame(WindowId id, const ScreenRect& rect, const Pause& pause);

}  // namespace platform
