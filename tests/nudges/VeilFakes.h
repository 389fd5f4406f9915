/*
 * Stands in for the veil's surroundings: posture readings a test sets by hand, and a window
 * factory whose windows write down the calls they get. Code using the fakes goes through the
 * interfaces, while the test works on the public fields behind them.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nudges/VeilReadings.h"
#include "nudges/VeilWindowPort.h"
#include "platform/appkit/FakeScreenPort.h"

namespace nulva::test {

// Posture values the test sets.
class ScriptedVeilReadings final : public VeilReadings {
public:
    const platform::Published<PostureState>& state() const override { return stateValue; }
    const platform::Published<std::optional<double>>& drop() const override { return dropValue; }
    const platform::Published<double>& load() const override { return loadValue; }

    // Starting values: not connected, no drop and a load of 0.
    platform::Published<PostureState> stateValue{PostureState::notConnected};
    platform::Published<std::optional<double>> dropValue;
    platform::Published<double> loadValue{0.0};
};

// A veil window that keeps what it was told.
class RecordingVeilWindow final : public VeilWindowPort {
public:
    struct Move {
        double coverage;
        VeilAnimation animation;
    };

    explicit RecordingVeilWindow(platform::ScreenInfo screen)
        : screen(screen)
    {
    }

    void orderFront() override { ++fronts; }
    void orderOut() override { ++outs; }
    double coverage() const override { return m_coverage; }
    // The new coverage holds at once, whatever the animation, which is just recorded.
    void setCoverage(double coverage, VeilAnimation animation) override
    {
        m_coverage = coverage;
        moves.push_back({coverage, animation});
    }

    // One orderOut() settles it: a later orderFront() does not make the window count as shown
    // again.
    bool isShown() const { return fronts > 0 && outs == 0; }

    platform::ScreenInfo screen;
    int fronts = 0;
    int outs = 0;
    std::vector<Move> moves;

private:
    double m_coverage = 0;
};

// Makes recording windows and keeps every one it made.
class RecordingVeilWindows final : public VeilWindowFactory {
public:
    std::shared_ptr<VeilWindowPort> makeWindow(const platform::ScreenInfo& screen) override;

    // Windows not yet ordered out.
    std::size_t shownCount() const;

    // Kept in the order made, and shared, so a window can still be inspected after its user lets
    // go.
    std::vector<std::shared_ptr<RecordingVeilWindow>> made;
};

platform::ScreenInfo screenAt(double x, double width = 1920, double height = 1080);

} // namespace nulva::test
