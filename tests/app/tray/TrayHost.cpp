/*
 * Acts as the status notifier watcher on the session bus and reads the registered items as a tray
 * would. Items enter the list when they register and leave it when their bus name loses its owner.
 * The TrayReader functions take one such item and send their requests through callBus(), which
 * keeps serving this thread's events so that objects living in the same process can answer. Icon,
 * tool tip and menu path are read as properties; the menu calls first fetch that path and then
 * address the object there.
 */
#include "TrayHost.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QThread>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace nulva::test {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
constexpr int callLimitMs = 5000;

} // namespace

TrayHost::TrayHost()
    : m_bus(QDBusConnection::sessionBus())
    , m_owners(new QDBusServiceWatcher(this))
{
    m_owners->setConnection(m_bus);
    // Only the loss of a name matters here. The watch list starts empty and grows as items
    // register.
    m_owners->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_owners, &QDBusServiceWatcher::serviceUnregistered, this, &TrayHost::itemGone);
}

TrayHost::~TrayHost()
{
    // After an earlier stop() this finds no items and merely repeats the unregister calls.
    stop();
}

bool TrayHost::start()
{
    // The object goes up before the name, so a client that reacts to the name finds the object in
    // place. Slots are exported under their C++ names, so renaming one changes the D-Bus method.
    // The result is false if the path is taken or another process owns the name.
    if (!m_bus.registerObject(watcherPath, this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                                  | QDBusConnection::ExportAllSignals))
        return false;
    return m_bus.registerService(watcherService);
}

void TrayHost::stop()
{
    m_bus.unregisterService(watcherService);
    m_bus.unregisterObject(watcherPath);
    // The watches come off before the list is cleared because the service names are read from it.
    // No unregistered signal is sent for these items.
    for (const Item& item : m_items)
        m_owners->removeWatchedService(item.service);
    m_items.clear();
}

QStringList TrayHost::registeredStatusNotifierItems() const
{
    QStringList names;
    // Service and path are joined without a separator, as the path brings its own slash: ":1.42"
    // and "/StatusNotifierItem" give ":1.42/StatusNotifierItem".
    for (const Item& item : m_items)
        names << item.service + item.path;
    return names;
}

void TrayHost::RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
{
    // Counts every call, repeated registrations included.
    ++m_registrations;
    // Items name themselves by bus name, or by object path on the sender's connection.
    Item item{service, QStringLiteral("/StatusNotifierItem")};
    // A call from ":1.7" with "/tray/one" is stored as service ":1.7" and path "/tray/one".
    if (service.startsWith(QLatin1Char('/')))
        item = Item{message.service(), service};
    // A known pair is neither stored nor announced again, but one service may have several items
    // under different paths.
    for (const Item& known : m_items) {
        if (known.service == item.service && known.path == item.path)
            return;
    }
    m_items.push_back(item);
    m_owners->addWatchedService(item.service);
    emit StatusNotifierItemRegistered(item.service + item.path);
}

void TrayHost::RegisterStatusNotifierHost(const QString&)
{
    // The host's name is not recorded; the call only triggers the signal.
    emit StatusNotifierHostRegistered();
}

void TrayHost::itemGone(const QString& service)
{
    // Removes all items of the service, since one process may have registered several. The signal
    // goes out while the entry is still listed; a directly connected slot must not change the
    // list, as that would invalidate the iterator.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it->service == service) {
            emit StatusNotifierItemUnregistered(it->service + it->path);
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
    m_owners->removeWatchedService(service);
}

