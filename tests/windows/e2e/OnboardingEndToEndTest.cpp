// The onboarding window on a real display over the program's own services and stores in
// scratch folders: walked through with Return, then a fresh process reads what it stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include "NamedChild.h"
#include "OnboardingWindowFixture.h"
#include "app/LoginItemService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Xdg.h"
#include "posture/PostureSettings.h"
#include "tests/support/qt/SpinUntil.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "windows/OnboardingWindow.h"
#include "windows/views/OnboardingFlowView.h"
#include "windows/views/OnboardingWindowView.h"

namespace nulva {
namespace {

namespace fs = std::filesystem;

// The presence of this variable, not its value, tells the two kinds of run apart: the walk-through
// skips itself when it is set, and the check of stored values skips itself when it is not.
constexpr const char* onboardingCheckVariable = "NULVA_ONBOARDING_CHECK";

// The entry that opening at login would leave behind; the stored check expects it to be absent.
fs::path autostartFile()
{
    return platform::xdg::configHome() / "autostart" / "studio.quorvale.Nulva.desktop";
}

class OnboardingEndToEnd : public test::OnboardingWindowFixture {
protected:
    // Null whenever no onboarding window is visible, so tests assert it before going through it.
    OnboardingFlowView* flow() const { return view() ? view()->flow() : nullptr; }

    template<class T>
    T* control(const char* name) const
    {
        return test::namedChild<T>(flow(), name);
    }

    // The key goes to the window itself rather than to a button, so it is the window's own
    // handling of Return that moves the step. The short spin lets the event loop act on it before
    // the next look at the page.
    void pressReturn()
    {
        QTest::keyClick(view(), Qt::Key_Return);
        test::spinFor(std::chrono::milliseconds(30));
    }
};

TEST_F(OnboardingEndToEnd, ReturnWalksTheFiveStepsAndAFreshProcessFindsWhatWasChosen)
{
    if (std::getenv(onboardingCheckVariable))
        GTEST_SKIP() << "the check process";
    // The fixture's constructor turned the portal's animations off and copied the answer into the
    // shared options, so this checks that chain before any window exists.
    EXPECT_TRUE(AccessibilityOptions::shared().reduceMotion.value()) << "as the portal says";
    show();
    ASSERT_TRUE(view());
    activate();
    const std::string steps[] = {"welcome", "basics", "permissions", "calibrate", "preferences"};
    // Five presses for five steps: those at steps 0 to 3 each move one page on, and the one at
    // step 4 finishes. The flow is fetched afresh in every round instead of being kept.
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(steps[step]);
        ASSERT_TRUE(flow());
        // Checked before the press, so a Return that moved no page, or two, fails at the next
        // round under that step's name.
        ASSERT_EQ(flow()->page()->objectName().toStdString(), "onboarding.step." + steps[step]);
        if (step == 1) {
            auto* login = control<NulvaSwitch>("onboarding.basics.launchAtLogin");
            ASSERT_TRUE(login);
            EXPECT_TRUE(login->isChecked()) << "on unless the user says otherwise";
            // The switch starts on, so one click turns it off; the fresh process then expects no
            // autostart file.
            QTest::mouseClick(login, Qt::LeftButton);
        }
        if (step == 2) {
            EXPECT_TRUE(control<QWidget>("permissions.motion.granted")->isVisible());
        }
        if (step == 4) {
            QTest::mouseClick(control<QAbstractButton>("sensitivity.strict"), Qt::LeftButton);
            auto* veil = control<NulvaSwitch>("onboarding.preferences.veil");
            ASSERT_TRUE(veil);
            // The starting state is not assumed: a click toggles, so it is made only when the veil
            // is on, and the result is off either way.
            if (veil->isChecked())
                QTest::mouseClick(veil, Qt::LeftButton);
            EXPECT_FALSE(veil->isChecked());
            // On the last page the primary button carries the finish name, which is why the same
            // Return now ends the flow.
            ASSERT_EQ(flow()->primaryButton()->objectName(), QStringLiteral("onboarding.toolbar.finish"));
        }
        pressReturn();
    }
    ASSERT_TRUE(test::spinUntil([&] { return !view(); }));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(app.terminations, 0) << "finishing asks no quit";
    // The fixture's close handler counts the close and then drops the controller.
    EXPECT_EQ(controller, nullptr);

