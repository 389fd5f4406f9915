/*
 * Checks the tray item, its menu and its popover window, first through QtStatusItem's static
 * helpers and an offscreen popover, then with a real tray icon. For the latter, InProcessWatcher
 * answers Qt's tray calls on a thread of its own, and the fixture waits until that host is seen
 * before it uses the item. The tests play the host by emitting the signals of the tray icon and
 * the menu. Clicks and menu actions are delivered on a later turn of the event loop, so a test
 * checks first that nothing has happened yet and then spins until it has. Deletions are flushed by
 * hand with deleteLaterNow().
 */
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include "platform/appkit/qt/QtPopoverWindow.h"
#include "platform/appkit/qt/QtStatusItem.h"
#include "platform/foundation/Log.h"
#include "tests/support/qt/Pixels.h"
#include "tests/support/qt/SpinUntil.h"

// Xlib defines macros (Bool, Status, None) that Qt's headers must not see.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Qt's own table of hooks (QtCore exports it for tools): slots 3 and 4 are called as each
// QObject is made and destroyed.
extern quintptr qtHookData[];

namespace {

using namespace std::chrono_literals;
using nulva::test::spinFor;
using nulva::test::spinUntil;

using platform::MenuEntry;
using platform::QtPopoverWindow;
using platform::QtStatusItem;
using platform::StatusClick;

// The defaults give an enabled entry that does nothing, enough where a test looks only at titles.
MenuEntry entry(const std::string& title, std::function<void()> action = {}, bool enabled = true)
{
    MenuEntry entry;
    entry.title = title;
    entry.action = std::move(action);
    entry.enabled = enabled;
    return entry;
}

// What the application's event loop does with deleteLater() on its next turn.
void deleteLaterNow()
{
    // A null receiver means every object. QCoreApplication::processEvents() called outside an
    // event loop leaves deferred deletes queued, so spinning alone would not show whether an
    // object goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a menu shows: titles ("-" for a separator, "!" before a disabled one, submenus in
// brackets).
std::string shape(const QMenu& menu)
{
    // A disabled "Calibrate", a "Pause" with two entries below it and a separator give "!Calibrate
    // Pause[30 minutes 1 hour] -".
    std::string text;
    for (const QAction* action : menu.actions()) {
        if (!text.empty())
            text += ' ';
        // A separator is done here: its enabled state and text are not part of the shape.
        if (action->isSeparator()) {
            text += '-';
            continue;
        }
        if (!action->isEnabled())
            text += '!';
        text += action->text().toStdString();
        // The submenu goes through the same function, so nesting of any depth shows as nested
        // brackets.
        if (action->menu())
            text += '[' + shape(*action->menu()) + ']';
    }
    return text;
}

TEST(QtStatusItemTest, activationsMapToClicksWithControlMakingATriggerSecondary)
{
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        Qt::KeyboardModifiers modifiers;
        std::optional<StatusClick> click;
    };
    // Control matters only for a Trigger: it turns the click secondary even with Shift held, yet
    // an Unknown activation stays without a click. A nullopt row is an activation that must not
    // reach the click handler.
    const std::vector<Case> cases = {
        {QSystemTrayIcon::Trigger, Qt::NoModifier, StatusClick::primary},
        {QSystemTrayIcon::Trigger, Qt::ShiftModifier, StatusClick::primary},
        {QSystemTrayIcon::Trigger, Qt::ControlModifier, StatusClick::secondary},
        {QSystemTrayIcon::Trigger, Qt::ControlModifier | Qt::ShiftModifier, StatusClick::secondary},
        {QSystemTrayIcon::Context, Qt::NoModifier, StatusClick::secondary},
        {QSystemTrayIcon::DoubleClick, Qt::NoModifier, std::nullopt},
        {QSystemTrayIcon::MiddleClick, Qt::NoModifier, std::nullopt},
        {QSystemTrayIcon::Unknown, Qt::ControlModifier, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtStatusItem::clickFor(c.reason, c.modifiers), c.click) << int(c.reason) << ' ' << c.modifiers;
}

TEST(QtStatusItemTest, thePictureKeepsItsPremultipliedPixelsCentredInASquare)
{
    // Four wide and two high, so the square has side 4 and (4 - 2) / 2 = 1 clear row above and
    // below.
    platform::Image image(4, 2);
    image.fill({0, 0, 0, 0});
    // One pixel in each row, at opposite ends, so that a flip or a shift in either direction would
    // show.
    image.setPixel(0, 0, {27, 178, 122, 255});
    image.setPixel(3, 1, {60, 30, 10, 128}); // premultiplied: half-transparent orange
    const QImage square = QtStatusItem::squareOf(image);
    ASSERT_FALSE(square.isNull());
    EXPECT_EQ(square.size(), QSize(4, 4)) << "in pixels, made square: Qt letterboxes a wide one ignoring its ratio";
    // This format has the bytes in the order red, green, blue, alpha on any machine, and keeps the
    // colours premultiplied, so they compare directly with what was set.
    const QImage back = square.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const auto at = [&](int x, int y) {
        const uchar* p = back.constScanLine(y) + x * 4;
        return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    // Centred down the square, clear above and below.
    EXPECT_EQ(at(0, 1), (std::array<std::uint8_t, 4>{27, 178, 122, 255}));
    // Source row 1 lands on row 2 because of the clear row above. The colour values must not have
    // been divided or multiplied by the alpha of 128 on the way.
    EXPECT_EQ(at(3, 2), (std::array<std::uint8_t, 4>{60, 30, 10, 128}));
    EXPECT_EQ(at(1, 1)[3], 0);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(at(x, 0)[3], 0);
        EXPECT_EQ(at(x, 3)[3], 0);
    }
    // An empty picture gives a null result rather than a blank square, and a caller can test for
    // that.
    EXPECT_TRUE(QtStatusItem::squareOf(platform::Image()).isNull());
    EXPECT_TRUE(QtStatusItem::iconOf(platform::Image()).isNull());
}

// What a StatusNotifierItem host is sent is read from the icon's engine on every Get of the
// picture: the sizes it lists, each pixmap it gives. They are made once with the picture, and
// each read gives the same pixels again, neither scaled anew nor kept in Qt's pixmap cache.
TEST(QtStatusItemTest, theIconServesTheHostsSizesMadeOncePerPicture)
{
    // A wide picture (a value beside the head): a mint head square at its left, clear elsewhere.
    platform::Image image(168, 84);
    // Squared, this is 168 by 168 with the head at x 0 to 83 and y 42 to 125: the left half,
    // centred in height.
    image.fill({0, 0, 0, 0});
    for (int y = 0; y < 84; ++y) {
        for (int x = 0; x < 84; ++x)
            image.setPixel(x, y, {221, 245, 232, 255});
    }
    const QIcon icon = QtStatusItem::iconOf(image);
    ASSERT_FALSE(icon.isNull());
    // Qt's tray reads the engine as these do at a pixel ratio of 1.
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_EQ(sizes, (QList<QSize>{QSize(22, 22), QSize(64, 64)}))
        << "one small and one medium: Qt adds no size of its own and drops none";
    for (const QSize& size : sizes) {
        SCOPED_TRACE(size.width());
        const QPixmap first = icon.pixmap(size);
        const QPixmap again = icon.pixmap(size);
        ASSERT_EQ(first.size(), size);
        // Pixmaps share a cache key only while they share the same pixel data, so equal keys rule
        // out a fresh copy for each read.
        EXPECT_EQ(first.cacheKey(), again.cacheKey()) << "the copy made with the picture, not one scaled on the read";
        EXPECT_EQ(first.cacheKey(), QIcon(icon).pixmap(size).cacheKey()) << "a copy of the icon serves the same";
        const QImage pixels = first.toImage();
        // The sample points scale with the side. At 64 the head covers about x 0 to 32 and y 16 to
        // 48, so (8, 32) is inside it, (56, 32) is to its right and (8, 8) is above it.
        const int side = size.width();
        // A tolerance of 2 a channel allows for rounding when the picture is scaled down.
        EXPECT_TRUE(nulva::test::nearColour(pixels.pixelColor(side / 8, side / 2), QColor(221, 245, 232), 2))
            << "the head in the left half";
        EXPECT_EQ(qAlpha(pixels.pixel(side * 7 / 8, side / 2)), 0) << "clear where the wide picture has nothing";
        EXPECT_EQ(qAlpha(pixels.pixel(side / 8, side / 8)), 0) << "centred down the square";
    }
}

TEST(QtStatusItemTest, entriesBecomeActionsThatRunOnALaterTurnAndARefillReplacesThem)
{
    int calibrated = 0;
    int paused = 0;
    // A submenu is filled from the entry's own list, so the parent needs no action.
    MenuEntry pause = entry("Pause");
    pause.submenu = {entry("30 minutes", [&] { ++paused; }), entry("1 hour")};
    QMenu menu;
    QtStatusItem::fillMenu(menu, {entry("Calibrate", [&] { ++calibrated; }, false), pause,
                                  MenuEntry::separatorEntry(), entry("Stats & Co")});
    // Qt takes a single '&' in an action's text as the mark of a shortcut letter, so the title's
    // '&' is stored doubled; iconText() gives it back single.
    EXPECT_EQ(shape(menu), "!Calibrate Pause[30 minutes 1 hour] - Stats && Co");
    EXPECT_EQ(menu.actions().back()->iconText().toStdString(), "Stats & Co") << "no mnemonic eats the '&'";

    QMenu* submenu = menu.actions()[1]->menu();
    // Triggers the action as a user's choice would; the entry's function is queued, not called
    // inside trigger().
    submenu->actions()[0]->trigger();
    menu.actions()[0]->trigger();
    EXPECT_EQ(paused, 0) << "the menu is still closing: not yet";
    // Spinning also gives the disabled entry its turn: anything queued by its trigger, made after
    // this one, would have a chance to run.
    EXPECT_TRUE(spinUntil([&] { return paused == 1; }));
    EXPECT_EQ(calibrated, 0) << "disabled";

    // Becomes null when the submenu is destroyed, which tells deletion apart from mere removal
    // from the menu.
    const QPointer<QMenu> stale(submenu);
    QtStatusItem::fillMenu(menu, {entry("Resume")});
    EXPECT_EQ(shape(menu), "Resume");
    // The refill takes the old submenu out at once but may leave its deletion to a later turn, so
    // that turn is forced here.
    deleteLaterNow();
    EXPECT_TRUE(stale.isNull()) << "the old submenu is not left behind";
}

// Without a tray the item still has a button, hung from the fallback corner, so that a reveal
// shows the popover; nothing of it shows or clicks until a tray takes it.
TEST(QtStatusItemTest, withoutATrayTheButtonIsTheFallbackCornerAndEveryCallIsHarmless)
{
    // With a real tray the item would not use the fallback that this test is about.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this display has a tray";
    // Set up before the items are made, so that a message logged while they are constructed is
    // caught too.
    platform::CapturingLogSink log;
    int clicks = 0;
    {
        QtStatusItem first;
        // A second item in the same process would bring out the warning again if it were told for
        // each item.
        QtStatusItem second;
        EXPECT_TRUE(first.hasButton());
        ASSERT_NE(first.anchor(), nullptr);
        EXPECT_TRUE(first.anchor()->anchorFrame().has_value()) << "a reveal always has somewhere to hang";
        first.setImage(platform::Image(84, 84), 3);
        first.setToolTip("Sitting upright");
        first.setAccessibilityLabel("Nulva: Sitting upright");
        first.setClickHandler([&](StatusClick) { ++clicks; });
        first.setMenu({entry("Quit")});
        // Shares its counter with the click handler, so a single zero at the end covers both.
        first.setMenuShowHandler([&] { ++clicks; });
        EXPECT_EQ(first.accessibilityLabel(), "Nulva: Sitting upright") << "kept in the model";
        first.remove();
        // A second removal must be harmless, since an owner may remove an item that has already
        // removed itself.
        first.remove();
        EXPECT_FALSE(first.hasButton());
        // Gives calls queued before the removal a chance to arrive while the item still exists.
        spinFor(50ms);
    }
    EXPECT_EQ(clicks, 0);
    // None is allowed as well as one: an earlier test in the same process may already have used up
    // the message.
    EXPECT_LE(log.count("No system tray found: the popover opens at the corner of the screen"), 1u)
        << "told once a process";
}

// The popover window with content, offscreen.
class QtPopoverContentTest : public ::testing::Test {
protected:
    // The page has no parent and a fixed size, so the window's size can come only from its
    // content. The popover deletes it once it is dropped or replaced.
    static QWidget* page(int width, int height)
    {
        auto* widget = new QWidget;
        widget->setFixedSize(width, height);
        return widget;
    }

    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    QtPopoverWindow popover;
};

TEST_F(QtPopoverContentTest, theWindowTakesItsContentsSizeAndStaysHungFromTheAnchorWhenItChanges)
{
    QWidget* content = page(360, 200);
    popover.setContent(content);
    EXPECT_TRUE(popover.hasContent());
    // A 24 by 24 button at the top middle of the available area, far enough from the sides that
    // the popover need not be pushed inwards.
    const platform::Rect anchor{double(available().center().x()) - 12, double(available().top()), 24, 24};
    popover.show(anchor);
    ASSERT_TRUE(spinUntil([&] { return popover.isShown(); }));
    EXPECT_EQ(popover.window()->size(), QSize(360, 200));
    const QPoint hung = popover.window()->pos();
    // The button's height of 24 plus a gap of 4 puts the window's top 28 below the top of the
    // area.
    EXPECT_EQ(hung.y(), available().top() + 24 + 4);

    content->setFixedSize(360, 420);
    ASSERT_TRUE(spinUntil([&] { return popover.window()->height() == 420; })) << "the window follows its content";
    // Worked out again with placement() for the new height, since a taller window may need another
    // place on a small screen. The anchor is the one given to show(), so the popover has to
    // remember it.
    const QPoint expected = [&] {
        const platform::Point at = QtPopoverWindow::placement(
            anchor, {360, 420},
            {double(available().x()), double(available().y()), double(available().width()),
             double(available().height())});
        return QPoint(int(at.x), int(at.y));
    }();
    // The move may come after the resize, so the position is waited for on its own.
    EXPECT_TRUE(spinUntil([&] { return popover.window()->pos() == expected; }));
}

TEST_F(QtPopoverContentTest, droppingTheContentDeletesThePageTreeAndANewOneTakesItsPlace)
{
    QPointer<QWidget> first = page(360, 200);
    // Parented to the page, so it shows that the whole tree goes and not just its root.
    QPointer<QWidget> child = new QWidget(first);
    popover.setContent(first);
    popover.dropContent();
    EXPECT_FALSE(popover.hasContent());
    deleteLaterNow();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(child.isNull());
    // Dropping when there is no content does nothing.
    popover.dropContent();

    QPointer<QWidget> second = page(360, 300);
    QPointer<QWidget> third = page(360, 100);
    // Never shown before it is replaced: content must be released even if no window displayed it.
    popover.setContent(second);
    popover.setContent(third);
    EXPECT_EQ(popover.content(), third.data());
    deleteLaterNow();
    EXPECT_TRUE(second.isNull()) << "replaced content is dropped";
    popover.show({100, 0, 24, 24});
    ASSERT_TRUE(spinUntil([&] { return popover.isShown(); }));
    // The height of 100 belongs to the third page; 300 would mean that the replaced one still
    // decides the size.
    EXPECT_EQ(popover.window()->size(), QSize(360, 100));
}

TEST_F(QtPopoverContentTest, performCloseFadesWhenAskedAndAShowDuringTheFadeKeepsItOpen)
{
    int closed = 0;
    platform::ObserverToken token = popover.addDidCloseObserver([&] { ++closed; });
    popover.setContent(page(360, 200));

    // Without fades performClose() hides the window and tells the observer before it returns, so
    // no spinning is needed for the next two checks.
    popover.setFades(false);
    popover.show({100, 0, 24, 24});
    ASSERT_TRUE(spinUntil([&] { return popover.isShown(); }));
    popover.performClose();
    EXPECT_FALSE(popover.isShown()) << "no compositor: at once";
    EXPECT_EQ(closed, 1);

    popover.setFades(true);
    popover.show({100, 0, 24, 24});
    ASSERT_TRUE(spinUntil([&] { return popover.isShown(); }));
    popover.performClose();
    EXPECT_TRUE(popover.isFading());
    EXPECT_TRUE(popover.isShown()) << "still visible while it fades";
    // Showing again in the middle of a fade has to cancel it and restore full opacity, or the
    // window would stay half-transparent.
    popover.show({100, 0, 24, 24});
    EXPECT_FALSE(popover.isFading());
    EXPECT_DOUBLE_EQ(popover.window()->windowOpacity(), 1.0);
    // Time for a leftover fade to run out; if its end were still connected to closing, the popover
    // would vanish here.
    spinFor(400ms);
    EXPECT_TRUE(popover.isShown()) << "the interrupted fade does not close it later";

    popover.performClose();
    ASSERT_TRUE(spinUntil([&] { return !popover.isShown(); }));
    // The first close and this one. The interrupted fade closed nothing, so it must not have been
    // counted.
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(popover.isFading());
    EXPECT_DOUBLE_EQ(popover.window()->windowOpacity(), 1.0) << "the next showing starts opaque";

    popover.show({100, 0, 24, 24});
    ASSERT_TRUE(spinUntil([&] { return popover.isShown(); }));
    popover.performClose();
    // Called while the fade that performClose() started is still running, which it has to end at
    // once.
    popover.close();
    EXPECT_FALSE(popover.isShown()) << "close() does not wait for the fade";
    EXPECT_FALSE(popover.isFading());
}

TEST_F(QtPopoverContentTest, theAppearanceGoesToTheWindowThroughTheApplier)
{
    // With no applier set this must do nothing; it also must not be remembered and made up for
    // later.
    popover.updateAppearance();
    std::vector<QWidget*> applied;
    popover.setAppearanceApplier([&](QWidget* window) { applied.push_back(window); });
    popover.updateAppearance();
    // Exactly one call: setting the applier does not run it, only the update that follows does.
    EXPECT_EQ(applied, std::vector<QWidget*>{popover.window()});
}

// A StatusNotifierWatcher with a host, on a bus connection and thread of its own (Qt asks it
// with blocking calls from the main thread): enough for Qt to make the item a
// StatusNotifierItem.
class InProcessWatcher final : public QDBusVirtualObject {
public:
    // Moves itself to its thread, then registers there and waits for that to finish, so a
    // QtStatusItem made afterwards finds the service on the bus. The blocking connection would
    // deadlock if the caller were on the watcher's own thread.
    InProcessWatcher()
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A connection with a name of its own is separate from sessionBus(), which the
                // main thread uses for its blocking calls.
                QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                                    QStringLiteral("tray-watcher"));
                // The object comes before the service name, so whoever reacts to the name
                // appearing can call the object at once.
                bus.registerVirtualObject(QString::fromLatin1(QtStatusItem::watcherPath), this);
                bus.registerService(QString::fromLatin1(QtStatusItem::watcherService));
            },
            Qt::BlockingQueuedConnection);
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "</interface>");
    }

    // Answers property reads and registrations. Returning true tells Qt that the message has been
    // dealt with; false leaves Qt to reply with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Get carries the interface and then the property, hence argument 1 for the name.
        if (message.member() == QLatin1String("Get")) {
            const QString name = message.arguments().value(1).toString();
            // The integer 0 is the answer for ProtocolVersion, and for any name not handled below.
            QVariant value = QVariant(0);
            if (name == QLatin1String("IsStatusNotifierHostRegistered"))
                value = true;
            else if (name == QLatin1String("RegisteredStatusNotifierItems"))
                value = QStringList();
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            // Counted before the reply goes out, so a caller that has its answer also finds the
            // count raised.
            ++registrations;
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

    // Raised on the watcher's thread and read by the tests on the main thread, hence atomic.
    std::atomic<int> registrations = 0;

private:
    // Nothing stops this thread, so the watcher must not be deleted while it runs: destroying a
    // running QThread ends the process.
    QThread m_thread;
};

