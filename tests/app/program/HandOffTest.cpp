#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <nlohmann/json.hpp>

#include "ProgramRig.h"
#include "tests/support/qt/SpinUntil.h"
#include "widget/views/WidgetOpener.h"

namespace nulva::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* serviceName = "studio.quorvale.Nulva";

bool isRunning()
{
    const auto reply = QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName);
    return reply.isValid() && reply.value();
}

nlohmann::json defaultsOf(const ProgramRig& rig)
{
    return nlohmann::json::parse(rig.defaultsText(), nullptr, false);
}

class HandOffTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under a private session bus";
        ASSERT_FALSE(isRunning());
    }
    // An instance the test started indirectly must not outlive it, also when it failed.
    void TearDown() override
    {
        if (spinUntil([] { return !isRunning(); }, 10s))
            return;
        const auto pid = QDBusConnection::sessionBus().interface()->servicePid(serviceName);
        if (!pid.isValid())
            return;
        ::kill(pid_t(pid.value()), SIGTERM);
        if (!spinUntil([&] { return ::kill(pid_t(pid.value()), 0) != 0; }, 30s))
            ::kill(pid_t(pid.value()), SIGKILL);
    }
};

TEST_F(HandOffTest, LaterStartsHandTheirLinksToThePrimaryAndLeave)
{
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    // Its own link is routed once launched.
    rig.startPrimary({"--motion=demo", "--log-stderr", "mailto:someone@example.org"});
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    EXPECT_TRUE(rig.waitForLog("Ignored a link Nulva does not own: mailto")) << rig.primaryLog();

    const auto web = rig.run({"https://example.org/x"});
    EXPECT_EQ(web.status, 0) << web.err;
    EXPECT_TRUE(rig.waitForLog("Ignored a link Nulva does not own: https")) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("example.org"), 0u) << "only the scheme is logged";

    EXPECT_EQ(rig.run({"nulva://open"}).status, 0);
    EXPECT_TRUE(rig.waitForLog("link handed over", 2));
    // The desktop widget's click reaches it through the same interface, without the desktop.
    WidgetOpener opener;
    bool toDesktop = false;
    opener.openWithDesktop = [&](const char*) { return toDesktop = true; };
    opener.open();
    EXPECT_TRUE(spinUntil([&] { return rig.waitForLog("link handed over", 3, 100); }, 60s)) << rig.primaryLog();
    EXPECT_FALSE(toDesktop);
    EXPECT_EQ(rig.run({}).status, 0);
    EXPECT_TRUE(rig.waitForLog("reopen handed over"));
    // A start at login hands nothing over.
    EXPECT_EQ(rig.run({"--launched-at-login"}).status, 0);

    const auto stopped = rig.stopPrimary(SIGTERM);
    EXPECT_EQ(stopped.status, 0);
    EXPECT_FALSE(stopped.crashed);
    EXPECT_EQ(rig.logCount("reopen handed over"), 1u);
    EXPECT_EQ(rig.logCount("launched"), 1u) << "the later starts never launched";
}

TEST_F(HandOffTest, IntentsAnswerThroughTheRunningInstance)
{
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();

    const auto paused = rig.run({"intent", "pause", "--length", "thirtyMinutes"});
    EXPECT_EQ(paused.status, 0) << paused.err;
    EXPECT_EQ(paused.out, "Nulva is paused: 30 minutes.\n");
    ASSERT_TRUE(spinUntil([&] { return defaultsOf(rig).contains("nulva.pausedUntil"); }, 60s));
    const std::string stored = rig.defaultsText();

    const auto bogus = rig.run({"intent", "pause", "--length", "fortnight"});
    EXPECT_EQ(bogus.status, 64);
    EXPECT_NE(bogus.err.find("usage:"), std::string::npos);
    EXPECT_EQ(rig.run({"intent", "snooze"}).status, 64);
    // On the bus the length is checked before anything waits or changes.
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, "/studio/quorvale/Nulva",
                                                       "studio.quorvale.Nulva.Intents", "Pause");
    call << QStringLiteral("fortnight");
    const QDBusMessage refused = QDBusConnection::sessionBus().call(call);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(rig.defaultsText(), stored) << "nothing changed";

    const auto today = rig.run({"intent", "today", "--json"});
    EXPECT_EQ(today.status, 0) << today.err;
    const auto answer = nlohmann::json::parse(today.out, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << today.out;
    EXPECT_TRUE(answer["value"].is_number_integer());
    EXPECT_TRUE(answer["dialog"].is_string());

    const auto resumed = rig.run({"intent", "resume"});
    EXPECT_EQ(resumed.status, 0);
    EXPECT_EQ(resumed.out, "Nulva is watching your posture again.\n");
    EXPECT_EQ(rig.run({"intent", "calibrate"}).status, 0);
    EXPECT_EQ(rig.run({"intent", "start-neck-break"}).status, 0);

    EXPECT_EQ(rig.stopPrimary(SIGTERM).status, 0);
}

