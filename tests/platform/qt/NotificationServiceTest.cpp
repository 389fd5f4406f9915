/*
 * Checks how the notification centre turns the behaviour of a desktop notification service into an
 * authorization status. A fake server on its own bus connection answers GetServerInformation
 * properly, wrongly, late or not at all, and askStatus puts the question and turns the main loop
 * until the answer arrives. Server and centre share one thread and loop, so a centre that blocked
 * while waiting would keep the fake from answering. The later suites create no fake and depend on
 * what the session bus offers.
 */
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notifications/qt/FreedesktopNotificationCenter.h"
#include "services/NotificationAuthorizationCenter.h"
#include "services/PendingNotifications.h"
#include "tests/support/qt/SpinUntil.h"

namespace {

using nulva::test::spinUntil;

using platform::FreedesktopNotificationCenter;
using platform::NotificationAuthorizationStatus;

// A minimal org.freedesktop.Notifications on its own connection to the test's bus.
class NotificationServer final : public QDBusVirtualObject {
public:
    enum class Behaviour {
        answers,
        answersWrongTypes,
        neverAnswers,
        answersLate,
    };

    explicit NotificationServer(Behaviour behaviour)
        : m_behaviour(behaviour)
        , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notification-server")))
    {
        // The object goes up before the name is claimed, so a client that finds the name also
        // finds something to answer. registerService returns false if the name is already taken,
        // which registered lets a test check.
        m_connection.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this);
        registered = m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~NotificationServer() override
    {
        m_connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        // Name, object and connection are all released, because the next test builds a new server
        // under the same names.
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves the message unhandled, and the counter below covers
        // GetServerInformation alone.
        if (message.member() != QLatin1String("GetServerInformation"))
            return false;
        ++calls;
        switch (m_behaviour) {
        case Behaviour::answers:
            connection.send(message.createReply(QVariantList{QStringLiteral("test"), QStringLiteral("nulva"),
                                                             QStringLiteral("1"), QStringLiteral("1.2")}));
            break;
        case Behaviour::answersWrongTypes:
            // One integer where the proper reply holds four strings.
            connection.send(message.createReply(QVariantList{42}));
            break;
        case Behaviour::neverAnswers:
            // Tells Qt D-Bus not to reply on its own. The message is kept and no answer is ever
            // sent, so the caller sees silence and not an error.
            message.setDelayedReply(true);
            m_held.push_back(message);
            break;
        case Behaviour::answersLate: {
            message.setDelayedReply(true);
            const QDBusMessage reply = message.createReply(QVariantList{
                QStringLiteral("late"), QStringLiteral("nulva"), QStringLiteral("1"), QStringLiteral("1.2")});
            // Sent 700 ms past the centre's own limit, so the denial has to come from that limit.
            // Connection and reply are captured by value, since this call has returned long before
            // the timer fires.
            QTimer::singleShot(FreedesktopNotificationCenter::answerTimeoutMs + 700,
                               [connection, reply] { connection.send(reply); });
            break;
        }
        }
        return true;
    }

