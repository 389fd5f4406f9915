#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

#include "platform/appkit/qt/QtAppPort.h"
#include "platform/appkit/qt/QtPopoverWindow.h"
#include "platform/appkit/qt/QtTrayAnchorSource.h"
#include "platform/appkit/qt/X11WindowState.h"
#include "platform/foundation/Log.h"
#include "services/PopoverFocusDismissal.h"
#include "services/StatusItemReveal.h"
#include "tests/support/qt/SpinUntil.h"

#include <xcb/xcb.h>

// Xlib defines macros (Bool, Status, None) that Qt's headers must not see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using nulva::test::spinFor;
using nulva::test::spinUntil;

using platform::Rect;

// A client of the test's own on the display: fakes input and plays another application.
class OtherClient {
public:
    OtherClient()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~OtherClient()
    {
        if (m_window)
            XDestroyWindow(m_display, m_window);
        if (m_shown)
            XDestroyWindow(m_display, m_shown);
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool connected() const { return m_display != nullptr; }
    Display* display() const { return m_display; }

    // A window of process pid becomes the active one, as a window manager would announce it.
    void activateWindowOf(long pid)
    {
        const Window root = DefaultRootWindow(m_display);
        m_window = XCreateSimpleWindow(m_display, root, 0, 0, 10, 10, 0, 0, 0);
        const Atom wmPid = XInternAtom(m_display, "_NET_WM_PID", False);
        XChangeProperty(m_display, m_window, wmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        long window = static_cast<long>(m_window);
        XChangeProperty(m_display, root, active, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&window), 1);
        XFlush(m_display);
    }

    // A window of this client's own, mapped, for the focus to go to.
    Window shownWindow()
    {
        m_shown = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(m_display, m_shown);
        XSync(m_display, False);
        return m_shown;
    }
    bool isViewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }
    // Puts the display's keyboard focus on window, done when this returns.
    void focus(Window window)
    {
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
    Window m_window = 0;
    Window m_shown = 0;
};

// Plays a busy machine for one window: its MapNotify, without which Qt does not yet ask for the
// focus it was told to take, is held back until released. Also runs a step at the window's next
// loss of focus, before Qt sees that loss.
class MapHold final : public QAbstractNativeEventFilter {
public:
    explicit MapHold(QWindow* window)
        : m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~MapHold() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    std::function<void()> atFocusOut;

    bool holds() const { return m_held.has_value(); }
    // Sends the held MapNotify to the window again, through the display.
    void release(Display* display)
    {
        m_holding = false;
        if (!m_held)
            return;
        XEvent event{};
        event.xmap.type = MapNotify;
        event.xmap.event = m_held->event;
        event.xmap.window = m_held->window;
        event.xmap.override_redirect = m_held->override_redirect;
        XSendEvent(display, m_held->window, False, StructureNotifyMask, &event);
        XSync(display, False);
        m_held.reset();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const xcb_window_t ours = m_window->winId();
        switch (event->response_type & 0x7f) {
        case XCB_FOCUS_OUT: {
            const auto* out = reinterpret_cast<const xcb_focus_out_event_t*>(event);
            if (out->event == ours && out->detail != XCB_NOTIFY_DETAIL_POINTER && atFocusOut) {
                const auto step = std::move(atFocusOut);
                atFocusOut = nullptr;
                step();
            }
            return false;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (!m_holding || map->window != ours || (event->response_type & 0x80))
                return false;
            m_held = *map;
            return true;
        }
        default:
            return false;
        }
    }

private:
    QWindow* m_window;
    bool m_holding = true;
    std::optional<xcb_map_notify_event_t> m_held;
};

class X11DesktopTest : public ::testing::Test {
protected:
    X11DesktopTest() { previous = platform::AppPort::setShared(&app); }
    ~X11DesktopTest() override { platform::AppPort::setShared(previous); }

    void SetUp() override { ASSERT_TRUE(platform::X11WindowState::isAvailable()) << "runs on an X display"; }

