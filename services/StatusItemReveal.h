#pragma once

#include <functional>
#include <memory>

#include "platform/appkit/AnchorSource.h"

namespace ravozozerir {

// Opens the tray item's popover by program (at launch, from a link, on re-open) once the
// item has stopped moving, then follows it for a while. Main thread.
namespace StatusItemReveal {

inline constexpr double settleInterval = 1.0 / 60.0;
inline constexpr double settleLimit = 3.0;
// Consecutive unchanged readings after the first that count as settled (nine in a row).
inline constexpr int settledCount = 8;
inline constexpr double trackInterval = 0.1;
inline constexpr double trackLimit = 2.5;

// Already shown: completion runs before reveal returns and nothing else happens. Otherwise
// readings every settleInterval until nine equal ones in a row, or until settleLimit when an
// anchor exists then (without one: completion only). Then the application is activated,
// show runs, tracking starts (reanchor for each changed anchor frame, every trackInterval,
// for trackLimit) and completion runs; finish runs exactly once for every reveal that
// showed: when the popover is found closed, or at the end of tracking.
void reveal(std::shared_ptr<const platform::AnchorSource> button, std::function<bool()> isShown,
            std::function<void()> show, std::function<void()> reanchor, std::function<void()> finish,
            std::function<void()> completion);

} // namespace StatusItemReveal

namespace PopoverRevealPolicy {
// Onboarding completed, and neither a login launch nor a user-interface test run.
bool shouldReveal(bool onboardingCompleted, bool launchedAtLogin, bool userInterfaceTestRun);
} // namespace PopoverRevealPolicy

namespace PopoverFocusDismissPolicy {
// Shown, and none of the vetoes.
bool shouldDismiss(bool popoverShown, bool modalWindowUp, bool notTransient, bool ownActivation);
} // namespace PopoverFocusDismissPolicy

} // namespace ravozozerir
