// The cards offscreen: the stage card over the real services, the load card, the gauge and
// the calibration line, each drawn light and dark for a look (PNGs in the build tree).
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLayout>
#include <QPalette>
#include <QRegularExpression>
#include <QToolTip>
#include <QVBoxLayout>

#include "PageViewRig.h"
#include "app/NulvaEnvironment.h"
#include "exercises/HeadMirror.h"
#include "posture/MotionHub.h"
#include "exercises/views/HeadStageView.h"
#include "platform/foundation/Bundle.h"
#include "posture/Calibrator.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "tests/app/views/popover/PopoverRig.h"
#include "tests/support/qt/VirtualAnimationDriver.h"
#include "pages/views/CalibrationFeedback.h"
#include "pages/views/NeckLoadCard.h"
#include "pages/views/RevealBox.h"
#include "pages/views/StageCard.h"
#include "pages/views/SymbolView.h"
#include "pages/views/TiltGauge.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"
#include "ui/theme/WrappedToolTip.h"

namespace nulva {
namespace {

using test::L;

using test::F;

// The card in window on the window colour at 2x, light or dark.
QImage drawn(QWidget& window, bool dark)
{
    // The property is set before rendering so that the widgets paint themselves in the asked
    // appearance. It stays set after the call, so a caller that goes on with the window has to put
    // it back.
    window.setProperty(Theme::darkAppearanceProperty, dark);
    // The card is the first item of the window's layout. It is taken with a margin of 8 on each
    // side, so that a shadow or a soft edge is in the picture too. A card 300 by 200 becomes 316
    // by 216 here, and 632 by 432 pixels at 2x.
    const QRect card = window.layout()->itemAt(0)->widget()->geometry().adjusted(-8, -8, 8, 8);
    QImage image(card.size() * 2, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, painting goes on in the widget's own units and fills the whole image.
    // Without it the card would be drawn at 1x into the top left quarter.
    image.setDevicePixelRatio(2);
    image.fill(Theme::color(ThemeColor::background, dark));
    // The region's top left corner lands on the image's origin, so a point of the window is found
    // in the picture by taking away the grown card's corner and doubling. DrawChildren alone
    // leaves out the window's own background, which keeps the colour filled in above.
    window.render(&image, QPoint(), QRegion(card), QWidget::DrawChildren);
    return image;
}

// The window's palette in an appearance; the program sets one with the appearance, and the
// head hears of it so.
QPalette windowPalette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, Theme::color(ThemeColor::background, dark));
    return palette;
}

// Both appearances as the program gives them to a window; redraw lets what draws on its own
// (the head) catch up first.
void save(QWidget& window, const std::string& name, const std::function<void()>& redraw = {})
{
    for (const bool dark : {false, true}) {
        window.setProperty(Theme::darkAppearanceProperty, dark);
        window.setPalette(windowPalette(dark));
        // The redraw runs once the property and the palette are both in place. Before that the
        // head would catch up with the previous appearance and the picture would show the old
        // colours.
        if (redraw)
            redraw();
        drawn(window, dark).save(QString::fromStdString(std::string(NULVA_TEST_OUTPUT "/") + name + (dark ? "-dark" : "")
                                                        + ".png"));
    }
    // Light again, whichever appearance was drawn last, so that checks after the pictures start
    // from the look the window had before them.
    window.setProperty(Theme::darkAppearanceProperty, false);
    window.setPalette(windowPalette(false));
}

// The head view shows the card's stage, from the side, on the raised backdrop, gliding over
// 0.08 s, turnable, in a 196-high frame of radius 10.
void expectHeadShows(const StageCard& card)
{
    // The pose, the tint and the fading are compared with the card's own stage, since they change
    // with the state. The camera, the backdrop, the smoothing and the frame are fixed values that
    // hold in each state the tests call this from.
    const HeadStage& head = card.stageView()->stage();
    EXPECT_EQ(head.pose, card.stage().pose);
    EXPECT_EQ(head.tint, card.stage().tint);
    EXPECT_EQ(head.isFaded, card.stage().isFaded);
    EXPECT_FALSE(head.demo);
    EXPECT_EQ(head.camera, HeadCamera::profile);
    EXPECT_EQ(head.backdrop, HeadBackdrop::elevated);
    EXPECT_DOUBLE_EQ(head.smoothing, 0.08);
    EXPECT_TRUE(card.stageView()->isTurnable());
    EXPECT_DOUBLE_EQ(card.stageView()->cornerRadius(), 10);
    EXPECT_EQ(card.stageView()->height(), 196);
    EXPECT_EQ(card.stageView()->objectName(), "popover.stage");
}

// Time passes on the run loop's clock, Qt's animations with it, a frame every 20 ms.
void passCardTime(platform::VirtualRunLoop& loop, test::VirtualAnimationDriver& animations, double seconds)
{
    // The small tolerance absorbs the rounding of the summed steps: 0.1 s is five frames, and a
    // sum that ends just under 0.1 must not add a sixth.
    for (double t = 0; t < seconds - 1e-9; t += 0.02) {
        // Qt starts an animation on a posted call, then times it from the next step.
        QCoreApplication::sendPostedEvents();
        // The clock moves before the animations step, so the step sees the new time. Events posted
        // by the step are then delivered at once, and a check after the call sees their effect.
        loop.advance(0.02);
        animations.step();
        QCoreApplication::sendPostedEvents();
    }
}

// Puts a stage card over the rig's real services into a shown window. Motion is reduced from the
// start, so a test begins with finished looks; one that looks at an ease turns motion on itself
// after settling. The window holds the card through its layout, so the card pointer is valid only
// as long as the window is.
class StageCardTest : public ::testing::Test {
protected:
    StageCardTest()
    {
        AccessibilityOptions::shared().reduceMotion = true;
        NulvaEnvironment& env = rig.env();
        card = new StageCard({env.engine(), env.calibrator(), env.settings(), env.mirror(), env.pause()});
        window.reset(test::popoverWindow(card));
        window->show();
        settle();
    }
    // Reduce Motion is one setting shared by the whole process, so it is put back for the tests
    // that run after this one, also when a test changed it midway.
    ~StageCardTest() override { AccessibilityOptions::shared().reduceMotion = false; }

