/*
 * Checks how Qt windows are placed: the screens reported, moving and centring, frames saved and
 * restored by name, and where the popover and its fallback anchor go. The window tests share a
 * fixture that swaps in Qt's screen and application ports and a defaults store of its own, because
 * WindowPlacement takes no such objects from its caller. The placement tests at the end need no
 * window: they give plain rectangles to static functions and compare the result.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/appkit/qt/QtAppPort.h"
#include "platform/appkit/qt/QtPopoverWindow.h"
#include "platform/appkit/qt/QtScreenPort.h"
#include "platform/appkit/qt/QtTrayAnchorSource.h"
#include "platform/appkit/qt/QtWindowPort.h"
#include "platform/foundation/UserDefaults.h"
#include "services/WindowPlacement.h"
#include "tests/support/qt/SpinUntil.h"

namespace {

using namespace std::chrono_literals;
using nulva::test::spinFor;
using nulva::test::spinUntil;

using platform::Point;
using platform::QtWindowPort;
using platform::Rect;
using platform::ScreenInfo;
using platform::Size;

Rect rectOf(const QRect& rect)
{
    return Rect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

// Qt's screens, application and an in-memory defaults store, installed for each test.
class QtWindowTest : public ::testing::Test {
protected:
    QtWindowTest()
    {
        // Each setter returns what was installed before, kept so that the destructor can put it
        // back.
        previousScreens = platform::ScreenPort::setShared(&screens);
        previousApp = platform::AppPort::setShared(&app);
        previousDefaults = platform::UserDefaults::setStandard(&defaults);
        widget->resize(300, 200);
    }
    ~QtWindowTest() override
    {
        // Put back before the members are destroyed, so no shared pointer is left to a dead
        // object.
        platform::UserDefaults::setStandard(previousDefaults);
        platform::AppPort::setShared(previousApp);
        platform::ScreenPort::setShared(previousScreens);
    }

    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    platform::QtScreenPort screens;
    platform::QtAppPort app;
    platform::UserDefaults defaults;
    platform::ScreenPort* previousScreens = nullptr;
    platform::AppPort* previousApp = nullptr;
    platform::UserDefaults* previousDefaults = nullptr;
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
};

TEST_F(QtWindowTest, screensAreQtsInOrderWithTheirAvailableArea)
{
    const auto list = screens.screens();
    ASSERT_EQ(list.size(), std::size_t(QGuiApplication::screens().size()));
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The order follows Qt's list, whose first screen need not be the primary one; mainScreen() is
    // checked against the primary.
    EXPECT_EQ(list.front().frame, rectOf(QGuiApplication::screens().front()->geometry()));
    EXPECT_EQ(screens.mainScreen(), (ScreenInfo{rectOf(primary->geometry()), rectOf(primary->availableGeometry())}));
}

TEST_F(QtWindowTest, movesRoundToWholePixelsAndThePortIsKeptWithTheWidget)
{
    auto port = QtWindowPort::of(widget.get());
    // Asking again for the same widget gives the same port, so state kept in it is not lost
    // between callers.
    EXPECT_EQ(QtWindowPort::of(widget.get()), port);
    // Rounds to the nearest pixel: 10.4 becomes 10 and 20.6 becomes 21, where cutting off would
    // give 20.
    port->setFrameOrigin({10.4, 20.6});
    EXPECT_EQ(widget->pos(), QPoint(10, 21));
    EXPECT_EQ(port->frame().size(), (Size{300, 200}));
    EXPECT_EQ(port->identity(), widget.get());
}

TEST_F(QtWindowTest, centresOnThePreferredScreenAndOnceMoreWhenTheContentSettles)
{
    widget->show();
    auto port = QtWindowPort::of(widget.get());
    ravozozerir::WindowPlacement::centerOnPreferredScreen(port);
    const QRect area = available();
    EXPECT_EQ(widget->frameGeometry().center(), area.center());

    // Content that settles after the first layout changes the size, which would leave the window
    // off centre.
    widget->resize(500, 400);
    EXPECT_TRUE(spinUntil([&] { return widget->frameGeometry().center() == area.center(); }))
        << "re-centred after the content grew";
    // A move by the user followed by another resize: the one re-centring is used up, so the window
    // must stay where it was put.
    widget->move(0, 0);
    widget->resize(520, 410);
    spinFor(200ms);
    EXPECT_EQ(widget->pos(), QPoint(0, 0)) << "only once";
}

TEST_F(QtWindowTest, framesAreSavedUnderTheirNameAndRestored)
{
    auto port = QtWindowPort::of(widget.get());
    ravozozerir::WindowPlacement::restoreFrameOrCenter(port, "NulvaSettings", {400, 300});
    EXPECT_EQ(widget->size(), QSize(400, 300)) << "nothing saved: the default size";
    widget->show();
    widget->setGeometry(40, 50, 350, 250);
    // The frame is stored by the running event loop after the change, with no call to save it.
    spinFor(50ms);
    EXPECT_EQ(defaults.string("NSWindow Frame NulvaSettings"), "40 50 350 250");

    // A second widget restoring under the same name stands for the window of a later run; the
    // default of 400 by 300 must now be ignored.
    QWidget again;
    auto restored = QtWindowPort::of(&again);
    ravozozerir::WindowPlacement::restoreFrameOrCenter(restored, "NulvaSettings", {400, 300});
    EXPECT_EQ(again.geometry(), QRect(40, 50, 350, 250));
}

TEST_F(QtWindowTest, aSavedFrameThatMeetsNoScreenOrDoesNotParseCountsAsNotSaved)
{
    auto port = QtWindowPort::of(widget.get());
    // The first two lie wholly off the screens (the second ends at -5000 + 350 = -4650); others
    // have a value that is not a number, one too few, something left over, or no width.
    for (const char* saved : {"9000 9000 350 250", "-5000 10 350 250", "10 10 nan 250", "10 10 350", "10 10 350 250 x",
                              "10 10 0 250", ""}) {
        defaults.set("NSWindow Frame NulvaSettings", saved);
        EXPECT_FALSE(port->setFrameUsingName("NulvaSettings")) << saved;
    }
    // Reaches from x -100 to 250, so part of it is still in view.
    defaults.set("NSWindow Frame NulvaSettings", "-100 10 350 250");
    EXPECT_TRUE(port->setFrameUsingName("NulvaSettings")) << "partly on a screen is on a screen";
}

TEST(QtPopoverPlacementTest, hangsBelowTheAnchorOrAboveWhenThereIsNoRoomInsideTheArea)
{
    const Rect area{0, 32, 1920, 1048};
    const Size popover{360, 500};
    // Centred under the anchor: 1000 + 12 - 180 = 832, and 0 + 32 + a gap of 4 = 36.
    EXPECT_EQ(platform::QtPopoverWindow::placement({1000, 0, 24, 32}, popover, area), (Point{832, 36}));
    // Below would end at 1050 + 30 + 4 + 500 = 1584, past the area's end at 1080, so it goes
    // above: 1050 - 4 - 500 = 546.
    EXPECT_EQ(platform::QtPopoverWindow::placement({1000, 1050, 24, 30}, popover, area), (Point{832, 546}))
        << "a bottom panel: above";
    // Centred it would start at 1732 and end at 2092; the right edge at 1920 pulls it back to 1920
    // - 360 = 1560.
    EXPECT_EQ(platform::QtPopoverWindow::placement({1900, 0, 24, 32}, popover, area), (Point{1560, 36}))
        << "kept inside at the right edge";
}

// Best clue first: a click, the tray's area, then the panel's end nearest the place last
// known, else its far end.
TEST(QtTrayAnchorTest, theFallbackIsNeverAbsent)
{
    using platform::QtTrayAnchorSource;
    using Clues = QtTrayAnchorSource::Clues;
    // The first rectangle is the whole screen, the second the part left free. The strip between
    // them is taken as the panel, here 32 pixels along the top.
    const ScreenInfo topPanel{{0, 0, 1920, 1080}, {0, 32, 1920, 1048}};
    const ScreenInfo bottomPanel{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
    const ScreenInfo noPanel{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}};
    const ScreenInfo leftDock{{0, 0, 1920, 1080}, {64, 0, 1856, 1080}};
    const ScreenInfo rightMonitorTopPanel{{1920, 0, 1920, 1080}, {1920, 28, 1920, 1052}};
    const Rect tray{0, 0, 28, 28};
    // A click gives a 24 by 24 square around it: (500, 10) becomes (488, -2). Otherwise the anchor
    // is as thick as the panel and 24 long, so the far end of a 1920 wide one starts at 1896. On
    // the second monitor 1950 is before the middle, 2880, so the near end at 1920 is chosen.
    // Without a panel it is one pixel high in the top right corner.
    const struct {
        const char* name;
        Clues clues;
        std::optional<ScreenInfo> screen;
        Rect anchor;
    } cases[] = {
        {"the last click wins", {Point{500, 10}, tray, Point{20, 20}}, topPanel, {488, -2, 24, 24}},
        {"the tray's area before any click", {std::nullopt, tray, Point{14, 14}}, topPanel, tray},
        {"top panel, nothing known: far end", {}, topPanel, {1896, 0, 24, 32}},
        {"top panel, last seen at its start", {std::nullopt, std::nullopt, Point{40, 10}}, topPanel, {0, 0, 24, 32}},
        {"top panel, last seen past its middle", {std::nullopt, std::nullopt, Point{1200, 10}}, topPanel,
         {1896, 0, 24, 32}},
        {"bottom panel, nothing known", {}, bottomPanel, {1896, 1040, 24, 40}},
        {"bottom panel, last seen at its start", {std::nullopt, std::nullopt, Point{10, 1060}}, bottomPanel,
         {0, 1040, 24, 40}},
        {"no panel", {}, noPanel, {1256, 0, 24, 1}},
        {"left dock, nothing known: its foot", {}, leftDock, {0, 1056, 64, 24}},
        {"left dock, last seen at its head", {std::nullopt, std::nullopt, Point{30, 100}}, leftDock,
         {0, 0, 64, 24}},
        {"the second monitor's panel start", {std::nullopt, std::nullopt, Point{1950, 14}}, rightMonitorTopPanel,
         {1920, 0, 24, 28}},
        {"no screen at all", {}, std::nullopt, {0, 0, 24, 24}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtTrayAnchorSource::fallbackAnchor(c.clues, c.screen), c.anchor) << c.name;
}

} // namespace
