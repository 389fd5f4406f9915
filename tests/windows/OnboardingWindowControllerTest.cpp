/*
 * Drives the onboarding window controller through showing, finishing, closing and being dropped,
 * over the fakes of OnboardingRig. The fixture writes each hook and the completion notification to
 * the rig's journal together with a snapshot of the hub's users, the policy count and the stored
 * flag. An expected journal therefore fixes both the order of the steps and what had been given
 * back by each of them. Work that is queued, such as the model taking the motion stream, happens
 * only when a test drains the run loop.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OnboardingRig.h"
#include "platform/foundation/Bundle.h"
#include "windows/OnboardingWindowController.h"

namespace nulva::test {
namespace {

using Auth = MotionAuthorization;
using Strings = std::vector<std::string>;

std::string onboardingTitleIn(const char* language)
{
    return platform::Bundle::main().localizedString("onboarding.window.title", language);
}

// A controller shown over the rig, its hooks and the completion notification journalled with
// what was already given back when each ran.
class OnboardingControllerTest : public testing::Test {
protected:
    // The hooks are set before the window shows, and the drain lets the model take the stream, so
    // a test starts with one hub user. The journal is cleared last, to keep the start event out of
    // the expectations.
    void SetUp() override
    {
        platform::Bundle::main().setLanguage("en");
        controller = rig.makeController();
        // The controller hands over the rest of the dismissal as a continuation; the window closes
        // only once it is called. The state is written first, so it shows what holds before the
        // close.
        controller->beforeDismiss = [this](OnboardingWindow::Continuation close) {
            rig.journal.push_back("beforeDismiss " + state());
            close();
        };
        controller->onClose = [this] {
            rig.journal.push_back("onClose " + state());
            // The hook runs inside the controller, so the controller is moved aside here instead
            // of being destroyed under its own running code. After this, controller is null and
            // tests must look at closedController.
            closedController = std::move(controller);
        };
        completion = platform::NotificationCenter::defaultCenter().addObserver(
            onboardingCompletedNotification, [this](const platform::Notification&) {
                rig.journal.push_back("completed " + state());
            });
        controller->show();
        rig.loop.drain();
        rig.journal.clear();
    }

    // The language belongs to the shared bundle, and one test leaves it on French, so it is put
    // back for the tests that follow.
    void TearDown() override { platform::Bundle::main().setLanguage("en"); }

    // The hub's users, the policy count and the stored flag.
    std::string state() const
    {
        // An unset flag reads "none" and not "false", which lets the tests tell that closing early
        // stored nothing at all.
        const auto flag = rig.defaults.boolValue(onboardingCompletedKey);
        return "users=" + std::to_string(rig.hub.users()) + " policy=" + std::to_string(rig.policy.refCount())
               + " flag=" + (flag ? (*flag ? "true" : "false") : "none");
    }

    // Declared first and so destroyed last: the controllers give back to its hub and policy, and
    // the callbacks write to its journal.
    OnboardingRig rig;
    std::unique_ptr<OnboardingWindowController> controller;
    // Where onClose puts the controller, as the shell drops it.
    std::unique_ptr<OnboardingWindowController> closedController;
    platform::ObserverToken completion;
};

// Written without the fixture, whose SetUp has already shown the window and cleared the journal
// this test wants to see.
TEST(OnboardingControllerShowTest, ShowHoldsThePolicyTitlesCentresAndTracksTheStart)
{
    platform::Bundle::main().setLanguage("en");
    OnboardingRig rig;
    auto controller = rig.makeController();
    controller->show();
    ASSERT_NE(rig.window, nullptr);
    EXPECT_EQ(rig.policy.refCount(), 1);
    EXPECT_EQ(rig.app.activationPolicy(), platform::ActivationPolicy::regular);
    EXPECT_EQ(rig.window->titles, Strings{onboardingTitleIn("en")});
    EXPECT_NE(onboardingTitleIn("en"), "onboarding.window.title") << "the key has a text";
    EXPECT_EQ(rig.frame->madeKey, 1) << "brought to the front";
    EXPECT_EQ(rig.app.activations, 1);
    EXPECT_EQ(rig.journal, Strings{"track onboarding.start"}) << "with no properties";
    EXPECT_TRUE(controller->observesLanguage());

    controller->show();
    EXPECT_EQ(rig.policy.refCount(), 1) << "a second show does nothing";
    EXPECT_EQ(rig.journal.size(), 1u);
    // The stream is taken on a later turn of the loop, so the user count is checked only after a
    // drain.
    rig.loop.drain();
    EXPECT_EQ(rig.hub.users(), 1) << "authorized: the model holds the stream";
}

TEST_F(OnboardingControllerTest, FinishGivesBackTheStreamStoresAnnouncesTracksThenClosesWithoutAQuit)
{
    // There are five steps, so four advances lead from welcome to preferences. The fifth, on the
    // last step, is what finishes.
    for (int i = 0; i < 4; ++i)
        controller->model().advance();
    rig.journal.clear();
    controller->model().advance();
    // The stream is released and the flag stored before anyone hears of the completion, so the
    // first line already reads users=0 and flag=true. The policy is held until the window has
    // closed: it still reads 1 in beforeDismiss and 0 in onClose.
    EXPECT_EQ(rig.journal, (Strings{
                               "completed users=0 policy=1 flag=true",
                               "track onboarding.complete",
                               "beforeDismiss users=0 policy=1 flag=true",
                               "window close",
                               "onClose users=0 policy=0 flag=true",
                           }));
    EXPECT_EQ(rig.app.terminations, 0);
    EXPECT_EQ(rig.app.activationPolicy(), platform::ActivationPolicy::accessory) << "the policy as it was";
    ASSERT_NE(closedController, nullptr);
    EXPECT_TRUE(closedController->isFinished());
    EXPECT_EQ(closedController->window(), nullptr);

    rig.journal.clear();
    closedController->finish();
    EXPECT_TRUE(rig.journal.empty()) << "a second finish is ignored";
}

TEST_F(OnboardingControllerTest, WithoutABeforeDismissTheWindowClosesAtOnce)
{
    controller->beforeDismiss = nullptr;
    controller->finish();
    EXPECT_EQ(rig.journal, (Strings{
                               "completed users=0 policy=1 flag=true",
                               "track onboarding.complete",
                               "window close",
                               "onClose users=0 policy=0 flag=true",
                           }));
}

TEST_F(OnboardingControllerTest, ClosingUnfinishedTearsDownThenQuitsOnce)
{
    // An unfinished close stores no flag and sends neither a notification nor an event. The quit
    // comes last, after the stream and the policy were given back.
    rig.window->close();
    EXPECT_EQ(rig.journal, (Strings{"window close", "onClose users=0 policy=0 flag=none", "terminate"}));
    ASSERT_NE(closedController, nullptr);
    EXPECT_FALSE(closedController->observesLanguage());

    // The toolkit telling of the close again gives back nothing twice and asks no second quit.
    rig.hub.acquire();
    // The rig takes one hold of its own on the hub and on the policy. If the second close gave
    // anything back again, these counts would drop from 1 to 0; without the holds a repeated
    // release could pass unnoticed.
    rig.policy.acquire();
    rig.journal.clear();
    rig.willClose();
    EXPECT_TRUE(rig.journal.empty());
    EXPECT_EQ(rig.hub.users(), 1);
    EXPECT_EQ(rig.policy.refCount(), 1);
    EXPECT_EQ(rig.app.terminations, 1);
}

TEST_F(OnboardingControllerTest, ALanguageChangeRetitlesAtOnceUntilTheWindowCloses)
{
    rig.changeLanguage("de");
    ASSERT_NE(rig.window, nullptr);
    EXPECT_EQ(rig.window->titles, (Strings{onboardingTitleIn("en"), onboardingTitleIn("de")}));
    EXPECT_NE(onboardingTitleIn("de"), onboardingTitleIn("en"));

    // With no hook to move it away, the controller stays in its member after the close and can
    // still be asked about its language observer.
    controller->onClose = nullptr;
    rig.window->close();
    rig.changeLanguage("fr");
    EXPECT_FALSE(controller->observesLanguage());
}

// Going with the program (a quit while the window shows) is not the user's close.
TEST_F(OnboardingControllerTest, DroppedWhileShownGivesBackWithoutCloseOrQuit)
{
    // Dropping the controller must release the stream and the policy quietly. The empty journal
    // shows that neither the window's close nor onClose ran on the way.
    controller.reset();
    EXPECT_TRUE(rig.journal.empty());
    EXPECT_EQ(rig.hub.users(), 0);
    EXPECT_EQ(rig.policy.refCount(), 0);
    EXPECT_EQ(rig.app.terminations, 0);
}

// "authorized" arrives and, on that very turn, the user finishes or closes: the hop queued for
// it must not take the stream after the window gave it back.
TEST(OnboardingControllerFaultTest, AFinishOrCloseOnTheTurnAuthorizationArrivesLeavesTheStreamStopped)
{
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finish" : "close");
        OnboardingRig rig(Auth::notDetermined);
        auto controller = rig.makeController();
        controller->show();
        rig.loop.drain();
        ASSERT_EQ(rig.hub.users(), 0);

        // The loop is not drained between this and the finish or close, so the hop that would take
        // the stream is still waiting. The drain further down runs it after the window is done,
        // and the user count must stay 0.
        rig.authorize(Auth::authorized);
        if (finish)
            controller->finish();
        else
            rig.window->close();
        rig.loop.drain();
        EXPECT_EQ(rig.hub.users(), 0);
        EXPECT_FALSE(rig.source->isRunning());
        // Only a close before finishing asks the application to quit.
        EXPECT_EQ(rig.app.terminations, finish ? 0 : 1);
    }
}

} // namespace
} // namespace nulva::test