// A real tray item on Xvfb in a tray of the test's own. Qt decides on StatusNotifierItem once
// per process: this group runs in a process of its own.
class TrayStatusItemTest : public ::testing::Test {
protected:
    // Kept for the process: Qt's tray icon talks to it until the end.
    static void SetUpTestSuite() { watcher = new InProcessWatcher; }

    void SetUp() override
    {
        // The host may not be known at first, so its state is waited for; no test body runs unless
        // it comes out as true.
        ASSERT_TRUE(spinUntil([] { return QtStatusItem::statusNotifierHost() == true; }));
        ASSERT_TRUE(item->hasButton());
        ASSERT_TRUE(item->usesStatusNotifier());
        item->setClickHandler([this](StatusClick click) { clicks.push_back(click); });
        platform::Image image(84, 84);
        image.fill({221, 245, 232, 255});
        // The icon shows once it has a picture, so each test starts with an item that is in the
        // tray.
        item->setImage(image, 3);
    }

    // Holds Control down on the X server, as the user would.
    void pressControl(bool down)
    {
        // A connection just for this call is enough: XTest changes the server's own key state,
        // which other clients then see.
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_L), down ? True : False, CurrentTime);
        // Returns only after the server has handled the key event, so an activation emitted next
        // already finds Control down or up.
        XSync(display, False);
        XCloseDisplay(display);
    }

    static InProcessWatcher* watcher;
    // Made anew for each test, while the watcher is shared by the group.
    std::unique_ptr<QtStatusItem> item = std::make_unique<QtStatusItem>();
    std::vector<StatusClick> clicks;
};