    platform::QtAppPort app;
    platform::AppPort* previous = nullptr;
};

TEST_F(X11DesktopTest, activationOfOurWindowAndOfAnotherApplicationReachTheObservers)
{
    int becameActive = 0;
    std::vector<std::optional<int>> activated;
    auto activeToken = app.addDidBecomeActiveObserver([&] { ++becameActive; });
    auto activatedToken = app.addApplicationActivatedObserver([&](std::optional<int> pid) { activated.push_back(pid); });

    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(spinUntil([&] { return becameActive > 0; }));
    EXPECT_TRUE(app.isActive());

    ASSERT_TRUE(spinUntil([&] { return app.watchesOtherApplications(); }));
    OtherClient other;
    ASSERT_TRUE(other.connected());
    other.activateWindowOf(999);
    EXPECT_TRUE(spinUntil([&] { return !activated.empty() && activated.back() == std::optional<int>(999); }));
}

// Qt reports a loss of focus only after a grace period; the port reads the display's focus as
// it stands, whoever moved it.
TEST_F(X11DesktopTest, theFocusIsReadFromTheDisplayAsItStands)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(spinUntil([&] { return app.holdsFocus(); })) << "our window never took the focus";

    OtherClient other;
    ASSERT_TRUE(other.connected());
    const Window elsewhere = other.shownWindow();
    ASSERT_TRUE(spinUntil([&] { return other.isViewable(elsewhere); }));
    const struct {
        const char* name;
        Window focus;
        bool ours;
    } cases[] = {
        {"another client's window", elsewhere, false},
        {"our window again", Window(window.winId()), true},
        {"the pointer's window", PointerRoot, false},
        {"no window", None, false},
    };
    for (const auto& c : cases) {
        other.focus(c.focus);
        EXPECT_EQ(app.holdsFocus(), c.ours) << c.name;
    }
}

// The popover is closed and at once shown again, and the machine is busy: Qt reports the loss of
// focus from the close after its grace period, when the popover shown again has asked for the
// focus but not yet received it.
class X11PopoverFocusTest : public X11DesktopTest {
protected:
    // Shows the popover with the focus, then closes it and at once shows it again with its map
    // held back, until Qt has reported the loss from the close.
    void closeAndShowAgainWhileBusy()
    {
        popover->window()->resize(360, 200);
        popover->setFades(false);
        popover->showAt(anchor);
        ASSERT_TRUE(spinUntil([&] { return app.holdsFocus() && app.isActive(); })) << "the popover never took the focus";

        int resigned = 0;
        auto resignToken = app.addDidResignActiveObserver([&] { ++resigned; });
        hold = std::make_unique<MapHold>(popover->window()->windowHandle());
        hold->atFocusOut = [&] { popover->showAt(anchor); };
        popover->performClose();
        ASSERT_TRUE(spinUntil([&] { return resigned > 0; })) << "Qt never reported the loss";
        // On a busy machine Qt may not even have read the map yet.
        ASSERT_TRUE(spinUntil([&] { return hold->holds(); })) << "the map was not held";
        ASSERT_TRUE(popover->isShown()) << "the stale loss closed the popover shown again";
        EXPECT_TRUE(popover->awaitsFocus());
        ASSERT_TRUE(other.connected());
    }

    const Rect anchor{200, 0, 20, 20};
    std::shared_ptr<platform::QtPopoverWindow> popover = std::make_shared<platform::QtPopoverWindow>();
    ravozozerir::PopoverFocusDismissal dismissal{popover};
    platform::CapturingLogSink logs;
    std::unique_ptr<MapHold> hold;
    OtherClient other;
};

// The focus comes once the map does: the stale loss leaves the popover open, a real one later
// still closes it.
TEST_F(X11PopoverFocusTest, aLossReportedBeforeTheFocusCameLeavesThePopoverOpen)
{
    ASSERT_NO_FATAL_FAILURE(closeAndShowAgainWhileBusy());
    hold->release(other.display());
    ASSERT_TRUE(spinUntil([&] { return app.holdsFocus() && logs.messages("Popover").size() == 2; }))
        << "the focus never came";
    EXPECT_TRUE(popover->isShown());
    EXPECT_FALSE(popover->awaitsFocus());
    EXPECT_EQ(logs.messages("Popover"), (std::vector<std::string>{"popover waits: resign active, display focus on its way",
                                                                   "popover stays: resign active, display focus ours"}));

    const Window elsewhere = other.shownWindow();
    ASSERT_TRUE(spinUntil([&] { return other.isViewable(elsewhere); }));
    other.focus(elsewhere);
    EXPECT_TRUE(spinUntil([&] { return !popover->isShown(); })) << "a real loss of focus left the popover open";
}

