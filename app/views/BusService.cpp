/*
 * Answers the D-Bus calls of the application and intents adaptors. Links and reopen requests go
 * straight to the handlers; the other calls put their reply off, start an intent and return at
 * once. The intent's callback later sends the real reply through answer, using the connection and
 * message saved from the call.
 */
#include "app/views/BusService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>

#include "app/AppLog.h"
#include "app/NulvaIntents.h"
#include "app/PauseLength.h"
#include "NulvaBusAdaptors.h"

namespace nulva {

namespace {

// Sends the intent's answer to the caller whose reply was put off.
void answer(const QDBusConnection& connection, const QDBusMessage& call, const IntentResult& result,
            const QList<QVariant>& values)
{
    // An error replaces the values altogether. Every kind other than locked goes out under the
    // no-head-motion name, with the message telling them apart.
    if (result.error) {
        const char* name = result.error->kind() == NulvaIntentError::Kind::locked ? BusService::lockedError
                                                                                   : BusService::noHeadMotionError;
        connection.send(call.createErrorReply(QString::fromLatin1(name),
                                              QString::fromStdString(result.error->localizedMessage())));
        return;
    }
    connection.send(call.createReply(values));
}

} // namespace

BusService::BusService(Handlers handlers, QObject* parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
    , m_linkLine(appLogger(), platform::LogLevel::debug, "link handed over")
    , m_reopenLine(appLogger(), platform::LogLevel::debug, "reopen handed over")
{
    // Qt finds adaptors as children of the object it exports, so they are made here, before the
    // object can be registered. The parent owns and deletes them.
    new ApplicationAdaptor(this);
    new IntentsAdaptor(this);
}

BusService::~BusService() = default;

void BusService::OpenURL(const QString& url)
{
    // The link itself is not logged: the router logs a foreign one by its scheme alone.
    m_linkLine.log();
    // An empty handler drops the request, as calling an empty std::function would throw.
    if (m_handlers.openURL)
        m_handlers.openURL(url.toStdString());
}

void BusService::Reopen()
{
    m_reopenLine.log();
    if (m_handlers.reopen)
        m_handlers.reopen();
}

QString BusService::Pause(const QString& length)
{
    const auto parsed = pauseLengthFromRaw(length.toStdString());
    // Checked before the reply is put off, so a bad length is answered at once and no pause
    // starts. sendErrorReply itself marks the reply as delayed, so the empty string returned is
    // not sent as a second answer.
    if (!parsed) {
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("the length must be thirtyMinutes, oneHour or untilTomorrow"));
        return {};
    }
    setDelayedReply(true);
    // The connection and message are copied because Qt's call context holds just while this method
    // runs, and the callback may come later. It does not capture this, so it does not depend on
    // the service still living.
    NulvaIntents::pause(*parsed, [connection = connection(), call = message()](const IntentResult& result) {
        answer(connection, call, result, {QString::fromStdString(result.dialog)});
    });
    return {};
}

QString BusService::Resume()
{
    setDelayedReply(true);
    NulvaIntents::resume([connection = connection(), call = message()](const IntentResult& result) {
        answer(connection, call, result, {QString::fromStdString(result.dialog)});
    });
    return {};
}

void BusService::StartNeckBreak()
{
    setDelayedReply(true);
    NulvaIntents::startNeckBreak([connection = connection(), call = message()](const IntentResult& result) {
        // The empty list still sends a reply, which tells the caller that the intent has finished.
        answer(connection, call, result, {});
    });
}

void BusService::Calibrate()
{
    setDelayedReply(true);
    NulvaIntents::calibrate([connection = connection(), call = message()](const IntentResult& result) {
        answer(connection, call, result, {});
    });
}

int BusService::TodayPosture(QString& dialog)
{
    dialog.clear();
    setDelayedReply(true);
    NulvaIntents::todayPosture([connection = connection(), call = message()](const IntentResult& result) {
        // The order follows the D-Bus signature: the return value first, then the out argument.
        // The 0 returned below and the cleared dialog are placeholders that the delayed reply
        // keeps off the bus.
        answer(connection, call, result, {result.value, QString::fromStdString(result.dialog)});
    });
    return 0;
}

} // namespace nulva
