#pragma once

#include <atomic>

#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QThread>

namespace platform::test {

// The desktop's settings portal as far as Nulva reads it. Lives on a thread of its own, so
// that the test thread may call it with blocking calls.
class FakePortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::atomic<unsigned> colorScheme{0};
    std::atomic<bool> animations{true};
    std::atomic<bool> highContrast{false};
    std::atomic<int> reads{0};

public Q_SLOTS:
    // Answers with the value's variant inside a variant, as the older portal does.
    QDBusVariant Read(const QString& group, const QString& key);
    void announceColorScheme(unsigned scheme);
    void announceHighContrast(bool high);

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

// The fake portal on its own thread and its own connection to the session bus, owning the
// portal's name.
class PortalOnBus {
public:
    PortalOnBus();
    ~PortalOnBus();
    PortalOnBus(const PortalOnBus&) = delete;
    PortalOnBus& operator=(const PortalOnBus&) = delete;

    void announce(unsigned scheme);
    void announceHighContrast(bool high);

    FakePortal* portal = nullptr;
    bool registered = false;

private:
    QThread m_thread;
    QObject m_context;
};

} // namespace platform::test
