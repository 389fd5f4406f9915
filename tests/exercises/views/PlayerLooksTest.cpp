#include <string>

#include <gtest/gtest.h>

#include "PlayerViewFixture.h"
#include "exercises/PlayerControlValues.h"
#include "exercises/views/StatusPuck.h"

namespace nulva::test {
namespace {

using Phase = ExerciseSession::Phase;

// The player's pages in both appearances, left in the build folder for a look.
TEST(PlayerLooksTest, EveryPageInBothAppearances)
{
    for (const bool dark : {false, true}) {
        PlayerViewFixture f(true, dark);
        f.rig.setLoad(0.8);
        f.coordinator.start();
        f.open();
        f.drawing = true;
        const auto save = [&](const std::string& name) {
            f.window.show();
            f.run(0.12);
            f.picture().save(QString::fromStdString(std::string(NULVA_TEST_OUTPUT "/player-") + name + (dark ? "-dark" : "-light")
                                                    + ".png"));
        };
        save("countdown");
        f.window.hide();
        ASSERT_TRUE(f.runUntil(Phase::moving));
        save("moving");
        f.window.hide();
        ASSERT_TRUE(f.runUntil(Phase::holding));
        f.run(1.4);
        save("holding");
        f.window.hide();
        ASSERT_TRUE(f.runUntil(Phase::done));
        save("done");
        f.session()->pause();
        f.settle();
        save("paused");
        f.session()->resume();
        f.window.hide();
        ASSERT_TRUE(f.runUntil(Phase::moving));
        f.rig.takeOffHeadphones();
        f.wearing = false;
        ASSERT_TRUE(f.runUntil(Phase::waitingForAirPods, 2));
        save("waiting");
        // The headphones back and the first exercise done, for some relief of the load.
        f.rig.putOnHeadphones();
        f.wearing = true;
        f.window.hide();
        ASSERT_TRUE(f.finishAfterTheFirst());
        save("finished");
    }
}

// The puck of every exercise while it moves, and of the other phases, on one strip.
TEST(PlayerLooksTest, PuckSymbols)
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
    QImage strip(84 * int(states.size()), 84, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Theme::color(ThemeColor::background, false));
    QPainter painter(&strip);
    for (std::size_t i = 0; i < states.size(); ++i) {
        StatusPuck puck(&f.window);
        puck.present(PlayerControlValues::puck(states[i]), states[i].phase, states[i].holdProgress);
        puck.render(&painter, QPoint(int(i) * 84, 0), QRegion(), QWidget::DrawChildren);
    }
    painter.end();
    strip.save(QStringLiteral(NULVA_TEST_OUTPUT "/player-pucks.png"));
}

} // namespace
} // namespace nulva::test
