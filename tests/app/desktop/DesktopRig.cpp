/*
 * Prepares the files a Nulva run reads, starts it, and questions the desktop around it over D-Bus
 * and through the command line tools dunstctl and pactl. The replay file has to be written before
 * startWearing, which hands its path to the program. What appears with a delay is polled with
 * spinUntil, and a lookup that fails comes back as an empty value, -1, false or the key itself, so
 * callers must check results. The session supplies the sink, menu and service paths through
 * NULVA_TEST_ environment variables.
 */
#include "DesktopRig.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <nlohmann/json.hpp>

#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {

namespace {

using namespace std::chrono_literals;

// Samples per second; being a double, it keeps i / replayRate from truncating to whole seconds.
constexpr double replayRate = 20;
// Generous: a cold start under the sanitizers on two busy cores.
constexpr auto itemLimit = 60s;

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A tool of the session (dunstctl, pactl) run to its end; its output, or nullopt when it failed.
std::optional<std::string> sessionTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not be started, so a missing tool and
    // one still running after 20 s both end as nullopt.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput().toStdString();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

} // namespace

std::filesystem::path DesktopRig::replayOf(const std::vector<Hold>& holds)
{
    // One fixed name, so a second replay in the same rig overwrites the first.
    const std::filesystem::path file = data().parent_path() / "wearer.csv";
    std::ofstream out(file);
    out << "# nulva-motion 1\nt,pitch,roll,yaw\n";
    double start = 0;
    for (const Hold& hold : holds) {
        // Rounded to whole samples: 120 s gives 2400, and 0.12 s (2.4 samples) gives 2.
        const int samples = int(std::lround(hold.seconds * replayRate));
        for (int i = 0; i < samples; ++i) {
            char row[96];
            // A drop lowers the pitch: 20 degrees below the upright -4.4 is written as -24.40.
            std::snprintf(row, sizeof row, "%.2f,%.2f,0.0,0.0\n", start + i / replayRate, uprightPitch - hold.drop);
            out << row;
        }
        // Advances by what was written, not by hold.seconds, so rows stay 0.05 s apart across
        // holds; after a first hold of 0.12 s the next starts at 0.10.
        start += samples / replayRate;
    }
    return file;
}

void DesktopRig::startWearing(const std::filesystem::path& replay, const QStringList& more)
{
    startPrimary(QStringList{QStringLiteral("--motion=replay:") + QString::fromStdString(replay.string()),
                             QStringLiteral("--log-stderr"), QStringLiteral("--ui-test")}
                 + more);
}

void DesktopRig::seedNeckLoad(double load)
{
    const double now = double(std::time(nullptr));
    seedDefaults({{"nulva.neckLoad", load}, {"nulva.neckLoadSavedAt", {{"$date", now}}}});
}

void DesktopRig::seedToday(int upright, int drifting, int slouching)
{
    // One reading of the clock gives both the date and the minute, so they cannot fall on
    // different sides of midnight.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    // The minute's key counts from local midnight, so 14:05 becomes "845".
    const nlohmann::json log = {
        {"day", day},
        {"minutes",
         {{std::to_string(local.tm_hour * 60 + local.tm_min),
           {{"upright", upright}, {"drifting", drifting}, {"slouching", slouching}, {"dropSum", 0.0},
            {"peakLoad", 0.0}}}}},
        {"slouchEpisodes", 0},
        {"routines", nlohmann::json::array()},
    };
    // An ofstream creates no folders, so with the folder absent the write would fail silently.
    std::filesystem::create_directories(historyFolder());
    std::ofstream(historyFolder() / (std::string(day) + ".json")) << log.dump();
}

std::optional<TrayHost::Item> DesktopRig::trayItem()
{
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    std::optional<TrayHost::Item> found;
    spinUntil(
        [&] {
            QDBusMessage get = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
            get << watcher << QStringLiteral("RegisteredStatusNotifierItems");
            const QDBusMessage reply = TrayReader::callBus(get);
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return false;
            const QStringList items = reply.arguments().constFirst().value<QDBusVariant>().variant().toStringList();
            for (const QString& entry : items) {
                // "service/path", or a bare service on the usual path.
                const qsizetype slash = entry.indexOf(QLatin1Char('/'));
                // ":1.42/org/item" splits into ":1.42" and "/org/item"; without a slash the index
                // is -1, and left(-1) returns the whole entry as the service.
                TrayHost::Item item{entry.left(slash), slash < 0 ? QStringLiteral("/StatusNotifierItem")
                                                                 : entry.mid(slash)};
                // A listed item counts only once it answers for its Id; until one does, the next
                // poll asks the watcher again.
                if (TrayReader::property(item, QStringLiteral("Id")).has_value()) {
                    found = item;
                    return true;
                }
            }
            return false;
        },
        itemLimit);
    return found;
}

