#include "app/views/IntentClient.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QUrl>

#include "app/views/BusService.h"
#include "platform/appkit/DetachedProcess.h"
#include "platform/appkit/qt/DisplayCheck.h"
#include "platform/appkit/qt/ApplicationIcon.h"
#include "platform/appkit/qt/NulvaBus.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/RunLoop.h"

namespace nulva {

namespace {

// The intent's call; the answer is waited for by the caller.
QDBusPendingCall callIntent(platform::NulvaBus::IntentsProxy& intents, const IntentRequest& request)
{
    switch (request.name) {
    case IntentName::pause:
        return intents.Pause(QString::fromUtf8(rawValue(request.length).data(), qsizetype(rawValue(request.length).size())));
    case IntentName::resume:
        return intents.Resume();
    case IntentName::startNeckBreak:
        return intents.StartNeckBreak();
    case IntentName::calibrate:
        return intents.Calibrate();
    case IntentName::today:
        return intents.TodayPosture();
    }
    return intents.TodayPosture();
}

bool isRunning(QDBusConnection& bus)
{
    const auto reply = bus.interface()->isServiceRegistered(QString::fromLatin1(BusService::serviceName));
    return reply.isValid() && reply.value();
}

// The options given before "intent" (a motion source, say): the Nulva an intent starts is the
// one its caller runs, so the demo's entry starts the demo and a tracker's entry a tracker.
std::vector<std::string> optionsBeforeIntent()
{
    std::vector<std::string> options;
    const std::vector<std::string>& arguments = platform::ProcessInfo::arguments();
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "intent"; ++i)
        options.push_back(arguments[i]);
    return options;
}

// Starts this program, detached from the caller's terminal, and waits for it to own the
// name. A watcher, not a sleep: the loop wakes when the name appears or the limit passes.
bool startNulva(QDBusConnection& bus, std::ostream& err)
{
    QDBusServiceWatcher watcher(QString::fromLatin1(BusService::serviceName), bus,
                                QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);

    // A Nulva that would end at once for want of a display is not waited for: the start gets
    // this environment, so the same check tells now.
    if (const auto why = platform::whyNoDisplay()) {
        err << "nulva: cannot start Nulva: " << *why << "\n";
        return false;
    }
    std::vector<std::string> command{QCoreApplication::applicationFilePath().toStdString()};
    for (std::string& option : optionsBeforeIntent())
        command.push_back(std::move(option));
    if (const std::string why = platform::startDetached(command, platform::Terminal::detached); !why.empty()) {
        err << "nulva: cannot start Nulva: " << why << "\n";
        return false;
    }
    if (isRunning(bus))
        return true;
    const platform::TimerToken limit =
        platform::RunLoop::main().postAfter(IntentClient::startTimeoutMs / 1000.0, [&loop] { loop.quit(); });
    loop.exec();
    return isRunning(bus);
}

bool isUnreachable(const QString& errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

int failure(const QDBusMessage& reply, std::ostream& err)
{
    const QString name = reply.errorName();
    err << "nulva: " << reply.errorMessage().toStdString() << "\n";
    if (name == QLatin1String(BusService::lockedError))
        return exitTemporaryFailure;
    if (name == QLatin1String(BusService::noHeadMotionError))
        return exitNoPermission;
    if (name == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs"))
        return exitUsage;
    if (isUnreachable(name))
        return exitUnavailable;
    return exitUnavailable;
}

// The answer where a user started from the desktop's menu sees it. The server's own error, or
// empty when it took the notification.
QString notify(QDBusConnection& bus, const QString& body)
{
    QString icon = QString::fromLatin1(platform::applicationIconName);
    if (const auto file = platform::applicationIconFile(platform::Bundle::main().resourceDir(), 128))
        icon = QUrl::fromLocalFile(QString::fromStdString(file->string())).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("studio.quorvale.Nulva")}};
    call << QStringLiteral("Nulva") << 0u << icon << QStringLiteral("Nulva") << body << QStringList() << hints << -1;
    const QDBusMessage reply = bus.call(call, QDBus::Block, IntentClient::notifyTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

} // namespace

int IntentClient::run(const IntentRequest& request, std::ostream& out, std::ostream& err)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        err << "nulva: no session bus, so no running Nulva can be asked\n";
        return exitUnavailable;
    }
    if (!isRunning(bus) && !startNulva(bus, err)) {
        err << "nulva: Nulva is not running and could not be started\n";
        return exitUnavailable;
    }

    platform::NulvaBus::IntentsProxy intents(QString::fromLatin1(platform::NulvaBus::serviceName),
                                             QString::fromLatin1(platform::NulvaBus::objectPath), bus);
    intents.setTimeout(callTimeoutMs);
    // A one-shot command: waiting for the answer is all it does.
    QDBusPendingCall call = callIntent(intents, request);
    call.waitForFinished();
    const QDBusMessage reply = call.reply();
    if (reply.type() != QDBusMessage::ReplyMessage)
        return failure(reply, err);

    const QList<QVariant> values = reply.arguments();
    switch (request.name) {
    case IntentName::pause:
    case IntentName::resume:
        if (!values.isEmpty())
            out << values.first().toString().toStdString() << "\n";
        break;
    case IntentName::today: {
        const int value = values.size() > 0 ? values.at(0).toInt() : 0;
        const std::string dialog = values.size() > 1 ? values.at(1).toString().toStdString() : std::string();
        if (request.notify) {
            if (const QString error = notify(bus, QString::fromStdString(dialog)); !error.isEmpty()) {
                err << "nulva: the answer could not be shown as a notification: " << error.toStdString() << "\n";
                out << value << "\n" << dialog << "\n";
                return exitUnavailable;
            }
        } else if (request.json) {
            out << nlohmann::json{{"value", value}, {"dialog", dialog}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        } else {
            out << value << "\n" << dialog << "\n";
        }
        break;
    }
    case IntentName::startNeckBreak:
    case IntentName::calibrate:
        break;
    }
    return 0;
}

} // namespace nulva
