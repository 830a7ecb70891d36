// SPDX-License-Identifier: MIT
// Xlib helpers that the X11 services of platform/ share: ignoring errors on a connection,
// reading window properties, the EWMH atoms, and the top-level windows of a screen.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace platform::x11 {

// Errors on display are ignored from now on, instead of ending the process (the
// default handler's reaction to a window that vanished under us); errors of every
// other connection still go to the handler installed before. Thread-safe.
void IgnoreErrorsOn(Display* display);
// Undoes IgnoreErrorsOn before display is closed.
void StopIgnoringErrorsOn(Display* display);

// The 32-bit items of window's property of the given type; empty when the window has
// none, or the property has another type or format.
std::vector<unsigned long> Property(Display* display, Window window, Atom property, Atom type);
// The bytes of an 8-bit property of the given type (AnyPropertyType: any type, which is
// then stored in actualType when given); false when the window has no such property.
bool ByteProperty(Display* display, Window window, Atom property, Atom type, std::string& bytes,
                  Atom* actualType = nullptr);

// The atoms of the EWMH and ICCCM conventions the services use, interned once per
// connection.
struct Atoms {
    explicit Atoms(Display* display);
    Atom clientList, wmPid, wmState, maximizedVert, maximizedHorz, above, hidden, supportingWmCheck,
        activeWindow, moveResizeWindow, frameExtents, wmName, utf8String, icccmWmState, wmProtocols,
        wmDeleteWindow;
};

// Whether an EWMH window manager runs on the display's default screen.
bool WindowManagerRuns(Display* display, const Atoms& atoms);

// Asks the window manager to add (or remove) up to two _NET_WM_STATE atoms of window.
void ChangeNetWmState(Display* display, const Atoms& atoms, Window window, bool add, Atom first,
                      Atom second = None);

// Maximises window: _NET_WM_STATE maximised vertically and horizontally, or, without a
// window manager, the whole screen.
void Maximise(Display* display, const Atoms& atoms, Window window);

// The candidates for a top-level window of the default screen: the window manager's
// _NET_CLIENT_LIST in the order the windows were mapped, then every child of the root
// window in stacking order (a window the manager does not list, a withdrawn one or one
// on a desktop without a manager). managedCount says how many of them came from the
// client list; a window may occur in both parts.
std::vector<Window> TopLevelCandidates(Display* display, const Atoms& atoms,
                                       size_t* managedCount = nullptr);

// The connection that window automation uses on the program's own thread, opened on first
// use and kept until the program ends; null without an X11 display, in which case the
// first call says once on standard error that window automation needs X11.
struct Connection {
    explicit Connection(Display* d) : display(d), atoms(d), root(DefaultRootWindow(d)) {}
    Display* display;
    Atoms atoms;
    Window root;
};
Connection* AutomationConnection();

// Whether an X server answers on DISPLAY. The connection that asked stays open until
// ReleaseDisplayProbe(): an X server resets when its last client leaves, and a program
// that connects for real right after a probe closed would meet the server mid-reset.
bool DisplayAnswers();
void ReleaseDisplayProbe();

}  // namespace platform::x11
