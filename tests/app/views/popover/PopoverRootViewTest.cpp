/*
 * Drives the popover's root view with its real pages and router over the scripted rig, and checks
 * which page is shown, how it came in and how tall the popover is. A route change takes effect at
 * once and starts a transition; settle() then runs the queued work and jumps the transition to its
 * end, so no test waits in real time. What is read before settle() shows the change under way,
 * what is read after it the page at rest. The saved pictures are for looking at and are not
 * compared with anything.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>

#include "PopoverRig.h"
#include "app/views/popover/PopoverRootView.h"
#include "app/views/popover/StatusBanner.h"
#include "exercises/Routine.h"
#include "nudges/BreakScheduling.h"
#include "nudges/PopoverRouter.h"
#include "nudges/views/BreakCard.h"
#include "platform/foundation/Bundle.h"
#include "posture/PostureEngine.h"
#include "tests/support/qt/Localized.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/style/StatusLine.h"
#include "ui/theme/NulvaIconButton.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "ui/theme/PopoverPageHeader.h"
#include "ui/theme/ThemedLabel.h"
#include "pages/views/HomeView.h"
#include "pages/views/RevealBox.h"
#include "pages/views/StageCard.h"
#include "pages/views/StatsView.h"

namespace nulva {
namespace {

using test::L;

using Transition = PopoverRootView::Transition;

class PopoverRootViewTest : public ::testing::Test {
protected:
    PopoverRootViewTest()
    {
        // Shown for real, since isVisible() on a child is true only when its ancestors are shown
        // as well.
        root.show();
        settle();
    }

    // Work queued for the event loop (page deletion, relayout) runs; the slide is skipped to
    // its end.
    void settle()
    {
        // The rig's loop comes first because its callbacks can post Qt events. Deferred deletes
        // are asked for by type: with no event loop running, a plain sendPostedEvents() leaves
        // them waiting.
        rig.loop.drain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        if (auto* animation = root.findChild<QVariantAnimation*>("popover.transition");
            animation && animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->duration());
    }

    // Every eased change of the pages runs to its end.
    void finishAnimations()
    {
        // Reaches each animation below the root, where settle() ends only the page transition. It
        // does not drain the rig's loop, so a test calls settle() after it.
        for (auto* animation : root.findChildren<QVariantAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->duration());
        }
        QCoreApplication::sendPostedEvents();
    }

    QString pageName() const { return root.currentPage() ? root.currentPage()->objectName() : QString(); }
    // Needs a current page; one without a header gives an empty string.
    QString headerTitle() const
    {
        const auto* title = root.currentPage()->findChild<QLabel*>("popover.header.title");
        return title ? title->text() : QString();
    }
    // The macro has to be a string literal, as it is joined to the slash at compile time. The
    // result of save() is dropped, so a picture that can't be written fails no test.
    void save(const char* name) { root.grab().save(QString(NULVA_TEST_OUTPUT "/") + name); }

    // Declared first because the router and the view take references into its environment;
    // destruction runs in reverse, so the view goes before what it reads.
    test::PopoverRig rig;
    PopoverRouter router{rig.env().exercises()};
    PopoverRootView root{router, rig.env()};
};

TEST_F(PopoverRootViewTest, HomeIsTheHomePageWithTheBannerFirst)
{
    rig.start();
    settle();
    EXPECT_EQ(root.width(), 360);
    EXPECT_EQ(pageName(), "popover.page.home");
    // The first page is simply there; only a later route change has a transition.
    EXPECT_EQ(root.lastTransition(), Transition::none);
    auto* home = dynamic_cast<HomeView*>(root.currentPage());
    ASSERT_TRUE(home);
    ASSERT_TRUE(dynamic_cast<StatusBanner*>(home->banner()));
    EXPECT_TRUE(home->banner()->isVisible());
    EXPECT_LT(home->banner()->y(), home->stageCard()->y());
    const PostureEngine& engine = rig.env().engine();
    // The expected line is made by the same function from the engine's present values and the
    // rig's virtual clock, so the test fixes no wording.
    EXPECT_EQ(home->stageCard()->statusLine()->text().toStdString(),
              statusLine(engine.state().value(), engine.drop().value(), engine.slouchingSince().value(),
                         rig.loop.now(), std::nullopt));
    EXPECT_EQ(root.height(), root.sizeHint().height());
    save("popover-home.png");

    // The banner goes away: the popover follows the page's height.
    rig.startTracking();
    // The home pointer is used on after this: a change of posture state updates the page and does
    // not replace it.
    settle();
    ASSERT_EQ(engine.state().value(), PostureState::upright);
    EXPECT_TRUE(home->banner()->isHidden());
    EXPECT_EQ(home->stageCard()->statusLine()->text(), L("status.upright"));
    EXPECT_EQ(root.height(), root.sizeHint().height());
    EXPECT_EQ(root.width(), 360);
}

// The break card under the banner exactly while a break is due.
TEST_F(PopoverRootViewTest, HomeShowsTheBreakCardWhileABreakIsDue)
{
    // Needs no reset at the end, as the rig's destructor restores the option.
    AccessibilityOptions::shared().reduceMotion = true;
    rig.startTracking();
    finishAnimations();
    settle();
    auto* home = dynamic_cast<HomeView*>(root.currentPage());
    ASSERT_TRUE(home);
    ASSERT_TRUE(home->breakCard());
    EXPECT_TRUE(home->breakBox()->isHidden());
    // Measured with the break box hidden; the popover must grow beyond this with the card and
    // return to exactly this after Later.
    const int without = root.height();

    rig.env().breaks().setDue(true);
    finishAnimations();
    settle();
    EXPECT_TRUE(home->breakCard()->isVisible());
    EXPECT_EQ(home->breakCard()->body()->text(),
              BreakCard::bodyText(rig.env().engine().load().value(), Routine::neckBreak().estimatedMinutes()))
        << "the routine's own length";
    EXPECT_GT(root.height(), without);
    EXPECT_EQ(root.height(), root.sizeHint().height());
    save("popover-home-break.png");

    home->breakCard()->laterButton()->click();
    finishAnimations();
    settle();
    // Asks the scheduler and not the view, so a card that merely hid itself would fail here.
    EXPECT_FALSE(rig.env().breaks().isDue().value());
    EXPECT_TRUE(home->breakBox()->isHidden());
    EXPECT_EQ(root.height(), without);
}

TEST_F(PopoverRootViewTest, PermissionsButtonOpensWhatTheCallerGave)
{
    rig.start();
    rig.setAuthorization(2);
    settle();
    ASSERT_EQ(rig.env().engine().state().value(), PostureState::needsPermission);
    auto* fix = root.currentPage()->findChild<QPushButton*>("popover.fix");
    ASSERT_TRUE(fix);
    // No handler is set yet, so this click must pass without effect. Only the second one counts,
    // which makes opened 1.
    fix->click();
    int opened = 0;
    root.setOpenPermissionsSettings([&opened] { ++opened; });
    fix->click();
    EXPECT_EQ(opened, 1);
}

TEST_F(PopoverRootViewTest, PagesFollowTheRouterAndSlideByDirection)
{
    // The order of the rows matters, since each starts from the page the row before it left, the
    // first from home. Stats lies between home and the player: moving away from home enters from
    // the trailing side, moving back from the leading side.
    const struct {
        PopoverRoute to;
        const char* page;
        const char* title;
        Transition transition;
    } steps[] = {
        {PopoverRoute::stats, "popover.page.stats", "stats.title", Transition::slideFromTrailing},
        {PopoverRoute::player, "popover.page.player", "routine.neckBreak.title", Transition::slideFromTrailing},
        {PopoverRoute::stats, "popover.page.stats", "stats.title", Transition::slideFromLeading},
        {PopoverRoute::home, "popover.page.home", nullptr, Transition::slideFromLeading},
        {PopoverRoute::player, "popover.page.player", "routine.neckBreak.title", Transition::slideFromTrailing},
    };
    rig.env().exercises().start(); // the player shows a running break
    for (const auto& step : steps) {
        SCOPED_TRACE(step.page);
        router.go(step.to);
        // Read before settle(): the route and the kind of transition are already set when go()
        // returns, while the slide still runs.
        EXPECT_EQ(root.shownRoute(), step.to);
        EXPECT_EQ(root.lastTransition(), step.transition);
        EXPECT_TRUE(root.isTransitioning());
        settle();
        EXPECT_FALSE(root.isTransitioning());
        EXPECT_EQ(pageName(), step.page);
        if (step.title) {
            EXPECT_EQ(headerTitle(), L(step.title));
        }
        EXPECT_EQ(root.width(), 360);
        if (step.to == PopoverRoute::player) {
            EXPECT_EQ(root.height(), 572);
        }
        // One page at a time.
        EXPECT_EQ(root.findChildren<PopoverPageHeader*>().size(), step.title ? 1 : 0);
    }
}

TEST_F(PopoverRootViewTest, BackButtonGoesHome)
{
    router.go(PopoverRoute::stats);
    settle();
    save("popover-stats.png");
    auto* back = root.currentPage()->findChild<NulvaIconButton*>("stats.back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->symbol(), "chevron.left");
    EXPECT_EQ(back->toolTip(), L("common.back"));
    back->click();
    settle();
    EXPECT_EQ(router.route().value(), PopoverRoute::home);
    EXPECT_EQ(pageName(), "popover.page.home");
    EXPECT_EQ(root.lastTransition(), Transition::slideFromLeading);

    // Half-way through the slide, for a look.
    rig.env().exercises().start();
    router.go(PopoverRoute::player);
    auto* animation = root.findChild<QVariantAnimation*>("popover.transition");
    ASSERT_TRUE(animation);
    // No event loop runs between here and the grab, so the slide stands still at its middle until
    // settle() ends it.
    animation->setCurrentTime(animation->duration() / 2);
    save("popover-slide.png");
    settle();
    save("popover-player.png");
}

TEST_F(PopoverRootViewTest, ReduceMotionCrossFadesAtOnce)
{
    // Set before the route change, because the kind of transition is chosen when go() is called.
    AccessibilityOptions::shared().reduceMotion = true;
    router.go(PopoverRoute::stats);
    EXPECT_EQ(root.lastTransition(), Transition::crossFade);
    auto* animation = root.findChild<QVariantAnimation*>("popover.transition");
    ASSERT_TRUE(animation);
    // The fade is still an animation, only 1 ms long, so it ends the same way as a slide. The same
    // object is checked again below at its full length.
    EXPECT_EQ(animation->duration(), 1);
    settle();

    AccessibilityOptions::shared().reduceMotion = false;
    router.go(PopoverRoute::home);
    EXPECT_EQ(root.lastTransition(), Transition::slideFromLeading);
    EXPECT_EQ(animation->duration(), PopoverRootView::transitionMilliseconds);
}

TEST_F(PopoverRootViewTest, AChangeDuringASlideEndsItFirst)
{
    rig.env().exercises().start();
    router.go(PopoverRoute::stats);
    ASSERT_TRUE(root.isTransitioning());
    // Comes with the slide to stats still running; the player must be the current page at once,
    // before any settle().
    router.go(PopoverRoute::player);
    EXPECT_EQ(pageName(), "popover.page.player");
    settle();
    // Stats and the player each have a header, so a count of 1 proves that the interrupted page
    // was dropped.
    EXPECT_EQ(root.findChildren<PopoverPageHeader*>().size(), 1);
    EXPECT_EQ(root.height(), 572);
}

TEST_F(PopoverRootViewTest, ThePlayerPlaysTheCoordinatorsBreakAndGoesHomeWithoutOne)
{
    // No break has been started, so the route is sent back to home without a click.
    router.go(PopoverRoute::player);
    settle();
    EXPECT_EQ(router.route().value(), PopoverRoute::home) << "no break to play";
    EXPECT_EQ(pageName(), "popover.page.home");

    rig.env().exercises().start();
    router.go(PopoverRoute::player);
    settle();
    ASSERT_EQ(pageName(), "popover.page.player");
    EXPECT_EQ(root.height(), 572);
    EXPECT_TRUE(root.currentPage()->findChild<QWidget*>("player.countdown"));

    // Ends the break through the coordinator, not through the page, so the popover has to notice
    // it and take the router home itself.
    rig.env().exercises().close(); // closed elsewhere
    settle();
    EXPECT_EQ(router.route().value(), PopoverRoute::home);
    settle();
    EXPECT_EQ(pageName(), "popover.page.home");
}

} // namespace
} // namespace nulva
