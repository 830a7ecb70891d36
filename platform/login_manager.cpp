// SPDX-License-Identifier: MIT
// The logind Manager's Halt, PowerOff and Reboot methods, called with QtDBus.
#include "platform/login_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include "platform/clock.h"

namespace platform {

namespace {

// polkit may keep the request open while it asks the user for a password.
constexpr int kReplyTimeoutMilliseconds = 10 * 60 * 1000;
constexpr int kPollMilliseconds = 10;

const char* MethodOf(PowerAction action) {
    switch (action) {
        case PowerAction::Halt:
            return "Halt";
        case PowerAction::PowerOff:
            return "PowerOff";
        case PowerAction::Reboot:
            return "Reboot";
    }
    return "Halt";
}

}  // namespace

bool RequestPowerAction(PowerAction action, const std::function<void()>& whileWaiting) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QString::fromLatin1(MethodOf(action)));
    call << true;  // interactive
    // The reply arrives on QtDBus's own thread, so it is seen here whether or not this
    // thread runs an event loop.
    QDBusPendingCall pending = bus.asyncCall(call, kReplyTimeoutMilliseconds);
    while (!pending.isFinished()) {
        if (whileWaiting) whileWaiting();
        SleepMilliseconds(kPollMilliseconds);
    }
    return !pending.isError();
}

}  // namespace platform
