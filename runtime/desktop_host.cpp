// SPDX-License-Identifier: MIT
// The desktop host: message boxes and prompts as windows, the clipboard, the help window.
#include "runtime/desktop_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <csignal>

#include "dialogs/dlg_form.h"
#include "dialogs/error_dialog.h"
#include "help/help_window.h"
#include "platform/gui/message_box.h"
#include "platform/gui/prompts.h"

namespace {

// Nothing here sets this back to zero, so after one interrupt every later check reports it. The
// type is one a signal handler may write while ordinary code reads it.
volatile std::sig_atomic_t interrupted = 0;
// A pipe the interrupt handler writes a byte into, watched by the event loop, so that a
// script blocked waiting for events (WAIT EVENT) wakes up to stop.
int wakePipe[2] = {-1, -1};

// Runs in signal context, so it keeps to a flag and write(), which is async-signal-safe. The flag
// is set before the byte goes out, so whoever the pipe wakes already finds the request.
void OnInterrupt(int) {
    interrupted = 1;
    if (wakePipe[1] >= 0) {
        // A full pipe makes this non-blocking write fail, which does no harm: the bytes already
        // waiting wake the loop.
        [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], "!", 1);
    }
}

}  // namespace

void WatchInterruptInEventLoop() {
    // One notifier per application; it goes with the application.
    static QPointer<QSocketNotifier> notifier;
    QCoreApplication* application = QCoreApplication::instance();
    // The QPointer turns null when the application deletes its notifier, so a later application
    // gets a new one. Without an application or a pipe nothing is recorded, and the next call
    // tries again.
    if (notifier != nullptr || application == nullptr || wakePipe[0] < 0) return;
    notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char drained[64];
        // The notifier would keep firing while bytes remain, so all are drained. The read end is
        // non-blocking, so read() returns -1 once the pipe is empty instead of hanging.
        while (read(wakePipe[0], drained, sizeof drained) > 0) {
        }
    });
}

void InstallInterruptHandler() {
    // The pipe is made once and before the handler is installed. If that fails, both ends stay -1
    // and an interrupt only sets the flag, which is then seen when next polled.
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested() {
    return interrupted != 0;
}

DesktopHost::DesktopHost() {
    InstallFontSubstitutes();
}

DesktopHost::~DesktopHost() {
    HelpWindow* window = ExistingHelpWindow();
    // The wait uses the global flag, not the member function, so Ctrl+C ends it even when
    // stopOnInterrupt_ is off.
    if (keepHelpOpen_ && window != nullptr && window->isVisible() && !::InterruptRequested()) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, window] {
            if (!window->isVisible() || ::InterruptRequested()) loop.quit();
        });
        // A closed window or an interrupt is noticed at the next tick, about 100 ms later at most.
        poll.start(100);
        loop.exec();
    }
    CloseHelpWindow();
}

void DesktopHost::ProcessMessages() {
    WatchInterruptInEventLoop();
    QCoreApplication::processEvents();
}

bool DesktopHost::InterruptRequested() {
    // The :: is needed: without it the member would call itself.
    return stopOnInterrupt_ && ::InterruptRequested();
}

int DesktopHost::ShowMessage(TextView title, TextView text, int flags) {
    if (messageBox_) return messageBox_(ToQString(title), ToQString(text), flags);
    return platform::ShowMessageBox(ToQString(title), ToQString(text), flags);
}

void DesktopHost::Beep() {
    QApplication::beep();
}

EngineHost::ScreenFigures DesktopHost::PrimaryScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return EngineHost::PrimaryScreen();
    const QRect area = screen->geometry();
    // Qt scales by the device pixel ratio and reports 96 logical dots per inch of scaled
    // pixels; scripts expect the dots per inch of the scaling itself (144 at 150 %).
    const int dotsPerInch = qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio());
    return {area.width(), area.height(), dotsPerInch};
}

unsigned long DesktopHost::MainWindowId() {
    if (mainWindowId_) return mainWindowId_();
    // Only on X11 is winId() an X window id; other platforms report 0.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) return static_cast<unsigned long>(window->winId());
    return 0;
}

Text DesktopHost::ClipboardText() {
    return FromQString(QGuiApplication::clipboard()->text());
}

void DesktopHost::SetClipboardText(TextView text) {
    QGuiApplication::clipboard()->setText(ToQString(text));
}

void DesktopHost::ClearClipboard() {
    QGuiApplication::clipboard()->clear();
}

void DesktopHost::ReportError(int lineNumber, TextView lineText, int code, TextView detail) {
    // Help opens the error messages' page in the help window.
    TErrorDlg dialog(nullptr, [](const QString& topic) { ShowHelpTopic(topic); });
    dialog.FillScriptError(lineNumber, ToQString(lineText), code, ToQString(detail));
    dialog.exec();
}

bool DesktopHost::InputBox(TextView title, TextView prompt, TextView initial, Text& answer) {
    QString text;
    // A cancelled prompt leaves the caller's answer untouched.
    if (!platform::ShowInputBox(ToQString(title), ToQString(prompt), ToQString(initial), text))
        return false;
    answer = FromQString(text);
    return true;
}

bool DesktopHost::ChooseFile(TextView title, TextView filters, Text& path) {
    QString chosen;
    if (!platform::ShowFileOpenDialog(ToQString(title), ToQString(filters), lastFile_, chosen))
        return false;
    // Reached only after a choice, so cancelling keeps the earlier starting point.
    lastFile_ = chosen;
    path = FromQString(chosen);
    return true;
}

bool DesktopHost::ChooseFolder(TextView title, Text& path) {
    QString chosen;
    if (!platform::ShowFolderDialog(ToQString(title), chosen)) return false;
    path = FromQString(chosen);
    return true;
}

bool DesktopHost::ShowHelp(TextView file, TextView key, bool byIdentifier) {
    return ShowHelpFile(ToQString(file), ToQString(key), byIdentifier);
}
