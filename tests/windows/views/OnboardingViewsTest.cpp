// The onboarding window's views offscreen over the real composition root on scripted
// backends, a virtual run loop and a scripted shell; Reduce Motion on.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include "NamedChild.h"
#include "WindowsRig.h"
#include "exercises/HeadStage.h"
#include "exercises/views/HeadStageView.h"
#include "platform/appkit/FakeAppPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "posture/CalibrationStore.h"
#include "posture/Calibrator.h"
#include "posture/MotionHub.h"
#include "posture/PostureSettings.h"
#include "pages/views/CalibrationFeedback.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/OnboardingPages.h"
#include "windows/OnboardingWindowController.h"
#include "windows/views/ActivitySpinner.h"
#include "windows/views/CalibrateStep.h"
#include "windows/views/OnboardingDemoHead.h"
#include "windows/views/OnboardingFlowView.h"
#include "windows/views/OnboardingStepIndicator.h"
#include "windows/views/OnboardingSteps.h"
#include "windows/views/OnboardingWindowView.h"
#include "windows/views/PermissionCard.h"
#include "windows/views/SensitivityDemo.h"
#include "windows/views/SensitivityPicker.h"
#include "pages/views/SymbolView.h"

namespace nulva {
namespace {

using Step = OnboardingModel::Step;

// Uses the bundle's current language, which the fixture sets to English. Checks made after a
// language change pass the language by name instead.
QString onboardingText(const char* key)
{
    return QString::fromStdString(platform::Bundle::main().localizedString(key));
}

// Each test gets its own rig and application port. Nothing is on screen until show(), so a test
// can first put settings or stored shell values in place for the pages to read.
class OnboardingViewsTest : public ::testing::Test {
protected:
    // The number is handed to the rig as the raw motion authorization. With the default of 3 the
    // motion card on the permissions step shows its granted mark.
    explicit OnboardingViewsTest(int rawAuthorization = 3)
        : rig(rawAuthorization)
    {
        // setShared hands back the port that was installed before, and the destructor needs it to
        // undo the swap. The rig has already been built at this point, in the initialiser list.
        previous = platform::AppPort::setShared(&app);
        platform::Bundle::main().setLanguage("en");
    }
    ~OnboardingViewsTest() override
    {
        // The order matters: the controller goes while the rig and the fake port still exist, then
        // settle runs what is pending with the fake port still shared, and last the earlier port
        // returns.
        controller.reset();
        rig.settle();
        platform::AppPort::setShared(previous);
    }

    void show()
    {
        controller = makeOnboardingWindowController(
            rig.services(), rig.shell, onboardingWindowMaker([this] { return rig.services(); }, rig.shell, {}), nullptr);
        // Closing drops the controller, so after a close the tests find it null. They must not
        // call model() again until another show().
        controller->onClose = [this] {
            ++closes;
            controller.reset();
        };
        controller->show();
        rig.settle();
    }

    // Searches the live top-level widgets at every call instead of keeping a pointer, because a
    // language change or a close can destroy what was found before. The result is null once no
    // onboarding window is visible, and flow() passes that null on.
    OnboardingWindowView* view() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* onboarding = qobject_cast<OnboardingWindowView*>(widget); onboarding && onboarding->isVisible())
                return onboarding;
        }
        return nullptr;
    }
    OnboardingFlowView* flow() const { return view() ? view()->flow() : nullptr; }
    template<class T>
    T* control(const char* name) const
    {
        return test::namedChild<T>(flow(), name);
    }
    // Moves forward through the model without touching the buttons, so the target must be the
    // current step or a later one. Passing a step also applies what leaving it applies: going
    // beyond basics, for instance, acts on the login choice.
    void goTo(Step step)
    {
        while (controller->model().step.value() != step)
            controller->model().advance();
        rig.settle();
    }
    void activate()
    {
        // activateWindow is just a request to the window system. setActiveWindow makes Qt treat
        // the window as active at once, before the key presses that follow.
        view()->activateWindow();
        QApplication::setActiveWindow(view());
    }

    // Samples at 25 a second of virtual time at pitch degrees for the given seconds.
    void stream(double seconds, double pitch = 0)
    {
        // Rounds to whole samples, with halves going up: 0.5 s is 12.5 and becomes 13 samples, or
        // 0.52 s of clock. The countdown checks below depend on these real durations, not on the
        // round figures passed in.
        for (int i = 0; i < int(std::lround(seconds * 25)); ++i) {
            // The clock moves before the sample goes out, so that its time stamp is the current
            // uptime and successive samples lie 0.04 s apart. The pitch is sent in radians: -13
            // degrees becomes about -0.227.
            rig.loop.advance(0.04);
            rig.motion->emitMotion(
                platform::DeviceMotion{pitch * std::numbers::pi / 180, 0, 0, rig.loop.uptime()});
        }
        rig.settle();
    }

    // Declared first, so it is destroyed after the members below it.
    test::WindowsRig rig;
    platform::FakeAppPort app;
    platform::AppPort* previous = nullptr;
    // Null before show() and again after the window has closed.
    std::unique_ptr<OnboardingWindowController> controller;
    int closes = 0;
};

