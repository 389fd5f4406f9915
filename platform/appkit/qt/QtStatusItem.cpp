#include "platform/appkit/qt/QtStatusItem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "platform/appkit/qt/QtTrayAnchorSource.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

// The menu hangs this far below the item, as the quick menu does under a menu-bar button.
constexpr double menuGap = 4;
// As long as Qt's own question may take: the answer must be the one Qt acted on.
constexpr int hostQueryLimitMs = 25000;

const Logger& logger()
{
    static const Logger* log = new Logger("studio.quorvale.Nulva", "app");
    return *log;
}

QString menuText(const std::string& title)
{
    // A lone '&' would mark a mnemonic and vanish.
    return QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void addEntries(QMenu& menu, const std::vector<MenuEntry>& entries)
{
    for (const MenuEntry& entry : entries) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        if (!entry.submenu.empty()) {
            auto* submenu = new QMenu(menuText(entry.title), &menu);
            addEntries(*submenu, entry.submenu);
            menu.addMenu(submenu)->setEnabled(entry.enabled);
            continue;
        }
        QAction* action = menu.addAction(menuText(entry.title));
        action->setEnabled(entry.enabled);
        if (entry.action) {
            // Later: the action may quit, and the menu is still on its way out.
            QObject::connect(action, &QAction::triggered, action,
                             [run = entry.action] { RunLoop::main().post(run); });
        }
    }
}

// One tray picture at the sides a host is given, each made once. Qt reads the icon on every
// host's Get of the picture: a pixmap icon would scale its one pixmap again each time and keep
// every copy in the global pixmap cache, a new pair for each new picture.
class MadeSizesIconEngine final : public QIconEngine {
public:
    explicit MadeSizesIconEngine(std::vector<QPixmap> pixmaps)
        : m_pixmaps(std::move(pixmaps))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // An XEmbed tray paints the icon into its slot: the nearest copy, scaled on the way.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap best = nearest(QSize(int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio))));
        if (best.isNull())
            return;
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(rect, best);
        painter->restore();
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return isNull() || side <= 0 ? QSize() : QSize(side, side);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        for (const QPixmap& made : m_pixmaps) {
            if (made.size() == size)
                return made;
        }
        // No host asks for another size; whoever does gets one scaled for the occasion.
        const QPixmap best = nearest(size);
        return best.isNull() ? best : best.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap made = pixmap(size * scale, mode, state);
        made.setDevicePixelRatio(scale);
        return made;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const QPixmap& made : m_pixmaps)
            sizes.append(made.size());
        return sizes;
    }

    QString key() const override { return QStringLiteral("studio.quorvale.Nulva.tray"); }
    QIconEngine* clone() const override { return new MadeSizesIconEngine(m_pixmaps); }
    bool isNull() override { return m_pixmaps.empty(); }

private:
    // The smallest copy at least as large as size, else the largest.
    QPixmap nearest(const QSize& size) const
    {
        QPixmap best;
        for (const QPixmap& made : m_pixmaps) {
            const bool covers = made.width() >= size.width() && made.height() >= size.height();
            const bool bestCovers = !best.isNull() && best.width() >= size.width() && best.height() >= size.height();
            if (best.isNull() || (covers && (!bestCovers || made.width() < best.width()))
                || (!covers && !bestCovers && made.width() > best.width()))
                best = made;
        }
        return best;
    }

    std::vector<QPixmap> m_pixmaps;
};

} // namespace