    void settle()
    {
        // The loop is drained first because what it delivers can start animations, which the
        // second step then runs to their end. The other way round those would still be under way.
        rig.loop.drain();
        test::finishAnimations(*window);
    }

    // Lets the head finish its glides and fades and draw them, for the pictures.
    void drawHead()
    {
        // Thirty steps of 0.05 s make 1.5 s on the loop's clock, many times the head's smoothing
        // of 0.08 s. Qt's events are handled between the steps and once more at the end, so the
        // last movement is painted as well.
        for (int step = 0; step < 30; ++step) {
            QCoreApplication::processEvents();
            rig.loop.advance(0.05);
        }
        QCoreApplication::processEvents();
    }

    // The rig is declared before the window and so destroyed after it: the card refers to the
    // rig's services and must go first.
    test::PopoverRig rig;
    std::unique_ptr<QWidget> window;
    StageCard* card = nullptr;
};

// Tracking starts before the pause, so a neutral pose and a hidden readout come from the pause and
// not from a head that was never followed.
TEST_F(StageCardTest, PausedFadesTheNeutralHeadAndShowsNoReadout)
{
    rig.startTracking();
    rig.env().pause().pause(PauseController::Duration::oneHour);
    settle();
    ASSERT_EQ(rig.env().engine().state().value(), PostureState::paused);
    EXPECT_TRUE(card->stage().isFaded);
    EXPECT_EQ(card->stage().tint, HeadTint::idle);
    EXPECT_EQ(card->stage().pose, HeadPose::zero());
    EXPECT_EQ(card->chipText(), L("status.paused"));
    EXPECT_TRUE(card->readout()->isHidden());
    EXPECT_TRUE(card->awayNote()->isHidden());
    expectHeadShows(*card);
    save(*window, "stage-paused", [this] { drawHead(); });
}

TEST_F(StageCardTest, DriftingShowsTheRoundedDropAgainstTheLimit)
{
    rig.startTracking();
    // Four seconds of samples at a steady -9.5, long enough for the engine to have a drop to show.
    rig.stream(4, -9.5);
    settle();
    const PostureState state = rig.env().engine().state().value();
    // Both states are accepted, because this test is about how the card shows a drop and not about
    // when drifting begins. The tint expected further down is chosen by the state found here.
    ASSERT_TRUE(state == PostureState::drifting || state == PostureState::upright) << toString(state);
    const double drop = *rig.env().engine().drop().value();
    EXPECT_TRUE(card->readout()->isVisible());
    // The expected text is worked out from the engine's own drop, rounded to the nearest whole
    // degree: 9.4 reads as 9 and 9.6 as 10.
    EXPECT_EQ(card->readoutText(), F("unit.degrees %lld", std::llround(drop)));
    EXPECT_EQ(card->limitText(), F("gauge.limit %lld", 15));
    EXPECT_EQ(card->readout()->objectName(), "popover.gauge");
    EXPECT_FALSE(card->stage().isFaded);
    EXPECT_EQ(card->stage().pose, rig.env().mirror().pose().value()) << "the wearer's own head";
    // Without this the comparison above would also hold if the mirror and the card both still
    // stood at the neutral pose.
    EXPECT_NE(card->stage().pose, HeadPose::zero());
    EXPECT_EQ(card->stage().tint, state == PostureState::drifting ? HeadTint::drifting : HeadTint::upright);
    expectHeadShows(*card);
    EXPECT_EQ(card->statusLine()->objectName(), "popover.status");
    // The chip sits at the top left of the head, the readout at its top right.
    EXPECT_EQ(card->chip()->pos(), QPoint(8, 8));
    // QRect::right() is the last column inside the rectangle, one less than the edge, hence the 1.
    // In a view 300 wide the readout's last column is 291, which leaves 8 free.
    EXPECT_EQ(card->readout()->geometry().right() + 1, card->stageView()->width() - 8);
    save(*window, "stage-tracking", [this] { drawHead(); });
}

TEST_F(StageCardTest, TheCalibrationFeedbackComesAndGoesAndTheStatusLineRefreshesWhileShown)
{
    rig.startTracking();
    rig.env().calibrator().start();
    settle();
    EXPECT_TRUE(card->feedback()->isVisible());
    EXPECT_EQ(card->feedback()->text(), L("calibration.holdStill"));
    EXPECT_EQ(card->feedback()->height(), 32);
    save(*window, "stage-calibrating", [this] { drawHead(); });
    rig.env().calibrator().cancel();
    settle();
    // The box around the feedback is what gets hidden, so it is the box that is asked here and not
    // the feedback in it.
    EXPECT_TRUE(card->feedbackBox()->isHidden());

    EXPECT_TRUE(card->refreshesStatusLine());
    window->hide();
    EXPECT_FALSE(card->refreshesStatusLine()) << "no timer while hidden";
    window->show();
    EXPECT_TRUE(card->refreshesStatusLine());
}

TEST_F(StageCardTest, AChangeOfStateEasesTheChipAndTheStatusLine)
{
    rig.startTracking();
    settle();
    // Motion is allowed only after settling, so the upright look is complete and the change starts
    // from 1.0. The driver made next ties Qt's animations to the loop's clock, and from then on
    // they move only with passCardTime.
    AccessibilityOptions::shared().reduceMotion = false;
    test::VirtualAnimationDriver animations(rig.loop);
    const int uprightWidth = card->chip()->width();
    const QString uprightLine = card->statusLine()->text();
    EXPECT_DOUBLE_EQ(card->chipChange(), 1.0);

    rig.env().pause().pause(PauseController::Duration::oneHour);
    // Draining delivers the new state without letting time pass. The texts are the new ones at
    // once, while the change still stands at 0 and the chip keeps its old width.
    rig.loop.drain();
    ASSERT_EQ(card->chipText(), L("status.paused"));
    ASSERT_NE(card->statusLine()->text(), uprightLine);
    EXPECT_DOUBLE_EQ(card->chipChange(), 0.0) << "from the old look";
    EXPECT_DOUBLE_EQ(card->statusLineChange(), 0.0);
    EXPECT_EQ(card->chip()->width(), uprightWidth);
    // Five frames, 0.1 of the 0.25 s, so the ease must be under way but not over. The next 0.2 s
    // bring the total to 0.3 s, past its end.
    passCardTime(rig.loop, animations, 0.1);
    EXPECT_GT(card->chipChange(), 0.3);
    EXPECT_LT(card->chipChange(), 1.0);
    EXPECT_DOUBLE_EQ(card->statusLineChange(), card->chipChange()) << "one ease for both";
    passCardTime(rig.loop, animations, 0.2);
    EXPECT_DOUBLE_EQ(card->chipChange(), 1.0) << "0.25 s";
    EXPECT_DOUBLE_EQ(card->statusLineChange(), 1.0);

    // What changes no look eases nothing: a new threshold.
    rig.env().settings().sensitivity = SensitivityPreset::strict;
    rig.loop.drain();
    EXPECT_DOUBLE_EQ(card->chipChange(), 1.0);
    EXPECT_DOUBLE_EQ(card->statusLineChange(), 1.0);

    // Under Reduce Motion the new look is there at once.
    AccessibilityOptions::shared().reduceMotion = true;
    rig.env().pause().resume();
    // Three frames, 0.06 s, far less than the 0.25 s an ease would take, so a finished change here
    // means that no such ease ran.
    passCardTime(rig.loop, animations, 0.06);
    EXPECT_DOUBLE_EQ(card->chipChange(), 1.0);
    EXPECT_DOUBLE_EQ(card->statusLineChange(), 1.0);
}

// The count of looks tells whether the card worked its look out again, which equal texts alone
// could not show.
TEST_F(StageCardTest, APublicationThatChangesNothingShownWorksNothingOut)
{
    rig.startTracking();
    rig.stream(2, -9.5);
    settle();
    const QString line = card->statusLine()->text();
    // The count is taken after two seconds at the same angle, when the first looks are behind it.
    // The forty samples that follow must then add none.
    const auto looks = card->lookCount();

    // Four samples a second, each publishing the state, the drop and no slouch start again.
    rig.stream(10, -9.5);
    EXPECT_EQ(card->lookCount(), looks);
    EXPECT_EQ(card->statusLine()->text(), line);

    // A drop of another whole degree is something the card shows.
    rig.stream(1, -11.5);
    // The angle moves by two degrees, so the shown whole number has to change. The text is
    // compared with the engine's drop and not with a fixed number, so it doesn't matter how far
    // the engine has followed after one second.
    EXPECT_GT(card->lookCount(), looks);
    EXPECT_EQ(card->readoutText(), F("unit.degrees %lld", std::llround(*rig.env().engine().drop().value())));
}

TEST_F(StageCardTest, TheHeadFollowsTheWearerOnlyWhileShown)
{
    rig.startTracking();
    rig.stream(4, -9.5);
    settle();
    // The wearer nods while Qt and the loop run.
    const auto framesAfter = [&](double seconds) {
        // The angle changes every half second: the quarters at 0 and 0.25 are streamed at -12,
        // those at 0.5 and 0.75 at -6, and then it starts over. Events are handled before each
        // quarter so that the frames asked for so far are drawn and counted.
        for (double t = 0; t < seconds; t += 0.25) {
            QCoreApplication::processEvents();
            rig.stream(0.25, std::fmod(t, 1) < 0.5 ? -12 : -6);
        }
        QCoreApplication::processEvents();
        rig.loop.drain();
        return card->stageView()->frameCount();
    };
    const auto shown = card->stageView()->frameCount();
    EXPECT_GT(framesAfter(1), shown) << "a moving head is drawn";
    window->hide();
    // The count is read after hiding, so frames drawn up to then don't spoil the comparison. The
    // wearer then nods for two seconds, twice as long as while shown.
    const auto hidden = card->stageView()->frameCount();
    EXPECT_EQ(framesAfter(2), hidden) << "nothing is drawn while hidden";
    EXPECT_EQ(card->stageView()->stage().pose, card->stage().pose) << "the stage still follows";
}

// A still head is read in stretched reads, but not while the card shows it live: its first
// movement shows at once.
TEST_F(StageCardTest, WhileShownTheHeadIsReadPromptly)
{
    rig.startTracking();
    rig.stream(4, -9.5);
    settle();
    MotionHub& hub = rig.env().hub();
    // The head has been still for four seconds by now, so it is the shown card that keeps the hub
    // from relaxing. Three still seconds after hiding are then enough for it to relax.
    EXPECT_FALSE(hub.isRelaxed()) << "shown";
    window->hide();
    rig.stream(3, -9.5);
    EXPECT_TRUE(hub.isRelaxed()) << "hidden, a still head rests";
    window->show();
    settle();
    EXPECT_FALSE(hub.isRelaxed()) << "shown again";
    window->hide();
    // The window takes the card with it, so the card pointer must not be used after this line. The
    // hub lives on in the rig and can still be asked.
    window.reset();
    rig.stream(1, -9.5);
    EXPECT_TRUE(hub.isRelaxed()) << "a card that goes leaves no viewer behind";
}

// Puts a load card over the rig's engine into a shown window. Tracking is not started here, so the
// load stays what a test sets and the card has no weight to show until a test starts tracking.
class NeckLoadCardTest : public ::testing::Test {
protected:
    NeckLoadCardTest()
    {
        AccessibilityOptions::shared().reduceMotion = true;
        card = new NeckLoadCard(rig.env().engine());
        window.reset(test::popoverWindow(card));
        window->show();
        test::finishAnimations(*window);
    }
    ~NeckLoadCardTest() override { AccessibilityOptions::shared().reduceMotion = false; }

