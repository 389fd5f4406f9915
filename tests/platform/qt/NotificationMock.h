#pragma once

#include <string>
#include <vector>

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

namespace nulva::test {

// A client of python-dbusmock's notification daemon on the test's session bus (backend_env.py
// mode notifications): what was called, and signals sent as the daemon or as a stranger.
class NotificationMock {
public:
    // Whether the launcher started the daemon; its capabilities, as NULVA_NOTIFY_CAPS says.
    static bool isRunning();
    static std::vector<std::string> capabilities();

    NotificationMock();
    ~NotificationMock();

    void clearCalls();
    // The arguments of each call of method, oldest first: a string list for "as", a map for
    // "a{sv}" (variants unwrapped), plain values otherwise.
    std::vector<QVariantList> calls(const QString& method);
    // The daemon sends the signal (on org.freedesktop.Notifications).
    void emitSignal(const QString& name, const QString& signature, const QVariantList& arguments);
    // Another connection, not the daemon, sends the same signal.
    void emitAsStranger(const QString& name, const QVariantList& arguments);

private:
    QDBusConnection m_bus;
    QDBusConnection m_stranger;
};

} // namespace nulva::test
