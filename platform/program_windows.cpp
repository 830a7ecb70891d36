// SPDX-License-Identifier: MIT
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
#include "platform/x11_support.h"

namespace platform {

namespace {

constexpr int kWatchMilliseconds = 5000;
constexpr int kPollMilliseconds = 50;

// A watcher's own connection, whose errors are ignored: the window may vanish at any
// moment, and Xlib's default error handler would end the process.
class WatcherConnection {
  public:
    WatcherConnection() : display_(XOpenDisplay(nullptr)) {
        if (display_ != nullptr) x11::IgnoreErrorsOn(display_);
    }
    ~WatcherConnection() {
        if (display_ == nullptr) return;
        x11::StopIgnoringErrorsOn(display_);
        XCloseDisplay(display_);
    }
    Display* get() const { return display_; }

  private:
    Display* display_;
};

// The first mapped top-level window of pid: the window manager's clients first (in the
// order they were mapped), then the root window's children (no window manager).
Window FirstWindowOf(Display* display, const x11::Atoms& atoms, int pid) {
    size_t managed = 0;
    const std::vector<Window> candidates = x11::TopLevelCandidates(display, atoms, &managed);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Window window = candidates[i];
        std::vector<unsigned long> owner = x11::Property(display, window, atoms.wmPid, XA_CARDINAL);
        if (owner.empty() || long(owner[0]) != pid) continue;
        if (i < managed) return window;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) != 0 &&
            !attributes.override_redirect && attributes.map_state == IsViewable)
            return window;
    }
    return None;
}

void Apply(Display* display, const x11::Atoms& atoms, Window window, FirstWindowState state) {
    const int screen = DefaultScreen(display);
    switch (state) {
        case FirstWindowState::Hidden:
            XWithdrawWindow(display, window, screen);
            break;
        case FirstWindowState::Minimised:
            XIconifyWindow(display, window, screen);
            break;
        case FirstWindowState::Maximised:
            x11::Maximise(display, atoms, window);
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
        const x11::Atoms atoms(display);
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
    AllWatches().Start(pid, state);
}

}  // namespace platform
