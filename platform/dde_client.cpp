// SPDX-License-Identifier: MIT
// DDE conversations as D-Bus calls on the session bus.
#include "platform/dde_client.h"

#include <algorithm>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QXmlStreamReader>

namespace platform {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// D-Bus strings end at a zero byte.
std::string_view CutAtZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// True when the introspection data lists the interface on the object itself.
bool ListsInterface(const QString& xml) {
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // depth 1 is the object's <node>; its <interface> children are at depth 2.
            if (depth == 2 && reader.name() == QLatin1String("interface") &&
                reader.attributes().value(QLatin1String("name")) == QLatin1String(kDdeInterface))
                return true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return false;
}

// Whether the server process of a conversation is still on the bus: a unique name is
// never given to another process, so once it has no owner the server is gone for good.
// The bus handles a disconnection in full before it reads the next message, so a server
// whose leaving made a call fail is already without its name here. When the bus gives no
// answer within waitMs the server counts as still there.
bool StillOnBus(QDBusConnection& bus, const std::string& peer, int waitMs) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask.setArguments({QString::fromStdString(peer)});
    const QDBusMessage reply = bus.call(ask, QDBus::Block, waitMs);
    return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
           reply.arguments().front().toBool();
}

// Whether a failed call shows that the conversation is over. A server that refuses, or
// one too slow to answer, keeps it; one that has left the bus, or no longer serves the
// topic's object (as a server does while it shuts down), ends it, and so does a bus that
// has gone. The error name alone cannot tell a time-out from a server that left without
// answering (the bus answers both with NoReply), so every failure that came before the
// time-out asks the bus, with no more than the time that is left.
bool ConversationOver(QDBusConnection& bus, const QDBusMessage& reply, const std::string& peer,
                      qint64 elapsedMs, int timeoutMs) {
    if (!bus.isConnected()) return true;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")) return true;
    constexpr qint64 kMaxAskMs = 1000;
    const qint64 leftMs = std::min<qint64>(timeoutMs - elapsedMs, kMaxAskMs);
    if (leftMs <= 0) return false;  // the call used all its time: the server is slow
    return !StillOnBus(bus, peer, int(leftMs));
}

template <typename Result>
std::optional<Result> ReplyValue(const QDBusMessage& reply);

template <>
std::optional<std::string> ReplyValue(const QDBusMessage& reply) {
    if (reply.arguments().size() != 1 || reply.arguments().front().typeId() != QMetaType::QString)
        return std::nullopt;
    return reply.arguments().front().toString().toStdString();
}

template <>
std::optional<bool> ReplyValue(const QDBusMessage& reply) {
    if (reply.arguments().size() != 1 || reply.arguments().front().typeId() != QMetaType::Bool)
        return std::nullopt;
    return reply.arguments().front().toBool();
}

}  // namespace

std::string DdeNameElement(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string element;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const bool digit = ch >= '0' && ch <= '9';
        if (letter || (digit && i > 0)) {
            element.push_back(letter && ch <= 'Z' ? char(ch + 32) : char(ch));
        } else {
            element.push_back('_');
            element.push_back(kHex[ch >> 4]);
            element.push_back(kHex[ch & 15]);
        }
    }
    return element.empty() ? std::string("_") : element;
}

std::string DdeBusName(std::string_view service) {
    return "org.grovane.DDE." + DdeNameElement(service);
}

std::string DdeObjectPath(std::string_view topic) {
    return "/" + DdeNameElement(topic);
}

DdeClient::DdeClient() = default;
DdeClient::~DdeClient() = default;

bool DdeClient::SetLink(std::string_view service, std::string_view topic) {
    CloseLink();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    const std::string path = DdeObjectPath(topic);
    // A call to the well-known name starts an activatable service; the answer comes from
    // the process that owns the name, and the conversation stays with that process.
    QDBusMessage introspect = QDBusMessage::createMethodCall(
        QString::fromStdString(DdeBusName(service)), QString::fromStdString(path),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage reply = bus.call(introspect, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        !ListsInterface(reply.arguments().front().toString()) || reply.service().isEmpty())
        return false;
    peer_ = reply.service().toStdString();
    path_ = path;
    linked_ = true;
    return true;
}

void DdeClient::CloseLink() {
    linked_ = false;
    peer_.clear();
    path_.clear();
}

template <typename Result>
std::optional<Result> DdeClient::Call(const char* method, std::string_view first,
                                      std::optional<std::string_view> second) {
    if (!linked_) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromStdString(peer_), QString::fromStdString(path_),
                                       QLatin1String(kDdeInterface), QLatin1String(method));
    QList<QVariant> arguments{FromUtf8(CutAtZero(first))};
    if (second) arguments.append(FromUtf8(CutAtZero(*second)));
    call.setArguments(arguments);
    QElapsedTimer clock;
    clock.start();
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (ConversationOver(bus, reply, peer_, clock.elapsed(), kCallTimeoutMs)) CloseLink();
        return std::nullopt;
    }
    return ReplyValue<Result>(reply);
}

std::optional<std::string> DdeClient::RequestData(std::string_view item) {
    return Call<std::string>("Request", item);
}

bool DdeClient::PokeData(std::string_view item, std::string_view data) {
    return Call<bool>("Poke", item, data).value_or(false);
}

bool DdeClient::ExecuteMacro(std::string_view command) {
    return Call<bool>("Execute", command).value_or(false);
}

}  // namespace platform
