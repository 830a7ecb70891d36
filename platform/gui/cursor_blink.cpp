// SPDX-License-Identifier: MIT
#include "platform/gui/cursor_blink.h"

#include <QApplication>
#include <QEvent>

namespace platform {

// An idle timer and an application-wide event filter work together: input restarts the timer, its
// timeout sets the flash time to 0, and the next input puts back the value read at construction.
CursorBlinkTimeout::CursorBlinkTimeout(QApplication& application, int idleMilliseconds)
    : QObject(&application), flashTime_(QApplication::cursorFlashTime()) {
    if (flashTime_ <= 0) return;
    idle_.setSingleShot(true);
    idle_.setInterval(idleMilliseconds);
    connect(&idle_, &QTimer::timeout, this, &CursorBlinkTimeout::Stop);
    application.installEventFilter(this);
    idle_.start();
}

bool CursorBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::FocusIn:
            Resume();
            break;
        default:
            break;
    }
    // The base class returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void CursorBlinkTimeout::Stop() {
    if (stopped_) return;
    stopped_ = true;
    QApplication::setCursorFlashTime(0);
}

void CursorBlinkTimeout::Resume() {
    if (stopped_) {
        stopped_ = false;
        QApplication::setCursorFlashTime(flashTime_);
    }
    // Starting a running timer begins its interval again: with 10000 ms, a key at 9 s moves the
    // stop to 19 s.
    idle_.start();
}

}  // namespace platform
