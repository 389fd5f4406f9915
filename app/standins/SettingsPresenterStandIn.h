#pragma once

#include "ui/pages/SettingsPresenting.h"

namespace nulva {

// Until the settings window lands: there is no window to show or close.
class SettingsPresenterStandIn final : public SettingsPresenting {
public:
    bool hasWindow() const override { return false; }
    void closeWindow() override {}
    void show(SettingsTab) override {}
};

} // namespace nulva
