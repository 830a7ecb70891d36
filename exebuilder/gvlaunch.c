/* The launcher stub of built programs: starts the runtime with its own path and arguments.
   Built twice: gvlaunch starts "gvrun", gvlaunch16 (GV_SIXTEEN_BIT) starts "gvrun16".
   Uses libc and Xlib only, so that it stays small enough to be carried as data. */
#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

/* Tries to execute folder/RUNTIME_NAME with the arguments; returns only when that fails. */
static void TryRuntimeIn(const char* folder, size_t length, char** arguments) {
    char path[PATH_MAX];
    /* An empty entry in PATH stands for the current directory. */
    if (length == 0) {
        folder = ".";
        length = 1;
    }
    /* Counts the slash and, through sizeof, the closing zero: "/usr/bin" with "gvrun" needs 8 + 1
       + 6 = 15 bytes. A folder that does not fit is skipped, not cut short. */
    if (length + 1 + sizeof RUNTIME_NAME > sizeof path) return;
    memcpy(path, folder, length);
    path[length] = '/';
    memcpy(path + length + 1, RUNTIME_NAME, sizeof RUNTIME_NAME);
    /* A successful execv does not return, so coming back tells main to try the next folder. */
    if (access(path, X_OK) == 0) execv(path, arguments);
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
    /* readlink adds no closing zero, so one byte is kept free for it. */
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
    } else if (argc > 0 && strlen(argv[0]) < sizeof self) {
        /* May be a bare name without a slash; then only the folders of PATH are tried. */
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

        /* The runtime beside the launcher first, then the folders of PATH. */
        const char* slash = strrchr(self, '/');
        if (slash != NULL) TryRuntimeIn(self, (size_t)(slash - self), arguments);
        const char* path = getenv("PATH");
        while (path != NULL && *path != '\0') {
            const char* colon = strchr(path, ':');
            const size_t part = colon != NULL ? (size_t)(colon - path) : strlen(path);
            TryRuntimeIn(path, part, arguments);
            /* After the last entry there is no colon, and the null ends the loop. */
            path = colon != NULL ? colon + 1 : NULL;
        }
    }
    free(arguments);
    fprintf(stderr, "%s\n", kMessage);
    ShowMessageWindow();
    /* Reached only when no runtime could be started; shells use 127 for a command not found. */
    return 127;
}