// The intent's own start of Nulva finds onboarding done (it cannot do onboarding for the user)
// and answers; the instance it started runs on until told to stop, with the options given
// before "intent" (the demo's desktop entry starts the demo).
TEST_F(HandOffTest, WithoutAPrimaryAnIntentStartsOneAndIsAnswered)
{
    ProgramRig rig;
    rig.seedDefaults({{"nulva.onboardingCompleted", true}});
    const auto today = rig.run({"--motion=demo", "intent", "today"});
    EXPECT_EQ(today.status, 0) << today.err;
    EXPECT_EQ(today.out.substr(0, 2), "0\n") << today.out;

    ASSERT_TRUE(isRunning());
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(serviceName);
    ASSERT_TRUE(pid.isValid());
    std::string commandLine = readFile("/proc/" + std::to_string(pid.value()) + "/cmdline");
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    EXPECT_EQ(commandLine.substr(commandLine.find(' ') + 1), "--motion=demo ");
    ::kill(pid_t(pid.value()), SIGTERM);
    EXPECT_TRUE(spinUntil([] { return !isRunning(); }, 60s));
    EXPECT_TRUE(spinUntil([&] { return ::kill(pid_t(pid.value()), 0) != 0; }, 60s));
    EXPECT_EQ(defaultsOf(rig).value("nulva.onboardingCompleted", false), true);
}

// Anyone on the bus can call as fast as they like: a flood of hand-offs is counted, not
// written line by line into the journal.
TEST_F(HandOffTest, AFloodOfHandOffsIsCountedNotLogged)
{
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto call = [](const char* method) {
        return QDBusMessage::createMethodCall(serviceName, "/studio/quorvale/Nulva", "studio.quorvale.Nulva.Application",
                                              QLatin1String(method));
    };
    for (int i = 0; i < 300; ++i) {
        QDBusMessage link = call("OpenURL");
        link << QStringLiteral("flood:%1").arg(i);
        bus.send(link);
        bus.send(call("Reopen"));
    }
    // Answered after all the others: one sender's calls arrive in order.
    EXPECT_EQ(bus.call(call("Reopen")).type(), QDBusMessage::ReplyMessage);
    rig.letRun(500);
    EXPECT_EQ(rig.logCount("link handed over"), 5u) << rig.primaryLog().substr(0, 2000);
    EXPECT_EQ(rig.logCount("reopen handed over"), 5u);
    EXPECT_EQ(rig.logCount("Ignored a link Nulva does not own: flood"), 5u);
    EXPECT_EQ(rig.stopPrimary(SIGTERM).status, 0);
}

// With no Nulva on the bus the widget's click goes to the desktop, whose handler of the scheme
// starts one.
TEST_F(HandOffTest, WithoutAPrimaryTheWidgetHandsItsClickToTheDesktop)
{
    WidgetOpener opener;
    std::string handed;
    opener.openWithDesktop = [&](const char* url) {
        handed = url;
        return true;
    };
    opener.open();
    EXPECT_TRUE(spinUntil([&] { return !handed.empty(); }, 60s));
    EXPECT_EQ(handed, "nulva://open");
}

// The name held by a process that answers no hand-off: the later start must not say all went
// well while no Nulva runs.
TEST_F(HandOffTest, AHandOffNobodyTakesIsAFailure)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerService(serviceName));
    ProgramRig rig;
    const auto link = rig.run({"nulva://open"});
    const auto reopen = rig.run({});
    bus.unregisterService(serviceName);
    EXPECT_EQ(link.status, 69) << link.err;
    EXPECT_NE(link.err.find("did not take the hand-off"), std::string::npos) << link.err;
    EXPECT_EQ(reopen.status, 69) << reopen.err;
}

