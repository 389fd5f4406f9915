#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <nlohmann/json.hpp>

#include "ProgramRig.h"
#include "TrayDisplay.h"
#include "TrayHost.h"
#include "tests/support/qt/SpinUntil.h"

namespace {

using namespace std::chrono_literals;
using nulva::test::ProgramRig;
using nulva::test::spinFor;
using nulva::test::spinUntil;
using nulva::test::TrayHost;
namespace TrayReader = nulva::test::TrayReader;
namespace TrayDisplay = nulva::test::TrayDisplay;

constexpr const char* popoverRole = "NulvaPopover";

std::string english(const std::string& key)
{
    static const nlohmann::json table = [] {
        std::ifstream file(NULVA_STRINGS_EN);
        return nlohmann::json::parse(file, nullptr, false);
    }();
    if (table.is_object() && table.contains(key) && table[key].is_string())
        return table[key].get<std::string>();
    return key;
}

// The English status lines up to their first placeholder.
std::vector<std::string> statusLinePrefixes()
{
    std::vector<std::string> prefixes;
    for (const char* key : {"status.away", "status.drifting %lld", "status.exercising", "status.learning",
                            "status.needsPermission", "status.notConnected", "status.paused",
                            "status.pausedUntil %@", "status.slouching", "status.slouchingFor %lld",
                            "status.unsupported", "status.upright"}) {
        const std::string text = english(key);
        prefixes.push_back(text.substr(0, text.find('%')));
    }
    return prefixes;
}

QString artefact(const char* name)
{
    return QStringLiteral(NULVA_TRAY_ARTEFACTS "/") + QLatin1String(name);
}

class StatusNotifierTrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt decides between StatusNotifierItem and XEmbed once, at Nulva's first tray icon.
        ASSERT_TRUE(m_host.start());
        m_rig.seedOnboardedAndCalibrated();
    }

    bool waitForItem()
    {
        return spinUntil([&] { return !m_host.items().empty(); }, 60s);
    }

    std::optional<QRect> popover() const { return TrayDisplay::shownWindow(popoverRole); }

    TrayHost m_host;
    ProgramRig m_rig;
};