InProcessWatcher* TrayStatusItemTest::watcher = nullptr;

TEST_F(TrayStatusItemTest, clicksReachTheHandlerOnALaterTurnWithControlOpeningTheMenu)
{
    EXPECT_TRUE(item->trayIcon()->isVisible()) << "shown with its picture";
    EXPECT_TRUE(spinUntil([&] { return watcher->registrations > 0; })) << "registered with the tray";
    QSystemTrayIcon* icon = item->trayIcon();
    // Plays the host: a real click in the tray reaches the item through this same signal.
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(clicks.empty()) << "not inside the tray's call";
    // Makes three activations but two clicks, because a double-click maps to none.
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    emit icon->activated(QSystemTrayIcon::Context);
    ASSERT_TRUE(spinUntil([&] { return clicks.size() == 2; }));
    EXPECT_EQ(clicks, (std::vector<StatusClick>{StatusClick::primary, StatusClick::secondary}));

    pressControl(true);
    emit icon->activated(QSystemTrayIcon::Trigger);
    // Control is released before the queued click is delivered, yet the click must be secondary:
    // the modifiers are taken when the activation arrives, not when the handler runs.
    pressControl(false);
    ASSERT_TRUE(spinUntil([&] { return clicks.size() == 3; }));
    EXPECT_EQ(clicks.back(), StatusClick::secondary);
}

