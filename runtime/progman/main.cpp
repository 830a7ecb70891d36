// SPDX-License-Identifier: MIT
// grovane-progman: the "progman" DDE service on the session bus, started by D-Bus
// activation, that keeps program groups as desktop menu entries.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>

#include <cstdio>
#include <map>

#include "platform/dde_client.h"
#include "runtime/progman/progman_commands.h"

namespace {

// Without a call for this long the service ends; the bus starts it again when needed.
constexpr int kIdleMilliseconds = 5 * 60 * 1000;

// The topic object /progman with the DDE interface. Each client (by its unique bus
// name) has a session of its own, so one script's current group is not another's.
class ProgmanObject : public QDBusVirtualObject {
  public:
    // The timer is only referenced, so it must outlive this object; main declares it first for
    // that reason.
    explicit ProgmanObject(QTimer& idle) : idle_(idle) {}

    // Written by hand, so it must be kept in step with the member names and signatures that
    // handleMessage accepts.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.grovane.DDE1\">"
            "<method name=\"Request\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"data\" type=\"s\" direction=\"out\"/></method>"
            "<method name=\"Poke\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"data\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"done\" type=\"b\" direction=\"out\"/></method>"
            "<method name=\"Execute\"><arg name=\"command\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"done\" type=\"b\" direction=\"out\"/></method>"
            "</interface>");
    }

    // Returning false leaves the message unhandled, and QtDBus then answers the caller with an
    // error itself. Once true is returned the reply has to have been sent here.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String(platform::kDdeInterface)) return false;
        // Starting a running timer begins its interval again, so each call on the DDE interface
        // buys the service another full five minutes.
        idle_.start();
        const QList<QVariant> arguments = message.arguments();
        auto text = [&](int i) {
            return i < arguments.size() ? arguments[i].toString().toStdString() : std::string();
        };
        // For an incoming call service() is the sender's unique bus name, which is what keeps the
        // clients' sessions apart.
        ProgmanSession& session = SessionOf(message.service());
        QDBusMessage reply;
        if (message.member() == QLatin1String("Execute") && message.signature() == "s") {
            // A command that fails is still a normal reply, carrying false; D-Bus errors are kept
            // for Request.
            reply = message.createReply(session.Execute(text(0)));
        } else if (message.member() == QLatin1String("Request") && message.signature() == "s") {
            // An error reply tells a group that does not exist from one without items, whose reply
            // is an empty string.
            if (std::optional<std::string> data = session.Request(text(0)))
                reply = message.createReply(QString::fromStdString(*data));
            else
                reply = message.createErrorReply(QStringLiteral("org.grovane.DDE1.Error.NoItem"),
                                                 QStringLiteral("no such group"));
        } else if (message.member() == QLatin1String("Poke") && message.signature() == "ss") {
            reply = message.createReply(false);
        } else {
            return false;
        }
        connection.send(reply);
        return true;
    }

  private:
    // The new session holds a reference to the shared groups_, which is declared before sessions_
    // and so is destroyed after it. Map entries do not move, so the returned reference survives
    // later insertions.
    ProgmanSession& SessionOf(const QString& client) {
        auto found = sessions_.find(client);
        if (found == sessions_.end())
            found = sessions_.emplace(client, ProgmanSession(groups_)).first;
        return found->second;
    }

    QTimer& idle_;
    platform::ProgramGroups groups_;
    std::map<QString, ProgmanSession> sessions_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "grovane-progman: no session bus\n");
        return 1;
    }
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(kIdleMilliseconds);
    QObject::connect(&idle, &QTimer::timeout, &application, &QCoreApplication::quit);
    ProgmanObject topic(idle);
    const QString path = QString::fromStdString(platform::DdeObjectPath("progman"));
    const QString name = QString::fromStdString(platform::DdeBusName("progman"));
    // The object goes on its path before the name is claimed: the bus may deliver the call that
    // activated the service as soon as the name is owned, and it must find the object there.
    if (!bus.registerVirtualObject(path, &topic) || !bus.registerService(name)) {
        std::fprintf(stderr, "grovane-progman: cannot own %s\n", qPrintable(name));
        return 1;
    }
    // Started before any call arrives, so a service that nobody calls ends too, after 300000 ms.
    idle.start();
    // The service ends with its bus.
    QTimer watch;
    // The connection is polled once a second, so the process may outlive its bus by about that
    // long.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!QDBusConnection::sessionBus().isConnected()) application.quit();
    });
    watch.start(1000);
    return application.exec();
}