TEST_F(StatusNotifierTrayTest, theItemShowsTheHeadOpensThePopoverAndOutlivesARestartedHost)
{
    m_rig.startPrimary();
    ASSERT_TRUE(waitForItem()) << "the item never registered";
    const TrayHost::Item item = m_host.items().front();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    // A launch reveals the popover. The host tells no icon position and nobody has clicked:
    // it hangs from the fallback corner, top right on a display without a panel.
    std::optional<QRect> frame;
    ASSERT_TRUE(spinUntil([&] { return (frame = popover()).has_value(); })) << "no launch reveal";
    EXPECT_EQ(frame->width(), 360);
    EXPECT_EQ(frame->right(), screen.right());
    EXPECT_EQ(frame->top(), screen.top() + 1 + 4);

    // The tooltip is the status line; the demo wearer soon sits upright, tracked.
    std::string tip;
    const auto readTip = [&] {
        const auto text = TrayReader::toolTip(item);
        tip = text ? (text->first + QLatin1Char('\n') + text->second).toStdString() : std::string();
        return text.has_value();
    };
    ASSERT_TRUE(spinUntil(readTip)) << "no ToolTip";
    bool isStatusLine = false;
    for (const std::string& prefix : statusLinePrefixes())
        isStatusLine = isStatusLine || (!prefix.empty() && tip.rfind(prefix, 0) == 0);
    EXPECT_TRUE(isStatusLine) << tip;
    const std::string upright = english("status.upright");
    ASSERT_TRUE(spinUntil([&] { return readTip() && tip.rfind(upright, 0) == 0; }, 30s)) << tip;

    // The picture: the head on its disc inside the ring, on a transparent square.
    QImage icon;
    ASSERT_TRUE(spinUntil([&] {
        icon = TrayReader::iconPixmap(item);
        return !icon.isNull();
    })) << "no IconPixmap";
    icon.save(artefact("tray-icon.png"));
    const int w = icon.width();
    const int h = icon.height();
    ASSERT_GE(std::min(w, h), 22);
    // In points of the 28-point picture, from its centre: the ring's middle 12.375 out is
    // opaque all round (the disc under it), the corners beyond the disc are clear.
    const double point = w / 28.0;
    const auto at = [&](double radius, double degrees) {
        const double angle = degrees * M_PI / 180;
        return icon.pixel(std::clamp(int(std::lround(w / 2.0 + radius * point * std::sin(angle))), 0, w - 1),
                          std::clamp(int(std::lround(h / 2.0 - radius * point * std::cos(angle))), 0, h - 1));
    };
    int clearRing = 0;
    for (int degrees = 0; degrees < 360; degrees += 15)
        clearRing += qAlpha(at(12.375, degrees)) < 250;
    EXPECT_EQ(clearRing, 0) << "the ring has gaps";
    EXPECT_EQ(qAlpha(at(0, 0)), 255) << "the disc";
    for (const int corner : {45, 135, 225, 315})
        EXPECT_EQ(qAlpha(at(19, corner)), 0) << "outside the disc at " << corner;
    const std::optional<QVariant> status = TrayReader::property(item, QStringLiteral("Status"));
    EXPECT_EQ(status.value_or(QVariant()).toString(), QStringLiteral("Active"));
    EXPECT_FALSE(TrayReader::property(item, QStringLiteral("ItemIsMenu")).value_or(true).toBool())
        << "a left click must reach Nulva, not open the menu";

    // A left click closes the popover, the next opens it under the click, the next closes it.
    TrayReader::call(item, QStringLiteral("Activate"), {0, 0});
    ASSERT_TRUE(spinUntil([&] { return !popover().has_value(); })) << "Activate left the popover open";
    TrayReader::call(item, QStringLiteral("Activate"), {0, 0});
    ASSERT_TRUE(spinUntil([&] { return popover().has_value(); })) << "Activate opened no popover";
    TrayReader::call(item, QStringLiteral("Activate"), {0, 0});
    ASSERT_TRUE(spinUntil([&] { return !popover().has_value(); })) << "a third Activate left it open";

    // A URL reveals it hanging from where the tray was last clicked (the pointer: the host
    // tells no icon position).
    const ProgramRig::Result opened = m_rig.run({QStringLiteral("nulva://open")});
    EXPECT_EQ(opened.status, 0) << opened.err;
    ASSERT_TRUE(spinUntil([&] { return popover().has_value(); })) << "nulva://open revealed nothing";
    spinFor(500ms);
    frame = popover();
    ASSERT_TRUE(frame.has_value());
    QGuiApplication::primaryScreen()->grabWindow(0).save(artefact("popover.png"));
    EXPECT_EQ(frame->width(), 360);
    EXPECT_GT(frame->height(), 0);
    EXPECT_TRUE(screen.contains(*frame)) << "popover outside the screen";
    const QPoint click = TrayDisplay::pointer();
    EXPECT_NEAR(frame->center().x(), click.x(), 1);
    EXPECT_EQ(frame->top(), std::min(click.y() + 12 + 4, screen.bottom() + 1 - frame->height()))
        << "below the clicked spot, unless that leaves the screen";

    // The exported quick menu, read as hosts read it: the whole menu, with no AboutToShow
    // first. Reading is not showing: the popover stays.
    const auto menu = TrayReader::menuLayout(item);
    ASSERT_TRUE(menu.has_value()) << "no dbusmenu";
    std::vector<std::string> labels;
    for (const auto& node : menu->children)
        labels.push_back(node.type == QLatin1String("separator") ? "-" : node.label.toStdString());
    const std::vector<std::string> expected = {english("quickMenu.calibrate"), english("footer.pause"),
                                               english("quickMenu.break"), "-", english("quickMenu.settings"),
                                               english("footer.quit")};
    EXPECT_EQ(labels, expected);
    if (labels.size() == expected.size()) {
        const auto& pause = menu->children[1];
        EXPECT_TRUE(pause.submenu);
        std::vector<std::string> lengths;
        for (const auto& node : pause.children)
            lengths.push_back(node.label.toStdString());
        EXPECT_EQ(lengths, (std::vector<std::string>{english("pause.thirtyMinutes"), english("pause.oneHour"),
                                                     english("pause.untilTomorrow")}));
    }
    spinFor(300ms);
    EXPECT_TRUE(popover().has_value()) << "reading the layout closed the popover";
    // A host that asks the item to show its menu gets Nulva's pop-up, and the popover makes way.
    TrayReader::call(item, QStringLiteral("ContextMenu"), {0, 0});
    EXPECT_TRUE(spinUntil([&] { return TrayDisplay::shownPopUp("nulva").has_value(); })) << "no pop-up";
    EXPECT_TRUE(spinUntil([&] { return !popover().has_value(); })) << "the menu opened over the popover";
    // The menu takes the keyboard a moment after it shows: Escape until it goes.
    EXPECT_TRUE(spinUntil([&] {
        if (!TrayDisplay::shownPopUp("nulva").has_value())
            return true;
        TrayDisplay::pressEscape();
        spinFor(300ms);
        return !TrayDisplay::shownPopUp("nulva").has_value();
    })) << "the pop-up stayed";

    // A tray host that restarts gets the item back.
    m_host.stop();
    spinFor(500ms);
    const int before = m_host.registrations();
    ASSERT_TRUE(m_host.start());
    ASSERT_TRUE(spinUntil([&] { return m_host.registrations() > before && !m_host.items().empty(); }))
        << "the item did not come back to the restarted host";
    const TrayHost::Item again = m_host.items().front();
    EXPECT_FALSE(TrayReader::iconPixmap(again).isNull());

    // SIGTERM ends Nulva the orderly way; the host's calls meanwhile do no harm.
    ::kill(pid_t(m_rig.primaryPid()), SIGTERM);
    for (const char* method : {"Activate", "ContextMenu", "SecondaryActivate"}) {
        QDBusMessage message = QDBusMessage::createMethodCall(again.service, again.path,
                                                              QStringLiteral("org.kde.StatusNotifierItem"),
                                                              QLatin1String(method));
        message << 0 << 0;
        QDBusConnection::sessionBus().send(message);
    }
    QDBusMessage scroll = QDBusMessage::createMethodCall(again.service, again.path,
                                                         QStringLiteral("org.kde.StatusNotifierItem"),
                                                         QStringLiteral("Scroll"));
    scroll << 3 << QStringLiteral("vertical");
    QDBusConnection::sessionBus().send(scroll);
    // Signal 0 sends nothing: the rig only waits for the end.
    const ProgramRig::Result ended = m_rig.stopPrimary(0);
    EXPECT_FALSE(ended.crashed) << m_rig.primaryLog();
    EXPECT_EQ(ended.status, 0) << m_rig.primaryLog();
    EXPECT_TRUE(spinUntil([&] { return m_host.items().empty(); })) << "the item stayed registered";
}

