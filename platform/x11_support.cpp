// SPDX-License-Identifier: MIT
// The Xlib helpers shared by the X11 services: error handling, properties, EWMH atoms and
// the candidates for top-level windows.
#include "platform/x11_support.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform::x11 {

namespace {

// --- Errors on our connections ---
//
// Xlib's error handler is one per process; the connections whose errors are ignored are
// listed here, and any other connection's errors go to the handler that was installed
// before ours (Qt's own connection is XCB and never comes here).

std::mutex displaysMutex;
// Guarded by displaysMutex, because OnXError may run on whichever thread is using a connection
// while another thread adds or removes an entry.
std::vector<Display*> quietDisplays;
// The handler XSetErrorHandler handed back when ours went in; errors on unlisted connections are
// passed on to it.
XErrorHandler previousHandler = nullptr;

// Xlib ignores the value returned here. The inner block drops the lock before the previous handler
// runs, since that handler may end the process or take its time.
int OnXError(Display* display, XErrorEvent* event) {
    {
        std::lock_guard<std::mutex> lock(displaysMutex);
        if (std::find(quietDisplays.begin(), quietDisplays.end(), display) != quietDisplays.end())
            return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

}  // namespace

void IgnoreErrorsOn(Display* display) {
    static std::once_flag once;
    // Our handler must be installed a single time: a second XSetErrorHandler would return OnXError
    // itself as the previous handler, and passing an error on would then recurse without end.
    std::call_once(once, [] { previousHandler = XSetErrorHandler(OnXError); });
    std::lock_guard<std::mutex> lock(displaysMutex);
    quietDisplays.push_back(display);
}

void StopIgnoringErrorsOn(Display* display) {
    std::lock_guard<std::mutex> lock(displaysMutex);
    auto it = std::find(quietDisplays.begin(), quietDisplays.end(), display);
    // Removes one entry, so calls pair up with IgnoreErrorsOn; a display that is not listed is
    // left alone.
    if (it != quietDisplays.end()) quietDisplays.erase(it);
}

// --- Properties ---

std::vector<unsigned long> Property(Display* display, Window window, Atom property, Atom type) {
    Atom actualType;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The length is counted in 32-bit units, so up to 65536 items are read and anything beyond
    // them is left out.
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (actualType == type && format == 32) {
            // Xlib delivers format 32 items as an array of C longs, which are 8 bytes wide on
            // 64-bit Linux; reading them as 32-bit integers would split each item in two.
            const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

// When the result is false, bytes and actualType keep what they held before. A property that
// exists but is empty counts as found, with empty bytes. At most 65536 units of 4 bytes, 262144
// bytes, are read.
bool ByteProperty(Display* display, Window window, Atom property, Atom type, std::string& bytes,
                  Atom* actualType) {
    Atom gotType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &gotType, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (gotType != None && format == 8 && (type == AnyPropertyType || gotType == type)) {
            bytes.assign(reinterpret_cast<const char*>(data), count);
            found = true;
            if (actualType != nullptr) *actualType = gotType;
        }
        XFree(data);
    }
    return found;
}

// False for only_if_exists makes the server create a name it does not know yet, so an atom is
// valid even when no manager or program has used it so far.
Atoms::Atoms(Display* d)
    : clientList(XInternAtom(d, "_NET_CLIENT_LIST", False)),
      wmPid(XInternAtom(d, "_NET_WM_PID", False)),
      wmState(XInternAtom(d, "_NET_WM_STATE", False)),
      maximizedVert(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
      maximizedHorz(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)),
      above(XInternAtom(d, "_NET_WM_STATE_ABOVE", False)),
      hidden(XInternAtom(d, "_NET_WM_STATE_HIDDEN", False)),
      supportingWmCheck(XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False)),
      activeWindow(XInternAtom(d, "_NET_ACTIVE_WINDOW", False)),
      moveResizeWindow(XInternAtom(d, "_NET_MOVERESIZE_WINDOW", False)),
      frameExtents(XInternAtom(d, "_NET_FRAME_EXTENTS", False)),
      wmName(XInternAtom(d, "_NET_WM_NAME", False)),
      utf8String(XInternAtom(d, "UTF8_STRING", False)),
      icccmWmState(XInternAtom(d, "WM_STATE", False)),
      wmProtocols(XInternAtom(d, "WM_PROTOCOLS", False)),
      wmDeleteWindow(XInternAtom(d, "WM_DELETE_WINDOW", False)) {}

bool WindowManagerRuns(Display* display, const Atoms& atoms) {
    // The root window is asked on each call, so a manager that starts or quits while the program
    // runs is noticed by the next call.
    return !Property(display, DefaultRootWindow(display), atoms.supportingWmCheck, XA_WINDOW)
                .empty();
}

// The manager owns _NET_WM_STATE of the windows it holds, so the change is requested with a client
// message to the root window instead of written into the property. The event is merely queued
// here; callers that need the result sync and wait afterwards.
void ChangeNetWmState(Display* display, const Atoms& atoms, Window window, bool add, Atom first,
                      Atom second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atoms.wmState;
    event.xclient.format = 32;
    // The action code of the EWMH message: 1 adds the atoms, 0 removes them.
    event.xclient.data.l[0] = add ? 1 : 0;
    event.xclient.data.l[1] = long(first);
    // None is 0, which tells the manager that there is no second atom to change.
    event.xclient.data.l[2] = long(second);
    event.xclient.data.l[3] = 2;  // a pager or a tool asks, which a manager obeys
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void Maximise(Display* display, const Atoms& atoms, Window window) {
    const int screen = DefaultScreen(display);
    if (!WindowManagerRuns(display, atoms)) {
        // With no manager to answer a state request, the window is placed directly at the screen's
        // corner in the screen's size.
        XMoveResizeWindow(display, window, 0, 0, unsigned(DisplayWidth(display, screen)),
                          unsigned(DisplayHeight(display, screen)));
        return;
    }
    ChangeNetWmState(display, atoms, window, true, atoms.maximizedVert, atoms.maximizedHorz);
}

// Under a reparenting manager the root's children are frames, while the client list names the
// clients inside them. With a list of A, B and root children F, B, C the result is A, B, F, B, C
// and managedCount is 2, which lets a caller recognise the second B as a repeat.
std::vector<Window> TopLevelCandidates(Display* display, const Atoms& atoms, size_t* managedCount) {
    const Window root = DefaultRootWindow(display);
    std::vector<unsigned long> managed = Property(display, root, atoms.clientList, XA_WINDOW);
    std::vector<Window> candidates(managed.begin(), managed.end());
    if (managedCount != nullptr) *managedCount = candidates.size();
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0 &&
        children != nullptr) {
        candidates.insert(candidates.end(), children, children + count);
        XFree(children);
    }
    return candidates;
}

namespace {

// Closes the connection when the program ends, so that every request reached the server.
struct ConnectionOwner {
    ~ConnectionOwner() {
        if (connection == nullptr) return;
        Display* display = connection->display;
        // Connection does not close its display, so the pointer is saved first and closed
        // separately.
        connection.reset();
        // Closing syncs with the server, which can still deliver errors for earlier requests. The
        // display therefore stays on the quiet list until this returns; the removal after it just
        // compares the pointer.
        XCloseDisplay(display);
        StopIgnoringErrorsOn(display);
    }
    std::unique_ptr<Connection> connection;
    // Set by the first attempt whether or not it succeeds, so a failure is neither retried nor
    // reported again.
    bool tried = false;
};

}  // namespace

// The returned pointer belongs to the static owner and must not be deleted. The check of tried
// takes no lock, which is why calls have to stay on one thread.
Connection* AutomationConnection() {
    static ConnectionOwner owner;
    if (!owner.tried) {
        owner.tried = true;
        const char* name = std::getenv("DISPLAY");
        Display* display = name != nullptr && name[0] != '\0' ? XOpenDisplay(nullptr) : nullptr;
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (display == nullptr && wayland != nullptr && wayland[0] != '\0') {
            // A Wayland session without XWayland: its compositor shows no client the
            // windows of others, nor lets one place its own.
            std::fputs(
                "Window automation needs X11: this Wayland session has no X11 display "
                "(DISPLAY), so no windows (the script's own included) are found or moved, "
                "and dialogs are placed by the compositor.\n",
                stderr);
        } else if (display == nullptr) {
            std::fputs(
                "Window automation needs X11: there is no X11 display (DISPLAY), so "
                "no windows of other programs are found.\n",
                stderr);
            std::fflush(stderr);
        } else {
            // Errors are silenced before Connection is built, because its constructor already
            // sends requests to intern the atoms.
            IgnoreErrorsOn(display);
            owner.connection = std::make_unique<Connection>(display);
        }
    }
    return owner.connection.get();
}

namespace {
// Independent of the connection in AutomationConnection; non-null from a successful DisplayAnswers
// until ReleaseDisplayProbe.
Display* probe = nullptr;
}  // namespace

bool DisplayAnswers() {
    // An open probe answers at once, without asking the server again.
    if (probe != nullptr) return true;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return false;
    probe = XOpenDisplay(nullptr);
    return probe != nullptr;
}

void ReleaseDisplayProbe() {
    if (probe == nullptr) return;
    XCloseDisplay(probe);
    // Clearing the pointer lets a later DisplayAnswers connect afresh and makes a second release
    // harmless.
    probe = nullptr;
}

}  // namespace platform::x11