// Hosts read the exported layout without announcing a showing first: it holds what was set.
TEST_F(TrayStatusItemTest, theExportedMenuHoldsTheEntriesSetAndAnOpeningIsToldOnALaterTurn)
{
    QMenu* menu = item->contextMenu();
    ASSERT_NE(menu, nullptr);
    // The very menu that the tray icon exports, so what it holds is what a host reads.
    EXPECT_EQ(item->trayIcon()->contextMenu(), menu);
    int shown = 0;
    item->setMenuShowHandler([&] { ++shown; });
    item->setMenu({entry("Pause"), MenuEntry::separatorEntry(), entry("Quit")});
    EXPECT_EQ(shape(*menu), "Pause - Quit") << "at once, not when it opens";
    // Replaces the entries rather than adding to them.
    item->setMenu({entry("Resume")});
    EXPECT_EQ(shape(*menu), "Resume");

    // Stands for a host announcing that it opens the menu.
    emit menu->aboutToShow();
    EXPECT_EQ(shown, 0) << "not inside the host's call";
    ASSERT_TRUE(spinUntil([&] { return shown == 1; }));
    EXPECT_EQ(shape(*menu), "Resume") << "an opening changes nothing";
}

// How many QObjects live in the process, for as long as it is kept.
class LiveObjectCount {
public:
    // Starts from zero, so now() is the balance of objects made and destroyed since then, and goes
    // below zero when older ones die. The count is shared by all instances, so use one at a time.
    LiveObjectCount()
    {
        s_count = 0;
        // Puts the counter in the slot and keeps the previous hook, which is not called until the
        // destructor puts it back.
        m_added = std::exchange(qtHookData[addObject], reinterpret_cast<quintptr>(&added));
        m_removed = std::exchange(qtHookData[removeObject], reinterpret_cast<quintptr>(&removed));
    }
    // The hooks must not stay installed, or every later object in the process would still be
    // counted here.
    ~LiveObjectCount()
    {
        qtHookData[addObject] = m_added;
        qtHookData[removeObject] = m_removed;
    }
    int now() const { return s_count; }

private:
    static constexpr int addObject = 3;
    static constexpr int removeObject = 4;
    // Qt calls the hook with nothing but the object, so it is a static function on a static count;
    // the count is atomic because any thread may make objects.
    static void added(QObject*) { ++s_count; }
    static void removed(QObject*) { --s_count; }
    static inline std::atomic<int> s_count = 0;
    quintptr m_added;
    quintptr m_removed;
};