// An XEmbed tray: Debian's trayer at the top right of the screen, no StatusNotifierWatcher.
// After the test above, whose pointer it moves. Activate shows the real home page; its today strip, the last card, opens the statistics.
TEST_F(StatusNotifierTrayTest, theHomePageOpensTheStatisticsFromItsTodayStrip)
{
    m_rig.startPrimary();
    ASSERT_TRUE(waitForItem()) << "the item never registered";
    const TrayHost::Item item = m_host.items().front();
    ASSERT_TRUE(spinUntil([&] { return popover().has_value(); })) << "no launch reveal";
    TrayReader::call(item, QStringLiteral("Activate"), {0, 0});
    ASSERT_TRUE(spinUntil([&] { return !popover().has_value(); }));
    TrayReader::call(item, QStringLiteral("Activate"), {0, 0});
    ASSERT_TRUE(spinUntil([&] { return popover().has_value(); })) << "Activate opened no popover";
    EXPECT_TRUE(m_rig.waitForLog("popover shows popover.page.home")) << m_rig.primaryLog();
    spinFor(500ms);
    // On a busy machine the frame may be read again while the window is being mapped.
    std::optional<QRect> frame;
    ASSERT_TRUE(spinUntil([&] { return (frame = popover()).has_value(); })) << "the popover went after it showed";
    QGuiApplication::primaryScreen()->grabWindow(0).copy(*frame).save(artefact("popover-home.png"));
    // The strip ends 16 above the page's bottom and is 72 high.
    TrayDisplay::click(QPoint(frame->center().x(), frame->bottom() - 16 - 30), 1);
    EXPECT_TRUE(m_rig.waitForLog("popover shows popover.page.stats")) << "popover.today opened no statistics";
    spinFor(500ms);
    if (const std::optional<QRect> stats = popover())
        QGuiApplication::primaryScreen()->grabWindow(0).copy(*stats).save(artefact("popover-stats.png"));
}

