/*
 * Builds a veil controller on fakes and steers it through scripted readings. The constructor saves
 * Reduce Motion, turns it off and hands the ports over; the destructor undoes this in reverse.
 */
#include "tests/nudges/VeilRig.h"

#include <utility>

#include "ui/style/AccessibilityOptions.h"

namespace nulva::test {

VeilRig::VeilRig()
    : m_reduceMotion(AccessibilityOptions::shared().reduceMotion.value())
{
    AccessibilityOptions::shared().reduceMotion = false;
    screens->list = {screenAt(0)};
    auto scripted = std::make_unique<ScriptedVeilReadings>();
    // Taken before the move, since the unique_ptr is empty afterwards. The pointer is good only
    // while the moved readings live.
    readings = scripted.get();
    ScreenVeilController::Ports ports;
    ports.screens = screens;
    ports.windows = windows;
    ports.telemetry = &telemetry;
    veil = std::make_unique<ScreenVeilController>(std::move(scripted), settings, meeting, std::move(ports));
}

VeilRig::~VeilRig()
{
    // The controller goes first, so it never runs while the shared Reduce Motion option is being
    // put back.
    veil.reset();
    AccessibilityOptions::shared().reduceMotion = m_reduceMotion;
}

void VeilRig::slouch(double drop, double load)
{
    readings->dropValue = drop;
    readings->loadValue = load;
    readings->stateValue = PostureState::slouching;
}

void VeilRig::sitUp()
{
    // The load stays as the last slouch left it.
    readings->dropValue = 0.0;
    readings->stateValue = PostureState::upright;
}

void VeilRig::useThreshold(double threshold, double hold)
{
    settings.setSensitivity(SensitivityPreset::custom);
    settings.setCustomThreshold(threshold);
    settings.setCustomHold(hold);
}

} // namespace nulva::test
