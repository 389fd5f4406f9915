/*
 * Drives OnboardingModel inside an OnboardingRig and checks what it does to the things around it.
 * The step tests play strings of moves through walkSteps, and the login item tests compare the
 * rig's journal of calls. The motion tests count the holds on the hub: a hold is taken when
 * rig.loop.drain() runs the queued turn, while a release acts at once. The order of authorize,
 * drain and releaseMotion is therefore part of what each of them checks.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OnboardingRig.h"
#include "windows/OnboardingModel.h"

namespace nulva::test {
namespace {

using Step = OnboardingModel::Step;
using Auth = MotionAuthorization;

// Runs "a" (advance) and "b" (back) in order.
void walkSteps(OnboardingModel& model, const std::string& moves)
{
    // Any letter other than a counts as back, so a mistyped move would not be noticed here.
    for (const char move : moves) {
        if (move == 'a')
            model.advance();
        else
            model.back();
    }
}

TEST(OnboardingStepTest, RawValuesCountZeroToFourAndNothingElseIsAStep)
{
    for (int raw = 0; raw < 5; ++raw) {
        ASSERT_TRUE(OnboardingModel::stepFromRaw(raw)) << raw;
        EXPECT_EQ(OnboardingModel::rawValue(*OnboardingModel::stepFromRaw(raw)), raw);
        // Ties the order of the list to the raw values: the step at index 3 has to be the one with
        // raw value 3.
        EXPECT_EQ(OnboardingModel::allSteps[std::size_t(raw)], *OnboardingModel::stepFromRaw(raw));
    }
    EXPECT_EQ(OnboardingModel::stepFromRaw(5), std::nullopt);
    EXPECT_EQ(OnboardingModel::stepFromRaw(-1), std::nullopt);
}

TEST(OnboardingStepTest, WalksForwardAndBackAndFinishesOnlyOnPreferences)
{
    struct Case {
        const char* name;
        const char* moves;
        Step step;
        int finishes;
    };
    // Four advances lead from welcome to preferences, so the fifth is the first that asks to
    // finish. In aabbb the first two backs undo the two advances and the third finds welcome
    // already reached.
    const Case cases[] = {
        {"back on welcome stays", "b", Step::welcome, 0},
        {"one forward", "a", Step::basics, 0},
        {"forward to the last step", "aaaa", Step::preferences, 0},
        {"advance on preferences finishes and stays", "aaaaa", Step::preferences, 1},
        {"every further advance asks again", "aaaaaa", Step::preferences, 2},
        {"back from preferences", "aaaab", Step::calibrate, 0},
        {"back to welcome and no further", "aabbb", Step::welcome, 0},
        {"forward after back", "aaba", Step::permissions, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingRig rig;
        // The rig is declared before the model, so the model is destroyed first and can still give
        // things back to the rig.
        auto model = rig.makeModel();
        int finishes = 0;
        model->onFinish = [&] { ++finishes; };
        walkSteps(*model, c.moves);
        EXPECT_EQ(model->step.value(), c.step);
        EXPECT_EQ(finishes, c.finishes);
    }
}

TEST(OnboardingStepTest, AdvanceOnPreferencesWithoutAFinisherDoesNothing)
{
    OnboardingRig rig;
    auto model = rig.makeModel();
    // The fifth advance is the one that would call onFinish, which is left unset here.
    walkSteps(*model, "aaaaa");
    EXPECT_EQ(model->step.value(), Step::preferences);
}

// The pending choice takes effect only when basics is left forward, each time; a switch left
// off never removes a login item the user already has.
TEST(OnboardingLoginItemTest, ThePendingChoiceIsAppliedEachTimeBasicsIsLeftForward)
{
    struct Case {
        const char* name;
        bool opensAtLogin;
        bool systemHasIt;
        const char* moves;
        std::vector<std::string> journal;
    };
    // In aaba basics is left forward by the second and the fourth move. The first time reads and
    // enables; the second time reads, finds the item and stops, which makes three journal lines.
    const Case cases[] = {
        {"off leaves it untouched", false, true, "aa", {}},
        {"off with none stays none", false, false, "aaaa", {}},
        {"on and missing: enabled", true, false, "aa", {"login refresh", "login enable"}},
        {"on and already there: only read", true, true, "aa", {"login refresh"}},
        {"welcome to basics applies nothing", true, false, "a", {}},
        {"back out of basics applies nothing", true, false, "ab", {}},
        {"back to basics and forward again: applied again",
         true,
         false,
         "aaba",
         {"login refresh", "login enable", "login refresh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingRig rig;
        rig.systemLoginItem = c.systemHasIt;
        auto model = rig.makeModel();
        // Set before the walk, because the choice is read at the moment basics is left.
        model->opensAtLogin = c.opensAtLogin;
        walkSteps(*model, c.moves);
        EXPECT_EQ(rig.journal, c.journal);
        // A journal longer than one line means that an enable followed the read, so the system
        // must have the item afterwards even if it had none before.
        EXPECT_EQ(rig.systemLoginItem, c.systemHasIt || (c.opensAtLogin && c.journal.size() > 1));
    }
}

// The state is read again before it is judged: a login item made elsewhere meanwhile is not
// registered twice.
TEST(OnboardingLoginItemTest, TheLoginItemIsReadAgainBeforeItIsJudged)
{
    OnboardingRig rig;
    auto model = rig.makeModel();
    // The remembered state says there is no item while the system has one. Judged without a fresh
    // read, it would lead to a login enable in the journal.
    rig.loginItemEnabled = false;
    rig.systemLoginItem = true;
    model->applyLoginItem();
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"login refresh"}));
}

class OnboardingMotionTest : public testing::Test {};

TEST_F(OnboardingMotionTest, AuthorizedTakesOneHoldOnTheNextTurnAndReleaseGivesItBackOnce)
{
    OnboardingRig rig;
    auto model = rig.makeModel();
    EXPECT_EQ(rig.hub.users(), 0) << "the authorization is acted on after a hop";
    rig.loop.drain();
    EXPECT_TRUE(model->holdsMotion());
    EXPECT_EQ(rig.hub.users(), 1);
    EXPECT_TRUE(rig.source->isRunning());

    // Authorized a second time (a denial between does not let go).
    rig.authorize(Auth::denied);
    rig.loop.drain();
    // The denial leaves the count at 1, and the authorization after it must not raise it to 2,
    // since one release gives back a single hold.
    EXPECT_EQ(rig.hub.users(), 1);
    rig.authorize(Auth::authorized);
    rig.loop.drain();
    EXPECT_EQ(rig.hub.users(), 1);

    model->releaseMotion();
    // The second call finds nothing held. Were it passed on to the hub, it would give back a hold
    // that belongs to someone else.
    model->releaseMotion();
    EXPECT_FALSE(model->holdsMotion());
    EXPECT_EQ(rig.hub.users(), 0);
    EXPECT_FALSE(rig.source->isRunning());
    EXPECT_EQ(rig.source->stops, 1);
}

TEST_F(OnboardingMotionTest, AModelNeverAuthorizedGivesBackNothing)
{
    OnboardingRig rig(Auth::notDetermined);
    auto model = rig.makeModel();
    rig.loop.drain();
    // Someone else's hold.
    rig.hub.acquire();
    // The model holds nothing, so neither the release nor its destruction on the next line may
    // touch the hold taken above; the count stays at 1.
    model->releaseMotion();
    model.reset();
    EXPECT_EQ(rig.hub.users(), 1);
}

TEST_F(OnboardingMotionTest, AuthorizationLaterThanTheStartIsHeldToo)
{
    OnboardingRig rig(Auth::notDetermined);
    auto model = rig.makeModel();
    rig.loop.drain();
    EXPECT_EQ(rig.hub.users(), 0);
    rig.authorize(Auth::authorized);
    rig.loop.drain();
    EXPECT_EQ(rig.hub.users(), 1);
    model.reset();
    EXPECT_EQ(rig.hub.users(), 0) << "the model gives back its hold when it goes";
}

// The authorization is acted on a turn later; a release on the turn between must win, or the
// stream would run with nobody left to stop it.
TEST_F(OnboardingMotionTest, AnAuthorizationQueuedBeforeTheReleaseTakesNoHold)
{
    // An authorization can be queued in two ways: by the value found when the model is made, or by
    // a later change. The release has to cancel both.
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "authorized at start" : "authorized later");
        OnboardingRig rig(atStart ? Auth::authorized : Auth::notDetermined);
        auto model = rig.makeModel();
        if (!atStart) {
            // Lets the first, undetermined value run through, so that the authorization is the one
            // thing still queued at the release.
            rig.loop.drain();
            rig.authorize(Auth::authorized);
        }
        model->releaseMotion();
        rig.loop.drain();
        EXPECT_FALSE(model->holdsMotion());
        EXPECT_EQ(rig.hub.users(), 0);
        // A count of 0 could also come from a hold taken and given back; no start at all shows
        // that none was taken.
        EXPECT_EQ(rig.source->starts, 0);
    }
}

TEST_F(OnboardingMotionTest, TheCalibrationFollowsTheConnectedHeadphonesAtOnceUntilReleased)
{
    OnboardingRig rig;
    auto model = rig.makeModel();
    EXPECT_TRUE(rig.route.isWatching()) << "the model starts the route";
    // What the calibration uses when the route tells of a new name, later observers' view.
    std::vector<std::optional<std::string>> seen;
    // The model subscribed to the route before this watch and so hears of a new name first. The
    // dash is recorded on subscribing and Pods on the switch; if the model waited for a turn, the
    // watch would record the dash twice.
    auto watch = rig.route.outputName.sink(
        [&](const std::optional<std::string>&) { seen.push_back(rig.calibration.device()); });
    rig.outputs->switchTo(OnboardingRig::pods);
    rig.loop.drain();
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"-", "Pods"})) << "without waiting for a turn";

    model->releaseMotion();
    // The route still reports the switch away, but the model has let go, so the calibration keeps
    // the last device it was given.
    rig.outputs->switchTo(0);
    rig.loop.drain();
    EXPECT_EQ(rig.calibration.device(), std::optional<std::string>("Pods"));
    EXPECT_TRUE(rig.route.isWatching()) << "the route keeps running";
}

} // namespace
} // namespace nulva::test
