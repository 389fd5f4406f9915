// The start while the keyring (the Secret Service) and the settings portal hold every call:
// the stand-ins of tests/platform/backends/held_services.py, made activatable through the
// session's service folder, answer only once the test releases them. Nothing here measures
// time: what counts is what has happened while they hold.

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

#include "DesktopRig.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

using namespace std::chrono_literals;

const QString heldSecrets = QStringLiteral("org.freedesktop.secrets");
const QString heldPortal = QStringLiteral("org.freedesktop.portal.Desktop");

// A call to a stand-in's control object, which always answers (and starts the stand-in).
QDBusMessage standInControl(const QString& service, const char* method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/nulva/test/Held"),
                                                       QStringLiteral("org.nulva.test.Held"),
                                                       QString::fromLatin1(method));
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
}

unsigned heldCalls(const QString& service)
{
    return standInControl(service, "Held").arguments().value(0).toUInt();
}

// The Secret Service item attributes of the install identifier, as libsecret stores them.
QMap<QString, QString> identityAttributes()
{
    return {{QStringLiteral("service"), QStringLiteral("studio.quorvale.Nulva.identity")},
            {QStringLiteral("account"), QStringLiteral("installId")},
            {QStringLiteral("xdg:schema"), QStringLiteral("studio.quorvale.RavozozeRir.GenericPassword")}};
}

std::vector<std::string> keyringIdentifiers()
{
    const QDBusMessage found = standInControl(heldSecrets, "Find", {QVariant::fromValue(identityAttributes())});
    std::vector<std::string> texts;
    if (found.type() != QDBusMessage::ReplyMessage)
        return texts;
    for (const QByteArray& bytes : qdbus_cast<QList<QByteArray>>(found.arguments().value(0)))
        texts.push_back(bytes.toStdString());
    return texts;
}

class StartOrderOnTheDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<QList<QByteArray>>();
        for (const char* word : {"secrets", "portal"}) {
            const std::string name = (word == std::string("secrets") ? heldSecrets : heldPortal).toStdString();
            ASSERT_TRUE(DesktopRig::addService(name, "/usr/bin/python3 " NULVA_HELD_SERVICES " " + std::string(word)))
                << "run under the launcher's realdesktop mode";
        }
        // Dark, which Nulva can only learn from the portal.
        const QDBusMessage set = standInControl(heldPortal, "Set",
                                         {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                          QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)))});
        ASSERT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
    }

    std::filesystem::path identifierFile() const
    {
        return rig.data() / "quorvale-kit" / "keychain" / "studio%2Equorvale%2ENulva%2Eidentity@installId";
    }

    // The file store's copy of the identifier, "" when there is none.
    std::string fileCopy() const
    {
        std::ifstream file(identifierFile());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void writeFileCopy(const std::string& identifier)
    {
        std::filesystem::create_directories(identifierFile().parent_path());
        std::filesystem::permissions(identifierFile().parent_path(), std::filesystem::perms::owner_all);
        std::ofstream(identifierFile()) << identifier;
    }

    bool logSays(const std::string& text) { return rig.waitForLog(text, 1, 0); }

    // Nulva has asked both stand-ins and they hold its calls.
    bool bothHold()
    {
        return spinUntil([] { return heldCalls(heldSecrets) > 0 && heldCalls(heldPortal) > 0; }, 60s);
    }

    void releaseBoth()
    {
        EXPECT_EQ(standInControl(heldSecrets, "Release").type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(standInControl(heldPortal, "Release").type(), QDBusMessage::ReplyMessage);
    }

    DesktopRig rig;
};

TEST_F(StartOrderOnTheDesktop, theItemReachesThePanelAndAnIntentIsAnsweredWhileBothHoldThenTheirAnswersApply)
{
    rig.seedOnboardedAndCalibrated();
    writeFileCopy("from-the-file");
    const QDBusMessage seeded =
        standInControl(heldSecrets, "Seed", {QVariant::fromValue(identityAttributes()), QByteArray("from-the-keyring")});
    ASSERT_EQ(seeded.type(), QDBusMessage::ReplyMessage) << seeded.errorMessage().toStdString();

    rig.startPrimary();
    ASSERT_TRUE(rig.trayItem().has_value()) << "the item never reached the panel\n" << rig.primaryLog();
    ASSERT_TRUE(bothHold());
    const ProgramRig::Result today = rig.run({QStringLiteral("intent"), QStringLiteral("today"), QStringLiteral("--json")});
    EXPECT_EQ(today.status, 0) << today.err;
    EXPECT_NE(today.out.find("\"value\""), std::string::npos) << today.out;
    // Nothing has been answered yet: the start went on with the defaults.
    EXPECT_GT(heldCalls(heldSecrets), 0u);
    EXPECT_GT(heldCalls(heldPortal), 0u);
    EXPECT_EQ(fileCopy(), "from-the-file");
    EXPECT_FALSE(logSays("desktop appearance dark"));

    releaseBoth();
    // The keyring's identifier wins, and the file takes it for the next start.
    EXPECT_TRUE(spinUntil([&] { return fileCopy() == "from-the-keyring"; }, 60s)) << fileCopy();
    EXPECT_TRUE(spinUntil([&] { return logSays("desktop appearance dark"); }, 60s)) << rig.primaryLog();
    EXPECT_EQ(keyringIdentifiers(), std::vector<std::string>{"from-the-keyring"});

    const ProgramRig::Result stopped = rig.stopPrimary(SIGTERM);
    EXPECT_EQ(stopped.status, 0) << rig.primaryLog();
}

TEST_F(StartOrderOnTheDesktop, aFirstStartShowsTheWelcomeWhileBothHoldAndTheKeyringThenTakesItsIdentifier)
{
    rig.startPrimary();
    ASSERT_TRUE(spinUntil([&] { return logSays("onboarding window shown"); }, 60s)) << rig.primaryLog();
    ASSERT_TRUE(bothHold());
    // A new identifier, kept in the file at once, so that a keyring that never answers cannot
    // lose it.
    std::string first;
    ASSERT_TRUE(spinUntil([&] { return !(first = fileCopy()).empty(); }, 60s));
    EXPECT_TRUE(keyringIdentifiers().empty());

    releaseBoth();
    EXPECT_TRUE(spinUntil([&] { return keyringIdentifiers() == std::vector<std::string>{first}; }, 60s));
    EXPECT_TRUE(spinUntil([&] { return logSays("desktop appearance dark"); }, 60s)) << rig.primaryLog();
    EXPECT_EQ(fileCopy(), first);

    const ProgramRig::Result stopped = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(stopped.crashed) << rig.primaryLog();
}

// A quit while both still hold is an ordinary one: nothing waits for their answers, and the
// keyring's thread, still asking, trips nothing on the way out.
TEST_F(StartOrderOnTheDesktop, aQuitWhileBothHoldIsAnOrdinaryQuit)
{
    rig.seedOnboardedAndCalibrated();
    rig.startPrimary();
    ASSERT_TRUE(rig.trayItem().has_value()) << "the item never reached the panel\n" << rig.primaryLog();
    ASSERT_TRUE(bothHold());
    const ProgramRig::Result stopped = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(stopped.crashed) << rig.primaryLog();
    EXPECT_EQ(stopped.status, 0) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("App UI torn down"), 1u) << rig.primaryLog();
}

} // namespace
} // namespace nulva::test
