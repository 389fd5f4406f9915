// The built `nulva` starting while the keyring (the Secret Service) and the settings portal
// hold every call, on the launcher's held mode: the stand-ins answer only once the test
// releases them. Nothing here measures time: what counts is what has happened while they hold.

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

#include "ProgramRig.h"
#include "TrayHost.h"
#include "tests/support/ScratchEnvironment.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

using namespace std::chrono_literals;

const QString secrets = QStringLiteral("org.freedesktop.secrets");
const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString identityService = QStringLiteral("studio.quorvale.Nulva.identity");

// A call to a stand-in's control object, which always answers.
QDBusMessage control(const QString& service, const char* method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/nulva/test/Held"),
                                                       QStringLiteral("org.nulva.test.Held"),
                                                       QString::fromLatin1(method));
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
}

unsigned heldCalls(const QString& service)
{
    return control(service, "Held").arguments().value(0).toUInt();
}

// The Secret Service item attributes of the install identifier, as libsecret stores them.
QMap<QString, QString> identityAttributes()
{
    return {{QStringLiteral("service"), identityService},
            {QStringLiteral("account"), QStringLiteral("installId")},
            {QStringLiteral("xdg:schema"), QStringLiteral("studio.quorvale.RavozozeRir.GenericPassword")}};
}

std::vector<std::string> keyringIdentifiers()
{
    const QDBusMessage found = control(secrets, "Find", {QVariant::fromValue(identityAttributes())});
    std::vector<std::string> texts;
    if (found.type() != QDBusMessage::ReplyMessage)
        return texts;
    for (const QByteArray& bytes : qdbus_cast<QList<QByteArray>>(found.arguments().value(0)))
        texts.push_back(bytes.toStdString());
    return texts;
}

class HeldStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray held = qgetenv("NULVA_HELD");
        if (!held.contains("secrets") || !held.contains("portal"))
            GTEST_SKIP() << "needs the launcher's held mode with the stand-in keyring and portal";
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<QList<QByteArray>>();
        ASSERT_TRUE(m_host.start());
        // Dark, which Nulva can only learn from the portal.
        const QDBusMessage set = control(portal, "Set",
                                         {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                          QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)))});
        ASSERT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
    }

    // The file store's copy of the identifier, "" when there is none.
    std::string fileCopy() const
    {
        std::ifstream file(m_rig.data() / "quorvale-kit" / "keychain" / "studio%2Equorvale%2ENulva%2Eidentity@installId");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void writeFileCopy(const std::string& identifier)
    {
        const std::filesystem::path folder = m_rig.data() / "quorvale-kit" / "keychain";
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::ofstream(folder / "studio%2Equorvale%2ENulva%2Eidentity@installId") << identifier;
    }

    bool logSays(const std::string& text) { return m_rig.waitForLog(text, 1, 0); }

    // Nulva has asked both stand-ins and they hold its calls.
    bool bothHold() { return spinUntil([] { return heldCalls(secrets) > 0 && heldCalls(portal) > 0; }, 60s); }

    void releaseBoth()
    {
        EXPECT_EQ(control(secrets, "Release").type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(control(portal, "Release").type(), QDBusMessage::ReplyMessage);
    }

    TrayHost m_host;
    ProgramRig m_rig;
};

TEST_F(HeldStartTest, TheItemRegistersAndAnIntentIsAnsweredWhileBothHoldThenTheirAnswersApply)
{
    m_rig.seedOnboardedAndCalibrated();
    writeFileCopy("from-the-file");
    const QDBusMessage seeded =
        control(secrets, "Seed", {QVariant::fromValue(identityAttributes()), QByteArray("from-the-keyring")});
    ASSERT_EQ(seeded.type(), QDBusMessage::ReplyMessage) << seeded.errorMessage().toStdString();

    m_rig.startPrimary();
    ASSERT_TRUE(spinUntil([&] { return !m_host.items().empty(); }, 60s)) << m_rig.primaryLog();
    ASSERT_TRUE(bothHold());
    const ProgramRig::Result today = m_rig.run({QStringLiteral("intent"), QStringLiteral("today"), QStringLiteral("--json")});
    EXPECT_EQ(today.status, 0) << today.err;
    EXPECT_NE(today.out.find("\"value\""), std::string::npos) << today.out;
    // Nothing has been answered yet: the start went on with the defaults.
    EXPECT_GT(heldCalls(secrets), 0u);
    EXPECT_GT(heldCalls(portal), 0u);
    EXPECT_EQ(fileCopy(), "from-the-file");
    EXPECT_FALSE(logSays("desktop appearance dark"));

    releaseBoth();
    // The keyring's identifier wins, and the file takes it for the next start.
    EXPECT_TRUE(spinUntil([&] { return fileCopy() == "from-the-keyring"; }, 60s)) << fileCopy();
    EXPECT_TRUE(spinUntil([&] { return logSays("desktop appearance dark"); }, 60s)) << m_rig.primaryLog();
    EXPECT_EQ(keyringIdentifiers(), std::vector<std::string>{"from-the-keyring"});

    const auto stopped = m_rig.stopPrimary(SIGTERM);
    EXPECT_EQ(stopped.status, 0) << m_rig.primaryLog();
}

TEST_F(HeldStartTest, AFirstStartShowsTheWelcomeWhileBothHoldAndTheKeyringThenTakesItsIdentifier)
{
    m_rig.startPrimary();
    ASSERT_TRUE(spinUntil([&] { return logSays("onboarding window shown"); }, 60s)) << m_rig.primaryLog();
    ASSERT_TRUE(bothHold());
    // A new identifier, kept in the file at once, so that a keyring that never answers cannot
    // lose it.
    std::string first;
    ASSERT_TRUE(spinUntil([&] { return !(first = fileCopy()).empty(); }, 60s));
    EXPECT_TRUE(keyringIdentifiers().empty());

    releaseBoth();
    EXPECT_TRUE(spinUntil([&] { return keyringIdentifiers() == std::vector<std::string>{first}; }, 60s));
    EXPECT_TRUE(spinUntil([&] { return logSays("desktop appearance dark"); }, 60s)) << m_rig.primaryLog();
    EXPECT_EQ(fileCopy(), first);

    const auto stopped = m_rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(stopped.crashed) << m_rig.primaryLog();
}

// A quit while both still hold is an ordinary one: nothing waits for their answers, and the
// keyring's thread, still asking, trips nothing on the way out.
TEST_F(HeldStartTest, AQuitWhileBothHoldIsAnOrdinaryQuit)
{
    m_rig.seedOnboardedAndCalibrated();
    m_rig.startPrimary();
    ASSERT_TRUE(spinUntil([&] { return !m_host.items().empty(); }, 60s)) << m_rig.primaryLog();
    ASSERT_TRUE(bothHold());
    const auto stopped = m_rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(stopped.crashed) << m_rig.primaryLog();
    EXPECT_EQ(stopped.status, 0) << m_rig.primaryLog();
    EXPECT_EQ(m_rig.logCount("App UI torn down"), 1u) << m_rig.primaryLog();
}

} // namespace
} // namespace nulva::test

int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    // The tray host answers on the session bus from this thread.
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