TEST_F(OnboardingViewsTest, TheFooterFollowsTheStepAndReturnOrEnterPressesItOnEveryStep)
{
    show();
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->size(), QSize(600, 488));
    // Equal minimum and maximum sizes are how Qt expresses a fixed size.
    EXPECT_EQ(view()->minimumSize(), view()->maximumSize()) << "not resizable";
    EXPECT_EQ(view()->windowTitle(), onboardingText("onboarding.window.title"));
    activate();
    // Listed in the order of the raw step values, since the same index picks the page name here
    // and the step from stepFromRaw.
    const char* pages[] = {"welcome", "basics", "permissions", "calibrate", "preferences"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(pages[i]);
        const Step step = *OnboardingModel::stepFromRaw(i);
        ASSERT_TRUE(flow());
        EXPECT_EQ(flow()->page()->objectName(), QStringLiteral("onboarding.step.") + pages[i]);
        // isVisibleTo asks whether the button would show inside the flow, so just the first step,
        // index 0, expects it hidden.
        EXPECT_EQ(flow()->backButton()->isVisibleTo(flow()), i > 0);
        EXPECT_EQ(flow()->backButton()->text(), onboardingText("onboarding.previous"));
        EXPECT_EQ(flow()->primaryButton()->objectName().toStdString(), primaryButton(step).identifier);
        EXPECT_EQ(flow()->primaryButton()->text(), onboardingText(primaryButton(step).titleKey));
        EXPECT_TRUE(flow()->primaryButton()->isEnabled()) << "no step holds the user back";
        EXPECT_EQ(flow()->indicator()->accessibleName().toStdString(), stepIndicatorText(step));
        // Steps 0, 2 and 4 get Return and steps 1 and 3 get the keypad's Enter. The key goes to
        // the window, not to the button, so the press has to reach the primary button without the
        // test focusing it. The fifth press closes the window, which is why nothing in the loop
        // uses the view after it.
        QTest::keyClick(view(), i % 2 ? Qt::Key_Enter : Qt::Key_Return);
        rig.settle();
    }
    EXPECT_EQ(closes, 1) << "the last press finished";
    EXPECT_EQ(controller, nullptr);
    EXPECT_EQ(platform::UserDefaults::standard().boolValue("nulva.onboardingCompleted"), std::optional<bool>(true));
    // Finishing closes the window but leaves the program running, unlike closing the window
    // halfway through the flow, which asks for termination.
    EXPECT_EQ(app.terminations, 0);
}

TEST_F(OnboardingViewsTest, BackGoesBackAndTheStepSurvivesALanguageChange)
{
    show();
    goTo(Step::calibrate);
    // One step back from calibrate is permissions. Starting in the middle of the flow makes a
    // rebuilt window that fell back to the first step show up below.
    QTest::mouseClick(flow()->backButton(), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(controller->model().step.value(), Step::permissions);

    // A pointer compare would not do: the new flow may take the old one's address.
    const QPointer<OnboardingFlowView> before = flow();
    rig.shell.changeLanguage("de");
    rig.settle();
    ASSERT_TRUE(flow());
    // A QPointer clears itself when its object is destroyed, so null proves that the old flow is
    // gone and not merely hidden.
    EXPECT_TRUE(before.isNull()) << "built again";
    EXPECT_EQ(flow()->page()->objectName(), QStringLiteral("onboarding.step.permissions"));
    EXPECT_EQ(flow()->primaryButton()->text().toStdString(),
              platform::Bundle::main().localizedString("onboarding.next", "de"));
    EXPECT_EQ(view()->windowTitle().toStdString(),
              platform::Bundle::main().localizedString("onboarding.window.title", "de"));
    rig.shell.changeLanguage("en");
}

// The switch only records the choice; leaving the step applies it.
TEST_F(OnboardingViewsTest, TheBasicsSwitchRecordsTheLoginChoiceThatNextApplies)
{
    show();
    goTo(Step::basics);
    EXPECT_TRUE(control<NulvaDropdown>("onboarding.basics.appearancePicker"));
    EXPECT_TRUE(control<NulvaDropdown>("onboarding.basics.languagePicker"));
    auto* login = control<NulvaSwitch>("onboarding.basics.launchAtLogin");
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->isChecked());
    QTest::mouseClick(login, Qt::LeftButton);
    // No settle is needed: the click reaches the model directly.
    EXPECT_FALSE(controller->model().opensAtLogin.value());
    EXPECT_TRUE(rig.shell.journal.empty()) << "nothing registered yet";
    controller->model().advance();
    EXPECT_TRUE(rig.shell.journal.empty()) << "off leaves the login item alone";

    controller->model().back();
    rig.settle();
    // The model still holds the earlier "off", so this click turns the choice on. The switch is
    // looked up again because the first pointer belongs to the page that was left.
    QTest::mouseClick(control<NulvaSwitch>("onboarding.basics.launchAtLogin"), Qt::LeftButton);
    controller->model().advance();
    // Leaving with the choice on makes two shell calls in this order, a refresh and then the
    // registration. The earlier pass with the choice off added neither.
    EXPECT_EQ(rig.shell.journal, (std::vector<std::string>{"refreshLoginItem", "setLoginItemEnabled on"}));
}