// xdg-open hands a link to the registered handler only where there is a display.
class DesktopHandOffTest : public HandOffTest {};

TEST_F(DesktopHandOffTest, XdgOpenReachesTheRunningPrimary)
{
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    const auto applications = rig.data() / "applications";
    std::filesystem::create_directories(applications);
    {
        std::ifstream source(NULVA_DESKTOP_ENTRY);
        std::ofstream copy(applications / "studio.quorvale.Nulva.desktop");
        std::string line;
        while (std::getline(source, line)) {
            // xdg-open's own reader of Exec lines takes no quoted program.
            if (line.rfind("Exec=nulva ", 0) == 0)
                line = "Exec=" + ProgramRig::program().toStdString() + " " + line.substr(11);
            copy << line << "\n";
        }
    }
    const auto registered = rig.runTool("xdg-mime", {"default", "studio.quorvale.Nulva.desktop", "x-scheme-handler/nulva"});
    ASSERT_EQ(registered.status, 0) << registered.err;

    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    const auto opened = rig.runTool("xdg-open", {"nulva://open"});
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_TRUE(rig.waitForLog("link handed over")) << rig.primaryLog();
    EXPECT_EQ(rig.stopPrimary(SIGTERM).status, 0);
}

TEST(NoSessionBusTest, TheProgramRunsAloneAndTheClientTellsItCannotReachIt)
{
    ProgramRig rig;
    rig.setEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nulva-test-bus");
    rig.seedOnboardedAndCalibrated();
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("no session bus: running alone"), 1u);

    const auto today = rig.run({"intent", "today"});
    EXPECT_EQ(today.status, 69);
    EXPECT_FALSE(today.err.empty());
    EXPECT_EQ(rig.stopPrimary(SIGTERM).status, 0);
}

// Qt's X11 plugin aborted without a display (status 134, its message blaming the installation).
// Both programs say why in one line of their own and end with their status for it, having
// claimed and written nothing.
TEST(NoDisplayTest, BothProgramsSayWhyInOneLineAndWriteNothing)
{
    struct Case {
        const char* name;
        std::optional<QString> display;
        std::optional<QString> wayland;
        std::string said;
    };
    const Case cases[] = {
        {"an unreachable display", ":79", std::nullopt, "cannot open the display \":79\""},
        {"no display at all", std::nullopt, std::nullopt, "DISPLAY is not set"},
        {"a Wayland display alone", std::nullopt, "wayland-0", "a Wayland display alone is not enough"},
    };
    struct Program {
        QString path;
        QStringList arguments;
        std::string prefix;
    };
    const Program programs[] = {
        {ProgramRig::program(), {"--motion=demo"}, "nulva: "},
        {QStringLiteral(NULVA_WIDGET_PROGRAM), {"--family", "small"}, "nulva-widget: "},
    };
    for (const Case& display : cases) {
        for (const Program& program : programs) {
            SCOPED_TRACE(program.prefix + display.name);
            ProgramRig rig;
            rig.unsetEnvironment("QT_QPA_PLATFORM");
            rig.unsetEnvironment("DISPLAY");
            rig.unsetEnvironment("WAYLAND_DISPLAY");
            if (display.display)
                rig.setEnvironment("DISPLAY", *display.display);
            if (display.wayland)
                rig.setEnvironment("WAYLAND_DISPLAY", *display.wayland);
            const auto ended = rig.runTool(program.path, program.arguments, 30000);
            EXPECT_FALSE(ended.crashed) << ended.err;
            EXPECT_EQ(ended.status, 78) << ended.err;
            EXPECT_EQ(ended.err.rfind(program.prefix, 0), 0u) << ended.err;
            EXPECT_NE(ended.err.find(display.said), std::string::npos) << ended.err;
            EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << ended.err;
            EXPECT_TRUE(ended.out.empty()) << ended.out;
            for (const auto& folder : {rig.config(), rig.data(), rig.config().parent_path() / "home"})
                EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
            EXPECT_FALSE(isRunning());
        }
    }
}