    QProcess check;
    // The child inherits this process's whole environment and gets the marker on top.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QString::fromLatin1(onboardingCheckVariable), QStringLiteral("1"));
    check.setProcessEnvironment(variables);
    // Forwarding puts the child's own test output into this run's output, so a failed expectation
    // there can be read here.
    check.setProcessChannelMode(QProcess::ForwardedChannels);
    check.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OnboardingStored.*")});
    ASSERT_TRUE(check.waitForFinished(int(test::answerLimit.count())));
    // Checked apart from the exit code, which means something only when the process was not ended
    // by a crash.
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 0) << "the fresh process found a value other than the one chosen";
}

TEST(OnboardingStored, AsTheWindowLeftThem)
{
    // In an ordinary run the defaults hold whatever the tests before left, so the values are
    // compared only in the child process.
    if (!std::getenv(onboardingCheckVariable))
        GTEST_SKIP() << "run by the end-to-end test in a process of its own";
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Comparing with a filled optional makes a missing key fail as well as a stored false.
    EXPECT_EQ(defaults.boolValue(onboardingCompletedKey), std::optional<bool>(true));
    PostureSettings settings(defaults);
    EXPECT_EQ(settings.sensitivity.value(), SensitivityPreset::strict);
    EXPECT_FALSE(settings.veilEnabled.value());
    EXPECT_FALSE(fs::exists(autostartFile())) << "opening at login was switched off";
    EXPECT_FALSE(LoginItemService().isEnabled().value());
}

TEST_F(OnboardingEndToEnd, ThePermissionsStepShowsBothCardsAndReadsMotionAgainAtEachActivation)
{
    show();
    ASSERT_TRUE(view());
    // Two advances go from welcome through basics to permissions, straight on the model and
    // without keys.
    controller->model().advance();
    controller->model().advance();
    test::spinFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(control<QWidget>("permissions.motion"));
    EXPECT_TRUE(control<QWidget>("permissions.notifications"));
    EXPECT_TRUE(control<QWidget>("permissions.motion.granted")->isVisible());
    // The count is taken after the page is up, so reads made while showing it do not matter; each
    // activation must then add exactly one.
    const int reads = motion->authorizationReads();
    app.becomeActive();
    EXPECT_EQ(motion->authorizationReads(), reads + 1);
    app.becomeActive();
    EXPECT_EQ(motion->authorizationReads(), reads + 2);
}

TEST_F(OnboardingEndToEnd, ClosingUnfinishedAsksTheQuitOnce)
{
    show();
    ASSERT_TRUE(view());
    view()->close();
    test::spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(app.terminations, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(view());
    // The fixture removed the key at the start, so a key that is still missing counts as
    // unfinished here.
    EXPECT_FALSE(platform::UserDefaults::standard().boolValue(onboardingCompletedKey).value_or(false));
}

TEST_F(OnboardingEndToEnd, ALanguageChangeRetitlesAtOnceAndKeepsTheStep)
{
    show();
    ASSERT_TRUE(view());
    controller->model().advance();
    controller->model().advance();
    // No event loop runs between this call and the checks, so the new title must be in place by
    // the time the setter returns.
    preferences.setLanguage("de");
    EXPECT_EQ(view()->windowTitle().toStdString(),
              platform::Bundle::main().localizedString("onboarding.window.title", "de"));
    ASSERT_TRUE(flow());
    EXPECT_EQ(flow()->page()->objectName(), QStringLiteral("onboarding.step.permissions"));
    EXPECT_EQ(flow()->primaryButton()->text().toStdString(),
              platform::Bundle::main().localizedString("onboarding.next", "de"));
    // The language is kept in the standard defaults, which later tests read too, so it is put
    // back.
    preferences.setLanguage("system");
}

} // namespace
} // namespace nulva
