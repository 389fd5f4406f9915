#pragma once

#include <optional>

#include "exercises/HeadBackdrop.h"
#include "exercises/HeadCamera.h"
#include "exercises/HeadPose.h"
#include "exercises/HeadTint.h"
#include "posture/CalibrationStatus.h"
#include "posture/PostureState.h"
#include "pages/PageText.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// The stage card: the live head (the wearer's own pose while tracked), the chip naming the
// state, the drop and the limit while tracking, the status line, the away note and the
// calibration feedback. Plain values in, what to draw out.
class StageCardModel {
public:
    static constexpr int stageHeight = 196;
    static constexpr double stageRadius = 10;
    static constexpr double cornerRadius = 16;
    static constexpr int padding = 4;
    static constexpr int spacing = 8;
    static constexpr double smoothing = 0.08;
    static constexpr HeadCamera camera = HeadCamera::profile;
    static constexpr HeadBackdrop backdrop = HeadBackdrop::elevated;
    static constexpr int stateAnimationMilliseconds = 250;
    // The status line is written again this often, for texts that name a time.
    static constexpr double statusRefreshSeconds = 30;

    // What the head shows: the pose, the glow's tint, and whether it is faded.
    struct Stage {
        HeadPose pose;
        HeadTint tint = HeadTint::idle;
        bool isFaded = false;
        bool operator==(const Stage&) const = default;
    };

    struct Chip {
        PageText text;
        ThemeColor dot = ThemeColor::untracked;
        bool operator==(const Chip&) const = default;
    };

    StageCardModel(PostureState state, std::optional<double> drop, double threshold, const CalibrationStatus& calibration);

    static Chip chip(PostureState state);
    // upright while learning, upright or exercising; drifting; slouching; idle otherwise.
    static HeadTint tint(PostureState state);
    // Without permission, headphones or the wearer, or paused.
    static bool isFaded(PostureState state);
    // The mirror's pose while the head is tracked, else the neutral pose.
    static HeadPose pose(PostureState state, const HeadPose& mirror);
    static Stage stage(PostureState state, const HeadPose& mirror);
    static ThemeColor readoutRole(PostureState state);
    static ThemeColor statusLineRole(PostureState state);

    const Chip& stateChip() const { return m_chip; }
    // While tracked with a drop that is a number.
    bool showsReadout() const { return m_showsReadout; }
    // "unit.degrees %lld" of the rounded drop and "gauge.limit %lld" of the rounded threshold;
    // "gauge.a11y %lld %lld" for both.
    PageText readoutText() const;
    PageText limitText() const;
    PageText readoutAccessibleText() const;
    bool showsAwayNote() const { return m_state == PostureState::away; }
    bool showsCalibrationFeedback() const { return m_calibration.kind() != CalibrationStatus::Case::idle; }

private:
    PostureState m_state;
    std::optional<double> m_drop;
    double m_threshold;
    CalibrationStatus m_calibration;
    Chip m_chip;
    bool m_showsReadout = false;
};

} // namespace nulva