namespace TrayReader {

// Any event may run during the wait, itemGone() included, so an item passed to the readers should
// be a copy, not a reference into a host's list. Failures come back as error messages, so callers
// need only check the reply type.
QDBusMessage callBus(const QDBusMessage& message)
{
    // Qt's own wait that serves events (BlockWithGui) has been seen to miss its reply for good
    // under load; this one serves them too (a watcher of the test's own lives in this process)
    // and always ends.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, callLimitMs);
    // This limit is 6000 ms against the call's own 5000, so normally D-Bus reports the timeout
    // first and this one is the backstop.
    const QDeadlineTimer limit(callLimitMs + 1000);
    while (!pending.isFinished() && !limit.hasExpired()) {
        QCoreApplication::processEvents();
        // Keeps the loop from taking a full processor core while it waits.
        QThread::msleep(2);
    }
    if (!pending.isFinished())
        return message.createErrorReply(QDBusError::Timeout, QStringLiteral("no answer"));
    return pending.reply();
}

namespace {

// Each node is an id, a property map and an array of variants that each wrap another such node,
// hence the recursion. The argument is a cursor: reads must follow this exact order, and every
// begin needs its end.
MenuNode readNode(const QDBusArgument& argument)
{
    MenuNode node;
    int id = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> id >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.push_back(readNode(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    node.id = id;
    node.label = properties.value(QStringLiteral("label")).toString();
    // Menus leave out properties that have their default value, so an absent type reads as
    // "standard" and an absent enabled as true.
    node.type = properties.value(QStringLiteral("type"), QStringLiteral("standard")).toString();
    node.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    node.submenu = properties.value(QStringLiteral("children-display")).toString() == QLatin1String("submenu");
    return node;
}

} // namespace

std::optional<QVariant> property(const TrayHost::Item& item, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(item.service, item.path,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << itemInterface << name;
    const QDBusMessage reply = callBus(get);
    // A missing property, a vanished item and a timeout all end as nullopt.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The reply wraps the value in a D-Bus variant, which is removed here. Structures and arrays
    // remain a QDBusArgument for the caller to unpack.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

std::vector<QImage> iconPixmaps(const TrayHost::Item& item)
{
    std::vector<QImage> pictures;
    const std::optional<QVariant> value = property(item, QStringLiteral("IconPixmap"));
    if (!value)
        return pictures;
    const QDBusArgument argument = value->value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        // Skips entries whose data does not fit their size; 22 by 22 needs 1936 bytes. The check
        // stands after endStructure() so that the cursor is already at the next entry.
        if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4)
            continue;
        QImage image(width, height, QImage::Format_ARGB32);
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        for (int y = 0; y < height; ++y) {
            // Each pixel arrives as bytes in the order alpha, red, green, blue, while qRgba()
            // takes alpha last. Bytes FF 10 20 30 become red 10, green 20, blue 30, alpha FF.
            for (int x = 0; x < width; ++x, p += 4)
                image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
        }
        pictures.push_back(image);
    }
    argument.endArray();
    return pictures;
}

QImage iconPixmap(const TrayHost::Item& item)
{
    QImage best;
    for (const QImage& picture : iconPixmaps(item)) {
        // Compares areas, so the first of two equally large pictures is kept. Without pictures the
        // result is a null image.
        if (picture.width() * picture.height() > best.width() * best.height())
            best = picture;
    }
    return best;
}

std::optional<std::pair<QString, QString>> toolTip(const TrayHost::Item& item)
{
    const std::optional<QVariant> value = property(item, QStringLiteral("ToolTip"));
    if (!value)
        return std::nullopt;
    const QDBusArgument argument = value->value<QDBusArgument>();
    QString iconName;
    QString title;
    QString description;
    argument.beginStructure();
    argument >> iconName;
    argument.beginArray();
    // The pictures are read and dropped, because title and description can only be reached by
    // moving the cursor past them.
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title >> description;
    argument.endStructure();
    return std::make_pair(title, description);
}

// The types in arguments determine the D-Bus signature, so they must match what the method
// expects. Error replies are returned as they are.
QDBusMessage call(const TrayHost::Item& item, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(item.service, item.path, itemInterface, method);
    message.setArguments(arguments);
    return callBus(message);
}

namespace {

std::optional<QString> menuPath(const TrayHost::Item& item)
{
    // The path is valid on the item's own service, which is why the menu calls combine
    // item.service with it.
    const std::optional<QVariant> menu = property(item, QStringLiteral("Menu"));
    if (!menu)
        return std::nullopt;
    return menu->value<QDBusObjectPath>().path();
}

} // namespace

std::optional<MenuNode> menuLayout(const TrayHost::Item& item)
{
    const std::optional<QString> path = menuPath(item);
    if (!path)
        return std::nullopt;
    QDBusMessage getLayout = QDBusMessage::createMethodCall(item.service, *path, menuInterface, QStringLiteral("GetLayout"));
    // Parent 0 is the root entry, depth -1 asks for all levels, and the empty list asks for all
    // properties.
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage reply = callBus(getLayout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return std::nullopt;
    // Argument 0 is the layout's revision, so the tree is at index 1 and a valid reply has at
    // least two arguments.
    return readNode(reply.arguments().at(1).value<QDBusArgument>());
}

bool menuEvent(const TrayHost::Item& item, int id, const QString& event)
{
    const std::optional<QString> path = menuPath(item);
    if (!path)
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(item.service, *path, menuInterface, QStringLiteral("Event"));
    // The order is entry id, event name, event data and timestamp. The suffix in 0u matters, as
    // the timestamp is unsigned in the call's signature.
    message << id << event << QVariant::fromValue(QDBusVariant(QString())) << 0u;
    // True means that the call was answered without an error, not that the entry's action has
    // finished.
    return callBus(message).type() == QDBusMessage::ReplyMessage;
}

} // namespace TrayReader

} // namespace nulva::test