    // Writes the load straight into the engine's neck and publishes it, since the card hears of it
    // only through the publication. Animations are finished at once, so this is no use to a test
    // that wants to see one.
    void setLoad(double load)
    {
        rig.env().engine().neck().load = load;
        rig.env().engine().publishLoad(true);
        test::finishAnimations(*window);
    }

    test::PopoverRig rig;
    std::unique_ptr<QWidget> window;
    NeckLoadCard* card = nullptr;
};

TEST_F(NeckLoadCardTest, TheFiguresFollowTheEngine)
{
    setLoad(0.7);
    EXPECT_EQ(card->percentLabel()->text(), "70%");
    EXPECT_EQ(card->bandText(), L("load.band.tired"));
    EXPECT_TRUE(card->weightLine()->isHidden()) << "no weight while not tracked";
    EXPECT_EQ(card->objectName(), "popover.load");
    EXPECT_EQ(card->accessibleName(),
              QString::fromStdString(platform::Bundle::main().localizedFormat(
                  "load.a11y %@ %@", {std::string("70%"), L("load.band.tired").toStdString()})));
    EXPECT_EQ(card->accessibleDescription(), card->forecastLabel()->text());
    EXPECT_DOUBLE_EQ(card->track()->drawnFraction(), 0.7);
    save(*window, "load-tired");

    // A load above 1 is shown as a full one: 1.2 reads as 100% and the knob stops with its left
    // edge 16 before the track's end.
    setLoad(1.2);
    EXPECT_EQ(card->percentLabel()->text(), "100%");
    EXPECT_EQ(card->bandText(), L("load.band.sore"));
    EXPECT_DOUBLE_EQ(card->track()->geometry().knobX(), card->track()->width() - 16);
    setLoad(0);
    EXPECT_EQ(card->forecastLabel()->text(), L("load.forecast.fresh"));
    EXPECT_EQ(card->forecastSymbol()->symbol(), "equal");
    save(*window, "load-fresh");

    // Tracking comes last because the checks above need the load exactly as set and the weight
    // line hidden.
    rig.startTracking();
    test::finishAnimations(*window);
    EXPECT_TRUE(card->weightLine()->isVisible());
}

// The help tip is a paragraph: in every language it comes in lines no wider than a card,
// not one line across the screen over the figures it explains.
TEST_F(NeckLoadCardTest, TheHelpTipWrapsInEveryLanguage)
{
    // Wrapping may turn a space into a line break or add a break, so both texts are compared with
    // all white space removed: "a b\nc" and "a b c" both become "abc".
    const auto withoutSpace = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    for (const char* language : {"en", "de", "es", "fr", "ja", "tr"}) {
        SCOPED_TRACE(language);
        platform::Bundle::main().setLanguage(language);
        // A new card is made after each change of language, so that its tip is built from that
        // language's text.
        NeckLoadCard fresh(rig.env().engine());
        const QString tip = fresh.findChild<QWidget*>(QStringLiteral("load.help"))->toolTip();
        const QStringList lines = tip.split(u'\n');
        // More than one line is required, so a short or empty tip can't pass the width check below
        // without having been wrapped.
        EXPECT_GT(lines.size(), 1);
        for (const QString& line : lines)
            EXPECT_LE(QFontMetrics(QToolTip::font()).horizontalAdvance(line), WrappedToolTip::width) << line.toStdString();
        EXPECT_EQ(withoutSpace(tip), withoutSpace(L("load.help"))) << "the whole text";
    }
    // The language belongs to the shared bundle, so English is put back for the tests that follow.
    platform::Bundle::main().setLanguage("en");
}

TEST_F(NeckLoadCardTest, ANewBandSpringsIntoThePill)
{
    setLoad(0.3);
    AccessibilityOptions::shared().reduceMotion = false;
    test::VirtualAnimationDriver animations(rig.loop);
    QWidget* pill = card->bandPill();
    const int freshWidth = pill->sizeHint().width();
    EXPECT_DOUBLE_EQ(card->bandChange(), 1.0);

    // The load is set by hand here and not with setLoad, which would run the spring to its end
    // before it could be looked at.
    rig.env().engine().neck().load = 0.7;
    rig.env().engine().publishLoad(true);
    EXPECT_EQ(card->bandText(), L("load.band.tired"));
    EXPECT_DOUBLE_EQ(card->bandChange(), 0.0) << "it starts from the old band";
    // At 0 the pill still asks for the old band's width and grows or shrinks from there, so the
    // cards around it don't jump.
    EXPECT_EQ(pill->sizeHint().width(), freshWidth);
    passCardTime(rig.loop, animations, 0.1);
    EXPECT_GT(card->bandChange(), 0.2);
    EXPECT_LT(card->bandChange(), 0.9);
    save(*window, "load-band-changing");
    passCardTime(rig.loop, animations, 1.5);
    EXPECT_DOUBLE_EQ(card->bandChange(), 1.0);
    const int tiredWidth = pill->sizeHint().width();
    EXPECT_NE(tiredWidth, freshWidth);

    // The same band again moves nothing; under Reduce Motion a change is all but instant.
    rig.env().engine().neck().load = 0.75;
    // 0.75 is in the same band as 0.7, so the percentage moves but the pill has nothing to change.
    // The 0.95 below is a new band and does change it.
    rig.env().engine().publishLoad(true);
    EXPECT_DOUBLE_EQ(card->bandChange(), 1.0);
    AccessibilityOptions::shared().reduceMotion = true;
    rig.env().engine().neck().load = 0.95;
    rig.env().engine().publishLoad(true);
    passCardTime(rig.loop, animations, 0.06);
    EXPECT_DOUBLE_EQ(card->bandChange(), 1.0);
}

// The knob's shadow darkens the card just under it, in the dark as in the light (a shadow in a
// light colour is a halo on the dark card).
TEST_F(NeckLoadCardTest, TheKnobsShadowIsDarkInBothAppearances)
{
    setLoad(0.5);
    LoadTrack* track = card->track();
    const double knobX = track->geometry().knobX();
    // The point is in the middle of the knob across, and 1.5 below its lower edge. The knob is
    // centred in the track: with a track 20 high and a knob of 16 the edge is at 18 and the point
    // at 19.5.
    const QPointF under = track->mapTo(window.get(), QPointF(knobX + LoadTrackGeometry::knobSide / 2,
                                                              (track->height() + LoadTrackGeometry::knobSide) / 2 + 1.5));
    // This has to be the same grown rectangle as in drawn(), whose corner is the picture's origin.
    // With another margin the pixel read would miss the shadow.
    const QPoint origin = window->layout()->itemAt(0)->widget()->geometry().adjusted(-8, -8, 8, 8).topLeft();
    for (const bool dark : {false, true}) {
        window->setPalette(windowPalette(dark));
        const QImage image = drawn(*window, dark);
        // Pixels are read in device pixels, so the distance from the corner is doubled: 20 across
        // and 30 down is pixel 40, 60.
        const QColor seen = image.pixelColor(((under - origin) * 2).toPoint());
        const QColor surface = Theme::color(ThemeColor::surface, dark);
        EXPECT_LT(seen.lightness(), surface.lightness()) << (dark ? "dark: " : "light: ") << seen.name().toStdString()
                                                        << " under the knob on " << surface.name().toStdString();
    }
    window->setProperty(Theme::darkAppearanceProperty, false);
    window->setPalette(windowPalette(false));
}

TEST(TiltGaugeViewTest, TheBarAndItsMarkSitBetweenTheTexts)
{
    TiltGauge* gauge = new TiltGauge;
    std::unique_ptr<QWidget> window(test::popoverWindow(gauge));
    window->show();
    // A drop just under the limit: spoken as a whole number, 14.5 becomes 15, which is why the
    // accessible name has 15 twice. The bar uses the exact value.
    gauge->setValues(14.5, 15, PostureState::drifting);
    test::finishAnimations(*window);
    EXPECT_EQ(gauge->accessibleName(), QString::fromStdString(platform::Bundle::main().localizedFormat(
                                           "gauge.a11y %lld %lld", {std::int64_t(15), std::int64_t(15)})));
    EXPECT_EQ(gauge->objectName(), "popover.gauge");
    const QRectF bar = gauge->barRect();
    EXPECT_GE(bar.left(), 30 + 8) << "after the degrees, at least 30 wide";
    EXPECT_DOUBLE_EQ(bar.height(), 13.2);
    // A full bar is 30 degrees here, twice the limit, so 14.5 fills about 0.483 of it, just short
    // of the middle.
    EXPECT_NEAR(gauge->drawnFill(), 14.5 / 30, 1e-9);
    save(*window, "tilt-gauge");
}

TEST(CalibrationFeedbackViewTest, EmptyWhileIdleYetThirtyTwoHigh)
{
    auto* feedback = new CalibrationFeedback;
    std::unique_ptr<QWidget> window(test::popoverWindow(feedback));
    window->show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(feedback->height(), 32);
    EXPECT_TRUE(feedback->text().isEmpty());
    feedback->setStatus(CalibrationStatus::failed(CalibrationStatus::Failure::lookingDown));
    EXPECT_EQ(feedback->text(), L("calibration.failed.lookingDown"));
    EXPECT_EQ(feedback->accessibleName(), feedback->text());
    EXPECT_FALSE(feedback->symbolRect().isEmpty());
    save(*window, "calibration-failed");
    feedback->setStatus(CalibrationStatus::succeeded());
    // The longer text changes the size the feedback asks for, and the layout answers on a posted
    // event. The width is compared only after that has been delivered.
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(feedback->width(), feedback->sizeHint().width()) << "the confirmation is never cut";
    feedback->setStatus(CalibrationStatus::capturing(0.5));
    EXPECT_DOUBLE_EQ(feedback->progressRect().width(), 72);
    save(*window, "calibration-progress");
}

} // namespace
} // namespace nulva