// The tray's menu follows the pause, so a storm of Pause and Resume refills it as often: a refill
// may not leave anything of the one before behind.
TEST_F(TrayStatusItemTest, aRefilledMenuWithSubmenusLeavesNoObjectBehind)
{
    QMenu* menu = item->contextMenu();
    ASSERT_NE(menu, nullptr);
    // Without an exported menu behind it, the refills would not touch the bus-side items that this
    // test is after.
    ASSERT_NE(menu->platformMenu(), nullptr) << "exported over the bus, as in a tray";
    MenuEntry pause = entry("Pause");
    pause.submenu = {entry("30 minutes"), entry("1 hour"), entry("Until tomorrow")};
    const std::vector<MenuEntry> running = {pause, MenuEntry::separatorEntry(), entry("Quit")};
    const std::vector<MenuEntry> paused = {entry("Resume"), MenuEntry::separatorEntry(), entry("Quit")};
    // Filled and flushed once before counting, so first-time objects and the deletions still due
    // do not blur the balance.
    item->setMenu(running);
    deleteLaterNow();

    LiveObjectCount objects;
    constexpr int refills = 50;
    // Each round ends with the same entries it began with, so the balance should stay near zero.
    // One object left by each round would already make 50 and fail the check; one for each of the
    // three submenu entries would make 150.
    for (int i = 0; i < refills; ++i) {
        item->setMenu(paused);
        item->setMenu(running);
        // Flushes the deletions of both refills, which would otherwise count as still alive.
        deleteLaterNow();
    }
    EXPECT_EQ(shape(*menu), "Pause[30 minutes 1 hour Until tomorrow] - Quit");
    // A leak keeps an item for each entry of each submenu; a few stray objects of the bus's own
    // may come and go meanwhile.
    EXPECT_LT(objects.now(), refills);
}