// A stored language or appearance that names no option shows an empty face and stays stored.
TEST_F(OnboardingViewsTest, AStoredChoiceThatMatchesNoOptionIsShownEmptyAndKept)
{
    // Stored before show(), so that the pickers meet the unknown values when they are first built.
    rig.shell.languageValue = std::string("klingon");
    rig.shell.appearanceValue = std::string("neon");
    show();
    goTo(Step::basics);
    EXPECT_TRUE(control<NulvaDropdown>("onboarding.basics.languagePicker")->faceTitle().isEmpty());
    EXPECT_TRUE(control<NulvaDropdown>("onboarding.basics.appearancePicker")->faceTitle().isEmpty());
    // Leaving the step and returning gives the pickers a chance to write their empty face back,
    // which the checks below rule out.
    controller->model().advance();
    controller->model().back();
    rig.settle();
    EXPECT_EQ(rig.shell.languageValue.value(), "klingon");
    EXPECT_EQ(rig.shell.appearanceValue.value(), "neon");
    // A journal entry fails when it begins with "set" and does not mention Login. So
    // "setLoginItemEnabled on" passes, as leaving basics may register the login item, while a call
    // that stores a language or an appearance would be reported by name.
    for (const std::string& call : rig.shell.journal)
        EXPECT_EQ(call.rfind("set", 0) == 0 && call.find("Login") == std::string::npos, false) << call;
}

TEST_F(OnboardingViewsTest, PermissionsShowsBothCardsAndReadsMotionAgainAtEachActivation)
{
    show();
    goTo(Step::permissions);
    auto* motion = control<MotionPermissionCard>("permissions.motion");
    ASSERT_TRUE(motion);
    EXPECT_TRUE(control<NotificationPermissionCard>("permissions.notifications"));
    EXPECT_TRUE(control<QWidget>("permissions.motion.granted")->isVisibleTo(motion));

    // Counts from here, because earlier steps of the setup may already have read the
    // authorization. Each activation must add exactly one read, and does so without a settle.
    const int reads = rig.motion->authorizationReads();
    app.becomeActive();
    EXPECT_EQ(rig.motion->authorizationReads(), reads + 1);
    app.becomeActive();
    EXPECT_EQ(rig.motion->authorizationReads(), reads + 2);

    controller->model().advance();
    rig.settle();
    app.becomeActive();
    // The count stays at reads + 2 although the application became active a third time.
    EXPECT_EQ(rig.motion->authorizationReads(), reads + 2) << "only while the step shows";
}

