// SPDX-License-Identifier: MIT
// A DDE server for the tests: one service and topic on the session bus.
//
// dde_test_server SERVICE TOPIC [--no-interface]
//
// Request(item) answers what the last Poke of item stored, "executed" answers the last
// Execute command, "never" is never answered and any other item is an error. Poke of the
// item "refuse" and Execute of "refuse" answer false; Execute of "vanish" answers true
// and ends the server, which answers nothing from then on, so that no call after it can
// succeed however late the process gets to end. With --no-interface the topic object has
// no DDE interface. Prints "ready" once it owns its name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <map>

#include "platform/dde_client.h"

namespace {

class TestTopic : public QDBusVirtualObject {
  public:
    explicit TestTopic(bool dde) : dde_(dde) {}

    QString introspect(const QString&) const override {
        if (!dde_) return QStringLiteral("<interface name=\"org.example.Other\"/>");
        return QStringLiteral("<interface name=\"org.grovane.DDE1\"/>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (vanished_) return true;  // leaving: the bus answers the caller once we are gone
        if (!dde_ || message.interface() != QLatin1String(platform::kDdeInterface)) return false;
        const QList<QVariant> a = message.arguments();
        const QString first = a.isEmpty() ? QString() : a[0].toString();
        const QString member = message.member();
        if (member == QLatin1String("Request")) {
            if (first == QLatin1String("never")) return true;  // no answer, ever
            const auto found = items_.find(first);
            if (found == items_.end())
                connection.send(
                    message.createErrorReply(QStringLiteral("org.example.NoItem"), first));
            else
                connection.send(message.createReply(found->second));
        } else if (member == QLatin1String("Poke") && a.size() == 2) {
            const bool accept = first != QLatin1String("refuse");
            if (accept) items_[first] = a[1].toString();
            connection.send(message.createReply(accept));
        } else if (member == QLatin1String("Execute")) {
            items_[QStringLiteral("executed")] = first;
            if (first == QLatin1String("vanish")) {
                vanished_ = true;
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
            connection.send(message.createReply(first != QLatin1String("refuse")));
        } else {
            return false;
        }
        return true;
    }

  private:
    bool dde_;
    bool vanished_ = false;
    std::map<QString, QString> items_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: dde_test_server SERVICE TOPIC [--no-interface]\n");
        return 2;
    }
    const bool dde = !(argc > 3 && std::strcmp(argv[3], "--no-interface") == 0);
    QDBusConnection bus = QDBusConnection::sessionBus();
    TestTopic topic(dde);
    if (!bus.registerVirtualObject(QString::fromStdString(platform::DdeObjectPath(argv[2])),
                                   &topic) ||
        !bus.registerService(QString::fromStdString(platform::DdeBusName(argv[1])))) {
        std::fprintf(stderr, "dde_test_server: cannot register\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!QDBusConnection::sessionBus().isConnected()) application.quit();
    });
    watch.start(500);
    return application.exec();
}