TEST(XEmbedTrayTest, theIconDocksAndThePopoverAndTheMenuHangBelowIt)
{
    QProcess tray;
    tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                          QStringLiteral("right"), QStringLiteral("--widthtype"),
                                          QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("28"),
                                          QStringLiteral("--SetDockType"), QStringLiteral("false"),
                                          QStringLiteral("--SetPartialStrut"), QStringLiteral("false")});
    ASSERT_TRUE(tray.waitForStarted(10000)) << "trayer is needed (Debian package trayer)";
    ASSERT_TRUE(spinUntil([] { return TrayDisplay::selectionOwned("_NET_SYSTEM_TRAY_S0"); }));

    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.startPrimary();
    std::optional<QRect> icon;
    ASSERT_TRUE(spinUntil([&] { return (icon = TrayDisplay::embeddedWindow("nulva")).has_value(); }, 60s))
        << "the icon never docked";
    spinFor(500ms);
    icon = TrayDisplay::embeddedWindow("nulva");
    ASSERT_TRUE(icon.has_value());

    // The launch reveal hangs the popover 4 below the icon, centred on it but inside the
    // screen. A click closes it, the next opens it there again, the next closes it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto underTheIcon = [&](const std::optional<QRect>& shown) {
        return shown && shown->width() == 360 && shown->top() == icon->top() + icon->height() + 4
            && shown->left() == std::clamp(icon->center().x() - 180, 0, screen.width() - 360);
    };
    std::optional<QRect> frame;
    ASSERT_TRUE(spinUntil([&] { return underTheIcon(frame = TrayDisplay::shownWindow(popoverRole)); }))
        << "no launch reveal under the icon at " << icon->x() << "," << icon->y() << " "
        << (frame ? frame->x() : -1) << "," << (frame ? frame->y() : -1);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, screen.right() - 479, 0, 480, frame->bottom() + 8)
        .save(artefact("tray-xembed.png"));
    // Clicks further apart than a double click (which does nothing).
    const auto clickIcon = [&](int button) {
        spinFor(600ms);
        TrayDisplay::click(icon->center(), button);
    };
    clickIcon(1);
    ASSERT_TRUE(spinUntil([&] { return !TrayDisplay::shownWindow(popoverRole).has_value(); }));
    clickIcon(1);
    ASSERT_TRUE(spinUntil([&] { return underTheIcon(TrayDisplay::shownWindow(popoverRole)); }));
    clickIcon(1);
    ASSERT_TRUE(spinUntil([&] { return !TrayDisplay::shownWindow(popoverRole).has_value(); }));

    // A right click pops the quick menu up 4 below the icon (moved left to fit the screen).
    clickIcon(3);
    std::optional<QRect> menu;
    ASSERT_TRUE(spinUntil([&] { return (menu = TrayDisplay::shownPopUp("nulva")).has_value(); })) << "no menu";
    EXPECT_EQ(menu->top(), icon->top() + icon->height() + 4);
    EXPECT_EQ(menu->left(), std::min(icon->left(), screen.width() - menu->width()));
    EXPECT_FALSE(TrayDisplay::shownWindow(popoverRole).has_value());
    TrayDisplay::pressEscape();
    EXPECT_TRUE(spinUntil([&] { return !TrayDisplay::shownPopUp("nulva").has_value(); }));

    const ProgramRig::Result ended = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(ended.crashed) << rig.primaryLog();
    EXPECT_EQ(ended.status, 0) << rig.primaryLog();
    EXPECT_FALSE(TrayDisplay::embeddedWindow("nulva").has_value());
    tray.terminate();
    tray.waitForFinished(5000);
}