TEST_F(OnboardingViewsTest, CalibrateWaitsForHeadphonesCountsDownCapturesAndSaysSo)
{
    show();
    goTo(Step::calibrate);
    // The cast gives null if the flow is showing another page, so the assertion also confirms the
    // step.
    auto* step = qobject_cast<CalibrateStep*>(flow()->page());
    ASSERT_TRUE(step);
    EXPECT_EQ(step->headphones()->name()->text(), onboardingText("onboarding.airpods.waiting"));
    EXPECT_EQ(step->headphones()->detail()->text(), onboardingText("onboarding.permissions.models"));
    EXPECT_TRUE(step->headphones()->spinner()->isVisibleTo(step)) << "the stream is held: waiting";
    EXPECT_FALSE(step->button()->isEnabled());
    EXPECT_EQ(step->button()->text(), onboardingText("onboarding.calibrate.button"));
    // The status line is whichever widget currently fills that place: the "later" text at first,
    // the feedback during a capture and the "done" text afterwards. The checks tell them apart by
    // object name or by pointer.
    EXPECT_EQ(step->statusLine()->objectName(), QStringLiteral("onboarding.calibrate.later"));
    EXPECT_TRUE(step->head()->stage().isFaded);

    stream(0.5);
    ASSERT_TRUE(rig.env().hub().isConnected().value());
    EXPECT_EQ(step->headphones()->detail()->text(), onboardingText("permissions.airpods.connected"));
    EXPECT_TRUE(step->headphones()->check()->isVisibleTo(step));
    EXPECT_FALSE(step->head()->stage().isFaded);
    ASSERT_TRUE(step->button()->isEnabled());

    QTest::mouseClick(step->button(), Qt::LeftButton);
    EXPECT_EQ(step->badge()->number(), 3);
    EXPECT_FALSE(step->button()->isEnabled()) << "no second countdown";
    // 1.02 s rounds up to 26 samples, or 1.04 s, just past the first second. The next call brings
    // the total to 2.04 s and the one after it to 3.08 s, so each check falls shortly after a
    // change of number instead of on it.
    stream(1.02);
    EXPECT_EQ(step->badge()->number(), 2);
    stream(1.0);
    EXPECT_EQ(step->badge()->number(), 1);
    // The countdown belongs to the step. The calibrator stays idle until it has run out.
    EXPECT_EQ(rig.env().calibrator().status().value().kind(), CalibrationStatus::Case::idle);
    stream(1.05);
    EXPECT_EQ(step->badge()->number(), std::nullopt);
    EXPECT_TRUE(rig.env().calibrator().status().value().isCapturing());
    EXPECT_EQ(step->statusLine(), step->feedback());
    EXPECT_FALSE(step->button()->isEnabled()) << "not while capturing";

    // Level samples for 2.52 s are enough for the capture to finish, and the baseline is in the
    // store as soon as the status says succeeded.
    stream(2.5);
    EXPECT_EQ(rig.env().calibrator().status().value().kind(), CalibrationStatus::Case::succeeded);
    EXPECT_TRUE(rig.env().calibration().baseline().value());
    EXPECT_EQ(step->button()->text(), onboardingText("onboarding.calibrate.again"));
    stream(3.0);
    EXPECT_EQ(rig.env().calibrator().status().value().kind(), CalibrationStatus::Case::idle) << "back by itself";
    EXPECT_EQ(step->statusLine()->objectName(), QStringLiteral("onboarding.calibrate.done"));
    // The head shows the drop below the new baseline.
    stream(1.0, -13);
    // The capture was taken at pitch 0, so -13 is a drop. The bound asks for a clear downward tilt
    // and not for an exact angle.
    EXPECT_LT(step->head()->stage().pose.pitch, -5);
}

// Back, Next or the window closing during the countdown: no capture ever starts.
TEST_F(OnboardingViewsTest, LeavingTheCalibrateStepStopsTheCountdown)
{
    // Each way of leaving gets a fresh window on the same rig, so a baseline stored in one round
    // would also fail the later ones.
    for (const char* leave : {"back", "next", "close"}) {
        SCOPED_TRACE(leave);
        show();
        goTo(Step::calibrate);
        stream(0.5);
        auto* step = qobject_cast<CalibrateStep*>(flow()->page());
        ASSERT_TRUE(step);
        QTest::mouseClick(step->button(), Qt::LeftButton);
        // Stops at 1.52 s, about halfway through the three seconds.
        stream(1.5);
        if (std::string(leave) == "back")
            controller->model().back();
        else if (std::string(leave) == "next")
            controller->model().advance();
        else
            view()->close();
        rig.settle();
        // Samples keep coming for longer than the 1.48 s that were left, so a countdown still
        // running would start a capture in this time.
        stream(4.0);
        EXPECT_EQ(rig.env().calibrator().status().value().kind(), CalibrationStatus::Case::idle);
        EXPECT_FALSE(rig.env().calibration().baseline().value());
        // After "close" the pointer is already null and this does nothing. After "back" and "next"
        // the window is still open and has to go before the next show().
        controller.reset();
        rig.settle();
    }
    // The count covers all three rounds: "back" and "next" add nothing to it.
    EXPECT_EQ(app.terminations, 1) << "the close quits";
}

