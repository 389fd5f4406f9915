/*
 * Drives FreedesktopNotificationCenter over the session bus and checks both what it sends and what
 * it makes of the replies and signals. The fixture's tests read the calls recorded by
 * NotificationMock and have it emit signals, which reach RecordingDelegate as responses. The last
 * two tests use no mock: one serves the notification name itself to delay an answer, the other
 * needs a bus where nobody serves it. Answers and signals come after the call that caused them, so
 * the tests wait with spinUntil before they look at the result.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include "platform/notifications/qt/FreedesktopNotificationCenter.h"
#include "tests/platform/qt/NotificationMock.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/SpinUntil.h"

// Under backend_env.py notifications (python-dbusmock's notification daemon) and bare (no
// server at all): the centre against a real bus.

namespace {

using nulva::test::NotificationMock;
using nulva::test::spinUntil;
using platform::FreedesktopNotificationCenter;
using platform::NotificationResponse;

// Keeps the responses in the order they came, so a test can compare the whole list and notice an
// extra or a missing one. It calls completion before returning.
class RecordingDelegate final : public platform::UserNotificationCenterDelegate {
public:
    void didReceive(const NotificationResponse& response, std::function<void()> completion) override
    {
        responses.push_back(response);
        completion();
    }
    std::vector<NotificationResponse> responses;
};

// The identifier is the same each time, so a second request stands for the same notification; a
// different body lets a test tell the two Notify calls apart.
platform::NotificationRequest breakRequest(const std::string& body = "Your neck load is at 80%.")
{
    return {"nulva.break", {"Time for a break", body, "NULVA_BREAK", platform::NotificationSound::standard}};
}

class FreedesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test's body from running, so the tests below may take a
        // running daemon for granted.
        if (!NotificationMock::isRunning())
            GTEST_SKIP() << "needs backend_env.py notifications";
        // The daemon lives longer than one test, and calls left from an earlier one would spoil
        // the counts.
        mock.clearCalls();
        center.setDelegate(&delegate);
        // The break has two buttons and the weekly summary none. The last text of a category
        // labels the click on the notification itself, sent under the key "default".
        center.setNotificationCategories({
            {"NULVA_BREAK", {{"START", "Start", true}, {"LATER", "Later", false}}, "Start the break"},
            {"NULVA_WEEKLY", {}, "Show the week"},
        });
    }

    // A daemon that does not list "actions" must be sent no buttons. Asking it here lets the same
    // tests hold for both kinds.
    bool actions() const
    {
        const auto capabilities = NotificationMock::capabilities();
        return std::find(capabilities.begin(), capabilities.end(), "actions") != capabilities.end();
    }

    // Adds request and waits for the centre's answer: empty on success, else the error.
    std::optional<std::string> add(platform::NotificationRequest request)
    {
        bool answered = false;
        std::optional<std::string> error;
        center.add(std::move(request), [&](std::optional<std::string> failure) {
            answered = true;
            error = failure;
        });
        // The completion has to come later, even if the centre could answer at once, so that
        // callers need not expect it in the middle of their own call.
        EXPECT_FALSE(answered) << "never inside the call";
        EXPECT_TRUE(spinUntil([&] { return answered; }));
        return error;
    }

    // The daemon sends ActionInvoked; waits until the delegate has one more response.
    void invoke(std::uint32_t id, const char* key)
    {
        // Counted before the signal goes out, so that responses from earlier calls do not end the
        // wait. This suits only signals that should produce a response; an ignored one would run
        // into the timeout.
        const std::size_t before = delegate.responses.size();
        mock.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {id, QString::fromLatin1(key)});
        EXPECT_TRUE(spinUntil([&] { return delegate.responses.size() > before; })) << key;
    }

    NotificationMock mock;
    FreedesktopNotificationCenter center;
    RecordingDelegate delegate;
};

TEST_F(FreedesktopNotificationsTest, TheBreakGoesOutWithItsTextsButtonsAndHintsAndTheReminderReplacesIt)
{
    ASSERT_EQ(add(breakRequest()), std::nullopt);
    const std::uint32_t id = center.shownId("nulva.break");
    EXPECT_GT(id, 0u);
    // Same identifier, new text: the centre passes the id it got for the first as the one to
    // replace, and the daemon keeps that id.
    ASSERT_EQ(add(breakRequest("Your neck load is at 90%.")), std::nullopt);
    EXPECT_EQ(center.shownId("nulva.break"), id);

    const auto calls = mock.calls(QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 2u);
    const QVariantList& first = calls[0];
    // The arguments in order are program name, id to replace, icon, title, body, actions, hints
    // and timeout; the indexes below follow that order.
    ASSERT_EQ(first.size(), 8);
    EXPECT_EQ(first[0].toString(), QStringLiteral("Nulva"));
    // Zero replaces nothing, which is right for a first notification.
    EXPECT_EQ(first[1].toUInt(), 0u);
    EXPECT_EQ(first[3].toString(), QStringLiteral("Time for a break"));
    EXPECT_EQ(first[4].toString(), QStringLiteral("Your neck load is at 80%."));
    // Actions travel as one flat list of key and label in turn, the click first: three actions
    // make six strings.
    const QStringList buttons =
        actions() ? QStringList{"default", "Start the break", "START", "Start", "LATER", "Later"} : QStringList{};
    EXPECT_EQ(first[5].toStringList(), buttons);
    const QVariantMap hints = first[6].toMap();
    EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("studio.quorvale.Nulva"));
    EXPECT_EQ(hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    // The two sound hints exclude each other here: a standard sound is named, and the weekly
    // summary's silence is asked for with suppress-sound instead.
    EXPECT_FALSE(hints.contains(QStringLiteral("suppress-sound")));
    // Minus one leaves the time on screen to the server.
    EXPECT_EQ(first[7].toInt(), -1);
    EXPECT_EQ(calls[1][1].toUInt(), id) << "the reminder replaces the first";
    EXPECT_EQ(calls[1][4].toString(), QStringLiteral("Your neck load is at 90%."));
}

// The server shows the program's icon beside the text: by its theme name where a data folder's
// hicolor theme holds it (installed, or put there since the start), else the file the program has.
TEST_F(FreedesktopNotificationsTest, EveryNotificationCarriesTheApplicationsIcon)
{
    // Both data folders are replaced by empty ones, so an icon installed on the machine that runs
    // the test cannot change the outcome.
    const nulva::test::TempFolder home;
    const nulva::test::TempFolder system;
    const nulva::test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().string());
    // The relative entry stands first, so the system folder must still be found behind it.
    const nulva::test::ScopedEnv dataDirs("XDG_DATA_DIRS", "relative/share:" + system.path().string());
    const std::string file = "file:///opt/nulva/share/nulva/icons/hicolor/128x128/apps/studio.quorvale.Nulva.png";
    const auto sentIcon = [&] {
        // Each round starts from no calls, so exactly one Notify is expected and the icon read is
        // that of the request just added.
        mock.clearCalls();
        EXPECT_EQ(add(breakRequest()), std::nullopt);
        const auto calls = mock.calls(QStringLiteral("Notify"));
        return calls.size() == 1 ? calls[0][2].toString().toStdString() : "(no Notify)";
    };

    EXPECT_EQ(sentIcon(), "studio.quorvale.Nulva") << "no file to send instead";
    center.setApplicationIcon(file);
    // Another program's icon, and ours in a folder that is not an icon size, are not ours.
    home.write("icons/hicolor/48x48/apps/org.example.Other.png", "png");
    home.write("icons/studio.quorvale.Nulva.png", "png");
    EXPECT_EQ(sentIcon(), file);
    system.write("icons/hicolor/scalable/apps/studio.quorvale.Nulva.svg", "<svg/>");
    EXPECT_EQ(sentIcon(), "studio.quorvale.Nulva") << "installed system-wide";
    // With the system-wide icon gone, only the one written next can account for the theme name.
    // The centre is the same throughout, so it has to look again for each notification.
    std::filesystem::remove_all(system / "icons");
    home.write("icons/hicolor/64x64/apps/studio.quorvale.Nulva.png", "png");
    EXPECT_EQ(sentIcon(), "studio.quorvale.Nulva") << "in the user's data folder";
}

TEST_F(FreedesktopNotificationsTest, TheWeeklySummaryIsSilentWithOnlyItsClick)
{
    ASSERT_EQ(add({"nulva.weekly", {"Your week", "Upright 80% of 5 hr", "NULVA_WEEKLY",
                                    platform::NotificationSound::none}}),
              std::nullopt);
    const auto calls = mock.calls(QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 1u);
    // Without buttons, the list is down to the one pair for the click.
    EXPECT_EQ(calls[0][5].toStringList(), (actions() ? QStringList{"default", "Show the week"} : QStringList{}));
    const QVariantMap hints = calls[0][6].toMap();
    EXPECT_TRUE(hints.value(QStringLiteral("suppress-sound")).toBool());
    EXPECT_FALSE(hints.contains(QStringLiteral("sound-name")));
}

TEST_F(FreedesktopNotificationsTest, ButtonsClicksAndTheirTokenBecomeResponses)
{
    // Unset at the start, so the token found below can only have come from the signal.
    nulva::test::ScopedEnv token("XDG_ACTIVATION_TOKEN", std::nullopt);
    ASSERT_EQ(add(breakRequest()), std::nullopt);
    const std::uint32_t id = center.shownId("nulva.break");
    ASSERT_EQ(add({"nulva.weekly", {"Your week", "-", "NULVA_WEEKLY", platform::NotificationSound::none}}),
              std::nullopt);
    const std::uint32_t weekly = center.shownId("nulva.weekly");

    // The token goes out ahead of the action. Signals from one sender arrive in order, so once
    // invoke has seen the response the token has been handled too.
    mock.emitSignal(QStringLiteral("ActivationToken"), QStringLiteral("us"), {id, QStringLiteral("token-1")});
    invoke(id, "START");
    EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), std::string("token-1"));
    invoke(id, "LATER");
    invoke(id, "default");
    invoke(weekly, "default");
    // Each daemon id is turned back into the request's identifier and category, with the action
    // key passed on as it came. The two "default" clicks differ only by their id.
    EXPECT_EQ(delegate.responses, (std::vector<NotificationResponse>{
                                      {"nulva.break", "NULVA_BREAK", "START"},
                                      {"nulva.break", "NULVA_BREAK", "LATER"},
                                      {"nulva.break", "NULVA_BREAK", "default"},
                                      {"nulva.weekly", "NULVA_WEEKLY", "default"},
                                  }));
}

// An unknown key, an id of nobody's and a sender that is not the daemon: each ignored. The
// daemon's own signal after them shows they had their chance to arrive.
TEST_F(FreedesktopNotificationsTest, SignalsNotAboutOurNotificationsOrNotFromTheServerAreIgnored)
{
    ASSERT_EQ(add(breakRequest()), std::nullopt);
    const std::uint32_t id = center.shownId("nulva.break");
    mock.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {id, QStringLiteral("SNOOZE")});
    mock.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {id + 1000, QStringLiteral("START")});
    // The right name and id, but a number where the key should be, so the signature does not
    // match.
    mock.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("uu"), {id, 7u});
    mock.emitAsStranger(QStringLiteral("ActionInvoked"), {id, QStringLiteral("START")});
    // None of the ignored signals uses LATER, so a response that slipped through from them would
    // stand out in the list.
    invoke(id, "LATER");
    EXPECT_EQ(delegate.responses, (std::vector<NotificationResponse>{{"nulva.break", "NULVA_BREAK", "LATER"}}));
}

TEST_F(FreedesktopNotificationsTest, RemovalClosesWhatIsShown)
{
    ASSERT_EQ(add(breakRequest()), std::nullopt);
    const std::uint32_t id = center.shownId("nulva.break");
    // The weekly summary was never shown, so naming it must not cause a second CloseNotification.
    center.removeDeliveredNotifications({"nulva.break", "nulva.weekly"});
    // Forgotten at once, without waiting for the daemon, whereas the call itself has to be waited
    // for.
    EXPECT_EQ(center.shownId("nulva.break"), 0u);
    ASSERT_TRUE(spinUntil([&] { return mock.calls(QStringLiteral("CloseNotification")).size() == 1; }));
    EXPECT_EQ(mock.calls(QStringLiteral("CloseNotification"))[0][0].toUInt(), id);

    // Withdrawn while the capabilities are asked for: nothing goes out.
    bool answered = false;
    center.add(breakRequest(), [&](std::optional<std::string>) { answered = true; });
    // Runs before the event loop has had a turn, so the request is still waiting. Its completion
    // is called all the same, and the one Notify counted below is the earlier notification's.
    center.removePendingNotificationRequests({"nulva.break"});
    ASSERT_TRUE(spinUntil([&] { return answered; }));
    EXPECT_EQ(mock.calls(QStringLiteral("Notify")).size(), 1u);
    EXPECT_EQ(center.shownId("nulva.break"), 0u);
}

TEST_F(FreedesktopNotificationsTest, AClosedNotificationIsForgotten)
{
    ASSERT_EQ(add(breakRequest()), std::nullopt);
    const std::uint32_t id = center.shownId("nulva.break");
    // The arguments are the id and the reason for closing.
    mock.emitSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"), {id, 2u});
    ASSERT_TRUE(spinUntil([&] { return center.shownId("nulva.break") == 0; }));
    ASSERT_EQ(add(breakRequest()), std::nullopt);
    // The closed id must not be offered for replacement, so the next request starts from zero
    // again and is given a new id.
    EXPECT_EQ(mock.calls(QStringLiteral("Notify")).back()[1].toUInt(), 0u);
    EXPECT_NE(center.shownId("nulva.break"), id);
}

// A server of the test's own that holds its answer to Notify until the test lets it go.
class HoldingServer final : public QDBusVirtualObject {
public:
    // The object is registered before the name, so a call that finds the name also finds the
    // object. The name cannot be had while another daemon owns it; registered then stays false and
    // the test stops there.
    HoldingServer()
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("holding-server")))
    {
        m_connection.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this);
        registered = m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    // Gives the name back as well, so that a later test in the same run can find the bus without a
    // server.
    ~HoldingServer() override
    {
        m_connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("holding-server"));
    }

    QString introspect(const QString&) const override { return {}; }
    // Answers GetCapabilities and CloseNotification right away and keeps Notify for answer().
    // Returning false for other members tells Qt that the message was not handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (member == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QVariant(QStringList{QStringLiteral("actions")})));
        } else if (member == QLatin1String("Notify")) {
            // Tells Qt that the reply comes later; the stored message holds what is needed to
            // address it then.
            message.setDelayedReply(true);
            held.push_back(message);
        } else if (member == QLatin1String("CloseNotification")) {
            closed.push_back(message.arguments().value(0).toUInt());
            connection.send(message.createReply());
        } else {
            return false;
        }
        return true;
    }
    void answer(std::uint32_t id)
    {
        // Every held call gets the same id. The list is then cleared so that no call is answered
        // twice. The id stays an unsigned 32-bit value, the type a caller of Notify expects.
        for (const QDBusMessage& message : held)
            m_connection.send(message.createReply(QVariant::fromValue(id)));
        held.clear();
    }

    bool registered = false;
    std::vector<QDBusMessage> held;
    std::vector<std::uint32_t> closed;

private:
    QDBusConnection m_connection;
};

TEST(FreedesktopLateAnswerTest, ANotificationWithdrawnBeforeItsIdArrivesIsClosedThen)
{
    HoldingServer server;
    ASSERT_TRUE(server.registered);
    FreedesktopNotificationCenter center;
    // Starts with a text, so that finding it empty at the end proves both that the completion ran
    // and that it reported success.
    std::optional<std::string> error = "unanswered";
    center.add(breakRequest(), [&](std::optional<std::string> failure) { error = failure; });
    ASSERT_TRUE(spinUntil([&] { return !server.held.empty(); }));
    // Notify has reached the server but its id has not come back, so the centre has nothing to
    // close yet and must remember the withdrawal.
    center.removeDeliveredNotifications({"nulva.break"});
    // With the answer the id 77 becomes known, and the centre is expected to send
    // CloseNotification with 77 instead of treating the notification as shown.
    server.answer(77);
    ASSERT_TRUE(spinUntil([&] { return !server.closed.empty(); }));
    EXPECT_EQ(server.closed, std::vector<std::uint32_t>{77});
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(center.shownId("nulva.break"), 0u);
}

TEST(FreedesktopNoNotificationServerTest, AddingAnswersTheBusErrorAndRemovingDoesNothing)
{
    FreedesktopNotificationCenter center;
    bool answered = false;
    std::optional<std::string> error;
    center.add(breakRequest(), [&](std::optional<std::string> failure) {
        answered = true;
        error = failure;
    });
    ASSERT_TRUE(spinUntil([&] { return answered; }));
    ASSERT_TRUE(error);
    // The bus itself answers with this error when nobody owns the name and it cannot start a
    // service for it. The centre passes the error's name on in its text.
    EXPECT_NE(error->find("org.freedesktop.DBus.Error.ServiceUnknown"), std::string::npos) << *error;
    EXPECT_EQ(center.shownId("nulva.break"), 0u);
    // Nothing was shown, so there is no id to close; the call only has to return.
    center.removeDeliveredNotifications({"nulva.break"});
}

} // namespace