TEST_F(TrayStatusItemTest, aHandlerMayRemoveOrDestroyTheItemAndLaterHostCallsDoNothing)
{
    int asked = 0;
    item->setMenu({entry("Quit")});
    item->setMenuShowHandler([&] { ++asked; });
    // Removes the item from inside its own click, so the delivery code must cope with an item that
    // changes under it.
    item->setClickHandler([this](StatusClick) {
        item->remove();
        clicks.push_back(StatusClick::primary);
    });
    // The two pointers watch the icon and the menu, which the checks after the removal still use.
    QPointer<QSystemTrayIcon> icon = item->trayIcon();
    QPointer<QMenu> menu = item->contextMenu();
    emit icon->activated(QSystemTrayIcon::Trigger);
    // Both clicks are queued before the first is delivered, so the second meets an item that is
    // already removed.
    emit icon->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(spinUntil([&] { return !clicks.empty(); }));
    spinFor(100ms);
    EXPECT_EQ(clicks.size(), 1u) << "the second click came after the removal";
    EXPECT_FALSE(item->hasButton());
    EXPECT_FALSE(icon->isVisible()) << "out of the tray";
    // From here on come late host signals and calls by the owner; after the removal none of them
    // may reach a handler or change the menu.
    emit icon->activated(QSystemTrayIcon::Context);
    emit menu->aboutToShow();
    item->setImage(platform::Image(84, 84), 3);
    item->popUpMenu({entry("Quit")});
    item->setMenu({entry("Resume")});
    spinFor(100ms);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(asked, 0);
    // The menu itself outlives remove(), with the entries it had then.
    EXPECT_EQ(shape(*menu), "Quit") << "a removed item takes no new entries";

    auto second = std::make_unique<QtStatusItem>();
    // The handler empties the unique_ptr, so the icon is reached through a plain pointer, used
    // only before the first click is delivered.
    QtStatusItem* raw = second.get();
    bool destroyed = false;
    raw->setClickHandler([&](StatusClick) {
        // Destroys the item while its handler runs. The next line still writes through the
        // handler's captures, so the item has to keep the handler alive until it returns.
        second.reset();
        destroyed = true;
    });
    QPointer<QSystemTrayIcon> secondIcon = raw->trayIcon();
    emit secondIcon->activated(QSystemTrayIcon::Trigger);
    // This click is still queued when its item is destroyed and has to be dropped with it.
    emit secondIcon->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(spinUntil([&] { return destroyed; }));
    spinFor(100ms);
    // The tray icon goes with its item, unlike after remove(), where it is only hidden.
    EXPECT_TRUE(secondIcon.isNull());
}

TEST_F(TrayStatusItemTest, aPictureIsShownAndAnEmptyOneIsRefused)
{
    platform::CapturingLogSink log;
    platform::Image image(84, 84);
    image.fill({27, 178, 122, 255});
    item->setImage(image, 3);
    const QIcon shown = item->trayIcon()->icon();
    ASSERT_FALSE(shown.isNull());
    // Asks for up to 28 * 3 = 84 pixels a side. The picture is a single colour, so one pixel well
    // inside it is enough.
    EXPECT_EQ(shown.pixmap(QSize(28, 28), 3.0).toImage().pixelColor(40, 40), QColor(27, 178, 122));

    // A refused picture is logged and leaves the icon as it was, so the item does not turn blank
    // in the tray.
    item->setImage(platform::Image(), 3);
    EXPECT_FALSE(item->trayIcon()->icon().isNull()) << "the last picture stays";
    EXPECT_TRUE(log.contains("Status item image refused: it is empty"));
    item->setToolTip("Sitting upright");
    EXPECT_EQ(item->trayIcon()->toolTip(), QStringLiteral("Sitting upright"));
}

} // namespace
