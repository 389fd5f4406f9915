#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "platform/appkit/qt/Compositor.h"
#include "tests/support/qt/DesktopTools.h"
#include "tests/support/qt/SpinUntil.h"

// Runs under qt_env.sh monitors: one Xvfb screen split into two 1920 x 1080 monitors, xcompmgr,
// Qt on xcb. What later screen tests take for granted: Qt sees two screens, a compositor is
// found, `import` grabs both monitors and `xdotool` clicks reach the right window. The last
// grab is left in the build folder as monitors.png.

namespace {

using nulva::test::grabRoot;
using nulva::test::spinUntil;
using nulva::test::xdotool;

// A frameless window in one colour that counts the clicks it gets.
class Patch : public QWidget {
public:
    Patch(QColor colour, const QRect& geometry)
        : QWidget(nullptr, Qt::FramelessWindowHint)
        , m_colour(colour)
    {
        setGeometry(geometry);
        show();
    }
    int clicks() const { return m_clicks; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_colour);
        painter.setPen(Qt::white);
        QFont font(QStringLiteral("Noto Sans CJK JP"));
        font.setPixelSize(48);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("姿勢 %1").arg(screen()->name()));
    }
    void mousePressEvent(QMouseEvent*) override { ++m_clicks; }

private:
    QColor m_colour;
    int m_clicks = 0;
};

TEST(MonitorsTest, twoScreensSideBySide)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(QGuiApplication::screenAt(QPoint(2000, 10))->geometry(), QRect(1920, 0, 1920, 1080));
    for (QScreen* screen : screens)
        EXPECT_EQ(screen->devicePixelRatio(), 1.0) << screen->name().toStdString();
}

TEST(MonitorsTest, aCompositorRuns)
{
    EXPECT_TRUE(platform::compositorRuns());
}

TEST(MonitorsTest, importGrabsBothMonitorsAndXdotoolClicksReachTheirWindows)
{
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) << "no font for Japanese text";
    const Patch left(QColor(200, 40, 40), QRect(100, 100, 600, 300));
    const Patch right(QColor(40, 40, 200), QRect(1920 + 1200, 600, 600, 300));

    // The compositor draws the windows onto the root window in its own time.
    QImage grab;
    const auto shows = [&](const Patch& patch) {
        return grab.pixelColor(patch.geometry().topLeft() + QPoint(10, 10)) == patch.colour();
    };
    ASSERT_TRUE(spinUntil([&] {
        grab = grabRoot(QStringLiteral(NULVA_QT_ARTEFACTS "/monitors.png"));
        return !grab.isNull() && shows(left) && shows(right);
    })) << "the grab is " << grab.width() << " x " << grab.height();
    EXPECT_EQ(grab.size(), QSize(3840, 1080));
    EXPECT_EQ(grab.pixelColor(1920 + 100, 150), grab.pixelColor(0, 0)) << "the background between the windows";

    ASSERT_TRUE(xdotool({"mousemove", "--sync", "400", "250", "click", "1"}));
    ASSERT_TRUE(spinUntil([&] { return left.clicks() == 1; }));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", QString::number(1920 + 1500), "750", "click", "1"}));
    ASSERT_TRUE(spinUntil([&] { return right.clicks() == 1; }));
    EXPECT_EQ(left.clicks(), 1);
}

// Without a compositor the same check says so: plain Xvfb.
TEST(X11CompositorTest, noneOnAPlainDisplay)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_FALSE(platform::compositorRuns());
}

} // namespace