QtStatusItem::QtStatusItem()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // The item is made all the same: Qt docks it in a tray that turns up later. Until then
        // its button is the anchor's fallback corner, so that every reveal still shows the
        // popover: a program nobody can see is no use.
        static bool told = false;
        if (!told) {
            told = true;
            logger().notice("No system tray found: the popover opens at the corner of the screen");
        }
    }
    // Qt picked StatusNotifierItem or XEmbed just now, once per process, by asking the watcher
    // whether a host is registered. The same question is asked here without waiting; until its
    // answer the item takes a host for there, so that it registers with its menu.
    m_statusNotifier = statusNotifierHost().value_or(true);
    m_context = new QObject;
    m_icon = new QSystemTrayIcon;
    m_anchor = std::make_shared<QtTrayAnchorSource>(m_icon.data());
    QObject::connect(m_icon, &QSystemTrayIcon::activated, m_context,
                     [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
    if (m_statusNotifier) {
        m_contextMenu = new QMenu;
        QObject::connect(m_contextMenu, &QMenu::aboutToShow, m_context, [this] { menuShown(); });
        // Set before the icon shows, so that the item is registered with its menu. A
        // restarted host gets the item (and menu) again from Qt itself.
        m_icon->setContextMenu(m_contextMenu);
    }
    if (!statusNotifierHost()) {
        askStatusNotifierHost(m_lifetime.whileAlive([this](bool registered) {
            if (registered || !m_statusNotifier)
                return;
            // XEmbed: Qt would pop the menu up itself beside the item's own.
            m_statusNotifier = false;
            m_icon->setContextMenu(nullptr);
            delete m_contextMenu.data();
        }));
    }
    // Shown with its first picture: an empty slot in the tray helps nobody.
}

QtStatusItem::~QtStatusItem()
{
    remove();
    // Clicks and menu actions reach their handlers on a later turn, so none of these objects
    // is in the middle of a signal when the item goes.
    delete m_context;
    delete m_icon.data();
    delete m_contextMenu.data();
    delete m_popUpMenu.data();
}

bool QtStatusItem::hasButton() const
{
    return m_icon && !m_removed;
}

QSystemTrayIcon* QtStatusItem::trayIcon() const
{
    return m_icon;
}

QMenu* QtStatusItem::contextMenu() const
{
    return m_contextMenu;
}

QMenu* QtStatusItem::popUpMenuWidget() const
{
    return m_popUpMenu;
}

QImage QtStatusItem::squareOf(const Image& image)
{
    if (image.isEmpty())
        return {};
    const QImage wrapped(image.data(), image.width(), image.height(), image.bytesPerLine(),
                         QImage::Format_RGBA8888_Premultiplied);
    // Qt letterboxes a picture that is not square for a StatusNotifierItem host without minding
    // its pixel ratio, which shrinks it into the square's corner: a wide picture is given
    // square, centred on a clear ground.
    const int side = std::max(image.width(), image.height());
    QImage square(side, side, QImage::Format_RGBA8888_Premultiplied);
    square.fill(Qt::transparent);
    {
        QPainter painter(&square);
        painter.drawImage(QPoint((side - image.width()) / 2, (side - image.height()) / 2), wrapped);
    }
    return square;
}

QIcon QtStatusItem::iconOf(const Image& image)
{
    const QImage square = squareOf(image);
    if (square.isNull())
        return {};
    std::vector<QPixmap> pixmaps;
    for (const int side : hostSides)
        pixmaps.push_back(QPixmap::fromImage(square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return QIcon(new MadeSizesIconEngine(std::move(pixmaps)));
}

void QtStatusItem::setImage(const Image& image, double /*scale*/)
{
    if (!hasButton())
        return;
    if (image.isEmpty()) {
        logger().error("Status item image refused: it is empty");
        return;
    }
    m_icon->setIcon(iconOf(image));
    if (!m_icon->isVisible())
        m_icon->show();
}

void QtStatusItem::setToolTip(const std::string& text)
{
    if (hasButton())
        m_icon->setToolTip(QString::fromStdString(text));
}

void QtStatusItem::setAccessibilityLabel(const std::string& text)
{
    m_accessibilityLabel = text;
}

void QtStatusItem::setClickHandler(ClickHandler handler)
{
    if (!m_removed)
        m_clickHandler = std::move(handler);
}

void QtStatusItem::setMenu(std::vector<MenuEntry> entries)
{
    if (!m_removed && m_contextMenu)
        fillMenu(*m_contextMenu, entries);
}

void QtStatusItem::setMenuShowHandler(std::function<void()> handler)
{
    if (!m_removed)
        m_menuShowHandler = std::move(handler);
}

std::optional<StatusClick> QtStatusItem::clickFor(QSystemTrayIcon::ActivationReason reason,
                                                  Qt::KeyboardModifiers modifiers)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return modifiers.testFlag(Qt::ControlModifier) ? StatusClick::secondary : StatusClick::primary;
    case QSystemTrayIcon::Context:
        return StatusClick::secondary;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
    return std::nullopt;
}

void QtStatusItem::activated(QSystemTrayIcon::ActivationReason reason)
{
    // What reached the program: a click a tray host lost leaves no line.
    logger().debug("status item activated");
    // The modifiers now: by the next turn the key may be up.
    const std::optional<StatusClick> click = clickFor(reason, QGuiApplication::queryKeyboardModifiers());
    if (!click || m_removed)
        return;
    RunLoop::main().post(m_lifetime.whileAlive([this, click = *click] {
        if (m_removed)
            return;
        const ClickHandler handler = m_clickHandler;
        if (handler)
            handler(click);
    }));
}

namespace {

// Submenus are children of the menu, which clear() does not delete. Each is emptied first: an
// exported menu's items go with the actions removed, and a menu destroyed whole leaves its
// items behind in Qt, some hundred bytes for each entry of each refill.
void clearMenu(QMenu& menu)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu()) {
            clearMenu(*submenu);
            submenu->deleteLater();
        }
    }
    menu.clear();
}

} // namespace

