// Showing a started program's first window as RUNH, RUNM and RUNZ ask, through Xlib and
// the EWMH conventions, from a short-lived watcher thread per program.
//
// Everything else in the program runs on one thread. The watchers are the exception on
// purpose: a script must not wait for another program's window, and each watcher only
// talks to the X server over its own connection (libX11 is thread-safe since 1.8) and
// touches nothing of the engine.
#include "platform/program_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace platform {

namespace {

constexpr int kWatchMilliseconds = 5000;
constexpr int kPollMilliseconds = 50;

// --- Errors on a watcher's connection ---
//
// The window may vanish at any moment, and Xlib's default error handler ends the
// process. Errors on a watcher's own connection are ignored; any other connection's
// errors go to the handler that was installed before.

std::mutex displaysMutex;
std::vector<Display*> watcherDisplays;
XErrorHandler previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* event) {
    {
        std::lock_guard<std::mutex> lock(displaysMutex);
        if (std::find(watcherDisplays.begin(), watcherDisplays.end(), display) !=
            watcherDisplays.end())
            return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

void InstallErrorHandlerOnce() {
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = XSetErrorHandler(OnXError); });
}

class WatcherConnection {
  public:
    WatcherConnection() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) return;
        std::lock_guard<std::mutex> lock(displaysMutex);
        watcherDisplays.push_back(display_);
    }
    ~WatcherConnection() {
        if (display_ == nullptr) return;
        XCloseDisplay(display_);
        std::lock_guard<std::mutex> lock(displaysMutex);
        watcherDisplays.erase(std::find(watcherDisplays.begin(), watcherDisplays.end(), display_));
    }
    Display* get() const { return display_; }

  private:
    Display* display_;
};

// --- Reading properties ---

std::vector<unsigned long> Property(Display* display, Window window, Atom property, Atom type) {
    Atom actualType;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (actualType == type && format == 32) {
            const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

struct Atoms {
    explicit Atoms(Display* d)
        : clientList(XInternAtom(d, "_NET_CLIENT_LIST", False)),
          wmPid(XInternAtom(d, "_NET_WM_PID", False)),
          wmState(XInternAtom(d, "_NET_WM_STATE", False)),
          maximizedVert(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
          maximizedHorz(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)),
          supportingWmCheck(XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False)) {}
    Atom clientList, wmPid, wmState, maximizedVert, maximizedHorz, supportingWmCheck;
};

// The first mapped top-level window of pid: the window manager's clients first (in the
// order they were mapped), then the root window's children (no window manager).
Window FirstWindowOf(Display* display, const Atoms& atoms, int pid) {
    const Window root = DefaultRootWindow(display);
    std::vector<unsigned long> managed = Property(display, root, atoms.clientList, XA_WINDOW);
    std::vector<Window> candidates(managed.begin(), managed.end());
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0 &&
        children != nullptr) {
        candidates.insert(candidates.end(), children, children + count);
        XFree(children);
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Window window = candidates[i];
        std::vector<unsigned long> owner = Property(display, window, atoms.wmPid, XA_CARDINAL);
        if (owner.empty() || long(owner[0]) != pid) continue;
        if (i < managed.size()) return window;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) != 0 &&
            !attributes.override_redirect && attributes.map_state == IsViewable)
            return window;
    }
    return None;
}

bool WindowManagerRuns(Display* display, const Atoms& atoms) {
    return !Property(display, DefaultRootWindow(display), atoms.supportingWmCheck, XA_WINDOW)
                .empty();
}

void Maximise(Display* display, const Atoms& atoms, Window window) {
    const int screen = DefaultScreen(display);
    if (!WindowManagerRuns(display, atoms)) {
        XMoveResizeWindow(display, window, 0, 0, unsigned(DisplayWidth(display, screen)),
                          unsigned(DisplayHeight(display, screen)));
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atoms.wmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = long(atoms.maximizedVert);
    event.xclient.data.l[2] = long(atoms.maximizedHorz);
    event.xclient.data.l[3] = 1;  // a normal application asks
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void Apply(Display* display, const Atoms& atoms, Window window, FirstWindowState state) {
    const int screen = DefaultScreen(display);
    switch (state) {
        case FirstWindowState::Hidden:
            XWithdrawWindow(display, window, screen);
            break;
        case FirstWindowState::Minimised:
            XIconifyWindow(display, window, screen);
            break;
        case FirstWindowState::Maximised:
            Maximise(display, atoms, window);
            break;
    }
    XSync(display, False);
}

// --- The watchers ---

struct Watch {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

class Watches {
  public:
    // A program that ends right after starting another still shows that program's
    // window as asked: the watches that are still running end first.
    ~Watches() { JoinAll(); }

    void Start(int pid, FirstWindowState state) {
        std::lock_guard<std::mutex> lock(mutex_);
        JoinFinishedLocked();
        auto done = std::make_shared<std::atomic<bool>>(false);
        watches_.push_back(Watch{std::thread([this, pid, state, done] {
                                     Run(pid, state);
                                     *done = true;
                                 }),
                                 done});
    }

    void JoinAll() {
        std::vector<Watch> watches;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            watches.swap(watches_);
        }
        for (Watch& watch : watches)
            watch.thread.join();
    }

  private:
    void JoinFinishedLocked() {
        for (auto it = watches_.begin(); it != watches_.end();) {
            if (*it->done) {
                it->thread.join();
                it = watches_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Run(int pid, FirstWindowState state) {
        WatcherConnection connection;
        Display* display = connection.get();
        if (display == nullptr) return;
        const Atoms atoms(display);
        const int64_t deadline = MonotonicMilliseconds() + kWatchMilliseconds;
        while (MonotonicMilliseconds() < deadline) {
            const Window window = FirstWindowOf(display, atoms, pid);
            if (window != None) {
                Apply(display, atoms, window, state);
                return;
            }
            SleepMilliseconds(kPollMilliseconds);
        }
    }

    std::mutex mutex_;
    std::vector<Watch> watches_;
};

Watches& AllWatches() {
    static Watches watches;
    return watches;
}

}  // namespace

void ShowFirstWindowOfProcess(int pid, FirstWindowState state) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0' || pid <= 0) return;
    InstallErrorHandlerOnce();
    AllWatches().Start(pid, state);
}

}  // namespace platform