// An intent with no Nulva running started one that could not show anything and waited out its
// start limit for it. It tells why at once instead.
TEST_F(HandOffTest, WithoutADisplayAnIntentSaysWhyNulvaCannotStart)
{
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.unsetEnvironment("QT_QPA_PLATFORM");
    rig.unsetEnvironment("DISPLAY");
    rig.unsetEnvironment("WAYLAND_DISPLAY");
    // Well under the start limit of 10 s: a wait for a Nulva that never comes would not end in it.
    const auto today = rig.run({"intent", "today"}, 6000);
    EXPECT_FALSE(today.crashed) << today.err;
    EXPECT_EQ(today.status, 69) << today.err;
    EXPECT_NE(today.err.find("DISPLAY is not set"), std::string::npos) << today.err;
    EXPECT_NE(today.err.find("could not be started"), std::string::npos) << today.err;
    EXPECT_FALSE(isRunning());
}

// The day key of the local date days before now.
std::string localDayKey(int daysBefore)
{
    const std::time_t when = std::time(nullptr) - std::time_t(daysBefore) * 86400;
    std::tm local{};
    ::localtime_r(&when, &local);
    char key[16];
    std::strftime(key, sizeof key, "%Y-%m-%d", &local);
    return key;
}

// A FIFO as a day file held the start for good, the bus name already owned, so every later
// start exited 69; a link to /dev/zero filled the memory. The start goes on, each is set aside
// as it stands, and the day is saved afresh.
TEST_F(HandOffTest, HostileDayFilesDoNotHoldTheStart)
{
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    std::filesystem::create_directories(rig.historyFolder());
    // Today and yesterday both, whichever side of midnight the start falls.
    for (int day : {0, 1})
        ASSERT_EQ(::mkfifo((rig.historyFolder() / (localDayKey(day) + ".json")).c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", rig.historyFolder() / (localDayKey(2) + ".json"));

    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("unreadable: not a regular file"), 3u) << rig.primaryLog();
    EXPECT_EQ(rig.run({}).status, 0) << "the running Nulva takes a later start";
    ASSERT_TRUE(rig.waitForLog("state upright")) << rig.primaryLog();
    rig.letRun(1500);
    EXPECT_EQ(rig.stopPrimary(SIGTERM).status, 0);

    std::size_t fifos = 0;
    std::size_t links = 0;
    std::size_t days = 0;
    for (const auto& entry : std::filesystem::directory_iterator(rig.historyFolder())) {
        const auto name = entry.path().filename().string();
        if (name.ends_with(".corrupt")) {
            fifos += entry.is_fifo();
            links += entry.is_symlink();
        } else if (name.ends_with(".json") && entry.is_regular_file()) {
            ++days;
        }
    }
    EXPECT_EQ(fifos, 2u);
    EXPECT_EQ(links, 1u);
    EXPECT_EQ(days, 1u) << rig.primaryLog();
}

// The settings file alike: a link to /dev/zero took 6.6 GB in 12 s. It is set aside and the
// start goes on as a first one.
TEST_F(HandOffTest, AHostileSettingsFileDoesNotHoldTheStart)
{
    ProgramRig rig;
    const auto folder = rig.config() / "studio.quorvale.Nulva";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink("/dev/zero", folder / "defaults.json");
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("launched")) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("defaults file unreadable, set aside as defaults.json."), 1u) << rig.primaryLog();
    EXPECT_EQ(rig.stopPrimary(SIGTERM).status, 0);
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "defaults.json"));
}

// Without a session bus a Nulva cannot be reached: however the address is missing, the
// client says so and nothing starts a bus of its own (libdbus would launch one on the display).
class DesktopNoSessionBusTest : public testing::TestWithParam<bool> {};

TEST_P(DesktopNoSessionBusTest, NoBusIsStartedAndTheIntentCannotReachNulva)
{
    ProgramRig rig;
    if (GetParam())
        rig.setEnvironment("DBUS_SESSION_BUS_ADDRESS", "");
    else
        rig.unsetEnvironment("DBUS_SESSION_BUS_ADDRESS");
    const auto today = rig.run({"intent", "today"}, 30000);
    EXPECT_EQ(today.status, 69) << today.out << today.err;
    EXPECT_NE(today.err.find("no session bus"), std::string::npos) << today.err;

    rig.seedOnboardedAndCalibrated();
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("no session bus: running alone"), 1u) << rig.primaryLog();
    EXPECT_EQ(rig.stopPrimary(SIGTERM).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Address, DesktopNoSessionBusTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Empty") : std::string("Unset");
                         });

