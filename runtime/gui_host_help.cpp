// The desktop host's help: WINHELP in the help window, kept open after the run.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "help/help_window.h"
#include "runtime/hosts.h"

bool GuiHost::ShowHelp(TextView file, TextView key, bool byIdentifier) {
    return ShowHelpFile(ToQString(file), ToQString(key), byIdentifier);
}

GuiHost::~GuiHost() {
    HelpWindow* window = ExistingHelpWindow();
    if (window != nullptr && window->isVisible() && !InterruptRequested()) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, window] {
            if (!window->isVisible() || InterruptRequested()) loop.quit();
        });
        poll.start(100);
        loop.exec();
    }
    CloseHelpWindow();
}
