/*
 * Drives the neck-break player page as a user would, with keys, clicks and drags, and checks the
 * session, the route and the widgets that follow. A test starts the coordinator, opens the page
 * and moves the session on with run() or runUntil(); settle() lets the posted updates reach the
 * widgets, so what is read before it may still show the old state. Widgets are mostly looked up by
 * object name, which makes those names part of what is tested. The Escape test builds a fixture
 * for each row, because Escape ends the session.
 */
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "PlayerViewFixture.h"
#include "exercises/CoachTurn.h"
#include "exercises/views/AngleDial.h"
#include "exercises/views/CueCapsule.h"
#include "exercises/views/DoneBadge.h"
#include "exercises/views/ExerciseProgress.h"
#include "exercises/views/FinishedLoadCard.h"
#include "exercises/views/FinishedView.h"
#include "exercises/views/HeadStageView.h"
#include "exercises/views/PlayerControls.h"
#include "exercises/views/PlayerRunningView.h"
#include "exercises/views/RoundControl.h"
#include "exercises/views/StageBlock.h"
#include "exercises/views/StatusPuck.h"
#include "exercises/views/TextLines.h"
#include "platform/scene/Node.h"
#include "tests/support/LogCapture.h"
#include "ui/theme/NulvaIconButton.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "ui/theme/PopoverPageHeader.h"

namespace nulva::test {
namespace {

using Phase = ExerciseSession::Phase;

// Adds to PlayerViewFixture a count of the requests to close the popover. Tests that go home
// expect it to stay 0, which tells leaving the player apart from closing the whole popover.
class ExercisePlayerViewTest : public ::testing::Test, protected PlayerViewFixture {
protected:
    explicit ExercisePlayerViewTest(bool headphones = true)
        : PlayerViewFixture(headphones)
    {
        router.setOnClose([this] { ++popoverCloses; });
    }

    void key(Qt::Key which)
    {
        // Qt matches window shortcuts only in the active window, so the window is activated before
        // the key is sent. settle() then lets the page take in the change before the test reads
        // it.
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, which);
        settle();
    }

    // Skipped through every exercise to the summary.
    void finish() { ASSERT_TRUE(skipToFinished()); }

    HeadStageView& stage() const { return *page->running()->stage()->stage(); }
    RoundControl* control(const char* name) const { return find<RoundControl>(name); }