// Another client took the focus after Qt's last event: the display ignores the focus Qt asks
// for with that event's time, as a window manager refuses a request it judges stale. The loss
// is judged once the allowance has passed.
TEST_F(X11PopoverFocusTest, aLossReportedWhileTheFocusIsRefusedClosesThePopoverAfterTheAllowance)
{
    ASSERT_NO_FATAL_FAILURE(closeAndShowAgainWhileBusy());
    const Window elsewhere = other.shownWindow();
    ASSERT_TRUE(spinUntil([&] { return other.isViewable(elsewhere); }));
    other.focus(elsewhere);
    hold->release(other.display());
    EXPECT_TRUE(spinUntil([&] { return !popover->isShown(); })) << "the popover stayed without the focus";
    EXPECT_FALSE(app.holdsFocus());
    EXPECT_EQ(logs.messages("Popover"), (std::vector<std::string>{"popover waits: resign active, display focus on its way",
                                                                   "popover closes: resign active, display focus elsewhere"}));
}

TEST_F(X11DesktopTest, theAccessoryPolicyKeepsWindowsOutOfTaskbarAndPager)
{
    QWidget shownBefore;
    shownBefore.resize(200, 100);
    shownBefore.show();
    spinFor(100ms);
    EXPECT_FALSE(platform::X11WindowState::skipsTaskbarAndPager(shownBefore.windowHandle()));

    app.setActivationPolicy(platform::ActivationPolicy::accessory);
    EXPECT_TRUE(spinUntil([&] { return platform::X11WindowState::skipsTaskbarAndPager(shownBefore.windowHandle()); }));

    QWidget shownAfter;
    shownAfter.resize(200, 100);
    shownAfter.show();
    EXPECT_TRUE(spinUntil([&] { return platform::X11WindowState::skipsTaskbarAndPager(shownAfter.windowHandle()); }));

    app.setActivationPolicy(platform::ActivationPolicy::regular);
    EXPECT_TRUE(spinUntil([&] { return !platform::X11WindowState::skipsTaskbarAndPager(shownBefore.windowHandle()); }));
    EXPECT_FALSE(platform::X11WindowState::skipsTaskbarAndPager(shownAfter.windowHandle()));
}

TEST_F(X11DesktopTest, withoutATrayHostTheRevealShowsAtTheFallbackAnchor)
{
    QSystemTrayIcon icon;
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkGreen);
    icon.setIcon(QIcon(pixmap));
    icon.show();
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());

    auto anchor = std::make_shared<platform::QtTrayAnchorSource>(&icon);
    auto popover = std::make_shared<platform::QtPopoverWindow>();
    popover->window()->resize(360, 300);
    bool completed = false;
    int finished = 0;
    ravozozerir::StatusItemReveal::reveal(
        anchor, [&] { return popover->isShown(); },
        [&] {
            popover->setBehavior(platform::PopoverBehavior::applicationDefined);
            popover->showAt(*anchor->anchorFrame());
        },
        [&] { popover->showAt(*anchor->anchorFrame()); },
        [&] {
            popover->setBehavior(platform::PopoverBehavior::transient);
            ++finished;
        },
        [&] { completed = true; });
    ASSERT_TRUE(spinUntil([&] { return completed; }));
    EXPECT_TRUE(popover->isShown());
    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect shown = popover->window()->frameGeometry();
    EXPECT_EQ(shown.right(), screen.right()) << "at the far end of the screen";
    EXPECT_LE(shown.top(), screen.top() + 8) << "hanging from the top edge";
}

} // namespace