// Headphones gone before the capture: the failure shows and the flow still goes on.
TEST_F(OnboardingViewsTest, ACalibrationThatCannotCaptureShowsWhyAndTheFlowGoesOn)
{
    show();
    goTo(Step::calibrate);
    stream(0.5);
    auto* step = qobject_cast<CalibrateStep*>(flow()->page());
    ASSERT_TRUE(step);
    QTest::mouseClick(step->button(), Qt::LeftButton);
    // No sample more: the stream has gone silent.
    rig.loop.advance(3.0);
    // The first three seconds end the countdown. During the second three no sample arrives, and by
    // their end the calibrator reports that it failed.
    rig.settle();
    rig.loop.advance(3.0);
    rig.settle();
    EXPECT_EQ(rig.env().calibrator().status().value().kind(), CalibrationStatus::Case::failed);
    EXPECT_EQ(step->statusLine(), step->feedback());
    EXPECT_FALSE(step->feedback()->text().isEmpty());
    ASSERT_TRUE(flow()->primaryButton()->isEnabled());
    QTest::mouseClick(flow()->primaryButton(), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(controller->model().step.value(), Step::preferences);
}

TEST_F(OnboardingViewsTest, PreferencesOffersCustomOnlyWhenChosenAndSetsSensitivityAndVeil)
{
    struct Case {
        SensitivityPreset stored;
        std::size_t cards;
    };
    for (const Case c : {Case{SensitivityPreset::balanced, 3}, Case{SensitivityPreset::custom, 4}}) {
        // The preset is stored before the step is built: balanced gives three cards, and custom
        // adds its own as the fourth. These steps stand alone, without a window or a controller.
        rig.env().settings().setSensitivity(c.stored);
        PreferencesStep step(rig.env().settings());
        EXPECT_EQ(step.picker()->cards().size(), c.cards);
    }
    // The loop ended on custom, so this puts a known preset back before the real window opens and
    // makes the click on strict a change.
    rig.env().settings().setSensitivity(SensitivityPreset::balanced);
    show();
    goTo(Step::preferences);
    auto* step = qobject_cast<PreferencesStep*>(flow()->page());
    ASSERT_TRUE(step);
    QTest::mouseClick(step->picker()->card(SensitivityPreset::strict), Qt::LeftButton);
    EXPECT_EQ(rig.env().settings().sensitivity.value(), SensitivityPreset::strict);
    EXPECT_EQ(step->demo()->threshold(), 10) << "the demo nods to the new threshold";
    // Compared with its own earlier value, so the test does not depend on the default.
    const bool veil = rig.env().settings().veilEnabled.value();
    QTest::mouseClick(step->veil(), Qt::LeftButton);
    EXPECT_EQ(rig.env().settings().veilEnabled.value(), !veil);
    EXPECT_EQ(step->veil()->objectName(), QStringLiteral("onboarding.preferences.veil"));
}

TEST_F(OnboardingViewsTest, TheDemoHeadNodsOnTheClockAndStaysUprightUnderReduceMotion)
{
    // The head is tested by itself, but it reads the same virtual clock that the rig advances.
    OnboardingDemoHead head;
    head.show();
    rig.settle();
    EXPECT_FALSE(head.isTicking()) << "Reduce Motion: upright and still";
    EXPECT_EQ(head.head()->stage().pose.pitch, 0);
    EXPECT_EQ(head.head()->stage().smoothing, 0.9);

    AccessibilityOptions::shared().reduceMotion = false;
    // Halfway through a sample, away from its edges.
    rig.loop.advance(onboardingDemoPeriod / 2);
    // Ticked by hand once, after the option has changed. From here the loop merely advances the
    // clock, and the head has to keep up by its own ticking.
    head.tick();
    std::vector<HeadTint> tints;
    for (int i = 0; i < 6; ++i) {
        const int index = onboardingDemoIndex(rig.loop.now(), false);
        EXPECT_EQ(head.head()->stage().tint, onboardingDemoSamples[std::size_t(index)].tint);
        // A sample's pitch is a drop, which headPitchForDrop turns into the pose pitch.
        EXPECT_EQ(head.head()->stage().pose.pitch, headPitchForDrop(onboardingDemoSamples[std::size_t(index)].pitch));
        tints.push_back(head.head()->stage().tint);
        // A whole period at a time keeps the distance from the sample edges, so rounding cannot
        // tip a check into the neighbouring sample.
        rig.loop.advance(onboardingDemoPeriod);
    }
    // Six consecutive samples cover the full cycle, so the two slouching ones are counted wherever
    // the clock happened to start.
    EXPECT_EQ(std::count(tints.begin(), tints.end(), HeadTint::slouching), 2) << "each sample once in six";
    head.hide();
    EXPECT_FALSE(head.isTicking()) << "nothing while hidden";
    // The option is shared by the whole process, so it goes back on for the tests that follow.
    AccessibilityOptions::shared().reduceMotion = true;
}

} // namespace
} // namespace nulva