    int popoverCloses = 0;
};

TEST_F(ExercisePlayerViewTest, SpacePausesAndResumesOnceEvenWithAButtonFocused)
{
    coordinator.start();
    open();
    ASSERT_TRUE(runUntil(Phase::moving));
    // A focused button normally takes Space as a click. With the focus on the close button, the
    // test shows that Space reaches the pause command instead and that the player route is kept.
    page->header()->leadingButton()->setFocus();
    EXPECT_EQ(control("player.pause")->focusPolicy(), Qt::NoFocus) << "round buttons take no focus";

    key(Qt::Key_Space);
    ASSERT_EQ(phase(), Phase::paused);
    RoundControl* pause = control("player.pause");
    ASSERT_TRUE(pause) << "the same identifier in both states";
    EXPECT_EQ(pause->text(), "Resume");
    EXPECT_EQ(pause->symbol(), "play.fill");
    EXPECT_EQ(router.route().value(), PopoverRoute::player) << "the focused close button was not pressed";

    key(Qt::Key_Space);
    EXPECT_NE(phase(), Phase::paused);
    EXPECT_EQ(pause->text(), "Pause");
    EXPECT_EQ(pause->symbol(), "pause.fill");

    // The summary has no controls: Space does nothing there.
    finish();
    key(Qt::Key_Space);
    EXPECT_EQ(phase(), Phase::finished);
}

// A tooltip repeats the text only where the lines cut it, also in a language written without
// spaces, whose lines break between letters.
TEST(TextLinesTest, OnlyACutTextHasATooltip)
{
    struct Case {
        const char* text;
        bool cut;
    };
    const Case cases[] = {
        {"Turn your head slowly to the left.", false},
        {"ゆっくりと頭を左に向けてください。", false},
        {"Turn your head slowly to the left, hold it there, breathe out and come back to the middle before "
         "you turn it slowly to the right and hold it there too.",
         true},
        {"ゆっくりと頭を左に向けて、そのまま止めて、息を吐いてから真ん中に戻り、今度はゆっくりと右に向けて、"
         "そこでも同じように止めてください。",
         true},
    };
    for (const Case& c : cases) {
        TextLines lines(QFont(), ThemeColor::primaryText, 2);
        // The size is set before the text. At 200 wide the short sentence of each language fits
        // and the long one is cut, so the cases differ in length as well as in script.
        lines.resize(200, 60);
        lines.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(lines.toolTip().isEmpty(), !c.cut) << c.text << " in " << lines.lines().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(ExercisePlayerEscapeTest, EscapeEndsTheRoutineAndGoesHomeLeavingThePopoverOpen)
{
    const struct {
        const char* name;
        Phase phase;
    } rows[] = {{"countdown", Phase::countdown}, {"hold", Phase::holding}, {"pause", Phase::paused}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerViewFixture f;
        int closes = 0;
        f.router.setOnClose([&closes] { ++closes; });
        f.coordinator.start();
        f.open();
        if (row.phase == Phase::holding) {
            ASSERT_TRUE(f.runUntil(Phase::holding));
        }
        if (row.phase == Phase::paused) {
            f.run(1);
            f.session()->pause();
        }
        ASSERT_EQ(f.phase(), row.phase);
        // Keeps hold of the session from before the key. Afterwards the coordinator has none, and
        // only through this handle can the test ask whether the old one stopped.
        const auto running = f.session();
        QApplication::setActiveWindow(&f.window);
        QTest::keyClick(&f.window, Qt::Key_Escape);
        f.settle();
        EXPECT_FALSE(f.session()) << "the coordinator closed it";
        EXPECT_FALSE(running->isActive());
        EXPECT_EQ(f.router.route().value(), PopoverRoute::home);
        EXPECT_EQ(closes, 0) << "the popover stays open";
    }
}

TEST_F(ExercisePlayerViewTest, TheControlsPaintNothingBeforeTheFirstValues)
{
    const platform::CapturingLogSink logs;
    coordinator.start();
    router.go(PopoverRoute::player);
    // The page is built by hand and left without settle(), so the window is shown while the
    // controls have no values yet. The symbol assertion below guards that starting point.
    page = new ExercisePlayerView(&coordinator, router, &window);
    window.show();
    RoundControl* pause = page->running()->controls()->pause();
    // The picture has two pixels for each point, so position and size are both doubled: a button
    // of 48 by 48 at (100, 400) would cover the pixels from (200, 800) to (295, 895). QRect's
    // right() and bottom() still belong to the rectangle, hence the <= in the loops.
    const QRect area(pause->mapTo(&window, QPoint()) * 2, pause->size() * 2);
    const QColor background = Theme::color(ThemeColor::background, false);
    const auto painted = [&](const QImage& image) {
        int pixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                pixels += image.pixelColor(x, y) != background;
        }
        return pixels;
    };

    // The popover's slide draws the page at once, before its first values are posted to it.
    ASSERT_TRUE(pause->symbol().empty());
    EXPECT_EQ(painted(picture()), 0);
    EXPECT_EQ(countStartingWith(logs, "No glyph"), 0u);

    settle();
    ASSERT_EQ(pause->symbol(), "pause.fill");
    EXPECT_GT(painted(picture()), 1000) << "the circle and its symbol once it has one";
}

TEST_F(ExercisePlayerViewTest, ReturnOrEnterOnTheSummaryIsDone)
{
    // After the first pass the session is gone and the route is home, so the second pass has to
    // start a session and go to the player again. open() runs only while there is no page.
    for (const Qt::Key which : {Qt::Key_Return, Qt::Key_Enter}) {
        coordinator.start();
        router.go(PopoverRoute::player);
        if (!page)
            open();
        settle();
        finish();
        EXPECT_TRUE(page->showsFinished());
        key(which);
        EXPECT_FALSE(session());
        EXPECT_EQ(router.route().value(), PopoverRoute::home);
        EXPECT_EQ(popoverCloses, 0);
    }
}

TEST_F(ExercisePlayerViewTest, AgainCountsDownAfreshOnThePlayerPage)
{
    coordinator.start();
    open();
    finish();
    const auto finished = session();
    FinishedView* summary = page->finished();
    ASSERT_TRUE(summary);
    EXPECT_FALSE(summary->isHidden());
    EXPECT_TRUE(page->running()->isHidden());
    EXPECT_TRUE(page->header()->findChild<QWidget*>("popover.header.subtitle")->isHidden());
    ASSERT_EQ(summary->againButton()->objectName(), "player.finished.again");
    EXPECT_EQ(summary->againButton()->text(), "Do it again");
    EXPECT_EQ(summary->doneButton()->objectName(), "player.finished.done");

    summary->againButton()->click();
    settle();
    ASSERT_TRUE(session());
    EXPECT_NE(session(), finished);
    EXPECT_EQ(phase(), Phase::countdown);
    EXPECT_EQ(router.route().value(), PopoverRoute::player) << "the moment without a session did not send it home";
    EXPECT_FALSE(page->running()->isHidden());
    EXPECT_TRUE(summary->isHidden());
    EXPECT_TRUE(find<StatusPuck>("player.countdown"));
    EXPECT_FALSE(page->header()->findChild<QWidget*>("popover.header.subtitle")->isHidden());
}

TEST_F(ExercisePlayerViewTest, ASessionClosedElsewhereSendsThePageHome)
{
    coordinator.start();
    open();
    run(1);
    coordinator.close();
    settle();
    EXPECT_EQ(router.route().value(), PopoverRoute::home);
    EXPECT_EQ(popoverCloses, 0);
}

TEST_F(ExercisePlayerViewTest, ManyChangesInOneTurnAreDrawnOnce)
{
    coordinator.start();
    open();
    ASSERT_TRUE(runUntil(Phase::holding));
    const int before = page->rebuilds();
    // Ten readings from -40.0 to -39.1, then a pause and a resume, all without a settle() between
    // them. The count may rise by one only, so the page has to gather the changes and draw the
    // last state once.
    for (int i = 0; i < 10; ++i)
        rig.posture.emit(-40.0 + i * 0.1);
    session()->pause();
    session()->resume();
    settle();
    EXPECT_EQ(page->rebuilds(), before + 1);
}

TEST_F(ExercisePlayerViewTest, ADragOnTheStageTurnsTheCoach)
{
    coordinator.start();
    open();
    HeadStageView& view = stage();
    ASSERT_EQ(view.stage().camera, HeadCamera::profile); // looking down and up: from the side
    // In Qt a move names no button that caused it and carries the held ones in buttons. A release
    // is the opposite: it names the left button, which is no longer among those held.
    const auto drag = [&view](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, 100), view.mapToGlobal(QPointF(x, 100)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    drag(QEvent::MouseButtonPress, 100, Qt::LeftButton);
    drag(QEvent::MouseMove, 175, Qt::LeftButton);
    drag(QEvent::MouseButtonRelease, 175, Qt::NoButton);
    ASSERT_TRUE(CoachTurn::shared().facing().value());
    // The pointer travels 175 - 100 = 75 pixels to the right. At 0.6 degrees a pixel that is 45
    // degrees, taken off the 58 the profile camera starts from, so 13 degrees remain, kept in
    // radians. The value is read from the shared CoachTurn and not from the view.
    EXPECT_NEAR(*CoachTurn::shared().facing().value(), (58 - 45) * std::numbers::pi / 180, 1e-9);
}

TEST_F(ExercisePlayerViewTest, TextsLabelsAndIdentifiersFollowTheRun)
{
    coordinator.start();
    open();
    EXPECT_EQ(page->objectName(), "popover.page.player");
    EXPECT_EQ(page->size(), QSize(360, 572));
    NulvaIconButton* close = find<NulvaIconButton>("player.close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->symbol(), "xmark");
    EXPECT_EQ(close->toolTip(), "End neck break");
    EXPECT_EQ(page->header()->findChild<QLabel*>("popover.header.title")->text(), "Neck break");
    EXPECT_EQ(page->header()->findChild<QLabel*>("popover.header.subtitle")->text(), "Exercise 1 of 7");
    EXPECT_EQ(find<ExerciseProgress>("player.progress")->accessibleName(), "0 of 21 moves done");

    CueCapsule* cue = find<CueCapsule>("player.cue");
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->text(), "Get ready");
    EXPECT_EQ(cue->tone(), CueCapsule::Tone::plain);
    StatusPuck* puck = find<StatusPuck>("player.countdown");
    ASSERT_TRUE(puck);
    EXPECT_EQ(puck->accessibleName(), "Get ready 3");
    EXPECT_EQ(find<TextLines>("player.next")->text(), "Stop if anything hurts. This is not medical advice.");
    EXPECT_EQ(page->running()->title()->text(), "Look down and up");
    EXPECT_EQ(page->running()->instruction()->lines().size(), 2);

    // The layout: the stage under the header and the bar, the puck on its lower edge.
    const QRect stageArea(stage().mapTo(page, QPoint()), stage().size());
    EXPECT_EQ(stageArea, QRect(16, 52 + 3 + 12, 328, 256));
    const QRect puckArea(puck->mapTo(page, QPoint()), puck->size());
    // QRect counts whole pixels: bottom() is top + height - 1, and center() of an even size rounds
    // down. Adding 1 to each gives the true edge and middle: the stage ends at 67 + 256 = 323, and
    // the puck's middle has to lie there too. Sideways the same step gives 180, half the page's
    // width.
    EXPECT_EQ(puckArea.center().y() + 1, stageArea.bottom() + 1) << "centred on the edge";
    EXPECT_EQ(puckArea.center().x() + 1, 180);

    // The voice button says what a click does and what the state is.
    RoundControl* voice = control("player.voice");
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->toolTip(), "Turn voice guidance off");
    EXPECT_EQ(voice->value(), "On");
    voice->click();
    settle();
    EXPECT_FALSE(session()->voice().isOn().value());
    EXPECT_EQ(voice->symbol(), "speaker.slash.fill");
    EXPECT_EQ(voice->toolTip(), "Turn voice guidance on");
    EXPECT_EQ(voice->value(), "Off");

    // During the countdown skipping starts at once.
    RoundControl* skip = control("player.skip");
    EXPECT_EQ(skip->text(), "Start now");
    skip->click();
    settle();
    EXPECT_NE(phase(), Phase::countdown);
    EXPECT_EQ(skip->text(), "Skip");
    EXPECT_TRUE(find<StatusPuck>("player.puck"));
    EXPECT_EQ(find<TextLines>("player.next")->text(), "Next: Turn your head");

    // The last exercise keeps the footer's room, empty.
    while (session()->exerciseIndex().value() < 6) {
        session()->skip();
        settle();
    }
    EXPECT_EQ(find<TextLines>("player.next")->text(), "");
    EXPECT_EQ(find<TextLines>("player.next")->height(), 24);
    EXPECT_EQ(page->header()->findChild<QLabel*>("popover.header.subtitle")->text(), "Exercise 7 of 7");
}

TEST_F(ExercisePlayerViewTest, TheDialLiesOverTheWholeStage)
{
    coordinator.start();
    open();
    ASSERT_TRUE(runUntil(Phase::moving));
    AngleDial* dial = page->running()->dial();
    ASSERT_TRUE(dial->isVisible());
    StageBlock* block = page->running()->stage();
    // geometry() is relative to the parent, so the parent is checked first: equal rectangles under
    // different parents would not mean the same place.
    EXPECT_EQ(dial->parentWidget(), block);
    EXPECT_EQ(dial->geometry(), block->stageRect()) << "its arc is sized by the stage, round the head";
    EXPECT_EQ(dial->geometry(), stage().geometry());
}

TEST_F(ExercisePlayerViewTest, EachCountdownNumberSpringsInOverTheLast)
{
    coordinator.start();
    open();
    StatusPuck* puck = find<StatusPuck>("player.countdown");
    ASSERT_TRUE(puck);
    EXPECT_EQ(puck->puck().content.text, "3");
    EXPECT_DOUBLE_EQ(puck->numberChange(), 1.0) << "the first number simply shows";
    // Steps of 0.04 leave the loop soon after the number changes, while the spring is still under
    // way. One long step could pass over the whole change and find numberChange() back at 1, where
    // the new number stands alone.
    while (session()->countdownRemaining().value() == 3)
        run(0.04);
    EXPECT_EQ(puck->puck().content.text, "2");
    EXPECT_LT(puck->numberChange(), 0.9) << "the 2 comes in over the 3";
    run(0.08);
    EXPECT_GT(puck->numberChange(), 0.05);
    EXPECT_LT(puck->numberChange(), 1.0);
    run(0.8);
    EXPECT_NEAR(puck->numberChange(), 1.0, 1e-9) << "the quick spring settles";

    // Under Reduce Motion the next number is simply there.
    AccessibilityOptions::shared().reduceMotion = true;
    while (session()->countdownRemaining().value() == 2)
        run(0.04);
    run(0.04);
    EXPECT_DOUBLE_EQ(puck->numberChange(), 1.0);
}

TEST_F(ExercisePlayerViewTest, ThePuckPopsOnlyOnEnteringDone)
{
    coordinator.start();
    open();
    ASSERT_TRUE(runUntil(Phase::holding));
    StatusPuck* puck = find<StatusPuck>("player.puck");
    ASSERT_TRUE(puck);
    EXPECT_EQ(puck->scale(), 1.0);
    ASSERT_TRUE(runUntil(Phase::done));
    run(0.12);
    EXPECT_GT(puck->scale(), 1.05) << "popping";
    run(1);
    EXPECT_NEAR(puck->scale(), 1.0, 1e-3) << "and back";
}

TEST_F(ExercisePlayerViewTest, TurningOnReduceMotionStillsTheHeadThePuckAndTheBadge)
{
    coordinator.start();
    open();
    HeadStageView& view = stage();
    EXPECT_TRUE(view.rig().live().root()->hasAction("demo")) << "the countdown demonstrates";
    ASSERT_TRUE(runUntil(Phase::centering));
    EXPECT_TRUE(view.rig().breathing());

    // Setting the flag does not stop the breathing at that moment. The view takes it in when it
    // next applies its state, so some time has to run before the check.
    AccessibilityOptions::shared().reduceMotion = true;
    run(0.1);
    EXPECT_FALSE(view.rig().breathing()) << "at the next application";
    ASSERT_TRUE(runUntil(Phase::moving));
    EXPECT_FALSE(view.rig().live().root()->hasAction("demo")) << "the new demonstration stands still";
    run(0.5);
    EXPECT_NEAR(view.rig().live().lastPose().pitch, -25, 1e-9) << "at the pose held longest";

    StatusPuck* puck = find<StatusPuck>("player.puck");
    ASSERT_TRUE(runUntil(Phase::done));
    // The same 0.12 after which ThePuckPopsOnlyOnEnteringDone finds a scale above 1.05; here the
    // scale has to be exactly 1.
    run(0.12);
    EXPECT_EQ(puck->scale(), 1.0) << "no pop";

    finish();
    // The step is kept very short: with motion allowed, the badge would still be near the small
    // size it starts from.
    run(0.01);
    EXPECT_EQ(page->finished()->badge()->scale(), 1.0) << "the check is there at once";
}

TEST_F(ExercisePlayerViewTest, TheBadgeSpringsInAndTheLoadCardShowsAFall)
{
    rig.setLoad(0.8);
    coordinator.start();
    open();
    // The first exercise runs to its end by itself, and finish() skips the other six. That is why
    // the summary counts 1 completed: skipped exercises do not add to it.
    while (session()->exerciseIndex().value() == 0)
        run(1);
    finish();
    FinishedView* summary = page->finished();
    ASSERT_TRUE(summary);
    EXPECT_LT(summary->badge()->scale(), 0.5) << "small as it comes";
    run(1);
    EXPECT_NEAR(summary->badge()->scale(), 1.0, 1e-3);
    FinishedLoadCard* card = summary->loadCard();
    ASSERT_TRUE(card->isVisible());
    ASSERT_TRUE(card->card().before != card->card().after);
    EXPECT_EQ(card->card().before, "80%");
    EXPECT_EQ(card->caption(), "NECK LOAD");
    EXPECT_EQ(card->accessibleName().toStdString(), card->card().label);
    // rfind with position 0 can match only at the start of the text, so a result of 0 means that
    // the text begins with this prefix. What follows the dot is left open.
    EXPECT_EQ(summary->summary()->text().toStdString().rfind("Exercises completed: 1 · ", 0), 0u);
}

class ExercisePlayerWithoutHeadphonesTest : public ExercisePlayerViewTest {
protected:
    ExercisePlayerWithoutHeadphonesTest()
        : ExercisePlayerViewTest(false)
    {
        // An inherited member cannot stand in the initialiser list, so it is set here, once the
        // base fixture is built.
        wearing = false;
    }
};

TEST_F(ExercisePlayerWithoutHeadphonesTest, ByTheClockTheCueSpeaksAndNoDialShows)
{
    coordinator.start();
    open();
    ASSERT_TRUE(runUntil(Phase::moving));
    EXPECT_EQ(find<CueCapsule>("player.cue")->text(), "Look down.");
    EXPECT_TRUE(page->running()->dial()->isHidden());
    ASSERT_TRUE(runUntil(Phase::holding));
    EXPECT_TRUE(page->running()->dial()->isHidden());
    // There is no reading of the user's head to follow here, so the stage shows the pitch that the
    // exercise asks for.
    EXPECT_EQ(stage().stage().pose.pitch, -25) << "the target, not the user";
}

} // namespace
} // namespace nulva::test
