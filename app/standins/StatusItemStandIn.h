#pragma once

#include "app/StatusItemControlling.h"

namespace nulva {

// Until the status item lands: the status bar refused the item, so there is no button,
// nothing is shown and every reveal is a no-op.
class StatusItemStandIn final : public StatusItemControlling {
public:
    void stop() override {}
    bool hasButton() const override { return false; }
    void startBreak() override {}
    void showWeekly() override {}
    void setExerciseDue(bool) override {}
    void refreshIcon() override {}
    void runAroundPopover(std::function<void()> continuation) override;
    bool isPopoverShown() const override { return false; }
    void showPopoverHeldOpen() override {}
    void reshowPopoverIfShown() override {}
    void makePopoverTransient() override {}
    void showPopover() override {}
    void closePopover() override {}
    void goHome() override {}
};

} // namespace nulva
