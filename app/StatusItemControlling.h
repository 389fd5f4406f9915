#pragma once

#include <functional>

namespace nulva {

// What the shell uses of the status item controller: the tray item, its popover and the
// popover's router. The controller is made at install and stopped at tear-down.
class StatusItemControlling {
public:
    virtual ~StatusItemControlling() = default;

    // Closes the popover and removes the item.
    virtual void stop() = 0;
    // False when the status bar refused the item: every reveal is then a no-op.
    virtual bool hasButton() const = 0;

    // Starts the neck-break routine and shows the popover on the player page.
    virtual void startBreak() = 0;
    // Shows the popover on the statistics page with the week range.
    virtual void showWeekly() = 0;
    virtual void setExerciseDue(bool due) = 0;
    virtual void refreshIcon() = 0;
    // Runs continuation around a reveal of the popover (at once when there is no button).
    virtual void runAroundPopover(std::function<void()> continuation) = 0;

    // The popover operations a reveal is made of.
    virtual bool isPopoverShown() const = 0;
    virtual void showPopoverHeldOpen() = 0;
    virtual void reshowPopoverIfShown() = 0;
    virtual void makePopoverTransient() = 0;
    virtual void showPopover() = 0;
    // Closes the popover the way a click outside does, when it is shown.
    virtual void closePopover() = 0;
    // Routes the popover to its home page.
    virtual void goHome() = 0;
};

} // namespace nulva