// A desktop without a tray (GNOME's default): the program must not be invisible. The first
// launch, a link, a second start all open the popover at the corner where a tray would be, an
// ordinary window that closes on Escape and when another window takes the focus.
TEST(NoTrayTest, withoutATrayThePopoverOpensAtTheCornerAndClosesAsFromATray)
{
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.kde.StatusNotifierWatcher")));
    ASSERT_FALSE(TrayDisplay::selectionOwned("_NET_SYSTEM_TRAY_S0"));
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("No system tray found: the popover opens at the corner of the screen"))
        << rig.primaryLog();

    // The launch reveal, top right on a display without a panel.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::optional<QRect> frame;
    ASSERT_TRUE(spinUntil([&] { return (frame = TrayDisplay::shownWindow(popoverRole)).has_value(); }, 60s))
        << "no launch reveal without a tray\n" << rig.primaryLog();
    EXPECT_EQ(frame->width(), 360);
    EXPECT_EQ(frame->right(), screen.right());
    EXPECT_EQ(frame->top(), screen.top() + 1 + 4);
    spinFor(500ms);
    QGuiApplication::primaryScreen()->grabWindow(0).save(artefact("popover-no-tray.png"));

    TrayDisplay::pressEscape();
    ASSERT_TRUE(spinUntil([&] { return !TrayDisplay::shownWindow(popoverRole).has_value(); })) << "Escape";

    const ProgramRig::Result opened = rig.run({QStringLiteral("nulva://open")});
    EXPECT_EQ(opened.status, 0) << opened.err;
    ASSERT_TRUE(spinUntil([&] { return TrayDisplay::shownWindow(popoverRole).has_value(); })) << "nulva://open";
    // A revealed popover is held open while it follows the anchor (2.5 s), then is transient.
    spinFor(3500ms);
    {
        // Another program's window takes the focus, as a click on it would.
        QWindow other;
        other.setGeometry(screen.left() + 50, screen.bottom() - 250, 200, 200);
        other.show();
        other.requestActivate();
        ASSERT_TRUE(spinUntil([&] { return !TrayDisplay::shownWindow(popoverRole).has_value(); })) << "focus elsewhere";
    }

    // A second start, as the desktop entry makes one.
    const ProgramRig::Result again = rig.run({});
    EXPECT_EQ(again.status, 0) << again.err;
    ASSERT_TRUE(spinUntil([&] { return TrayDisplay::shownWindow(popoverRole).has_value(); })) << "a second start";
    spinFor(500ms);
    TrayDisplay::pressEscape();
    ASSERT_TRUE(spinUntil([&] { return !TrayDisplay::shownWindow(popoverRole).has_value(); }));

    const ProgramRig::Result ended = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(ended.crashed) << rig.primaryLog();
    EXPECT_EQ(ended.status, 0) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("No system tray found"), 1u) << "told once";
}

} // namespace
