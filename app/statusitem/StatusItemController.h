#pragma once

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/StatusItemControlling.h"
#include "app/statusitem/StatusBadgeMode.h"
#include "app/statusitem/StatusHeadRendering.h"
#include "app/statusitem/StatusItemReadings.h"
#include "app/statusitem/StatusValueChip.h"
#include "exercises/HeadPose.h"
#include "nudges/PopoverRouter.h"
#include "platform/appkit/PopoverWindowPort.h"
#include "platform/appkit/StatusItemPort.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/scene/Image.h"

namespace ravozozerir {
class PopoverFocusDismissal;
}

namespace nulva {

class CoachTurn;
class NulvaEnvironment;
class SettingsPresenting;

// Everything of Nulva in the desktop's tray: the item with its live head, value chip and
// badge, its tooltip and accessibility label, the popover with its router, and the quick
// menu. Made at the App UI's install, stopped at its tear-down. Main thread only.
class StatusItemController final : public StatusItemControlling {
public:
    struct Ports {
        // Null: no button.
        std::shared_ptr<platform::StatusItemPort> item;
        std::shared_ptr<platform::PopoverWindowPort> popover;
        // Builds the page tree into the popover when it has none.
        std::function<void(PopoverRouter&)> makeContent;
        SettingsPresenting* settings = nullptr;
        // The ordinary quit path.
        std::function<void()> terminate;
        // Paints the value chip and the badge beside and over the head (the views'
        // StatusItemImage::compose); null: the head alone.
        std::function<platform::Image(const platform::Image& head, double scale,
                                      const std::optional<StatusValueChip>& chip, const StatusBadgeMode& badge)>
            composeImage;
    };

    // What tests replace; each left empty is the real thing.
    struct Seams {
        // Null: the menu-bar head renderer at scale 3.
        std::unique_ptr<StatusHeadRendering> head;
        // Null: the environment's posture engine.
        std::shared_ptr<StatusItemReadings> readings;
        // Null: the shared coach turn.
        CoachTurn* turn = nullptr;
    };

    // Seconds between redraws for the engine and the user's head at most (and for the facing
    // and the tray's copy of the quick menu); today's history is coalesced longer.
    static constexpr double redrawInterval = 0.066;
    static constexpr double historyInterval = 5.0;
    static constexpr double liftHintInterval = 1.0 / 30.0;
    static constexpr double imageScale = 3;
    static constexpr double headPoints = 28;

    StatusItemController(NulvaEnvironment& environment, Ports ports);
    StatusItemController(NulvaEnvironment& environment, Ports ports, Seams seams);
    ~StatusItemController() override;

    StatusItemController(const StatusItemController&) = delete;
    StatusItemController& operator=(const StatusItemController&) = delete;

    // StatusItemControlling.
    void stop() override;
    bool hasButton() const override { return m_hasButton; }
    void startBreak() override;
    // The weekly summary: the statistics page on the week.
    void showWeekly() override;
    void setExerciseDue(bool due) override { m_exerciseDue = due; }
    void refreshIcon() override;
    void runAroundPopover(std::function<void()> continuation) override;
    bool isPopoverShown() const override;
    void showPopoverHeldOpen() override;
    void reshowPopoverIfShown() override;
    void makePopoverTransient() override;
    void showPopover() override;
    void closePopover() override;
    void goHome() override;

    // The statistics page on range; the player instead while a routine exists.
    void showWeekly(StatsRange range);
    // Opens the popover if needed, then goes to route.
    void show(PopoverRoute route);
    // A click on the item: the secondary one opens the quick menu, never the popover.
    void togglePopover(platform::StatusClick click);
    // Closes the popover, then pops the quick menu up under the item.
    void openQuickMenu();
    // The quick menu's entries as they stand now.
    std::vector<platform::MenuEntry> quickMenuEntries();
    // Gives the tray's copy of the quick menu the entries as they stand now, when they read
    // differently from the last ones given; the popover stays as it is. A change of the pause or
    // the motion access reaches it within redrawInterval.
    void updateMenu();
    // The popover closed: the routine pauses, then the page tree goes.
    void popoverDidClose();
    // Brings the picture, label and tooltip up to date; only what changed is written unless
    // forced. The one writer of the item.
    void refresh(bool force);

    PopoverRouter& router() { return m_router; }
    bool exerciseDue() const { return m_exerciseDue; }
    const StatusBadgeMode& badge() const { return m_badge; }
    // What the item shows, as last written.
    const std::optional<std::string>& drawnLabel() const { return m_drawnLabel; }
    const std::optional<std::string>& drawnTooltip() const { return m_drawnTooltip; }
    const std::optional<StatusValueChip>& drawnValue() const { return m_drawnValue; }
    bool isLiftHintRunning() const { return m_liftHint.isActive(); }

private:
    void configurePopover();
    void start();
    void checkLiftHint(PostureState state);
    void stopLiftHint();
    double currentLiftFactor();
    void updateBadge();
    platform::MenuEntry entry(const std::string& key, std::function<void()> action);
    // Runs action with the controller while it lives and is not stopped.
    std::function<void()> guarded(std::function<void(StatusItemController&)> action);

    NulvaEnvironment& m_environment;
    Ports m_ports;
    std::unique_ptr<StatusHeadRendering> m_head;
    std::shared_ptr<StatusItemReadings> m_readings;
    CoachTurn& m_turn;
    PopoverRouter m_router;
    std::unique_ptr<ravozozerir::PopoverFocusDismissal> m_focusDismissal;
    std::vector<platform::AnyCancellable> m_cancellables;
    // Badge redraws asked for from outside (a due break, an exercise's progress), at the pictures' pace.
    platform::PassthroughSubject<platform::Unit> m_iconRequests;
    std::vector<platform::ObserverToken> m_observers;
    platform::ObserverToken m_popoverClosed;
    StatusBadgeMode m_badge;
    bool m_exerciseDue = false;
    bool m_hasButton = false;
    bool m_stopped = false;
    // The user's clicks on the item: one ends a reveal's following, which would otherwise show
    // again a popover the click is closing.
    std::uint64_t m_userToggles = 0;

    // What the item shows now.
    std::optional<HeadPose> m_drawnPose;
    std::optional<StatusHeadLook> m_drawnLook;
    std::optional<platform::Image> m_drawnHead;
    std::optional<StatusValueChip> m_drawnValue;
    std::optional<StatusBadgeMode> m_drawnBadge;
    std::optional<std::string> m_drawnLabel;
    std::optional<std::string> m_drawnTooltip;
    // The quick menu as the tray has it.
    std::optional<std::vector<platform::MenuEntry>> m_exportedMenu;

    // The nod at the start of a slouch, timed on the uptime so that a wall-clock step cannot
    // stretch it.
    platform::TimerToken m_liftHint;
    std::optional<double> m_liftHintStart;
    std::optional<platform::Date> m_hintedSlouch;

    platform::Logger m_log;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
