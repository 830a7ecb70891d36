// SPDX-License-Identifier: MIT
// A stand-in for systemd-logind on a private bus: it owns org.freedesktop.login1, answers
// the Manager's Halt, PowerOff and Reboot methods, and appends "METHOD interactive" for
// every call to a log file, so a test can see which request arrived.
//
// Usage: fake_login1 LOG [refuse]
// It connects to the bus that DBUS_SYSTEM_BUS_ADDRESS names (and refuses to start
// without it, so it never touches the machine's real system bus), prints "ready" once it
// owns the name, and ends by itself after two minutes. With "refuse" every request is
// answered with an access-denied error, as polkit does when the user declines.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

class FakeManager : public QDBusVirtualObject {
  public:
    FakeManager(QString log, bool refuse) : log_(std::move(log)), refuse_(refuse) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.login1.Manager\">"
            "<method name=\"Halt\"><arg name=\"interactive\" type=\"b\" direction=\"in\"/></method>"
            "<method name=\"PowerOff\"><arg name=\"interactive\" type=\"b\" "
            "direction=\"in\"/></method>"
            "<method name=\"Reboot\"><arg name=\"interactive\" type=\"b\" "
            "direction=\"in\"/></method>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (message.interface() != kInterface ||
            (member != "Halt" && member != "PowerOff" && member != "Reboot"))
            return false;
        if (message.signature() != "b") {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                         QStringLiteral("expected one boolean")));
            return true;
        }
        QFile file(log_);
        if (file.open(QIODevice::Append | QIODevice::Text)) {
            const bool interactive = message.arguments().value(0).toBool();
            file.write((member + (interactive ? " true\n" : " false\n")).toUtf8());
        }
        if (refuse_)
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                         QStringLiteral("not authorised")));
        else
            connection.send(message.createReply());
        return true;
    }

  private:
    QString log_;
    bool refuse_;
};

}  // namespace

int main(int argc, char** argv) {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (argc < 2 || address == nullptr || address[0] == '\0') {
        std::fprintf(stderr, "usage: DBUS_SYSTEM_BUS_ADDRESS=ADDRESS fake_login1 LOG [refuse]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake_login1: cannot connect to %s\n", address);
        return 1;
    }
    FakeManager manager(QString::fromLocal8Bit(argv[1]),
                        argc > 2 && QByteArray(argv[2]) == "refuse");
    if (!bus.registerVirtualObject(kPath, &manager) || !bus.registerService(kService)) {
        std::fprintf(stderr, "fake_login1: cannot own %s\n", qPrintable(kService));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    return app.exec();
}
