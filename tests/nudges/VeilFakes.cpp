#include "tests/nudges/VeilFakes.h"

#include <algorithm>

#include "ui/style/AccessibilityOptions.h"

namespace nulva::test {

std::shared_ptr<VeilWindowPort> RecordingVeilWindows::makeWindow(const platform::ScreenInfo& screen)
{
    auto window = std::make_shared<RecordingVeilWindow>(screen);
    made.push_back(window);
    return window;
}

std::size_t RecordingVeilWindows::shownCount() const
{
    return std::count_if(made.begin(), made.end(), [](const auto& window) { return window->outs == 0; });
}

platform::ScreenInfo screenAt(double x, double width, double height)
{
    const platform::Rect frame{x, 0, width, height};
    return platform::ScreenInfo{frame, frame};
}

VeilRig::VeilRig()
    : m_reduceMotion(AccessibilityOptions::shared().reduceMotion.value())
{
    AccessibilityOptions::shared().reduceMotion = false;
    screens->list = {screenAt(0)};
    auto scripted = std::make_unique<ScriptedVeilReadings>();
    readings = scripted.get();
    ScreenVeilController::Ports ports;
    ports.screens = screens;
    ports.windows = windows;
    ports.telemetry = &telemetry;
    veil = std::make_unique<ScreenVeilController>(std::move(scripted), settings, meeting, std::move(ports));
}

VeilRig::~VeilRig()
{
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
