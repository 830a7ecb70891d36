// SPDX-License-Identifier: MIT
// Choosing the windowing platform: X11 where an X server answers, Wayland otherwise, and a
// plain message when there is neither.
#include "platform/gui/desktop_platform.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/program_version.h"
#include "platform/x11_support.h"

namespace platform {

namespace {

std::string programName;
bool platformSet = false;  // QT_QPA_PLATFORM was set here, and goes again afterwards

bool XServerAnswers() {
    return x11::DisplayAnswers();
}

// The compositor's socket: WAYLAND_DISPLAY is a path, or a name in XDG_RUNTIME_DIR.
bool CompositorAnswers() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    std::string path = name;
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') return false;
        path = std::string(runtime) + "/" + path;
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Whether Qt has its Wayland platform plug-in here (Debian's qt6-wayland).
bool WaylandPluginInstalled() {
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms"));
    return !plugins.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty();
}

void CannotOpenDisplay(const char* what, const char* hint) {
    const std::string name = programName.empty() ? ProgramFileName(nullptr) : programName;
    std::fprintf(stderr, "%s: cannot open display: %s", name.c_str(), what);
    if (hint != nullptr) std::fprintf(stderr, "; %s", hint);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

void SetProgramName(const char* name) {
    programName = ProgramFileName(name);
}

bool ChooseDesktopPlatform(const char* hint) {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty()) {
        // Only the two desktop platforms need a server; every other one (offscreen, vnc …)
        // is the user's business.
        const QByteArray first = chosen.split(';').first();
        if (first.startsWith("xcb") && !XServerAnswers()) {
            CannotOpenDisplay("QT_QPA_PLATFORM is xcb, but no X11 display answers on DISPLAY",
                              hint);
            return false;
        }
        if (first.startsWith("wayland")) {
            if (!CompositorAnswers()) {
                CannotOpenDisplay(
                    "QT_QPA_PLATFORM is wayland, but no Wayland compositor answers on "
                    "WAYLAND_DISPLAY",
                    hint);
                return false;
            }
        }
        return true;
    }
    if (XServerAnswers()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        platformSet = true;
        return true;
    }
    if (CompositorAnswers()) {
        if (!WaylandPluginInstalled()) {
            CannotOpenDisplay(
                "no X11 display answers on DISPLAY, and Qt's Wayland platform (qt6-wayland) "
                "is not installed for the compositor on WAYLAND_DISPLAY",
                hint);
            return false;
        }
        qputenv("QT_QPA_PLATFORM", "wayland");
        platformSet = true;
        return true;
    }
    CannotOpenDisplay(
        "neither an X11 display (DISPLAY) nor a Wayland compositor (WAYLAND_DISPLAY) answers",
        hint);
    return false;
}

void RestorePlatformChoice() {
    // The application holds its own connection now.
    x11::ReleaseDisplayProbe();
    if (!platformSet) return;
    qunsetenv("QT_QPA_PLATFORM");
    platformSet = false;
}

}  // namespace platform
