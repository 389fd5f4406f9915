/*
 * Talks to a mocked notification daemon over D-Bus so that tests can see which calls reached it
 * and make signals appear. Control goes through the mock's own interface on the daemon's object,
 * with blocking calls on the shared session connection. A second, privately named connection plays
 * a sender that is not the daemon. Recorded arguments arrive as nested D-Bus containers and are
 * unpacked into plain Qt values before a test sees them.
 */
#include "tests/platform/qt/NotificationMock.h"

#include <cstdlib>
#include <sstream>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

namespace nulva::test {

namespace {

// Serves as bus name and as interface name alike, since the notification standard uses one string
// for both.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString strangerName = QStringLiteral("nulva-test-stranger");

// Unwraps variants recursively, then decodes the two container types the tests compare. Map values
// are unwrapped in turn, as each may be a variant. A container with another signature comes back
// still packed as a QDBusArgument.
QVariant plain(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    const QString signature = argument.currentSignature();
    if (signature == QLatin1String("as"))
        return qdbus_cast<QStringList>(argument);
    if (signature == QLatin1String("a{sv}")) {
        QVariantMap map = qdbus_cast<QVariantMap>(argument);
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = plain(it.value());
        return map;
    }
    return value;
}

} // namespace

bool NotificationMock::isRunning()
{
    // Presence counts, not content: a variable set to nothing means a running daemon with no
    // capabilities.
    return std::getenv("NULVA_NOTIFY_CAPS") != nullptr;
}

std::vector<std::string> NotificationMock::capabilities()
{
    std::vector<std::string> words;
    std::istringstream list(std::getenv("NULVA_NOTIFY_CAPS") ? std::getenv("NULVA_NOTIFY_CAPS") : "");
    for (std::string word; list >> word;)
        words.push_back(word);
    return words;
}

NotificationMock::NotificationMock()
    : m_bus(QDBusConnection::sessionBus())
    , m_stranger(QDBusConnection::connectToBus(QDBusConnection::SessionBus, strangerName))
{
}

NotificationMock::~NotificationMock()
{
    // Qt keeps named connections until told otherwise; dropping this one lets the next mock open a
    // new connection under the same name.
    QDBusConnection::disconnectFromBus(strangerName);
}

void NotificationMock::clearCalls()
{
    m_bus.call(QDBusMessage::createMethodCall(service, path, mockInterface, QStringLiteral("ClearCalls")));
}

std::vector<QVariantList> NotificationMock::calls(const QString& method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, mockInterface, QStringLiteral("GetMethodCalls"));
    message << method;
    const QDBusMessage reply = m_bus.call(message);
    std::vector<QVariantList> calls;
    // A failed call gives an empty list, which a caller can't tell from a method that was not
    // called.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    // Reading moves through the reply in order, so the steps must mirror its layout: an array of
    // structures, each a 64-bit time and an array of variants. The time has to be read even though
    // it is not used.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        list.beginStructure();
        quint64 time = 0;
        list >> time;
        QVariantList arguments;
        list.beginArray();
        while (!list.atEnd()) {
            QDBusVariant argument;
            list >> argument;
            arguments << plain(argument.variant());
        }
        list.endArray();
        list.endStructure();
        calls.push_back(arguments);
    }
    list.endArray();
    return calls;
}

void NotificationMock::emitSignal(const QString& name, const QString& signature, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, mockInterface, QStringLiteral("EmitSignal"));
    message << service << name << signature << arguments;
    // Waits for the mock's reply, unlike the send in emitAsStranger, which only queues the signal.
    m_bus.call(message);
}

void NotificationMock::emitAsStranger(const QString& name, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, service, name);
    message.setArguments(arguments);
    m_stranger.send(message);
}

} // namespace nulva::test