std::vector<QImage> DesktopRig::picturesWhen(const TrayHost::Item& item,
                                             const std::function<bool(const std::vector<QImage>&)>& ready)
{
    std::vector<QImage> pictures;
    spinUntil([&] {
        pictures = TrayReader::iconPixmaps(item);
        // ready is never given an empty vector. After 60 s the last read is returned even if it is
        // empty or ready refused it, so the caller checks again.
        return !pictures.empty() && ready(pictures);
    }, itemLimit);
    return pictures;
}

std::string DesktopRig::localized(const std::string& key, const std::string& language)
{
    std::ifstream file(std::string(NULVA_STRINGS_DIR "/") + language + ".json");
    // With exceptions off, a missing or malformed file yields a discarded value, which is no
    // object, so the key is returned.
    const nlohmann::json table = nlohmann::json::parse(file, nullptr, false);
    if (table.is_object() && table.contains(key) && table[key].is_string())
        return table[key].get<std::string>();
    return key;
}

std::vector<QRect> DesktopRig::monitors()
{
    std::vector<QRect> frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames.push_back(screen->geometry());
    std::sort(frames.begin(), frames.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    return frames;
}

int DesktopRig::shownNotifications()
{
    const std::optional<std::string> count = sessionTool(QStringLiteral("dunstctl"), {QStringLiteral("count"),
                                                                                   QStringLiteral("displayed")});
    // -1 keeps a failed dunstctl apart from 0 shown, so a wait for 0 does not pass by mistake.
    return count ? std::atoi(count->c_str()) : -1;
}

bool DesktopRig::clickNotification()
{
    return sessionTool(QStringLiteral("dunstctl"), {QStringLiteral("action")}).has_value();
}

std::vector<std::string> DesktopRig::pickNotificationAction(const std::string& choice)
{
    const std::string offered = environmentValue("NULVA_TEST_DMENU_OFFERED");
    // The temporary stream closes at the end of the statement, so the choice is on disk before the
    // menu opens.
    std::ofstream(environmentValue("NULVA_TEST_DMENU_CHOICE")) << choice;
    // A list left by an earlier menu would end the wait below at once.
    std::filesystem::remove(offered);
    if (!sessionTool(QStringLiteral("dunstctl"), {QStringLiteral("context")}))
        return {};
    // dunst runs the menu after dunstctl has returned.
    spinUntil([&] { return std::filesystem::exists(offered); });
    return linesOf(readFile(offered));
}

std::string DesktopRig::sinkMonitor()
{
    return environmentValue("NULVA_TEST_SINK_MONITOR");
}

std::string DesktopRig::sinkDescription()
{
    const std::string monitor = sinkMonitor();
    // "out.monitor" becomes "out"; a name without the suffix stays whole, as rfind then gives
    // npos.
    const std::string sink = monitor.substr(0, monitor.rfind(".monitor"));
    const std::optional<std::string> listed = sessionTool(QStringLiteral("pactl"), {QStringLiteral("--format=json"),
                                                                                 QStringLiteral("list"),
                                                                                 QStringLiteral("sinks")});
    const nlohmann::json sinks = nlohmann::json::parse(listed.value_or(""), nullptr, false);
    if (!sinks.is_array())
        return "";
    for (const nlohmann::json& entry : sinks) {
        if (entry.value("name", "") == sink)
            return entry.value("description", "");
    }
    return "";
}

bool DesktopRig::addService(const std::string& name, const std::string& exec)
{
    const std::string folder = environmentValue("NULVA_TEST_SERVICE_DIR");
    if (folder.empty())
        return false;
    std::ofstream(std::filesystem::path(folder) / (name + ".service"))
        << "[D-BUS Service]\nName=" << name << "\nExec=" << exec << "\n";
    // The bus reads a new file as it appears; this makes sure it has.
    QDBusMessage reload = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("/org/freedesktop/DBus"),
                                                         QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("ReloadConfig"));
    // Waits up to 5 s; an error reply or a timeout gives false, though the .service file stays in
    // place.
    return QDBusConnection::sessionBus().call(reload, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

} // namespace nulva::test
