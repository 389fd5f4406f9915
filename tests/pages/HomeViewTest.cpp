// The home page offscreen over the real services on scripted backends: what it shows, what
// its controls do and in which order.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <QVariantAnimation>

#include "PageViewRig.h"
#include "app/NulvaEnvironment.h"
#include "exercises/views/HeadStageView.h"
#include "nudges/BreakScheduling.h"
#include "nudges/PopoverRouter.h"
#include "nudges/views/BreakCard.h"
#include "posture/Calibrator.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "tests/app/views/popover/PopoverRig.h"
#include "tests/support/qt/Pixels.h"
#include "pages/views/CalibrationFeedback.h"
#include "pages/views/DayTimeline.h"
#include "pages/views/HomeView.h"
#include "pages/views/NeckLoadCard.h"
#include "pages/views/RevealBox.h"
#include "pages/views/ScoreRing.h"
#include "pages/views/StageCard.h"
#include "pages/views/TodayStrip.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/NulvaIconButton.h"
#include "ui/theme/PressableArea.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {
namespace {

using test::L;

// Puts the whole home page over the rig's services and lets everything around it write into one
// log: the popover's closing, the coordinator, the route, the presenter and the quit action. With
// a single log a test can check the order of calls across these objects and not only that each was
// made.
class HomeViewTest : public ::testing::Test {
protected:
    HomeViewTest()
    {
        AccessibilityOptions::shared().reduceMotion = true;
        router.setOnClose([this] { log.push_back("close popover"); });
        // The route's publisher gives its current value on subscribing. Dropping that first one
        // leaves the log empty until a test causes a change.
        routeLog = router.route().publisher().dropFirst().sink(
            [this](PopoverRoute route) { log.push_back("route " + std::to_string(int(route))); });
        NulvaEnvironment& env = rig.env();
        home = new HomeView({env.engine(), env.calibrator(), env.hub(), env.pause(), env.breaks(), env.history(),
                             env.settings(), env.mirror(), router, presenter, [this] { log.push_back("quit"); }},
                            nullptr);
        window.reset(test::popoverWindow(home));
        window->show();
        settle();
    }

    ~HomeViewTest() override { AccessibilityOptions::shared().reduceMotion = false; }

    void settle()
    {
        // Services publish through the loop, and what they publish starts the boxes' animations.
        // Only after both steps is a box that is going away really hidden.
        rig.loop.drain();
        test::finishAnimations(*window);
    }

