/*
 * Tests the break notifier over a recording notification centre and a virtual run loop, where
 * queued work waits until a test drains it. A post first asks for the permission and reaches the
 * centre on a later turn; an answer from the centre is likewise routed on a later turn and then
 * completed. The tests use the gap before the drain to detach, withdraw or destroy the notifier,
 * and afterwards compare the centre's calls, the telemetry, the log and the callbacks' events.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nudges/BreakNotifier.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/notifications/FakeUserNotificationCenter.h"
#include "services/NotificationAuthorizationCenter.h"
#include "tests/nudges/NudgeFakes.h"

namespace nulva {
namespace {

using platform::NotificationAuthorizationStatus;
using Calls = std::vector<std::string>;

// The loop sits in a base of its own because bases are built in the order listed and destroyed in
// reverse: NotifierRig names it first, so it exists before the rest of the rig and outlives it.
struct Loop {
    platform::VirtualRunLoop loop;
};

// The notifier over a recording centre whose scripted permission the real authorization centre
// reads.
class NotifierRig : public Loop, public test::NotifierRig<platform::FakeUserNotificationCenter> {
public:
    // Attached, with the calls of attaching forgotten.
    void attach()
    {
        notifier->attach();
        center.calls.clear();
    }
};

TEST(BreakNotifierTest, AttachingRegistersBothCategoriesAndTakesTheAnswers)
{
    NotifierRig rig;
    // Called on the notifier itself, as the rig's attach() would clear the very calls compared
    // here.
    rig.notifier->attach();
    EXPECT_EQ(rig.center.calls, (Calls{"setDelegate", "setCategories NULVA_BREAK,NULVA_WEEKLY"}));
    EXPECT_TRUE(rig.notifier->isAttached());
    ASSERT_EQ(rig.center.categories.size(), 2u);
    EXPECT_EQ(rig.center.categories[0].actions,
              (std::vector<platform::NotificationAction>{{"START", "Start", true}, {"LATER", "Later", false}}));
    EXPECT_TRUE(rig.center.categories[1].actions.empty());
    // A click on either says what it does where the desktop lists it.
    EXPECT_EQ(rig.center.categories[0].defaultActionTitle, "Start the neck break");
    EXPECT_EQ(rig.center.categories[1].defaultActionTitle, "Show the week");
}

// A language switch registers the buttons again in the new language; once detached, not.
TEST(BreakNotifierTest, TheButtonsFollowTheLanguage)
{
    platform::Bundle& bundle = platform::Bundle::main();
    // The main bundle is shared by the whole process, so its language is kept and put back at the
    // end; other tests here compare English texts.
    const std::string before = bundle.language();
    bundle.setLanguage("en");
    NotifierRig rig;
    rig.attach();
    bundle.setLanguage("de");
    // The switch sends the categories alone, at once and without a drain; the delegate is not set
    // a second time.
    EXPECT_EQ(rig.center.calls, (Calls{"setCategories NULVA_BREAK,NULVA_WEEKLY"}));
    ASSERT_EQ(rig.center.categories.size(), 2u);
    EXPECT_EQ(rig.center.categories[0].actions[0].title, bundle.localizedString("notification.break.start", "de"));
    EXPECT_EQ(rig.center.categories[0].defaultActionTitle, bundle.localizedString("notification.break.default", "de"));
    EXPECT_EQ(rig.center.categories[1].defaultActionTitle, bundle.localizedString("notification.weekly.default", "de"));

    rig.notifier->detach();
    // Detaching makes calls of its own, which are cleared so that only the switch to French could
    // leave one.
    rig.center.calls.clear();
    bundle.setLanguage("fr");
    EXPECT_TRUE(rig.center.calls.empty());
    bundle.setLanguage(before);
}

TEST(BreakNotifierTest, ThePostShowsTheLoadAsAWholePercentOfAtMostAll)
{
    // 0.125 is exact in binary and gives 12.5 percent, which must go up to 13 where rounding half
    // to even would give 12. Infinity is capped like any load above 1, while a negative load and
    // not-a-number both show as 0.
    const struct {
        double load;
        const char* percent;
    } rows[] = {
        {1.37, "100%"},
        {0.704, "70%"},
        {0.125, "13%"},
        {std::nan(""), "0%"},
        {std::numeric_limits<double>::infinity(), "100%"},
        {-0.2, "0%"},
    };
    for (const auto& row : rows) {
        NotifierRig rig;
        rig.attach();
        rig.notifier->post(row.load);
        EXPECT_TRUE(rig.center.added.empty()) << "the permission is asked first";
        rig.loop.drain();
        ASSERT_EQ(rig.center.added.size(), 1u) << row.load;
        const platform::NotificationRequest& request = rig.center.added[0];
        EXPECT_EQ(request.identifier, "nulva.break");
        EXPECT_EQ(request.content.title, "Time for a neck break");
        EXPECT_EQ(request.content.body, std::string("Your neck load is at ") + row.percent
                                            + ". A few minutes of gentle moves will ease it.");
        EXPECT_EQ(request.content.categoryIdentifier, "NULVA_BREAK");
        EXPECT_EQ(request.content.sound, platform::NotificationSound::standard);
        EXPECT_EQ(rig.telemetry.events, Calls{"break.notified"});
    }
}

// The generation is the one guard between the permission's answer and the post.
TEST(BreakNotifierTest, APostOvertakenByDetachOrWithdrawalShowsNothing)
{
    // In the third case two posts are waiting for their answers, and the one withdrawal has to
    // stop both.
    for (const char* overtaker : {"detach", "withdraw", "both posts, then withdraw"}) {
        NotifierRig rig;
        rig.attach();
        rig.notifier->post(0.8);
        const std::string which = overtaker;
        if (which == "detach") {
            rig.notifier->detach();
        } else {
            if (which != "withdraw")
                rig.notifier->post(0.9);
            rig.notifier->withdraw();
        }
        rig.loop.drain();
        EXPECT_TRUE(rig.center.added.empty()) << overtaker;
        EXPECT_TRUE(rig.telemetry.events.empty()) << overtaker;
        // Each post did read the permission, twice for two posts and once otherwise, so nothing is
        // shown because the answer came too late, not because the post never began.
        EXPECT_EQ(rig.center.statusReads, which == "both posts, then withdraw" ? 2u : 1u) << overtaker;
    }

    NotifierRig later;
    later.attach();
    // This raises the generation before the post is made, so the post must go by the value at its
    // own call and not by the one at attaching.
    later.notifier->withdraw();
    later.notifier->post(0.8);
    later.loop.drain();
    EXPECT_EQ(later.center.added.size(), 1u) << "a post after the withdrawal counts";
}

TEST(BreakNotifierTest, WithoutPermissionAPostLeavesNoTrace)
{
    // The cast 9 checks that a status without a name here is refused too: posting needs a status
    // known to allow it, not merely one other than denied.
    for (auto status : {NotificationAuthorizationStatus::denied, NotificationAuthorizationStatus::notDetermined,
                        static_cast<NotificationAuthorizationStatus>(9)}) {
        NotifierRig rig;
        rig.center.status = status;
        rig.attach();
        rig.notifier->post(0.8);
        rig.loop.drain();
        EXPECT_TRUE(rig.center.added.empty());
        EXPECT_TRUE(rig.telemetry.events.empty());
        // A missing permission is no failure, so unlike a post the centre refuses it leaves no
        // line in the log.
        EXPECT_TRUE(rig.logs.messages("exercise").empty());
    }
    NotifierRig provisional;
    // Provisional permission is enough for a post.
    provisional.center.status = NotificationAuthorizationStatus::provisional;
    provisional.attach();
    provisional.notifier->post(0.8);
    provisional.loop.drain();
    EXPECT_EQ(provisional.center.added.size(), 1u);
}

TEST(BreakNotifierTest, ARefusedPostIsLoggedAndNotCounted)
{
    NotifierRig rig;
    // The permission is given here and the adding itself fails, so the event may be counted only
    // once the centre has accepted the request.
    rig.center.addError = "org.freedesktop.DBus.Error.ServiceUnknown: no server";
    rig.attach();
    rig.notifier->post(0.8);
    rig.loop.drain();
    EXPECT_EQ(rig.logs.messages("exercise"),
              Calls{"break notification failed: org.freedesktop.DBus.Error.ServiceUnknown: no server"});
    EXPECT_TRUE(rig.telemetry.events.empty());
}

// Every answer calls the centre's completion, last.
TEST(BreakNotifierTest, AnswersAreRoutedByCategoryAndAction)
{
    // event names the callback expected, null for none. A plain click arrives as "default" and
    // starts the break just as START does. For the weekly notification even LATER shows the week,
    // so its category decides before the action is looked at. Where allowed is false, neither kind
    // has an effect.
    const struct {
        const char* identifier;
        const char* action;
        bool allowed;
        const char* event;
    } rows[] = {
        {"nulva.break", "START", true, "start"},
        {"nulva.break", "default", true, "start"},
        {"nulva.break", "LATER", true, "later"},
        {"nulva.break", "dismiss", true, nullptr},
        {"nulva.weekly", "default", true, "weekly"},
        {"nulva.weekly", "LATER", true, "weekly"},
        {"other", "START", true, nullptr},
        {"nulva.break", "START", false, nullptr},
        {"nulva.weekly", "default", false, nullptr},
    };
    for (const auto& row : rows) {
        NotifierRig rig;
        rig.allowed = row.allowed;
        rig.attach();
        const std::string category = std::string(row.identifier) == "nulva.weekly" ? "NULVA_WEEKLY"
                                     : std::string(row.identifier) == "nulva.break"  ? "NULVA_BREAK"
                                                                                     : "ELSEWHERE";
        // Placed straight among the centre's notifications, which skips the permission's turn and
        // also allows the weekly and foreign ones that post() does not make.
        rig.center.added.push_back({row.identifier, {"t", "b", category, platform::NotificationSound::none}});
        // This handler records the event itself and looks at the completions from inside the
        // callback, the one moment at which their order can be seen.
        rig.notifier->onStart = [&] {
            rig.events.push_back("start");
            EXPECT_EQ(rig.center.completions, 0u) << "the completion comes last";
        };
        ASSERT_TRUE(rig.center.respond(row.identifier, row.action));
        EXPECT_TRUE(rig.events.empty()) << "routed on a later turn";
        rig.loop.drain();
        EXPECT_EQ(rig.events, row.event ? Calls{row.event} : Calls{}) << row.identifier << " " << row.action;
        // Exactly one completion is owed for each answer, including those that are dismissed,
        // foreign or not allowed.
        EXPECT_EQ(rig.center.completions, 1u);
    }
}

TEST(BreakNotifierTest, DetachingWithdrawsEverythingAndLetsGoOfTheCentre)
{
    NotifierRig rig;
    rig.attach();
    const std::uint64_t before = rig.notifier->generation();
    rig.notifier->detach();
    // The order is part of the check: the break's two removals, as withdraw() makes them below,
    // then the weekly one and all that is pending, and last the delegate and the categories. The
    // closing "setCategories " with nothing after it is the empty list.
    EXPECT_EQ(rig.center.calls, (Calls{"removeDelivered nulva.break", "removePending nulva.break",
                                       "removeDelivered nulva.weekly", "removeAllPending", "setDelegate none",
                                       "setCategories "}));
    EXPECT_EQ(rig.center.delegate, nullptr);
    EXPECT_TRUE(rig.center.categories.empty());
    EXPECT_FALSE(rig.notifier->isAttached());
    // Detaching includes a withdrawal yet moves the generation by one step only.
    EXPECT_EQ(rig.notifier->generation(), before + 1);

    rig.center.calls.clear();
    // Withdrawing still works once detached: it removes the break's notification again and raises
    // the generation.
    rig.notifier->withdraw();
    EXPECT_EQ(rig.center.calls, (Calls{"removeDelivered nulva.break", "removePending nulva.break"}));
    EXPECT_EQ(rig.notifier->generation(), before + 2);
}

TEST(BreakNotifierTest, AnAnswerQueuedWhenTheNotifierGoesIsStillCompleted)
{
    NotifierRig rig;
    rig.attach();
    rig.center.added.push_back({"nulva.break", {"t", "b", "NULVA_BREAK", platform::NotificationSound::standard}});
    ASSERT_TRUE(rig.center.respond("nulva.break", "START"));
    // The answer is already queued when the notifier is destroyed, so the queued turn must manage
    // without it: the start is dropped, but the centre still gets its completion. Destruction also
    // has to clear the delegate, or the centre would keep a dangling pointer.
    rig.notifier.reset();
    EXPECT_EQ(rig.center.delegate, nullptr);
    rig.loop.drain();
    EXPECT_TRUE(rig.events.empty());
    EXPECT_EQ(rig.center.completions, 1u);
}

} // namespace
} // namespace nulva
