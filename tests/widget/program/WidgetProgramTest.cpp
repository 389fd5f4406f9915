#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QProcess>

#include <nlohmann/json.hpp>

#include "ProgramRig.h"
#include "TrayDisplay.h"
#include "TrayHost.h"
#include "tests/support/qt/DesktopTools.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* widgetRole = "NulvaWidget";
constexpr const char* popoverRole = "NulvaPopover";

// The built widget in the rig's folders, its log read as it runs.
class WidgetProcess {
public:
    explicit WidgetProcess(const ProgramRig& rig)
    {
        m_process.setProcessEnvironment(rig.environment());
    }
    ~WidgetProcess() { stop(); }

    void start(const QStringList& arguments)
    {
        m_process.start(QStringLiteral(NULVA_WIDGET_PROGRAM), QStringList{"--log-stderr"} + arguments);
        m_process.waitForStarted(10000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    bool waitForLog(const std::string& text, std::size_t count = 1)
    {
        return spinUntil([&] { return read(), occurrences(text) >= count; }, 60s);
    }
    std::size_t occurrences(const std::string& text) const
    {
        std::size_t found = 0;
        for (auto at = m_log.find(text); at != std::string::npos; at = m_log.find(text, at + 1))
            ++found;
        return found;
    }
    const std::string& log()
    {
        read();
        return m_log;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(10000);
        read();
    }

private:
    void read() { m_log += m_process.readAllStandardError().toStdString(); }

    QProcess m_process;
    std::string m_log;
};

std::filesystem::path snapshotFile(const ProgramRig& rig)
{
    return rig.data() / "QZ7WM4RT2N.studio.quorvale.Nulva" / "widget-snapshot.json";
}

// Nulva and its widget on one desktop (Xvfb, a session bus, a tray host of the test's own, no
// window manager): the snapshot, the reload signal, the click and the drag.
TEST(WidgetProgramTest, TheWidgetFollowsNulvaAndOpensIt)
{
    TrayHost host;
    ASSERT_TRUE(host.start());
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();

    // The widget first: nothing to show yet.
    WidgetProcess widget(rig);
    widget.start({"--family", "medium", "--appearance", "light"});
    ASSERT_TRUE(widget.waitForLog("entry waitingForApp")) << widget.log();
    std::optional<QRect> frame;
    ASSERT_TRUE(spinUntil([&] { return (frame = TrayDisplay::shownWindow(widgetRole)).has_value(); }));
    EXPECT_EQ(frame->size(), QSize(364, 170));
    // Without a window manager the states stand as the widget set them.
    const auto states = TrayDisplay::windowStates(widgetRole);
    for (const char* state : {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR"})
        EXPECT_NE(std::find(states.begin(), states.end(), state), states.end()) << state;
    // Nulva's icon, for whatever lists the window.
    const QString window = xdotoolOutput({"search", "--onlyvisible", "--name", "^Nulva Posture$"}).section('\n', 0, 0);
    const QList<QSize> icons = windowIconSizes(window);
    EXPECT_TRUE(icons.contains(QSize(16, 16)) && icons.contains(QSize(128, 128))) << icons.size() << " pictures";

    // Nulva, started as at login (no popover of its own): its snapshot appears, its signal
    // makes the widget read it at once.
    // The test's event loop runs while waiting, so that the tray host answers.
    rig.startPrimary({"--motion=demo", "--log-stderr", "--launched-at-login"});
    ASSERT_TRUE(spinUntil([&] { return !host.items().empty(); }, 60s)) << "the tray item never registered";
    ASSERT_TRUE(spinUntil([&] { return rig.waitForLog("App UI installed", 1, 0); }, 60s)) << rig.primaryLog();
    ASSERT_TRUE(spinUntil([&] { return std::filesystem::exists(snapshotFile(rig)); }, 30s));
    ASSERT_TRUE(widget.waitForLog("entry ready")) << widget.log();
    std::ifstream file(snapshotFile(rig));
    const auto snapshot = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(snapshot.is_object());
    const std::string scoreText = snapshot.value("scoreText", "");
    EXPECT_NE(widget.log().find("entry ready (" + scoreText + ")"), std::string::npos) << widget.log();

    // The window itself, as the display shows it (square: no compositor runs here).
    spinFor(500ms);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, frame->x(), frame->y(), frame->width(), frame->height())
        .save(QStringLiteral(NULVA_TEST_OUTPUT "/nulva-widget-window.png"));

    // The same file drawn off screen: ready, its score text in the ring, not the message.
    const auto png = std::filesystem::path(NULVA_TEST_OUTPUT) / "nulva-widget-medium.png";
    QProcess render;
    render.setProcessEnvironment(rig.environment());
    render.start(QStringLiteral(NULVA_WIDGET_PROGRAM),
                 {"--render", "medium", QString::fromStdString(png.string()), "--appearance", "light", "--scale", "2"});
    ASSERT_TRUE(render.waitForFinished(60000));
    EXPECT_EQ(render.exitCode(), 0);
    EXPECT_EQ(render.readAllStandardError().indexOf("waiting message"), -1);
    const QImage drawn(QString::fromStdString(png.string()));
    ASSERT_FALSE(drawn.isNull());
    // The ring's track at its bottom (84 across, centred at 58, 69), not the message.
    EXPECT_NE(drawn.pixel(58 * 2, (69 + 37) * 2), qRgb(255, 255, 255));

    // A drag moves the widget, keeps its place, and opens nothing...
    TrayDisplay::drag(frame->center(), frame->center() + QPoint(150, 90));
    std::optional<QRect> moved;
    ASSERT_TRUE(spinUntil([&] {
        moved = TrayDisplay::shownWindow(widgetRole);
        return moved && moved->topLeft() == frame->topLeft() + QPoint(150, 90);
    }, 30s)) << (moved ? moved->x() : -1) << "," << (moved ? moved->y() : -1);
    spinFor(1s);
    EXPECT_FALSE(TrayDisplay::shownWindow(popoverRole));
    EXPECT_EQ(widget.occurrences("nulva://open handed"), 0u);
    std::ifstream placementFile(rig.config() / "studio.quorvale.Nulva.Widget" / "placement.json");
    const auto placement = nlohmann::json::parse(placementFile, nullptr, false);
    EXPECT_EQ(placement["medium"]["x"], moved->x()) << placement.dump();

    // ...a click opens Nulva's popover.
    TrayDisplay::click(moved->center(), 1);
    std::optional<QRect> popover;
    ASSERT_TRUE(spinUntil([&] { return (popover = TrayDisplay::shownWindow(popoverRole)).has_value(); }, 30s))
        << widget.log() << rig.primaryLog();
    EXPECT_EQ(popover->width(), 360);
    ASSERT_TRUE(widget.waitForLog("nulva://open handed to the running Nulva"));

    // Nulva quits: the file goes, and its last signal turns the widget to the waiting message.
    const auto stopped = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(stopped.crashed) << rig.primaryLog();
    EXPECT_FALSE(std::filesystem::exists(snapshotFile(rig)));
    ASSERT_TRUE(widget.waitForLog("entry waitingForApp", 2)) << widget.log();

    // With no Nulva and no handler of the scheme, a click is told and nothing breaks.
    TrayDisplay::click(moved->center(), 1);
    ASSERT_TRUE(spinUntil([&] { return widget.log().find("nulva://open handed to the desktop") != std::string::npos
                                       || widget.log().find("no handler for nulva://open") != std::string::npos; },
                          30s))
        << widget.log();
    spinFor(1s);
    EXPECT_TRUE(widget.running());
    widget.stop();
}

// Nulva killed (-9) leaves its last snapshot behind, but the bus drops its name: the widget
// waits for it as after a clean quit, and one started meanwhile never shows that snapshot. A
// kept place that no screen shows is brought back onto the screen, the file keeping it.
TEST(WidgetProgramTest, AKilledNulvaLeavesTheWidgetWaiting)
{
    TrayHost host;
    ASSERT_TRUE(host.start());
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    const auto placementFolder = rig.config() / "studio.quorvale.Nulva.Widget";
    std::filesystem::create_directories(placementFolder);
    std::ofstream(placementFolder / "placement.json") << R"({"medium": {"x": 5000, "y": 3000}})";
    // Left by a widget killed as it kept its place (pid_max + 1: a pid no process has).
    std::ifstream pidMax("/proc/sys/kernel/pid_max");
    long largestPid = 4194304;
    pidMax >> largestPid;
    const auto unfinished = placementFolder / (".placement.json.tmp-" + std::to_string(largestPid + 1) + "-0-1");
    std::ofstream(unfinished) << "{";

    rig.startPrimary({"--motion=demo", "--log-stderr", "--launched-at-login"});
    ASSERT_TRUE(spinUntil([&] { return rig.waitForLog("App UI installed", 1, 0); }, 60s)) << rig.primaryLog();
    ASSERT_TRUE(spinUntil([&] { return std::filesystem::exists(snapshotFile(rig)); }, 30s));

    WidgetProcess widget(rig);
    widget.start({"--family", "medium", "--appearance", "light"});
    ASSERT_TRUE(widget.waitForLog("entry ready")) << widget.log();
    std::optional<QRect> frame;
    ASSERT_TRUE(spinUntil([&] { return (frame = TrayDisplay::shownWindow(widgetRole)).has_value(); }));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(frame->topLeft(), screen.bottomRight() + QPoint(1, 1) - QPoint(364, 170))
        << frame->x() << "," << frame->y() << widget.log();
    std::ifstream placementFile(placementFolder / "placement.json");
    EXPECT_EQ(nlohmann::json::parse(placementFile, nullptr, false)["medium"]["x"], 5000);
    EXPECT_FALSE(std::filesystem::exists(unfinished));

    rig.stopPrimary(SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(snapshotFile(rig))) << "a killed Nulva leaves its snapshot";
    ASSERT_TRUE(widget.waitForLog("entry waitingForApp (Nulva is not running)")) << widget.log();
    spinFor(500ms);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, frame->x(), frame->y(), frame->width(), frame->height())
        .save(QStringLiteral(NULVA_TEST_OUTPUT "/nulva-widget-after-kill.png"));

    WidgetProcess later(rig);
    later.start({"--family", "small", "--appearance", "light"});
    ASSERT_TRUE(later.waitForLog("entry waitingForApp (Nulva is not running)")) << later.log();
    EXPECT_EQ(later.occurrences("entry ready"), 0u) << later.log();
    later.stop();
    widget.stop();
}

// Qt takes its own options (-platform, -style, -reverse, ...) from the arguments an application
// is built from, and a bad one aborted the widget. They are ours alone: as options they are
// refused with the usage, also past "--" (the widget takes no links), and where an option takes a
// value they are that value.
TEST(WidgetProgramTest, QtsOwnOptionsAreRefusedOrTakenAsValuesNeverByQt)
{
    ProgramRig rig;
    const QString widget = QStringLiteral(NULVA_WIDGET_PROGRAM);
    for (const QStringList& options : ProgramRig::qtOptions()) {
        SCOPED_TRACE(options.join(' ').toStdString());
        for (const QStringList& arguments : {options, QStringList{"--family", "small", "--"} + options}) {
            const auto refused = rig.runTool(widget, arguments, 60000, rig.data());
            EXPECT_FALSE(refused.crashed) << refused.err;
            EXPECT_EQ(refused.status, 2) << refused.err;
            EXPECT_NE(refused.err.find("unknown option"), std::string::npos) << refused.err;
            EXPECT_NE(refused.err.find("Usage:"), std::string::npos) << refused.err;
        }
    }
    for (const QString& file : {QStringLiteral("-platform"), QStringLiteral("-reverse")}) {
        const auto drawn = rig.runTool(widget, {"--render", "small", file, "--appearance=light"}, 60000, rig.data());
        EXPECT_FALSE(drawn.crashed) << drawn.err;
        EXPECT_EQ(drawn.status, 0) << drawn.err;
        EXPECT_FALSE(QImage(QString::fromStdString((rig.data() / file.toStdString()).string())).isNull())
            << file.toStdString();
    }
    // Qt's environment still applies to the window: its platform is the one QT_QPA_PLATFORM names.
    rig.setEnvironment("QT_QPA_PLATFORM", "nosuch");
    const auto misplaced = rig.runTool(widget, {"--family", "small"}, 60000, rig.data());
    EXPECT_NE(misplaced.err.find("Qt platform plugin \"nosuch\""), std::string::npos) << misplaced.err;
}

// With a compositor the window is rounded: its corner shows what lies behind it.
TEST(WidgetCompositorTest, RoundedWhereACompositorRuns)
{
    ASSERT_TRUE(TrayDisplay::selectionOwned("_NET_WM_CM_S0")) << "runs with a compositor";
    ProgramRig rig;
    WidgetProcess widget(rig);
    widget.start({"--family", "small", "--appearance", "light"});
    ASSERT_TRUE(widget.waitForLog("widget shown")) << widget.log();
    std::optional<QRect> frame;
    ASSERT_TRUE(spinUntil([&] { return (frame = TrayDisplay::shownWindow(widgetRole)).has_value(); }));
    spinFor(1s);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, frame->x(), frame->y(), frame->width(), frame->height())
                            .toImage();
    shot.save(QStringLiteral(NULVA_TEST_OUTPUT "/nulva-widget-composited.png"));
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(shot.pixel(shot.width() / 2, 3) & 0xFFFFFF, white & 0xFFFFFF);
    EXPECT_NE(shot.pixel(1, 1) & 0xFFFFFF, white & 0xFFFFFF);
    EXPECT_NE(shot.pixel(shot.width() - 2, shot.height() - 2) & 0xFFFFFF, white & 0xFFFFFF);
}

// The settings portal holds its answers (the launcher's held mode): the window shows at once in
// the default look and takes the portal's dark look when the answer comes.
TEST(WidgetHeldPortalTest, TheWindowShowsWhileThePortalHoldsAndTakesItsLookWhenItAnswers)
{
    if (!qgetenv("NULVA_HELD").contains("portal"))
        GTEST_SKIP() << "needs the launcher's held mode with the stand-in portal";
    const auto control = [](const char* method, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/nulva/test/Held"),
            QStringLiteral("org.nulva.test.Held"), QString::fromLatin1(method));
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
    };
    const QDBusMessage set = control("Set", {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                             QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)))});
    ASSERT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();

    ProgramRig rig;
    WidgetProcess widget(rig);
    widget.start({"--family", "small"});
    ASSERT_TRUE(widget.waitForLog("widget shown")) << widget.log();
    std::optional<QRect> frame;
    ASSERT_TRUE(spinUntil([&] { return (frame = TrayDisplay::shownWindow(widgetRole)).has_value(); }));
    ASSERT_GT(control("Held").arguments().value(0).toUInt(), 0u) << "the widget asked the portal, which holds";
    const auto middleLightness = [&] {
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, frame->x(), frame->y(), frame->width(), frame->height())
                                .toImage();
        return QColor(shot.pixel(shot.width() / 2, 3)).lightness();
    };
    ASSERT_TRUE(spinUntil([&] { return middleLightness() > 160; })) << "light while the portal holds";

    ASSERT_EQ(control("Release").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(spinUntil([&] { return middleLightness() < 96; }, 30s)) << "dark once the portal answers";
    widget.stop();
}

} // namespace
} // namespace nulva::test