// A replay source that could hang the program (a pipe nobody writes, an endless device) or
// that is not there is refused like any bad --motion value, before anything starts.
TEST(CommandLineProgramTest, AReplaySourceThatCannotBePlayedIsRefusedAtStart)
{
    ProgramRig rig;
    const std::filesystem::path fifo = rig.data() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& file : {std::string("/dev/zero"), fifo.string(), std::string("/nonexistent"),
                                    (rig.data() / "folder-that-is-no-file").string()}) {
        std::filesystem::create_directories(rig.data() / "folder-that-is-no-file");
        const auto started = rig.run({QString::fromStdString("--motion=replay:" + file)}, 20000);
        EXPECT_FALSE(started.crashed) << file;
        EXPECT_EQ(started.status, 2) << file << ": " << started.err;
        EXPECT_NE(started.err.find("--motion=replay"), std::string::npos) << started.err;
    }
    EXPECT_FALSE(std::filesystem::exists(rig.config() / "studio.quorvale.Nulva"));
}

// Settings reach the file a second after a burst's first change: a quit by signal writes what
// still waits first.
TEST_F(HandOffTest, APauseJustBeforeTheSignalIsKept)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        ProgramRig rig;
        rig.seedOnboardedAndCalibrated();
        rig.startPrimary();
        ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
        const auto paused = rig.run({"intent", "pause", "--length", "untilTomorrow"});
        ASSERT_EQ(paused.status, 0) << paused.err;
        const auto stopped = rig.stopPrimary(signal);
        EXPECT_EQ(stopped.status, 0) << rig.primaryLog();
        EXPECT_TRUE(defaultsOf(rig).contains("nulva.pausedUntil")) << rig.defaultsText();
    }
}

// Qt takes its own options (-platform, -style, -reverse, ...) from the arguments an application
// is built from, and a bad one aborted the program. They are ours alone: before "--" each is an
// unknown option, after it each is a link handed to the running Nulva, which ignores it.
TEST_F(HandOffTest, QtsOwnOptionsAreRefusedOrHandedOnNeverTakenByQt)
{
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    QStringList all;
    for (const QStringList& options : ProgramRig::qtOptions()) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const auto refused = rig.run(options);
        EXPECT_FALSE(refused.crashed);
        EXPECT_EQ(refused.status, 64) << refused.err;
        EXPECT_NE(refused.err.find("unknown option"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("usage: nulva"), std::string::npos) << refused.err;
        all += options;
    }
    // Qt's environment still applies: its platform is the one QT_QPA_PLATFORM names.
    rig.setEnvironment("QT_QPA_PLATFORM", "nosuch");
    const auto misplaced = rig.run({"--", "-platform", "offscreen"});
    EXPECT_NE(misplaced.err.find("Qt platform plugin \"nosuch\""), std::string::npos) << misplaced.err;
    rig.setEnvironment("QT_QPA_PLATFORM", "offscreen");

    rig.startPrimary(QStringList{"--motion=demo", "--log-stderr", "--"} + all);
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    for (const QStringList& options : ProgramRig::qtOptions()) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const auto handed = rig.run(QStringList{"--"} + options);
        EXPECT_FALSE(handed.crashed) << handed.err;
        EXPECT_EQ(handed.status, 0) << handed.err;
    }
    EXPECT_TRUE(rig.waitForLog("Ignored a link Nulva does not own")) << rig.primaryLog();
    const auto stopped = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(stopped.crashed);
    EXPECT_EQ(stopped.status, 0) << rig.primaryLog();
}

TEST(CommandLineProgramTest, BadArgumentsAreRefusedBeforeAnythingStarts)
{
    ProgramRig rig;
    const auto option = rig.run({"--frobnicate"});
    EXPECT_EQ(option.status, 64);
    EXPECT_NE(option.err.find("unknown option"), std::string::npos);
    const auto motion = rig.run({"--motion=carrier-pigeon"});
    EXPECT_EQ(motion.status, 2);
    EXPECT_NE(motion.err.find("--motion"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(rig.config() / "studio.quorvale.Nulva"));
}

} // namespace
} // namespace nulva::test
