// SPDX-License-Identifier: MIT
/* The launcher stub of built programs: starts the runtime with its own path and arguments.
   Built twice: gvlaunch starts "gvrun", gvlaunch16 (GV_SIXTEEN_BIT) starts "gvrun16".
   Uses libc and Xlib only, so that it stays small enough to be carried as data. */
#define _GNU_SOURCE
#include <errno.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#ifdef GV_SIXTEEN_BIT
#define RUNTIME_NAME "gvrun16"
#else
#define RUNTIME_NAME "gvrun"
#endif

/* Finds the runtime and replaces this process with it, passing on the launcher's own path so that
   the runtime knows which program was started. main tries the launcher's folder and then those of
   PATH through TryRuntimeIn, which comes back only on failure. When none works, the message goes
   to standard error and, if a display can be opened, to a small window. */
static const char kMessage[] = "Cannot run script";
static const char kTitle[] = "Grovane";

/* The runtimes that were found and not taken, with the reason, for the message. */
static char refused[2048];

/* Appends text to refused, cut where the buffer ends. */
static void Append(const char* text) {
    const size_t used = strlen(refused);
    const size_t room = sizeof refused - 1 - used;
    const size_t length = strlen(text);
    memcpy(refused + used, text, length < room ? length : room);
    refused[used + (length < room ? length : room)] = '\0';
}

static int TrustedOwner(uid_t owner) {
    return owner == 0 || owner == geteuid();
}

/* The owner's own private group: the owner's primary group, named as the owner, with
   no other members. */
static int PrivateGroup(uid_t owner, gid_t group) {
    const struct passwd* user = getpwuid(owner);
    if (user == NULL || user->pw_gid != group) return 0;
    char name[256];
    snprintf(name, sizeof name, "%s", user->pw_name);
    const struct group* entry = getgrgid(group);
    if (entry == NULL || strcmp(entry->gr_name, name) != 0) return 0;
    for (char** member = entry->gr_mem; member != NULL && *member != NULL; ++member)
        if (strcmp(*member, name) != 0) return 0;
    return 1;
}

static int OthersMayWrite(const struct stat* st) {
    if (st->st_mode & S_IWOTH) return 1;
    return (st->st_mode & S_IWGRP) && !PrivateGroup(st->st_uid, st->st_gid);
}

/* Why the folder of path may not hold a runtime we start; NULL when it may. */
static const char* FolderDistrust(const char* path) {
    char folder[PATH_MAX];
    snprintf(folder, sizeof folder, "%s", path);
    char* slash = strrchr(folder, '/');
    if (slash == NULL) return "not an absolute path";
    slash[slash == folder ? 1 : 0] = '\0';
    struct stat st;
    if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return "its folder cannot be read";
    if (!TrustedOwner(st.st_uid)) return "its folder belongs to another user";
    if (st.st_mode & S_ISVTX) return "its folder is sticky";
    if (OthersMayWrite(&st)) return "others may write into its folder";
    return NULL;
}

/* Why the runtime at path must not be started; NULL when it may: the file and its
   folder (also where a link leads) belong to the user or root and nobody else may write
   them, and the folder is not sticky (as /tmp is). */
static const char* Distrust(const char* path) {
    const char* why = FolderDistrust(path);
    if (why != NULL) return why;
    char real[PATH_MAX];
    struct stat st;
    if (realpath(path, real) == NULL || stat(real, &st) != 0 || !S_ISREG(st.st_mode) ||
        access(real, X_OK) != 0)
        return "not an executable file";
    if (!TrustedOwner(st.st_uid)) return "it belongs to another user";
    if (OthersMayWrite(&st)) return "others may change it";
    return strcmp(real, path) != 0 ? FolderDistrust(real) : NULL;
}

/* Tries to execute folder/RUNTIME_NAME with the arguments; returns only when that fails.
   Relative folders (an empty PATH entry, ".") would name the current folder: never. */
static void TryRuntimeIn(const char* folder, size_t length, char** arguments) {
    char path[PATH_MAX];
    if (length == 0 || folder[0] != '/') return;
    if (length + 1 + sizeof RUNTIME_NAME > sizeof path) return;
    memcpy(path, folder, length);
    path[length] = '/';
    memcpy(path + length + 1, RUNTIME_NAME, sizeof RUNTIME_NAME);
    struct stat st;
    if (lstat(path, &st) != 0) return;
    const char* why = Distrust(path);
    if (why == NULL) {
        execv(path, arguments);
        why = strerror(errno);
    }
    Append(refused[0] == '\0' ? "; refused: " : ", ");
    Append(path);
    Append(" (");
    Append(why);
    Append(")");
}