    bool registered = false;
    int calls = 0;

private:
    Behaviour m_behaviour;
    QDBusConnection m_connection;
    std::vector<QDBusMessage> m_held;
};

// Asks for the status and spins the main loop until it arrives; the result is empty if spinUntil
// gives up first. The callback must not run inside the call itself. With returnedFirst set, the
// caller learns whether a task posted after the request ran before the answer, which shows that
// the loop was free in the meantime.
std::optional<NotificationAuthorizationStatus> askStatus(FreedesktopNotificationCenter& center, bool* returnedFirst = nullptr)
{
    std::optional<NotificationAuthorizationStatus> answer;
    bool loopRan = false;
    center.getAuthorizationStatus([&](NotificationAuthorizationStatus status) {
        if (returnedFirst)
            *returnedFirst = loopRan;
        answer = status;
    });
    EXPECT_FALSE(answer.has_value()) << "never answered inside the call";
    platform::RunLoop::main().post([&] { loopRan = true; });
    spinUntil([&] { return answer.has_value(); });
    return answer;
}

TEST(NotificationServiceTest, aServiceThatAnswersAuthorizesAndGrantsWithoutAPrompt)
{
    NotificationServer server(NotificationServer::Behaviour::answers);
    ASSERT_TRUE(server.registered);
    FreedesktopNotificationCenter center;
    EXPECT_EQ(askStatus(center), NotificationAuthorizationStatus::authorized);

    std::optional<bool> granted;
    center.requestAuthorization(platform::NotificationAuthorizationOption::alert,
                                [&](bool g, std::optional<std::string> error) {
                                    granted = g;
                                    EXPECT_FALSE(error);
                                });
    ASSERT_TRUE(spinUntil([&] { return granted.has_value(); }));
    EXPECT_TRUE(*granted);
    // One query for the status and one for the request: the grant asks the service again and does
    // not reuse the first answer.
    EXPECT_EQ(server.calls, 2);
}

TEST(NotificationServiceTest, theCentrePublishesAuthorizedThroughTheSystemProbe)
{
    NotificationServer server(NotificationServer::Behaviour::answers);
    FreedesktopNotificationCenter desktop;
    ravozozerir::NotificationAuthorizationCenter::Options options;
    options.probe = std::make_shared<ravozozerir::SystemNotificationAuthorizationProbe>(desktop);
    options.refreshOnActivation = false;
    auto center = ravozozerir::NotificationAuthorizationCenter::make(options);
    EXPECT_TRUE(spinUntil([&] { return center->status().value() == NotificationAuthorizationStatus::authorized; }));
}

TEST(NotificationServiceTest, wrongTypesDenyAndTheDenialIsLoggedOnce)
{
    // In place before the centre exists, so no message can be missed. Both questions are denied,
    // yet only one message may be logged.
    platform::CapturingLogSink sink;
    NotificationServer server(NotificationServer::Behaviour::answersWrongTypes);
    FreedesktopNotificationCenter center;
    EXPECT_EQ(askStatus(center), NotificationAuthorizationStatus::denied);
    EXPECT_EQ(askStatus(center), NotificationAuthorizationStatus::denied);
    EXPECT_EQ(sink.messages("notifications").size(), 1u);
}

TEST(NotificationServiceTest, aServiceThatNeverAnswersDeniesWithoutBlockingTheLoop)
{
    NotificationServer server(NotificationServer::Behaviour::neverAnswers);
    FreedesktopNotificationCenter center;
    bool loopRanFirst = false;
    EXPECT_EQ(askStatus(center, &loopRanFirst), NotificationAuthorizationStatus::denied);
    EXPECT_TRUE(loopRanFirst) << "the main loop kept turning while the service was silent";
    // Silence must lead to a denial after a single query, with no retry.
    EXPECT_EQ(server.calls, 1);
}

TEST(NotificationServiceTest, anAnswerAfterTheTimeLimitDenies)
{
    NotificationServer server(NotificationServer::Behaviour::answersLate);
    FreedesktopNotificationCenter center;
    EXPECT_EQ(askStatus(center), NotificationAuthorizationStatus::denied);
}

TEST(NoNotificationServiceTest, aBusThatCannotStartAServiceDenies)
{
    // Rules out a missing bus as the cause, so the denial below comes from the absent service.
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    FreedesktopNotificationCenter center;
    EXPECT_EQ(askStatus(center), NotificationAuthorizationStatus::denied);
}

TEST(DunstTest, debiansDunstAuthorizes)
{
    // No fake server here: the answer has to come from a real daemon reachable on the session bus.
    FreedesktopNotificationCenter center;
    EXPECT_EQ(askStatus(center), NotificationAuthorizationStatus::authorized);
}

TEST(NotificationPendingTest, nothingIsPendingAndTheAnswerComesOnTheNextTurn)
{
    FreedesktopNotificationCenter center;
    ravozozerir::UserNotificationCenterRetractor retractor(center);
    int completions = 0;
    // A limit no test run reaches: only the service's answer can complete it.
    ravozozerir::PendingNotifications::removeAllPending(retractor, 3600.0, [&] { ++completions; });
    // Even with nothing to remove, the completion must not run inside the call, so callers can
    // rely on one order of events.
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(spinUntil([&] { return completions == 1; }));
}

} // namespace
