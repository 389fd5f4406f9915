#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlayerViewFixture.h"
#include "exercises/PlayerControlValues.h"
#include "exercises/views/CueCapsule.h"
#include "exercises/views/DoneBadge.h"
#include "exercises/views/FinishedLoadCard.h"
#include "exercises/views/FinishedView.h"
#include "exercises/views/HeadStageView.h"
#include "exercises/views/PlayerControls.h"
#include "exercises/views/PlayerRunningView.h"
#include "exercises/views/RoundControl.h"
#include "exercises/views/StageBlock.h"
#include "exercises/views/StatusPuck.h"
#include "exercises/views/TextLines.h"
#include "ui/theme/NulvaPrimaryButton.h"

namespace nulva::test {
namespace {

using Phase = ExerciseSession::Phase;

// The pictures are drawn at twice the size: one point is two pixels.
constexpr int pixelsPerPoint = 2;

int colourGap(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The pixels of area (in points) that are ink's colour, give or take antialiasing's blend.
int inkPixels(const QImage& picture, const QRect& area, const QColor& ink)
{
    const QRect pixels(area.topLeft() * pixelsPerPoint, area.size() * pixelsPerPoint);
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += colourGap(picture.pixelColor(x, y), ink) < 40;
    }
    return count;
}

QColor pixelAt(const QImage& picture, const QPoint& point)
{
    return picture.pixelColor(point * pixelsPerPoint);
}

QRect areaOf(const QWidget* widget, const QWidget& window)
{
    return {widget->mapTo(&window, QPoint()), widget->size()};
}

// The square of half side around a widget's centre.
QRect middleOf(const QWidget* widget, const QWidget& window, int half)
{
    const QPoint centre = areaOf(widget, window).center();
    return {centre - QPoint(half, half), QSize(2 * half, 2 * half)};
}

// The share of the stage's pixels that differ from its backdrop at the corner: the figure.
double figureShareOn(const QImage& picture, const QRect& stage)
{
    const QColor backdrop = pixelAt(picture, stage.topLeft() + QPoint(10, 10));
    int figure = 0;
    int all = 0;
    for (int y = stage.top() * pixelsPerPoint; y < (stage.bottom() + 1) * pixelsPerPoint; y += 4) {
        for (int x = stage.left() * pixelsPerPoint; x < (stage.right() + 1) * pixelsPerPoint; x += 4) {
            figure += colourGap(picture.pixelColor(x, y), backdrop) > 60;
            ++all;
        }
    }
    return figure / double(all);
}

// What a running page of the player must show in its phase.
struct PageLook {
    const char* name;
    Phase phase;
    // The puck's content's ink; none: the ink on the brand gradient, over the gradient.
    std::optional<ThemeColor> puckInk;
    ThemeColor cueInk;
};

// Every page of the player in both appearances: the head on the stage, each phase's puck and cue in
// their inks, the texts in the appearance's. The pictures stay in the build folder for a look.
TEST(PlayerLooksTest, EveryPageInBothAppearances)
{
    const PageLook countdown{"countdown", Phase::countdown, std::nullopt, ThemeColor::primaryText};
    const PageLook moving{"moving", Phase::moving, ThemeColor::primaryText, ThemeColor::primaryText};
    const PageLook holding{"holding", Phase::holding, ThemeColor::accent, ThemeColor::greenStrong};
    const PageLook done{"done", Phase::done, std::nullopt, ThemeColor::greenStrong};
    const PageLook paused{"paused", Phase::paused, ThemeColor::secondaryText, ThemeColor::secondaryText};
    const PageLook waiting{"waiting", Phase::waitingForAirPods, ThemeColor::secondaryText, ThemeColor::secondaryText};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        PlayerViewFixture f(true, dark);
        f.rig.setLoad(0.8);
        f.coordinator.start();
        f.open();
        const auto colour = [dark](ThemeColor role) { return Theme::color(role, dark); };
        const auto shoot = [&](const std::string& name) {
            // The cue's fade from the last text ends out of sight, then a few frames are drawn.
            f.drawing = false;
            f.run(0.16);
            f.window.show();
            f.drawing = true;
            f.run(0.08);
            const QImage picture = f.picture();
            picture.save(QString::fromStdString(std::string(NULVA_TEST_OUTPUT "/player-looks-") + name
                                                + (dark ? "-dark" : "-light") + ".png"));
            return picture;
        };
        const auto check = [&](const PageLook& look) {
            SCOPED_TRACE(look.name);
            const QImage picture = shoot(look.name);
            ASSERT_EQ(f.phase(), look.phase);
            PlayerRunningView* running = f.page->running();
            EXPECT_GT(figureShareOn(picture, areaOf(running->stage()->stage(), f.window)), 0.15) << "the head";
            EXPECT_GT(inkPixels(picture, areaOf(running->title(), f.window), colour(ThemeColor::primaryText)), 150)
                << "the exercise's name";

            StatusPuck* puck = running->puck();
            const QColor puckInk = look.puckInk ? colour(*look.puckInk) : Theme::onBrandGradient();
            EXPECT_GT(inkPixels(picture, middleOf(puck, f.window, 10), puckInk), 40) << "the puck's content";
            // Between the content and the ring: the brand gradient or the raised surface.
            const QColor fill = pixelAt(picture, areaOf(puck, f.window).center() + QPoint(-15, 0));
            if (look.puckInk) {
                EXPECT_LT(colourGap(fill, colour(ThemeColor::surface)), 30) << "the raised surface";
            } else {
                EXPECT_GT(fill.green(), 180) << "the brand gradient";
                EXPECT_GT(fill.green(), fill.blue() + 40);
            }
            EXPECT_GT(inkPixels(picture, areaOf(running->capsule(), f.window), colour(look.cueInk)), 60) << "the cue";

            RoundControl* pause = running->controls()->pause();
            const QPoint circle = areaOf(pause, f.window).topLeft() + QPoint(pause->width() / 2 - 18, 26);
            EXPECT_LT(colourGap(pixelAt(picture, circle), colour(ThemeColor::green)), 30) << "the green pause button";
        };

        check(countdown);
        f.window.hide();
        ASSERT_TRUE(f.runUntil(Phase::moving));
        check(moving);
        f.window.hide();
        ASSERT_TRUE(f.runUntil(Phase::holding));
        f.run(1.4);
        check(holding);
        f.window.hide();
        ASSERT_TRUE(f.runUntil(Phase::done));
        check(done);
        f.session()->pause();
        f.settle();
        check(paused);
        f.session()->resume();
        f.window.hide();
        ASSERT_TRUE(f.runUntil(Phase::moving));
        f.rig.takeOffHeadphones();
        f.wearing = false;
        ASSERT_TRUE(f.runUntil(Phase::waitingForAirPods, 2));
        check(waiting);

        // The headphones back and the first exercise done, for some relief of the load.
        f.rig.putOnHeadphones();
        f.wearing = true;
        f.window.hide();
        ASSERT_TRUE(f.finishAfterTheFirst());
        const QImage finished = shoot("finished");
        FinishedView* summary = f.page->finished();
        EXPECT_GT(figureShareOn(finished, areaOf(summary->stage()->stage(), f.window)), 0.15) << "the head";
        const QColor badge = pixelAt(finished, areaOf(summary->badge(), f.window).center() + QPoint(-15, 0));
        EXPECT_GT(badge.green(), 180) << "the check's brand gradient";
        EXPECT_GT(inkPixels(finished, areaOf(summary->summary(), f.window), colour(ThemeColor::secondaryText)), 100);
        FinishedLoadCard* card = summary->loadCard();
        ASSERT_NE(card->card().before, card->card().after);
        // The figures at the trailing edge, each in its band's colour as text takes it (made to read on the
        // card): after in the last quarter, before in the one ahead of it.
        const auto textColour = [dark](ThemeColor role) { return Theme::textColor(role, dark); };
        const QRect cardArea = areaOf(card, f.window);
        const int quarter = cardArea.width() / 4;
        const QRect after(cardArea.right() - quarter, cardArea.top(), quarter, cardArea.height());
        EXPECT_GT(inkPixels(finished, after, textColour(card->card().afterColor)), 300) << "after";
        EXPECT_GT(inkPixels(finished, after.translated(-quarter, 0), textColour(card->card().beforeColor)), 300) << "before";
        const QPoint button = areaOf(summary->doneButton(), f.window).topLeft() + QPoint(12, 6);
        EXPECT_LT(colourGap(pixelAt(finished, button), colour(ThemeColor::green)), 30) << "the green Done";
    }
}

// The puck of every exercise while it moves, and of the other phases: each draws its content in
// the ink its values name, and no two exercises' pucks look alike. The strip stays for a look.
TEST(PlayerLooksTest, EachPuckDrawsItsContentInItsInk)
{
    PlayerViewFixture f;
    const Routine& routine = Routine::neckBreak();
    std::vector<PlayerState> states;
    for (int i = 0; i < int(routine.exercises.size()); ++i) {
        PlayerState state;
        state.routine = &routine;
        state.exerciseIndex = i;
        state.phase = Phase::moving;
        states.push_back(state);
    }
    for (const Phase phase : {Phase::countdown, Phase::centering, Phase::holding, Phase::done, Phase::waitingForAirPods,
                              Phase::paused}) {
        PlayerState state = states.front();
        state.phase = phase;
        state.countdownRemaining = 3;
        state.holdProgress = 0.5;
        states.push_back(state);
    }

    const QColor background = Theme::color(ThemeColor::background, false);
    const auto draw = [&](const PlayerControlValues::Puck& values, const PlayerState& state) {
        StatusPuck puck(&f.window);
        puck.present(values, state.phase, state.holdProgress);
        QImage image(puck.size() * pixelsPerPoint, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelsPerPoint);
        image.fill(background);
        QPainter painter(&image);
        puck.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    std::vector<QImage> pucks;
    for (const PlayerState& state : states) {
        const PlayerControlValues::Puck values = PlayerControlValues::puck(state);
        SCOPED_TRACE(values.content.text);
        PlayerControlValues::Puck blank = values;
        blank.content = {};
        pucks.push_back(draw(values, state));
        const QColor ink = values.content.color ? Theme::color(*values.content.color, false) : Theme::onBrandGradient();
        const int side = pucks.back().width() / pixelsPerPoint;
        const QRect middle(side / 2 - 10, side / 2 - 10, 20, 20);
        EXPECT_GT(inkPixels(pucks.back(), middle, ink) - inkPixels(draw(blank, state), middle, ink), 40)
            << "the content drawn in its ink";
    }
    for (std::size_t i = 0; i < routine.exercises.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(pucks[i], pucks[j]) << routine.exercises[i].id << " looks like " << routine.exercises[j].id;
    }

    const QSize side = pucks.front().size();
    QImage strip(side.width() * int(pucks.size()), side.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&strip);
    for (std::size_t i = 0; i < pucks.size(); ++i) {
        QImage puck = pucks[i];
        puck.setDevicePixelRatio(1);
        painter.drawImage(int(i) * side.width(), 0, puck);
    }
    painter.end();
    strip.save(QStringLiteral(NULVA_TEST_OUTPUT "/player-looks-pucks.png"));
}

} // namespace
} // namespace nulva::test