/* Draws the message window: the text and an OK button. */
static void Paint(Display* display, Window window, GC gc, int width, int height) {
    XClearWindow(display, window);
    XDrawString(display, window, gc, 24, 34, kMessage, (int)strlen(kMessage));
    /* At 240 by 100 the button covers x 84 to 156 and y 62 to 86. The ButtonPress case in
       ShowMessageWindow repeats these bounds, so change both together. */
    XDrawRectangle(display, window, gc, width / 2 - 36, height - 38, 72, 24);
    XDrawString(display, window, gc, width / 2 - 7, height - 21, "OK", 2);
}

/* Shows "Cannot run script" in a small window when a display is available, until the
   user presses OK, Return, Escape or the window's close button. */
static void ShowMessageWindow(void) {
    if (getenv("DISPLAY") == NULL || getenv("DISPLAY")[0] == '\0') return;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return;
    const int screen = DefaultScreen(display);
    const int width = 240, height = 100;
    const int left = (DisplayWidth(display, screen) - width) / 2;
    const int top = (DisplayHeight(display, screen) - height) / 2;
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), left, top,
                                        (unsigned)width, (unsigned)height, 1,
                                        BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, kTitle);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, (const unsigned char*)kTitle, (int)strlen(kTitle));
    Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, (const unsigned char*)&dialogType, 1);
    XSizeHints* hints = XAllocSizeHints();
    if (hints != NULL) {
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = left;
        hints->y = top;
        /* Equal minimum and maximum ask the window manager for a fixed size, as drawing and hit
           testing both use the constant width and height. */
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    /* Asks the window manager to send a message on closing. Without it the connection would be cut
       instead, and main would not get to return its own exit code. */
    XSetWMProtocols(display, window, &deleteWindow, 1);
    /* Selected before the window is mapped, or the first Expose could be missed and the window
       stay blank. */
    XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask);
    GC gc = XCreateGC(display, window, 0, NULL);
    XSetForeground(display, gc, BlackPixel(display, screen));
    XMapRaised(display, window);

    int done = 0;
    while (!done) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
            case Expose:
                /* Exposes come in runs with count falling to 0, so the window is drawn once, at
                   the last of them. */
                if (event.xexpose.count == 0) Paint(display, window, gc, width, height);
                break;
            case KeyPress: {
                /* Index 0 gives the key without Shift. The space bar and the keypad's Enter close
                   the window too. */
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                done =
                    key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
                break;
            }
            case ButtonPress:
                done = event.xbutton.x >= width / 2 - 36 && event.xbutton.x <= width / 2 + 36 &&
                       event.xbutton.y >= height - 38 && event.xbutton.y <= height - 14;
                break;
            case ClientMessage:
                done = (Atom)event.xclient.data.l[0] == deleteWindow;
                break;
            default:
                break;
        }
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

int main(int argc, char** argv) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
    } else if (argc > 0 && strlen(argv[0]) < sizeof self) {
        strcpy(self, argv[0]);
    } else {
        self[0] = '\0';
    }

    /* RUNTIME_NAME, our own path, then our arguments. */
    char** arguments = calloc((size_t)(argc > 0 ? argc : 1) + 2, sizeof *arguments);
    if (arguments != NULL && self[0] != '\0') {
        arguments[0] = (char*)RUNTIME_NAME;
        arguments[1] = self;
        for (int i = 1; i < argc; ++i)
            arguments[i + 1] = argv[i];

        /* The runtime beside the launcher first, then the folders of PATH, then where
           the runtime is installed. */
        const char* slash = strrchr(self, '/');
        if (slash != NULL) TryRuntimeIn(self, (size_t)(slash - self), arguments);
        const char* path = getenv("PATH");
        while (path != NULL && *path != '\0') {
            const char* colon = strchr(path, ':');
            const size_t part = colon != NULL ? (size_t)(colon - path) : strlen(path);
            TryRuntimeIn(path, part, arguments);
            path = colon != NULL ? colon + 1 : NULL;
        }
        TryRuntimeIn("/usr/bin", 8, arguments);
        TryRuntimeIn("/usr/local/bin", 14, arguments);
        const char* home = getenv("HOME");
        char local[PATH_MAX];
        if (home != NULL && home[0] == '/' &&
            snprintf(local, sizeof local, "%s/.local/bin", home) < (int)sizeof local)
            TryRuntimeIn(local, strlen(local), arguments);
    }
    free(arguments);
    fprintf(stderr, "%s\n", kMessage);
    char beside[PATH_MAX];
    snprintf(beside, sizeof beside, "%s", self);
    char* cut = strrchr(beside, '/');
    if (cut != NULL) cut[cut == beside ? 1 : 0] = '\0';
    fprintf(stderr,
            "%s was not found beside the program (%s), on PATH or in /usr/bin, /usr/local/bin "
            "or ~/.local/bin%s: install the grovane package or put %s on PATH\n",
            RUNTIME_NAME, cut != NULL ? beside : "?", refused, RUNTIME_NAME);
    ShowMessageWindow();
    return 127;
}
