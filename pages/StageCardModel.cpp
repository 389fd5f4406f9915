/*
 * Turns a posture state, a drop and a threshold into the texts, colours and head pose of the stage
 * card. The static functions depend on the state (and the mirror's pose) alone, and stage()
 * bundles three of them. An instance fixes its chip and its readout flag at construction and
 * builds the readout texts from the stored values on each call.
 */
#include "pages/StageCardModel.h"

#include <cmath>

#include "pages/StateColor.h"


namespace nulva {

// The order of the && matters: drop is tested before it is read. An infinite drop hides the
// readout just as NaN does.
StageCardModel::StageCardModel(PostureState state, std::optional<double> drop, double threshold,
                               const CalibrationStatus& calibration)
    : m_state(state)
    , m_drop(drop)
    , m_threshold(threshold)
    , m_calibration(calibration)
    , m_chip(chip(state))
    , m_showsReadout(isTracking(state) && drop && std::isfinite(*drop))
{
}

// Learning and exercising share upright's dot, the same grouping as in tint() and stateColor(); a
// change here belongs there too.
StageCardModel::Chip StageCardModel::chip(PostureState state)
{
    switch (state) {
    case PostureState::needsPermission:
        return {PageText::localized("pill.noPermission"), ThemeColor::untracked};
    case PostureState::notConnected:
        return {PageText::localized("pill.noAirPods"), ThemeColor::untracked};
    case PostureState::unsupportedHeadphones:
        return {PageText::localized("pill.unsupported"), ThemeColor::untracked};
    case PostureState::learning:
        return {PageText::localized("pill.learning"), ThemeColor::upright};
    case PostureState::away:
        return {PageText::localized("pill.away"), ThemeColor::untracked};
    case PostureState::paused:
        return {PageText::localized("status.paused"), ThemeColor::untracked};
    case PostureState::upright:
        return {PageText::localized("pill.upright"), ThemeColor::upright};
    case PostureState::drifting:
        return {PageText::localized("pill.drifting"), ThemeColor::drifting};
    case PostureState::slouching:
        return {PageText::localized("pill.slouching"), ThemeColor::slouching};
    case PostureState::exercising:
        return {PageText::localized("status.exercising"), ThemeColor::upright};
    }
    // Each case returns, so only a value that none of them names gets here; it reads like
    // notConnected.
    return {PageText::localized("pill.noAirPods"), ThemeColor::untracked};
}

HeadTint StageCardModel::tint(PostureState state)
{
    switch (state) {
    case PostureState::learning:
    case PostureState::upright:
    case PostureState::exercising:
        return HeadTint::upright;
    case PostureState::drifting:
        return HeadTint::drifting;
    case PostureState::slouching:
        return HeadTint::slouching;
    default:
        return HeadTint::idle;
    }
}

bool StageCardModel::isFaded(PostureState state)
{
    // These five are states that tint() leaves idle. A state added to PostureState would be idle
    // there by default, but not faded until it is listed here.
    switch (state) {
    case PostureState::needsPermission:
    case PostureState::notConnected:
    case PostureState::unsupportedHeadphones:
    case PostureState::away:
    case PostureState::paused:
        return true;
    default:
        return false;
    }
}

HeadPose StageCardModel::pose(PostureState state, const HeadPose& mirror)
{
    return isTracking(state) ? mirror : HeadPose::zero();
}

StageCardModel::Stage StageCardModel::stage(PostureState state, const HeadPose& mirror)
{
    return {pose(state, mirror), tint(state), isFaded(state)};
}

ThemeColor StageCardModel::readoutRole(PostureState state)
{
    return stateColor(state, ThemeColor::primaryText);
}

ThemeColor StageCardModel::statusLineRole(PostureState state)
{
    // Drifting keeps the plain text colour here, unlike in readoutRole().
    return state == PostureState::slouching ? ThemeColor::slouching : ThemeColor::primaryText;
}

PageText StageCardModel::readoutText() const
{
    // Without a drop NaN is passed on, so the empty optional is never read; showsReadout() is
    // false then.
    return PageText::rounded("unit.degrees %lld", {m_drop.value_or(NAN)});
}

PageText StageCardModel::limitText() const
{
    return PageText::rounded("gauge.limit %lld", {m_threshold});
}

PageText StageCardModel::readoutAccessibleText() const
{
    return PageText::rounded("gauge.a11y %lld %lld", {m_drop.value_or(NAN), m_threshold});
}

} // namespace nulva
