// SPDX-License-Identifier: MIT
// IdeApplication: notify() as the boundary where escaping exceptions are reported.
#include "ide/ide_application.h"

#include <exception>

// Guards Qt's event delivery against escaping exceptions, handing their text to exceptionHandler,
// and separately registers substitutes for Windows font names.
IdeApplication::IdeApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool IdeApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& fault) {
        // With no handler set the exception is dropped. The handler must not throw, since this
        // call is outside the try block.
        if (exceptionHandler) exceptionHandler(QString::fromUtf8(fault.what()));
    } catch (...) {
        if (exceptionHandler) exceptionHandler(QStringLiteral("unknown exception"));
    }
    // Reached only after an exception; the sender sees the event as not handled.
    return false;
}
