#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QSystemTrayIcon>

#include "platform/appkit/StatusItemPort.h"
#include "platform/foundation/Lifetime.h"

class QIcon;
class QImage;
class QMenu;
class QObject;

namespace platform {

class QtTrayAnchorSource;

// The tray item over QSystemTrayIcon. Qt registers a StatusNotifierItem on the session bus
// when a tray host was there at the first icon of the process, else it docks an XEmbed icon.
// StatusNotifierItem hosts open the item's menu themselves: it is exported, always with the
// entries last set, because many hosts read its layout without saying they will show it.
// Every click, menu action and menu opening reaches its handler on a later turn of the main
// loop, so a handler may remove the item. Main thread.
class QtStatusItem final : public StatusItemPort {
public:
    // The tray interface the StatusNotifierItem hosts watch for.
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";

    // Takes an item in the tray (it shows with its first picture). Without a tray it has a
    // button all the same: its anchor is the fallback corner, and Qt docks the item in an
    // XEmbed tray that turns up later.
    QtStatusItem();
    ~QtStatusItem() override;
    QtStatusItem(const QtStatusItem&) = delete;
    QtStatusItem& operator=(const QtStatusItem&) = delete;

    bool hasButton() const override;
    void setImage(const Image& image, double scale) override;
    void setToolTip(const std::string& text) override;
    void setAccessibilityLabel(const std::string& text) override;
    void setClickHandler(ClickHandler handler) override;
    void setMenu(std::vector<MenuEntry> entries) override;
    void setMenuShowHandler(std::function<void()> handler) override;
    void popUpMenu(std::vector<MenuEntry> entries) override;
    std::shared_ptr<const AnchorSource> anchor() const override;
    void remove() override;

    // No tray passes it on; kept for whoever asks.
    const std::string& accessibilityLabel() const { return m_accessibilityLabel; }
    // Whether the item is a StatusNotifierItem (the tray opens its menu) rather than XEmbed;
    // taken for one until the watcher has answered.
    bool usesStatusNotifier() const { return m_statusNotifier; }
    QSystemTrayIcon* trayIcon() const;
    // The exported menu (StatusNotifierItem) or the last popped-up one.
    QMenu* contextMenu() const;
    QMenu* popUpMenuWidget() const;

    // What an activation means: Trigger is the primary click, or the secondary one with
    // Control held; Context is the secondary click; the rest is nothing.
    static std::optional<StatusClick> clickFor(QSystemTrayIcon::ActivationReason reason,
                                               Qt::KeyboardModifiers modifiers);
    // The picture centred in a square as wide as its longer side, its premultiplied pixels as
    // they are; a null image for an empty one.
    static QImage squareOf(const Image& image);
    // The sides, in pixels, of the copies a StatusNotifierItem host is given: Qt sends one of at
    // most 22 for a common panel and one up to 64 to scale from, and drops anything larger.
    static constexpr int hostSides[] = {22, 64};
    // The picture as the tray takes it: its square made once at each of hostSides and served as
    // made on every read (no scaling then, nothing in Qt's pixmap cache); a null icon for an
    // empty image. Hosts take the copies pixel for pixel, so the picture's own scale has no say.
    static QIcon iconOf(const Image& image);
    // Replaces menu's items with entries; an entry's action runs on a later turn.
    static void fillMenu(QMenu& menu, const std::vector<MenuEntry>& entries);
    // Whether a StatusNotifierItem host was registered with the watcher when first asked;
    // nullopt until the watcher answered (or failed to).
    static std::optional<bool> statusNotifierHost();
    // Asks the watcher once per process, without waiting: answered runs on a later turn (at
    // once when the answer is known). No watcher, or none that answers, means no host.
    static void askStatusNotifierHost(std::function<void(bool registered)> answered);

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void menuShown();

    QPointer<QSystemTrayIcon> m_icon;
    QPointer<QMenu> m_contextMenu;
    QPointer<QMenu> m_popUpMenu;
    // Receiver of the Qt connections; gone with remove().
    QObject* m_context = nullptr;
    std::shared_ptr<QtTrayAnchorSource> m_anchor;
    ClickHandler m_clickHandler;
    std::function<void()> m_menuShowHandler;
    std::string m_accessibilityLabel;
    bool m_statusNotifier = false;
    bool m_removed = false;
    Lifetime m_lifetime;
};

} // namespace platform