    // The order of the members matters. The coordinator and the presenter keep the log, and the
    // router the coordinator, so each is declared after what it needs. The window comes after all
    // of them and is destroyed before them, while the page's services, router and presenter still
    // exist.
    test::PopoverRig rig;
    std::vector<std::string> log;
    test::RecordingCoordinator coordinator{log};
    PopoverRouter router{coordinator};
    test::RecordingPresenter presenter{log};
    platform::AnyCancellable routeLog;
    std::unique_ptr<QWidget> window;
    HomeView* home = nullptr;
};

TEST_F(HomeViewTest, ActionsRunInTheirOrder)
{
    const std::string general = "show " + std::to_string(int(SettingsTab::general));
    home->settingsButton()->click();
    // The popover closes first and the settings are shown after it. Comparing the whole log also
    // catches a call too many.
    EXPECT_EQ(log, (std::vector<std::string>{"close popover", general}));

    log.clear();
    ASSERT_TRUE(home->settingsShortcut());
    EXPECT_EQ(home->settingsShortcut()->key(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // A shortcut fires only in the active window, and offscreen nothing makes this window active
    // by itself.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"close popover", general})) << "Ctrl+Comma";

    log.clear();
    home->exercisesButton()->click();
    // The exercise is started before the route changes, so the player's page opens on something
    // that already runs.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "route " + std::to_string(int(PopoverRoute::player))}));

    log.clear();
    home->quitButton()->click();
    EXPECT_EQ(log, std::vector<std::string>{"quit"}) << "quit once";
}

TEST_F(HomeViewTest, TheBreakCardAndTheNeckLoadCardComeAndGo)
{
    // The services are started without tracking, so the neck load card has no reason to show and
    // the due break is the only thing that changes at first.
    rig.start();
    settle();
    EXPECT_TRUE(home->breakBox()->isHidden());
    EXPECT_TRUE(home->dueDot()->isHidden());
    EXPECT_TRUE(home->neckLoadBox()->isHidden()) << "not tracked, no load";

    rig.env().breaks().setDue(true);
    settle();
    EXPECT_TRUE(home->breakCard()->isVisible());
    EXPECT_TRUE(home->dueDot()->isVisible());
    // Equal heights mean that the box is fully open and cuts nothing off the card.
    EXPECT_EQ(home->breakBox()->height(), home->breakCard()->height());
    EXPECT_LT(home->breakBox()->y(), home->stageCard()->y()) << "above the stage card";
    rig.env().breaks().setDue(false);
    settle();
    EXPECT_TRUE(home->breakBox()->isHidden());
    EXPECT_TRUE(home->dueDot()->isHidden());

    // A load from before shows while not tracked from 0.05 on.
    PostureEngine& engine = rig.env().engine();
    // 0.2 is above the 0.05 from which an untracked load is worth showing, and the 0.04 set
    // further down is just below it. Each is published by hand because no samples arrive to do it.
    engine.neck().load = 0.2;
    engine.publishLoad(true);
    settle();
    EXPECT_TRUE(home->neckLoadCard()->isVisible());
    EXPECT_GT(home->neckLoadBox()->y(), home->stageCard()->y());
    EXPECT_LT(home->neckLoadBox()->y(), home->todayStrip()->y());
    engine.neck().load = 0.04;
    engine.publishLoad(true);
    settle();
    EXPECT_TRUE(home->neckLoadBox()->isHidden());

    // Tracking shows it at any load.
    rig.startTracking();
    settle();
    // The last load set, 0.04, kept the card hidden while nothing was tracked. The state is made
    // sure of first, because it is what decides here.
    ASSERT_EQ(engine.state().value(), PostureState::upright);
    EXPECT_TRUE(home->neckLoadCard()->isVisible());
    EXPECT_TRUE(home->neckLoadCard()->weightLine()->isVisible()) << "the weight while tracked";
}

TEST_F(HomeViewTest, CardsChangeWithAnAnimationUnlessMotionIsReduced)
{
    AccessibilityOptions::shared().reduceMotion = false;
    rig.env().breaks().setDue(true);
    // Only the loop is drained, not the animations, so that the box is caught while it grows.
    // settle() would take it straight to 1.0.
    rig.loop.drain();
    EXPECT_TRUE(home->breakBox()->isVisible());
    EXPECT_LT(home->breakBox()->progress(), 1.0) << "it grows in";
    // The box uses this one animation for coming and going, so the pointer is still good for the
    // check after motion is reduced.
    auto* animation = home->breakBox()->findChild<QVariantAnimation*>();
    ASSERT_TRUE(animation);
    EXPECT_GT(animation->duration(), 500) << "the cards' spring";
    settle();
    EXPECT_DOUBLE_EQ(home->breakBox()->progress(), 1.0);

    AccessibilityOptions::shared().reduceMotion = true;
    rig.env().breaks().setDue(false);
    // The length is read right after the change, without draining or finishing anything. With
    // reduced motion the same animation runs, only 1 ms long, so the box still goes through its
    // usual end.
    EXPECT_EQ(animation->duration(), 1);
}

TEST_F(HomeViewTest, TheResumeButtonReplacesThePauseMenuWhilePaused)
{
    rig.start();
    settle();
    EXPECT_TRUE(home->pauseButton()->isVisible());
    EXPECT_TRUE(home->resumeButton()->isHidden());
    QStringList items;
    for (QAction* action : home->pauseMenu()->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{L("pause.thirtyMinutes"), L("pause.oneHour"), L("pause.untilTomorrow")}));

    // The second entry is the one hour pause, by the order checked just above. It is triggered
    // through the menu's action, so the menu itself never has to open.
    home->pauseMenu()->actions().at(1)->trigger();
    settle();
    EXPECT_TRUE(rig.env().pause().isPaused());
    EXPECT_TRUE(home->pauseButton()->isHidden());
    EXPECT_TRUE(home->resumeButton()->isVisible());
    // The stage card learns of the pause from the services and not from the button, so its chip
    // shows that the page as a whole has followed.
    EXPECT_EQ(home->stageCard()->chipText(), L("status.paused"));

    home->resumeButton()->click();
    settle();
    EXPECT_FALSE(rig.env().pause().isPaused());
    EXPECT_TRUE(home->pauseButton()->isVisible());
    EXPECT_TRUE(home->resumeButton()->isHidden());
}

TEST_F(HomeViewTest, CalibrateNeedsPermissionAndNoCaptureRunning)
{
    rig.startTracking();
    settle();
    EXPECT_TRUE(home->calibrateButton()->isEnabled());
    home->calibrateButton()->click();
    settle();
    // The rest of the test needs a running capture. If the click had started none, the checks on
    // the disabled button and the feedback would say nothing about it.
    ASSERT_TRUE(rig.env().calibrator().status().value().isCapturing());
    EXPECT_FALSE(home->calibrateButton()->isEnabled());
    EXPECT_TRUE(home->stageCard()->feedback()->isVisible()) << "the feedback under the status line";
    rig.env().calibrator().cancel();
    settle();
    EXPECT_TRUE(home->calibrateButton()->isEnabled());
    EXPECT_TRUE(home->stageCard()->feedbackBox()->isHidden());

    // The capture was cancelled and the button was enabled again, so it is the changed
    // authorization alone that disables it here.
    rig.setAuthorization(2);
    settle();
    EXPECT_FALSE(home->calibrateButton()->isEnabled());
}

TEST_F(HomeViewTest, TheTodayStripHoversAndOpensTheStatistics)
{
    rig.startTracking();
    settle();
    TodayStrip* strip = home->todayStrip();
    DayTimeline* timeline = strip->timeline();
    EXPECT_EQ(timeline->height(), 14);
    EXPECT_EQ(strip->ring()->size(), QSize(26, 26));
    EXPECT_FALSE(strip->ring()->model().score()) << "under a minute tracked";

    const int spans = timeline->model().spanCount();
    // With a single span the first would also be the last, and the check on the right end would
    // prove nothing.
    ASSERT_GT(spans, 1);
    QTest::mouseMove(timeline, QPoint(timeline->width() + 40, 7));
    // The event is sent straight to the timeline with a place 40 past its right end, where a
    // pointer would no longer be over it. The place is held to the last span: of five spans,
    // numbered from 0, the hovered one is 4.
    QMouseEvent beyond(QEvent::MouseMove, QPointF(timeline->width() + 40, 7), timeline->mapToGlobal(QPointF(0, 0)),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(timeline, &beyond);
    EXPECT_EQ(timeline->hovered(), spans - 1) << "past the right end: the last span";
    ASSERT_TRUE(timeline->hoverLabel());
    EXPECT_TRUE(timeline->hoverLabel()->isVisible());
    // The label lies over other parts of the page. If it took the mouse, it could draw the pointer
    // away from what is below it.
    EXPECT_TRUE(timeline->hoverLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(timeline->hoverText().endsWith(L("pill.upright"))) << timeline->hoverText().toStdString();
    const QPoint labelTop = timeline->hoverLabel()->mapTo(window.get(), QPoint(0, 0));
    // The label starts 18 above the timeline: with the timeline at 100 it is at 82.
    EXPECT_EQ(labelTop.y(), timeline->mapTo(window.get(), QPoint(0, 0)).y() - 14 - 4) << "above the strip";
    // The last span is the hardest case, since a label centred on it would stick out to the right.
    // It has to end no later than the timeline does.
    EXPECT_LE(labelTop.x() + timeline->hoverLabel()->width(),
              timeline->mapTo(window.get(), QPoint(timeline->width(), 0)).x());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(timeline, &leave);
    EXPECT_FALSE(timeline->hovered());
    EXPECT_TRUE(timeline->hoverLabel()->isHidden());

    strip->button()->click();
    EXPECT_EQ(router.route().value(), PopoverRoute::stats);
}

// The brand mark beside the name stands out from the header as a mark must (3:1), light and
// dark.
TEST_F(HomeViewTest, TheBrandMarkShowsInBothAppearances)
{
    auto* glyph = home->findChild<QWidget*>("popover.brandGlyph");
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->height(), 18);
    for (const bool dark : {false, true}) {
        window->setProperty(Theme::darkAppearanceProperty, dark);
        const QColor background = Theme::color(ThemeColor::background, dark);
        QImage image(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(background);
        // An empty region means the whole window, so here, unlike in a picture of one card, places
        // in the window need only be doubled to find them in the image.
        window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Both the place and the size are doubled, as the image is read in device pixels: the
        // mark's 18 rows are 36 here. The strongest contrast within this rectangle is what counts,
        // so thin or softened edges don't lower the result.
        const QRect drawnAt(glyph->mapTo(window.get(), QPoint(0, 0)) * 2, glyph->size() * 2);
        EXPECT_GE(test::strongestContrast(image, drawnAt, background), 3.0) << (dark ? "dark" : "light");
    }
    window->setProperty(Theme::darkAppearanceProperty, false);
}

TEST_F(HomeViewTest, NamesTextsAndGeometry)
{
    // findChild looks through all levels and finds hidden widgets too, so the resume button and
    // the load card are there by name although neither is shown at this point.
    for (const char* name : {"popover.settings", "popover.quit", "popover.exercises", "popover.pause",
                             "popover.resume", "popover.recalibrate", "popover.today", "popover.status",
                             "popover.calibration", "popover.load"})
        EXPECT_TRUE(home->findChild<QWidget*>(name)) << name;
    EXPECT_EQ(home->width(), 360);
    auto* header = home->findChild<QWidget*>("popover.header");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->height(), 52);
    EXPECT_EQ(home->settingsButton()->toolTip(), L("footer.settings"));
    EXPECT_EQ(home->quitButton()->toolTip(), L("footer.quit"));
    EXPECT_EQ(home->calibrateButton()->toolTip(), L("action.calibrate.help"));
    EXPECT_EQ(home->exercisesButton()->toolTip(), L("quickMenu.break"));
    EXPECT_EQ(home->exercisesButton()->size(), QSize(28, 28));
    EXPECT_EQ(home->quitButton()->hoverTint(), ThemeColor::dangerText);
    EXPECT_EQ(home->stageCard()->stageView()->height(), 196);
    EXPECT_EQ(home->stageCard()->x(), 16);
    // The page is 360 wide and keeps 16 free on either side, which leaves 328 for a card.
    EXPECT_EQ(home->stageCard()->width(), 360 - 32);
    // Nothing has been started or tracked in this test, so the strip shows its text for an empty
    // day, and its button says the same to a screen reader.
    EXPECT_EQ(home->todayStrip()->qualityLabel()->text(), L("today.empty"));
    EXPECT_EQ(home->todayStrip()->button()->accessibleName(), L("today.empty"));
    EXPECT_EQ(home->todayStrip()->detailsLabel()->text(), L("today.details"));
}

} // namespace
} // namespace nulva