void QtStatusItem::fillMenu(QMenu& menu, const std::vector<MenuEntry>& entries)
{
    clearMenu(menu);
    addEntries(menu, entries);
}

void QtStatusItem::menuShown()
{
    if (m_removed)
        return;
    RunLoop::main().post(m_lifetime.whileAlive([this] {
        if (m_removed)
            return;
        const std::function<void()> handler = m_menuShowHandler;
        if (handler)
            handler();
    }));
}

void QtStatusItem::popUpMenu(std::vector<MenuEntry> entries)
{
    // A StatusNotifierItem host that shows the exported menu never asks for this; one that
    // does (the item's ContextMenu call) wants the application to show it.
    if (!hasButton())
        return;
    if (!m_popUpMenu)
        m_popUpMenu = new QMenu;
    m_popUpMenu->hide();
    fillMenu(*m_popUpMenu, entries);
    const Rect frame = m_anchor->anchorFrame().value_or(Rect{});
    m_popUpMenu->popup(QPoint(int(std::lround(frame.minX())), int(std::lround(frame.maxY() + menuGap))));
}

std::shared_ptr<const AnchorSource> QtStatusItem::anchor() const
{
    return m_anchor;
}

void QtStatusItem::remove()
{
    if (m_removed)
        return;
    m_removed = true;
    m_clickHandler = nullptr;
    m_menuShowHandler = nullptr;
    if (m_popUpMenu)
        m_popUpMenu->hide();
    if (m_contextMenu)
        m_contextMenu->hide();
    if (m_icon)
        m_icon->hide();
}

namespace {

// The watcher's answer, asked once per process as Qt decides once.
struct HostAnswer {
    bool asked = false;
    std::optional<bool> registered;
    std::vector<std::function<void(bool)>> waiting;
};

HostAnswer& hostAnswer()
{
    static auto* answer = new HostAnswer;
    return *answer;
}

void answerHostQuestion(bool registered)
{
    HostAnswer& answer = hostAnswer();
    answer.registered = registered;
    for (const auto& told : std::exchange(answer.waiting, {}))
        told(registered);
}

} // namespace

std::optional<bool> QtStatusItem::statusNotifierHost()
{
    return hostAnswer().registered;
}

void QtStatusItem::askStatusNotifierHost(std::function<void(bool registered)> answered)
{
    HostAnswer& answer = hostAnswer();
    if (answer.registered) {
        answered(*answer.registered);
        return;
    }
    answer.waiting.push_back(std::move(answered));
    if (answer.asked)
        return;
    answer.asked = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        answerHostQuestion(false);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService),
                                                      QString::fromLatin1(watcherPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(watcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, hostQueryLimitMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // No watcher, an error or no answer in time: no host, as Qt concluded.
        answerHostQuestion(reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                           && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool());
    });
}

} // namespace platform
