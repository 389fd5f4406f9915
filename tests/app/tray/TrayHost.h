#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

class QDBusServiceWatcher;

namespace nulva::test {

// A tray host of the test's own: the StatusNotifierWatcher on the session bus, with a host
// registered, recording the items that register and dropping those whose name goes away.
class TrayHost final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    // One registered item: its bus name and object path.
    struct Item {
        QString service;
        QString path;
    };

    TrayHost();
    ~TrayHost() override;

    // Takes the watcher's name and object; false when either is refused.
    bool start();
    // Gives both up, as a host that quits or crashes does.
    void stop();

    QStringList registeredStatusNotifierItems() const;
    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

    const std::vector<Item>& items() const { return m_items; }
    // Registrations received since the start, whoever sent them.
    int registrations() const { return m_registrations; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    void itemGone(const QString& service);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_owners = nullptr;
    std::vector<Item> m_items;
    int m_registrations = 0;
};

// What the host reads of an item and its exported menu.
namespace TrayReader {

struct MenuNode {
    int id = 0;
    QString label;
    QString type;
    bool enabled = true;
    bool submenu = false;
    std::vector<MenuNode> children;
};

// Sends message on the session bus and waits for its reply (an error after 5 s), serving this
// process's own bus objects and events meanwhile.
QDBusMessage callBus(const QDBusMessage& message);
std::optional<QVariant> property(const TrayHost::Item& item, const QString& name);
// The item's IconPixmap pictures as it sends them (ARGB32, network byte order), and the largest.
std::vector<QImage> iconPixmaps(const TrayHost::Item& item);
QImage iconPixmap(const TrayHost::Item& item);
// The ToolTip's title and description.
std::optional<std::pair<QString, QString>> toolTip(const TrayHost::Item& item);
// Calls a method of the item's interface; the reply (or error).
QDBusMessage call(const TrayHost::Item& item, const QString& method, const QVariantList& arguments = {});
// The whole layout of the item's dbusmenu, read as hosts do: GetLayout alone, with no
// AboutToShow first.
std::optional<MenuNode> menuLayout(const TrayHost::Item& item);
// Sends the dbusmenu event (e.g. "clicked") for the menu item id, as a host does when the user
// picks it; whether the item took it.
bool menuEvent(const TrayHost::Item& item, int id, const QString& event = QStringLiteral("clicked"));

} // namespace TrayReader

} // namespace nulva::test
