#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include "platform/appkit/qt/QtAppPort.h"
#include "platform/appkit/qt/QtPopoverWindow.h"
#include "platform/appkit/qt/QtTrayAnchorSource.h"
#include "platform/appkit/qt/X11WindowState.h"
#include "services/StatusItemReveal.h"
#include "tests/support/qt/SpinUntil.h"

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
