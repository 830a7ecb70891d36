// SPDX-License-Identifier: MIT
// Other programs' windows on X11: the window naming, reading and changing of window
// automation, through Xlib and the EWMH and ICCCM conventions.
#include "platform/x11_windows.h"

// Qt before Xlib, whose macros (None, Bool, ...) would break Qt's headers.
#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/x11_support.h"

namespace platform {

namespace {

using x11::Connection;

// How long a change may take the window manager before the script goes on regardless: a
// change done sooner ends the wait at once, so this only matters on a busy machine, where
// a manager can take more than half a second to map a window again.
constexpr int kChangeWaitMilliseconds = 2000;
// With the 2000 ms limit this gives at most about 400 polls per wait.
constexpr int kChangePollMilliseconds = 5;
// How long a frame must keep still before a change counts as done.
constexpr int kStillMilliseconds = 100;
// How many characters of a child window's title WINEXISTS compares.
constexpr int kChildTitleLength = 126;

// ICCCM WM_STATE values.
constexpr long kWithdrawnState = 0;
constexpr long kIconicState = 3;

// Converts without checking that the window exists or that the number fits an X identifier;
// WindowExists tests both.
Window X(WindowId id) {
    return Window(id);
}

// Compares to the exact pixel; WaitUntil uses it to notice a frame that is still moving.
bool SameRect(const ScreenRect& a, const ScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// The connection to use for id, or null for id 0 or without a display. It does not ask whether the
// window still exists: requests on a vanished window fail, and the connection ignores their
// errors.
Connection* Live(WindowId id) {
    if (id == 0) return nullptr;
    return x11::AutomationConnection();
}

// --- Text of properties ---

std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    // The bytes are taken as unsigned so that the shift below works on 0x80 to 0xFF and not on
    // negative values.
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            // A Latin-1 byte is its own code point, so two UTF-8 bytes are enough: 0xE9 gives 0xC0
            // | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// WM_NAME in whichever encoding the window wrote it: STRING is Latin-1, UTF8_STRING is
// UTF-8, COMPOUND_TEXT is converted by Xlib.
std::string IcccmName(Connection& c, Window window) {
    std::string bytes;
    Atom type = None;
    if (!x11::ByteProperty(c.display, window, XA_WM_NAME, AnyPropertyType, bytes, &type)) return {};
    if (type == XA_STRING) return Latin1ToUtf8(bytes);
    if (type == c.atoms.utf8String) return bytes;
    XTextProperty property{};
    // The property borrows the buffer of bytes, so it must not be passed to XFree and bytes has to
    // outlive the conversion.
    property.value = reinterpret_cast<unsigned char*>(bytes.data());
    property.encoding = type;
    property.format = 8;
    property.nitems = bytes.size();
    char** list = nullptr;
    int count = 0;
    std::string text;
    // A negative result is an error, while a positive one counts characters that could not be
    // converted; the latter still yields usable text. Only the first string of the list becomes
    // the title.
    if (Xutf8TextPropertyToTextList(c.display, &property, &list, &count) >= Success && list) {
        if (count > 0 && list[0] != nullptr) text = list[0];
        XFreeStringList(list);
    }
    return text;
}

// _NET_WM_NAME comes first because it is UTF-8 by definition. It wins even when it is empty;
// WM_NAME is read when the property is missing or has another type.
std::string Title(Connection& c, Window window) {
    std::string title;
    if (x11::ByteProperty(c.display, window, c.atoms.wmName, c.atoms.utf8String, title))
        return title;
    return IcccmName(c, window);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // QString compares by Unicode case, so accented and non-Latin letters match in either case
    // too, which a bytewise comparison would miss.
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

// The class hint's two parts, instance and class.
bool ClassHint(Connection& c, Window window, std::string& instance, std::string& className) {
    // Xlib allocates the two strings separately, so they are copied and then freed one by one. A
    // missing part becomes an empty string.
    XClassHint hint{};
    if (XGetClassHint(c.display, window, &hint) == 0) return false;
    instance = hint.res_name != nullptr ? hint.res_name : "";
    className = hint.res_class != nullptr ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return true;
}

// --- Window tree and state ---

bool Attributes(Connection& c, Window window, XWindowAttributes& attributes) {
    // False when the window no longer exists; attributes must not be read then.
    return XGetWindowAttributes(c.display, window, &attributes) != 0;
}

// Lists the direct children from the bottom of the stacking order to the top. A window that has
// vanished gives an empty list, and None as its parent.
std::vector<Window> Children(Connection& c, Window window, Window* parent = nullptr) {
    Window rootReturn, parentReturn = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> list;
    if (XQueryTree(c.display, window, &rootReturn, &parentReturn, &children, &count) != 0) {
        if (children != nullptr) list.assign(children, children + count);
    }
    if (children != nullptr) XFree(children);
    if (parent != nullptr) *parent = parentReturn;
    return list;
}

// The window's ancestor just below the root: the window manager's frame, or the window
// itself when it is a child of the root. None when the window does not exist.
Window TopAncestor(Connection& c, Window window) {
    Window current = window;
    // The tree can change between two requests, so the climb is bounded instead of relying on
    // reaching the root.
    for (int depth = 0; depth < 64; ++depth) {
        Window parent = None;
        Window rootReturn;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(c.display, current, &rootReturn, &parent, &children, &count) == 0)
            return None;
        if (children != nullptr) XFree(children);
        // For a client C inside frame F below the root, the first turn moves from C to F and the
        // second returns F. The parent is None when the window asked about is the root itself.
        if (parent == None || parent == c.root) return current;
        current = parent;
    }
    return current;
}

long IcccmState(Connection& c, Window window) {
    std::vector<unsigned long> state =
        x11::Property(c.display, window, c.atoms.icccmWmState, c.atoms.icccmWmState);
    return state.empty() ? -1 : long(state[0]);
}

bool HasNetState(Connection& c, Window window, Atom atom) {
    const std::vector<unsigned long> states =
        x11::Property(c.display, window, c.atoms.wmState, XA_ATOM);
    return std::find(states.begin(), states.end(), atom) != states.end();
}

// IsViewable also requires that the ancestors are mapped, so a client whose frame is unmapped does
// not count as shown although it is mapped itself.
bool Viewable(Connection& c, Window window) {
    XWindowAttributes attributes;
    return Attributes(c, window, attributes) && attributes.map_state == IsViewable;
}

bool Iconic(Connection& c, Window window) {
    // Either sign is enough: the ICCCM state or the EWMH hidden atom.
    return IcccmState(c, window) == kIconicState || HasNetState(c, window, c.atoms.hidden);
}

// Both directions are required, so a window maximised just vertically is not maximised here. One
// read of the property serves both tests, so they describe the same moment.
bool Maximised(Connection& c, Window window) {
    const std::vector<unsigned long> states =
        x11::Property(c.display, window, c.atoms.wmState, XA_ATOM);
    auto has = [&](Atom atom) {
        return std::find(states.begin(), states.end(), atom) != states.end();
    };
    return has(c.atoms.maximizedVert) && has(c.atoms.maximizedHorz);
}

// Reads the client list anew, so HideWindow can see the manager drop the window.
bool Managed(Connection& c, Window window) {
    const std::vector<unsigned long> clients =
        x11::Property(c.display, c.root, c.atoms.clientList, XA_WINDOW);
    return std::find(clients.begin(), clients.end(), window) != clients.end();
}

// Withdrawn: neither shown nor iconic (a window the manager does not hold).
bool Withdrawn(Connection& c, Window window) {
    return !Viewable(c, window) && !Iconic(c, window);
}

// Declared ahead because WaitUntil calls it with arguments that do not depend on the template
// parameter, so the name must already be known there.
std::optional<ScreenRect> FrameOf(Connection& c, Window window);

// Waits, serving the caller's messages, until shown() and the window's frame has kept
// still for a while (a manager may move the frame a moment after it changed the state,
// and animates iconifying and restoring), or half a second has passed. What is shown
// at once needs no wait.
template <typename Shown>
void WaitUntil(Connection& c, Window window, const Pause& pause, Shown shown) {
    // Sends the queued requests and waits until the server has processed them. The window manager
    // is another client and may act later, hence the polling below.
    XSync(c.display, False);
    if (shown()) return;
    const int64_t deadline = MonotonicMilliseconds() + kChangeWaitMilliseconds;
    std::optional<ScreenRect> before = FrameOf(c, window);
    int64_t stillSince = MonotonicMilliseconds();
    for (;;) {
        // Pause may be an empty function, in which case the thread simply sleeps.
        if (pause)
            pause(kChangePollMilliseconds);
        else
            SleepMilliseconds(kChangePollMilliseconds);
        const int64_t now = MonotonicMilliseconds();
        std::optional<ScreenRect> frame = FrameOf(c, window);
        // Appearing and vanishing count as movement as well and restart the still period.
        if (frame.has_value() != before.has_value() || (frame && !SameRect(*frame, *before)))
            stillSince = now;
        before = frame;
        // If the frame last moves at 300 ms and shown() holds, the wait ends at the first poll
        // from 400 ms on. A frame that keeps moving, or a change the manager refuses, ends it at
        // the 2000 ms deadline. The time is tested before shown(), which costs requests to the
        // server.
        if (now >= deadline || (now - stillSince >= kStillMilliseconds && shown())) return;
    }
}

void SendToRoot(Connection& c, Window window, Atom type, long l0, long l1 = 0, long l2 = 0,
                long l3 = 0, long l4 = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    // The event goes to the root window, so this field is what tells the manager which window is
    // meant.
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // The two substructure masks bring the event to the window manager, which selects them on the
    // root. Nothing is flushed here; the XSync at the start of WaitUntil sends it.
    XSendEvent(c.display, c.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Asks the manager to activate the window (which de-iconifies it), as a pager does.
void RequestActivation(Connection& c, Window window) {
    // The items are the source (2 for a pager), the time, and the requester's own active window, 0
    // for none.
    SendToRoot(c, window, c.atoms.activeWindow, 2, CurrentTime, 0);
}

// Maps a withdrawn window, or asks the manager to de-iconify an iconic one.
void Show(Connection& c, Window window) {
    if (Iconic(c, window) && x11::WindowManagerRuns(c.display, c.atoms))
        RequestActivation(c, window);
    else
        XMapRaised(c.display, window);
}

// The frame and the client's offsets inside it: left, top, right, bottom.
struct FrameGeometry {
    ScreenRect frame;
    // Ordered unlike _NET_FRAME_EXTENTS, which gives left, right, top, bottom; Geometry does the
    // reordering.
    int extents[4] = {0, 0, 0, 0};
};

// The frame is the client's rectangle and the _NET_FRAME_EXTENTS the manager draws
// around it; where a manager gives no extents, the client's ancestor just below the root
// (the frame a reparenting manager made), and with no manager the window itself, border
// included. The extents kept in the property stay right while the frame is unmapped, so an
// iconic window reads the frame it will have when shown again.
std::optional<FrameGeometry> Geometry(Connection& c, Window window) {
    XWindowAttributes client;
    if (!Attributes(c, window, client)) return std::nullopt;
    FrameGeometry g;
    if (window == c.root) {
        g.frame = {0, 0, client.width, client.height};
        return g;
    }
    // x and y of the attributes are relative to the parent, which may be a frame. These sums stand
    // unless the translation below succeeds and replaces them with the root position of the area
    // inside the border.
    int clientX = client.x + client.border_width, clientY = client.y + client.border_width;
    Window child;
    XTranslateCoordinates(c.display, window, c.root, 0, 0, &clientX, &clientY, &child);
    const std::vector<unsigned long> extents =
        x11::Property(c.display, window, c.atoms.frameExtents, XA_CARDINAL);
    XWindowAttributes frame;
    const Window top = TopAncestor(c, window);
    if (extents.size() == 4) {
        // With extents 4, 4, 24, 4 and a client of 800 x 600 at (104, 74), the frame is at (100,
        // 50) and measures 808 x 628.
        g.frame = {clientX - int(extents[0]), clientY - int(extents[2]),
                   client.width + int(extents[0] + extents[1]),
                   client.height + int(extents[2] + extents[3])};
    } else if (top != None && top != window && Attributes(c, top, frame)) {
        // The ancestor is a child of the root, so its position is already in screen pixels. It
        // names the outer corner, while width and height leave out the border, which is therefore
        // added twice.
        g.frame = {frame.x, frame.y, frame.width + 2 * frame.border_width,
                   frame.height + 2 * frame.border_width};
    } else {
        g.frame = {client.x, client.y, client.width + 2 * client.border_width,
                   client.height + 2 * client.border_width};
    }
    // Derived from the rectangles, so that the three cases above share one calculation. The
    // example with 808 x 628 gives 4, 24, 808 - 800 - 4 = 4 and 628 - 600 - 24 = 4; a bare window
    // with a border of 2 gives 2 on each side.
    g.extents[0] = clientX - g.frame.left;
    g.extents[1] = clientY - g.frame.top;
    g.extents[2] = g.frame.width - client.width - g.extents[0];
    g.extents[3] = g.frame.height - client.height - g.extents[1];
    return g;
}

std::optional<ScreenRect> FrameOf(Connection& c, Window window) {
    std::optional<FrameGeometry> g = Geometry(c, window);
    if (!g) return std::nullopt;
    return g->frame;
}

// Finds the first window of the candidates that matches, without reading a window twice.
template <typename Match>
WindowId FindTopLevel(Connection& c, Match match) {
    size_t managed = 0;
    const std::vector<Window> candidates = x11::TopLevelCandidates(c.display, c.atoms, &managed);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Window window = candidates[i];
        // Just the part after the client list can repeat a managed window. With candidates A, B,
        // F, B and managed 2, the B at index 3 is skipped.
        if (i >= managed && std::find(candidates.begin(), candidates.begin() + long(managed),
                                      window) != candidates.begin() + long(managed))
            continue;
        // The search stops at the first match, so among windows with equal titles a managed one
        // wins over an unlisted one, and the one mapped earlier wins among the managed ones.
        if (match(window)) return window;
    }
    return 0;
}

// Counts code points and not bytes, so a character is never cut in half. For "aéb" and a count of
// 2, the steps end after 1 and 3 bytes, and the result is "aé". A shorter text comes back whole.
std::string FirstCharacters(const std::string& utf8, int count) {
    size_t i = 0;
    for (int n = 0; n < count && i < utf8.size(); ++n) {
        ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            ++i;
    }
    return utf8.substr(0, i);
}

// Searches depth first: a child is tested before its own children, and those before its next
// sibling. The comparison respects case, and an empty title matches the first child that has none.
// The depth limit bounds the recursion.
WindowId FindDescendant(Connection& c, Window parent, std::string_view title, int depth) {
    if (depth > 32) return 0;
    for (Window child : Children(c, parent)) {
        if (FirstCharacters(Title(c, child), kChildTitleLength) == title) return child;
        if (WindowId found = FindDescendant(c, child, title, depth + 1)) return found;
    }
    return 0;
}

// The client window inside a frame: the first descendant with WM_STATE.
Window ClientInside(Connection& c, Window frame, int depth) {
    if (depth > 8) return None;
    for (Window child : Children(c, frame)) {
        // A state of 0 or more means that WM_STATE is present, whatever its value; the frame and
        // its decorations normally lack it.
        if (IcccmState(c, child) >= 0) return child;
        if (Window found = ClientInside(c, child, depth + 1)) return found;
    }
    return None;
}

}  // namespace

bool WindowAutomationAvailable() {
    // The first call may open the connection, and reports on standard error when there is no
    // display.
    return x11::AutomationConnection() != nullptr;
}

WindowId FindWindowByTitle(std::string_view titleUtf8) {
    Connection* c = x11::AutomationConnection();
    // An empty title is refused, since it would otherwise match the first window without one.
    if (c == nullptr || titleUtf8.empty()) return 0;
    return FindTopLevel(
        *c, [&](Window window) { return SameIgnoringCase(Title(*c, window), titleUtf8); });
}

WindowId FindWindowByClass(std::string_view nameUtf8) {
    Connection* c = x11::AutomationConnection();
    if (c == nullptr || nameUtf8.empty()) return 0;
    return FindTopLevel(*c, [&](Window window) {
        // Either part of the hint may match, so a program is found by its instance name as well as
        // by its class name.
        std::string instance, className;
        return ClassHint(*c, window, instance, className) &&
               (SameIgnoringCase(instance, nameUtf8) || SameIgnoringCase(className, nameUtf8));
    });
}

bool WindowExists(WindowId id) {
    Connection* c = Live(id);
    XWindowAttributes attributes;
    // The X protocol carries identifiers of 32 bits. A larger id would lose its upper bits on the
    // way and could name an unrelated window: 0x100000005 would be asked about as 5.
    return c != nullptr && id <= 0xFFFFFFFFu && Attributes(*c, X(id), attributes);
}

WindowId FindChildWindow(WindowId parent, std::string_view titleUtf8) {
    Connection* c = Live(parent);
    if (c == nullptr || !WindowExists(parent)) return 0;
    // Real descendants take precedence. A dialog is a top-level window of its own in X, so it is
    // looked for next among the windows whose transient-for hint names the parent.
    if (WindowId found = FindDescendant(*c, X(parent), titleUtf8, 0)) return found;
    return FindTopLevel(*c, [&](Window window) {
        Window owner = None;
        return XGetTransientForHint(c->display, window, &owner) != 0 && owner == X(parent) &&
               FirstCharacters(Title(*c, window), kChildTitleLength) == titleUtf8;
    });
}

std::string WindowTitle(WindowId id) {
    Connection* c = Live(id);
    return c != nullptr ? Title(*c, X(id)) : std::string();
}

std::string WindowClass(WindowId id) {
    Connection* c = Live(id);
    std::string instance, className;
    // Only the class part is returned, although FindWindowByClass accepts the instance as well.
    if (c == nullptr || !ClassHint(*c, X(id), instance, className)) return {};
    return className;
}

std::optional<ScreenRect> WindowFrame(WindowId id) {
    Connection* c = Live(id);
    if (c == nullptr) return std::nullopt;
    std::optional<FrameGeometry> g = Geometry(*c, X(id));
    if (!g) return std::nullopt;
    return g->frame;
}

// Gives 2 for iconic, 3 for maximised and 1 otherwise, also when there is no connection. Iconic is
// tested first, so a maximised window that was iconified reads 2.
int WindowShowState(WindowId id) {
    Connection* c = Live(id);
    if (c == nullptr) return 1;
    if (Iconic(*c, X(id))) return 2;
    if (Maximised(*c, X(id))) return 3;
    return 1;
}

WindowId ActiveWindow() {
    Connection* c = x11::AutomationConnection();
    if (c == nullptr) return 0;
    // With a manager, its property names the client window. Without one, the input focus is the
    // nearest equivalent.
    if (x11::WindowManagerRuns(c->display, c->atoms)) {
        const std::vector<unsigned long> active =
            x11::Property(c->display, c->root, c->atoms.activeWindow, XA_WINDOW);
        return active.empty() ? 0 : active[0];
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(c->display, &focus, &revert);
    // None and PointerRoot are special focus values and not windows that could be looked up.
    if (focus == None || focus == PointerRoot || focus == c->root) return 0;
    // The focus may sit on a control deep inside a program's window, so it is lifted to the window
    // just below the root.
    return TopAncestor(*c, focus);
}

WindowId WindowAtPoint(int x, int y) {
    Connection* c = x11::AutomationConnection();
    if (c == nullptr) return 0;
    std::vector<Window> path;
    Window current = c->root;
    // Goes down one level per turn: the point is translated into the current window, and the
    // server names the mapped child under it. The path thus runs from the outermost window to the
    // innermost.
    for (int depth = 0; depth < 64; ++depth) {
        int localX = 0, localY = 0;
        Window child = None;
        if (XTranslateCoordinates(c->display, c->root, current, x, y, &localX, &localY, &child) ==
                0 ||
            child == None)
            break;
        path.push_back(child);
        current = child;
    }
    // The point lies on the bare desktop.
    if (path.empty()) return c->root;
    for (Window window : path)
        if (IcccmState(*c, window) >= 0) return path.back();
    // On a frame's decoration: the client the frame holds.
    if (Window client = ClientInside(*c, path.front(), 0)) return client;
    // No client was found, as with a menu that bypasses the manager: the innermost window is
    // returned.
    return path.back();
}

std::optional<ScreenPoint> PointerPosition() {
    Connection* c = x11::AutomationConnection();
    if (c == nullptr) return std::nullopt;
    Window rootReturn, child;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    // The query fails when the pointer is on another screen than this root window.
    if (XQueryPointer(c->display, c->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY,
                      &mask) == 0)
        return std::nullopt;
    return ScreenPoint{rootX, rootY};
}

ScreenPoint ScreenSize() {
    Connection* c = x11::AutomationConnection();
    if (c == nullptr) return {};
    const int screen = DefaultScreen(c->display);
    return {DisplayWidth(c->display, screen), DisplayHeight(c->display, screen)};
}

void ActivateWindow(WindowId id, const Pause& pause) {
    Connection* c = Live(id);
    if (c == nullptr) return;
    const Window window = X(id);
    if (!x11::WindowManagerRuns(c->display, c->atoms)) {
        XRaiseWindow(c->display, window);
        // The server rejects focus on a window that is not viewable, so a hidden one is just
        // raised.
        if (Viewable(*c, window)) XSetInputFocus(c->display, window, RevertToParent, CurrentTime);
        XSync(c->display, False);
        return;
    }
    if (Withdrawn(*c, window)) return;  // a hidden window stays hidden
    RequestActivation(*c, window);
    // An iconic window has to be mapped again as well as activated, so both are awaited.
    WaitUntil(*c, window, pause, [&] { return ActiveWindow() == id && Viewable(*c, window); });
}

void MaximiseWindow(WindowId id, const Pause& pause) {
    Connection* c = Live(id);
    if (c == nullptr) return;
    const Window window = X(id);
    // An iconic or withdrawn window is shown first, so that the manager holds it by the time the
    // state request arrives.
    if (!Viewable(*c, window)) Show(*c, window);
    if (!x11::WindowManagerRuns(c->display, c->atoms)) {
        x11::Maximise(c->display, c->atoms, window);
        XSync(c->display, False);
        return;
    }
    // Sending the state request before the window is mapped could reach a manager that does not
    // manage it yet and be dropped.
    WaitUntil(*c, window, pause, [&] { return Viewable(*c, window); });
    x11::Maximise(c->display, c->atoms, window);
    WaitUntil(*c, window, pause, [&] { return Maximised(*c, window); });
}

void IconifyWindow(WindowId id, const Pause& pause) {
    Connection* c = Live(id);
    if (c == nullptr) return;
    const Window window = X(id);
    // Sends a request to the root window that a manager has to carry out. Without a manager nobody
    // may answer, so the code below syncs and does not wait.
    XIconifyWindow(c->display, window, DefaultScreen(c->display));
    if (!x11::WindowManagerRuns(c->display, c->atoms)) {
        XSync(c->display, False);
        return;
    }
    WaitUntil(*c, window, pause, [&] { return Iconic(*c, window); });
}

void RestoreWindow(WindowId id, const Pause& pause) {
    Connection* c = Live(id);
    if (c == nullptr) return;
    const Window window = X(id);
    const bool manager = x11::WindowManagerRuns(c->display, c->atoms);
    // An iconic window that was maximised goes through both steps in one call: it is shown first
    // and then loses its maximised state.
    if (!Viewable(*c, window)) Show(*c, window);
    if (!manager) {
        XSync(c->display, False);
        return;
    }
    WaitUntil(*c, window, pause, [&] { return Viewable(*c, window); });
    if (Maximised(*c, window)) {
        // The manager drops the state before it gives the frame its old size back: the
        // change is done when the frame has left the maximised one too.
        const std::optional<ScreenRect> maximised = FrameOf(*c, window);
        x11::ChangeNetWmState(c->display, c->atoms, window, false, c->atoms.maximizedVert,
                              c->atoms.maximizedHorz);
        WaitUntil(*c, window, pause, [&] {
            if (Maximised(*c, window)) return false;
            const std::optional<ScreenRect> frame = FrameOf(*c, window);
            // Without a frame to compare, before or after, the dropped state alone is enough.
            return !maximised || !frame || !SameRect(*frame, *maximised);
        });
    }
}

void HideWindow(WindowId id, const Pause& pause) {
    Connection* c = Live(id);
    if (c == nullptr) return;
    const Window window = X(id);
    // Unmaps the window and also sends the root a synthetic UnmapNotify. An iconic window is often
    // unmapped already, so the manager would learn nothing from the unmapping alone.
    XWithdrawWindow(c->display, window, DefaultScreen(c->display));
    if (!x11::WindowManagerRuns(c->display, c->atoms)) {
        XSync(c->display, False);
        return;
    }
    WaitUntil(*c, window, pause, [&] {
        const long state = IcccmState(*c, window);
        // The manager must have let go of the window too, or a later map request could meet its
        // unfinished withdrawal. It may either delete WM_STATE (-1) or set it to withdrawn (0), so
        // both are accepted.
        return !Viewable(*c, window) && !Managed(*c, window) &&
               (state == -1 || state == kWithdrawnState);
    });
}

void SetWindowOnTop(WindowId id, const Pause& pause) {
    Connection* c = Live(id);
    if (c == nullptr) return;
    const Window window = X(id);
    if (!x11::WindowManagerRuns(c->display, c->atoms)) {
        XRaiseWindow(c->display, window);
        XSync(c->display, False);
        return;
    }
    x11::ChangeNetWmState(c->display, c->atoms, window, true, c->atoms.above);
    // The manager does not hold a withdrawn window, so waiting for it to confirm the state could
    // use up the whole deadline.
    if (Withdrawn(*c, window)) return;
    WaitUntil(*c, window, pause, [&] { return HasNetState(*c, window, c->atoms.above); });
}

void CloseWindow(WindowId id, const Pause& pause) {
    Connection* c = Live(id);
    if (c == nullptr) return;
    const Window window = X(id);
    Atom* protocols = nullptr;
    int count = 0;
    bool deletes = false;
    if (XGetWMProtocols(c->display, window, &protocols, &count) != 0) {
        // Only a program that lists WM_DELETE_WINDOW among its protocols has promised to react to
        // the message sent below.
        deletes =
            std::find(protocols, protocols + count, c->atoms.wmDeleteWindow) != protocols + count;
        XFree(protocols);
    }
    if (deletes) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = c->atoms.wmProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(c->atoms.wmDeleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the event goes to the client that created the window, which is
        // the program itself and not the manager.
        XSendEvent(c->display, window, False, NoEventMask, &event);
    } else {
        // This ends the program's whole connection to the server, so its other windows on that
        // connection disappear too.
        XKillClient(c->display, window);
    }
    WaitUntil(*c, window, pause, [&] {
        XWindowAttributes attributes;
        // Programs may destroy the window or merely withdraw it. A missing WM_STATE reads -1 and a
        // withdrawn one 0, and both pass the test; an iconic window (3) does not. A program that
        // asks about unsaved work keeps its window, and the wait then ends at the deadline.
        return !Attributes(*c, window, attributes) ||
               (attributes.map_state != IsViewable && IcccmState(*c, window) <= kWithdrawnState);
    });
}

void SetWindowTitle(WindowId id, std::string_view titleUtf8) {
    Connection* c = Live(id);
    if (c == nullptr) return;
    const Window window = X(id);
    // Both names are written: managers and Title prefer this one, while older programs read
    // WM_NAME, set below.
    XChangeProperty(c->display, window, c->atoms.wmName, c->atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(titleUtf8.data()),
                    int(titleUtf8.size()));
    // Xlib needs a writable, null-terminated string, and a string_view guarantees neither.
    std::string text(titleUtf8);
    char* list[] = {text.data()};
    XTextProperty property{};
    // This style picks STRING when the title fits Latin-1 and COMPOUND_TEXT otherwise, the
    // encodings that IcccmName reads back.
    if (Xutf8TextListToTextProperty(c->display, list, 1, XStdICCTextStyle, &property) >= Success) {
        XSetWMName(c->display, window, &property);
        XFree(property.value);
    }
    XSync(c->display, False);
}

void MoveWindowFrame(WindowId id, const ScreenRect& rect, const Pause& pause) {
    Connection* c = Live(id);
    if (c == nullptr) return;
    const Window window = X(id);
    std::optional<FrameGeometry> g = Geometry(*c, window);
    if (!g) return;
    // The request takes the client's size while rect is that of the frame. With extents 4, 24, 4,
    // 4 a rect of 808 x 628 asks for a client of 800 x 600. At least 1 is kept because X rejects a
    // size of zero.
    const int width = std::max(1, rect.width - g->extents[0] - g->extents[2]);
    const int height = std::max(1, rect.height - g->extents[1] - g->extents[3]);
    // A window that no manager holds has no frame around it, so it is moved directly and just its
    // own border is subtracted from the size.
    if (!x11::WindowManagerRuns(c->display, c->atoms) || Withdrawn(*c, window)) {
        XWindowAttributes attributes;
        const int border = Attributes(*c, window, attributes) ? attributes.border_width : 0;
        XMoveResizeWindow(c->display, window, rect.left, rect.top,
                          unsigned(std::max(1, rect.width - 2 * border)),
                          unsigned(std::max(1, rect.height - 2 * border)));
        XSync(c->display, False);
        return;
    }
    // North-west gravity: the frame's outer top-left corner goes to the point given.
    constexpr long kNorthWest = 1;
    // Bits 8 to 11 say that x, y, width and height are all given.
    constexpr long kAllFour = 0xF00;
    // Bits 12 and 13 hold the source, 2 for a pager. Together with the gravity, the first item
    // becomes 0x2F01.
    constexpr long kFromPager = 2L << 12;
    SendToRoot(*c, window, c->atoms.moveResizeWindow, kNorthWest | kAllFour | kFromPager, rect.left,
               rect.top, width, height);
    WaitUntil(*c, window, pause, [&] {
        std::optional<FrameGeometry> now = Geometry(*c, window);
        // A window that vanished ends the wait. One that accepts sizes only in steps, such as a
        // terminal with its character cells, may settle next to the rectangle asked for, and then
        // the deadline ends it.
        return !now || SameRect(now->frame, rect);
    });
}

}  // namespace platform
