/*
 * Drives a popover reveal as a chain of main run loop steps. settle samples the button's anchor
 * frame until it holds still, showPhase activates the application and shows the popover, and track
 * then follows the frame until the popover closes or time runs out. One shared Run carries the
 * callbacks and counters along, each step posting the next with a lambda that captures it. The two
 * policies at the end are plain boolean tests.
 */
#include "services/StatusItemReveal.h"

#include <optional>

#include "platform/appkit/AppPort.h"
#include "platform/foundation/RunLoop.h"

namespace ravozozerir {

namespace StatusItemReveal {

namespace {

// A reveal in progress; its scheduled steps hold it until it ends.
struct Run {
    std::shared_ptr<const platform::AnchorSource> button;
    std::function<bool()> isShown;
    std::function<void()> show;
    std::function<void()> reanchor;
    std::function<void()> finish;
    std::function<void()> completion;

    double settleDeadline = 0;
    std::optional<platform::Rect> lastAnchor;
    int stableCount = 0;
    std::optional<platform::Rect> shownAnchor;
    double trackingDeadline = 0;
    platform::TimerToken next;
};

void track(const std::shared_ptr<Run>& run)
{
    if (!run->isShown()) {
        run->finish();
        return;
    }
    const auto anchor = run->button->anchorFrame();
    // An absent frame keeps the last shown one, so a button that vanishes and returns to the same
    // place causes no reanchor.
    if (anchor && (!run->shownAnchor || *run->shownAnchor != *anchor)) {
        run->shownAnchor = anchor;
        run->reanchor();
    }
    if (platform::RunLoop::main().uptime() >= run->trackingDeadline) {
        run->finish();
        return;
    }
    run->next = platform::RunLoop::main().postAfter(trackInterval, [run] { track(run); });
}

void showPhase(const std::shared_ptr<Run>& run, bool ready)
{
    if (!ready) {
        run->completion();
        return;
    }
    platform::AppPort::shared().activateIgnoringOtherApps();
    run->show();
    // Read after show, so that track's immediate first call reanchors only if the frame differs
    // from this one.
    run->shownAnchor = run->button->anchorFrame();
    run->trackingDeadline = platform::RunLoop::main().uptime() + trackLimit;
    track(run);
    run->completion();
}

void settle(const std::shared_ptr<Run>& run)
{
    const auto anchor = run->button->anchorFrame();
    // A missing frame resets the count, so empty readings in a row never pass as a settled item.
    if (anchor && run->lastAnchor && *anchor == *run->lastAnchor)
        ++run->stableCount;
    else
        run->stableCount = 0;
    run->lastAnchor = anchor;

    // Eight matches at 1/60 s apart put the earliest show about 0.13 s after the first reading.
    if (run->stableCount >= settledCount) {
        showPhase(run, true);
        return;
    }
    if (platform::RunLoop::main().uptime() >= run->settleDeadline) {
        // Out of time, an item that still moves is shown where it is; only a missing frame gives
        // up.
        showPhase(run, anchor.has_value());
        return;
    }
    run->next = platform::RunLoop::main().postAfter(settleInterval, [run] { settle(run); });
}

} // namespace

void reveal(std::shared_ptr<const platform::AnchorSource> button, std::function<bool()> isShown,
            std::function<void()> show, std::function<void()> reanchor, std::function<void()> finish,
            std::function<void()> completion)
{
    if (isShown()) {
        completion();
        return;
    }
    auto run = std::make_shared<Run>();
    run->button = std::move(button);
    run->isShown = std::move(isShown);
    run->show = std::move(show);
    run->reanchor = std::move(reanchor);
    run->finish = std::move(finish);
    run->completion = std::move(completion);
    run->settleDeadline = platform::RunLoop::main().uptime() + settleLimit;
    settle(run);
}

} // namespace StatusItemReveal

bool PopoverRevealPolicy::shouldReveal(bool onboardingCompleted, bool launchedAtLogin, bool userInterfaceTestRun)
{
    return onboardingCompleted && !launchedAtLogin && !userInterfaceTestRun;
}

bool PopoverFocusDismissPolicy::shouldDismiss(bool popoverShown, bool modalWindowUp, bool notTransient,
                                              bool ownActivation)
{
    return popoverShown && !modalWindowUp && !notTransient && !ownActivation;
}

} // namespace ravozozerir
