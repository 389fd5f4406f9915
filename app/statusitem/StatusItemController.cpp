/*
 * Keeps the tray item in step with the posture services. Publishers subscribed in start() lead,
 * mostly through throttles, to refresh(), which reads the current values afresh, redraws what
 * moved on and sends the item the parts that differ from the last ones sent. Clicks and menu
 * entries travel the other way, to the popover, its router and the environment's services.
 * Callbacks are tied to m_lifetime, and nearly all also check m_stopped, so late ones do nothing
 * after stop() or destruction. Without a tray button nothing is drawn and no popover or menu
 * opens.
 */
#include "app/statusitem/StatusItemController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "app/AppLog.h"
#include "app/Appearance.h"
#include "app/NulvaEnvironment.h"
#include "app/UILanguage.h"
#include "app/statusitem/StatusHeadRenderer.h"
#include "app/statusitem/StatusLook.h"
#include "exercises/CoachTurn.h"
#include "exercises/HeadMirror.h"
#include "nudges/ExerciseCoordinating.h"
#include "platform/foundation/Bundle.h"
#include "posture/Calibrator.h"
#include "posture/HistoryStore.h"
#include "posture/MotionHub.h"
#include "posture/PauseController.h"
#include "posture/PostureSettings.h"
#include "services/PopoverFocusDismissal.h"
#include "services/StatusItemReveal.h"
#include "pages/SettingsPresenting.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/style/Formatting.h"
#include "ui/style/StatusLine.h"

namespace nulva {

namespace {

std::string localized(const std::string& key)
{
    return platform::Bundle::main().localizedString(key);
}

// Turns a NaN or infinite reading into an absent one, so the code behind it has a single case for
// "no value". It also keeps NaN out of comparisons, where it would differ from itself and look
// like a change each time.
std::optional<double> finite(const std::optional<double>& value)
{
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

// Halves away from zero, kept inside what "%lld" takes.
std::int64_t wholeNumber(double value)
{
    // The clamp has to come before the cast, as casting a double outside the integer's range is
    // undefined. A NaN would slip through the clamp, so the caller passes the weight through
    // finite() first. 5.5 gives 6.
    return static_cast<std::int64_t>(std::round(std::clamp(value, -1e15, 1e15)));
}

// Whether two menus read and enable the same, whatever their actions.
bool sameShape(const std::vector<platform::MenuEntry>& a, const std::vector<platform::MenuEntry>& b)
{
    // The four-iterator form also compares the lengths, so menus of different size are unequal and
    // neither is read past its end. The recursion stops at entries with an empty submenu.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const platform::MenuEntry& x, const platform::MenuEntry& y) {
                          return x.title == y.title && x.enabled == y.enabled && x.separator == y.separator
                              && sameShape(x.submenu, y.submenu);
                      });
}

// Factor 1 keeps the pose and 0 brings these fields to zero: a pitch of 0.2 at factor 0.5 becomes
// 0.1. A field added to HeadPose must be scaled here too, or the tray head shows its default.
HeadPose scaled(const HeadPose& pose, double factor)
{
    HeadPose out;
    out.pitch = pose.pitch * factor;
    out.roll = pose.roll * factor;
    out.yaw = pose.yaw * factor;
    out.tuck = pose.tuck * factor;
    out.shoulderLift = pose.shoulderLift * factor;
    // The tray head never circles its shoulders.
    out.shoulderRoll = std::nullopt;
    return out;
}

} // namespace

// Empty seams select the real head renderer, the engine's readings and the shared coach turn.
StatusItemController::StatusItemController(NulvaEnvironment& environment, Ports ports)
    : StatusItemController(environment, std::move(ports), Seams{})
{
}

StatusItemController::StatusItemController(NulvaEnvironment& environment, Ports ports, Seams seams)
    : m_environment(environment)
    , m_ports(std::move(ports))
    , m_head(seams.head ? std::move(seams.head) : std::make_unique<StatusHeadRenderer>(imageScale))
    , m_readings(seams.readings ? std::move(seams.readings)
                                : std::make_shared<EngineStatusItemReadings>(environment.engine()))
    , m_turn(seams.turn ? *seams.turn : CoachTurn::shared())
    , m_router(environment.exercises())
    , m_log(appLogger())
{
    // Asked before the first refresh(), which returns early when there is no button.
    m_hasButton = m_ports.item && m_ports.item->hasButton();
    if (m_hasButton) {
        m_ports.item->setClickHandler(m_lifetime.whileAlive([this](platform::StatusClick click) {
            if (!m_stopped)
                togglePopover(click);
        }));
        // The tray shows its own copy of the quick menu: the popover makes way, as for ours.
        m_ports.item->setMenuShowHandler(guarded([](StatusItemController& self) {
            if (self.isPopoverShown())
                self.m_log.debug("popover closes: the tray opens its menu");
            self.closePopover();
        }));
    } else {
        m_log.info("status item: no tray button");
    }
    // The popover is set up before the subscriptions start. The closing refresh needs no force,
    // because with no head drawn yet it renders anyway.
    configurePopover();
    start();
    refresh(false);
}

StatusItemController::~StatusItemController()
{
    // The order matters: stop() may close the popover while its close observer is still in place,
    // then the observer goes, and ending the lifetime turns callbacks still queued elsewhere into
    // no-ops before the members are destroyed.
    if (!m_stopped)
        stop();
    m_popoverClosed.reset();
    m_lifetime.end();
}

// Wraps an action for use as a handler that may outlive the controller. The lifetime covers
// destruction and m_stopped covers the time between stop() and destruction. Both are checked when
// the handler runs, not when it is made.
std::function<void()> StatusItemController::guarded(std::function<void(StatusItemController&)> action)
{
    return m_lifetime.whileAlive([this, action = std::move(action)] {
        if (!m_stopped)
            action(*this);
    });
}

void StatusItemController::configurePopover()
{
    if (!m_ports.popover)
        return;
    m_ports.popover->setBehavior(platform::PopoverBehavior::transient);
    m_ports.popover->updateAppearance();
    m_focusDismissal = std::make_unique<ravozozerir::PopoverFocusDismissal>(m_ports.popover);
    // Kept past stop(): a close that fades out after the tear-down still drops the pages.
    m_popoverClosed = m_ports.popover->addDidCloseObserver(m_lifetime.whileAlive([this] { popoverDidClose(); }));
    // Lets a page close the popover through the router without knowing the popover itself.
    m_router.setOnClose(m_lifetime.whileAlive([this] {
        if (m_ports.popover)
            m_ports.popover->performClose();
    }));
}

// Connects the sources that can change the picture, the texts or the menu. The subscriptions live
// in m_cancellables and m_observers, and stop() ends them by clearing both.
void StatusItemController::start()
{
    // Fits an action without arguments to a publisher of any value type. The value is dropped on
    // purpose, since the actions read the current state themselves.
    const auto whileRunning = [this](auto action) {
        return m_lifetime.whileAlive([this, action](const auto&) {
            if (!m_stopped)
                action();
        });
    };
    // The guarded action is made once and posted at each call. Its guard is checked again on the
    // later turn, so a stop() in between still cancels it.
    const auto nextTurn = [this](auto action) {
        return [post = guarded(action)] { platform::RunLoop::main().post(post); };
    };

    // 1 and 2. State, drop and the user's head through one throttle: each refresh reads all
    // three, so two throttles would only let twice the redraws through.
    platform::combineLatest(m_readings->state().publisher(), m_readings->drop().publisher(),
                            m_environment.mirror().pose().publisher())
        .throttle(redrawInterval, true)
        .sink(whileRunning([this] { refresh(false); }))
        .store(m_cancellables);
    // 3. The turn the user last dragged a head to.
    m_turn.facing()
        .publisher()
        .compactMap([](const std::optional<double>& facing) { return finite(facing); })
        .removeDuplicates()
        .throttle(redrawInterval, true)
        .sink(m_lifetime.whileAlive([this](const double& facing) {
            // Checked by hand because this sink needs the value, which whileRunning would drop.
            if (m_stopped)
                return;
            // The camera turns first, and the refresh is forced because the pose may not have
            // changed: without force the head would stay drawn from the old side.
            m_head->followFacing(facing);
            refresh(true);
        }))
        .store(m_cancellables);
    // 4. The chip setting; the refresh runs on the next turn, after the value settled.
    m_environment.settings()
        .statusText.publisher()
        .sink(whileRunning(nextTurn([](StatusItemController& self) { self.refresh(true); })))
        .store(m_cancellables);
    // 5. The exercise's progress, and a due break coming or going: the badge, through the
    // pictures' throttle, as each new badge is a new picture for the tray host to read.
    m_readings->exerciseProgress()
        .publisher()
        .sink(whileRunning(nextTurn([](StatusItemController& self) { self.refreshIcon(); })))
        .store(m_cancellables);
    // Receives what refreshIcon() sends. The badge is worked out before refresh(), which compares
    // it with the drawn one to decide whether a new picture is due.
    m_iconRequests.publisher()
        .throttle(redrawInterval, true)
        .sink(whileRunning([this] {
            updateBadge();
            refresh(false);
        }))
        .store(m_cancellables);
    // 6. Today's record, for the score.
    m_environment.history()
        .today()
        .publisher()
        .throttle(historyInterval, true)
        .sink(whileRunning([this] { refresh(false); }))
        .store(m_cancellables);
    // 7. The appearance.
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        appearanceChangedNotification, whileRunning([this] {
            if (m_ports.popover)
                m_ports.popover->updateAppearance();
        })));
    // 8. The interface language.
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        languageChangedNotification, whileRunning(nextTurn([](StatusItemController& self) {
            // The forced refresh sends the label and tooltip again, and the menu goes out as its
            // titles now differ from the exported ones.
            self.refresh(true);
            self.updateMenu();
        }))));
    // The tray's copy of the quick menu follows what its entries read: the pause and the
    // motion access, at the pictures' pace. A storm of pauses and resumes over the bus would
    // otherwise rebuild the menu once per call.
    platform::combineLatest(m_environment.pause().pausedUntil().publisher(), m_environment.hub().authorization().publisher())
        .throttle(redrawInterval, true)
        .sink(whileRunning([this] { updateMenu(); }))
        .store(m_cancellables);
}

// Tears down in order: the nod and the popover while the handlers still work, then the
// subscriptions, then m_stopped, which silences guarded callbacks still queued, and at the end the
// item itself.
void StatusItemController::stop()
{
    stopLiftHint();
    if (m_ports.popover && m_ports.popover->isShown()) {
        m_log.debug("popover closes: the status item stops");
        m_ports.popover->performClose();
    }
    m_focusDismissal.reset();
    m_cancellables.clear();
    m_observers.clear();
    m_stopped = true;
    if (m_ports.item)
        m_ports.item->remove();
}

// Brings picture, label and tooltip up to date. Without force, each is sent only if it differs
// from the one sent last; with force, all three go out again.
void StatusItemController::refresh(bool force)
{
    if (!m_hasButton || m_stopped)
        return;

    const PostureState state = m_readings->state().value();
    // Comes before the lift factor is read, so that a slouch noticed now already starts its nod in
    // this picture.
    checkLiftHint(state);

    const double factor = currentLiftFactor();
    // Outside the tracking states the head rests in the zero pose instead of following the mirror.
    const HeadPose pose = scaled(isTracking(state) ? m_environment.mirror().pose().value() : HeadPose::zero(), factor);
    const std::optional<double> drop = finite(m_readings->drop().value());
    PostureSettings& settings = m_environment.settings();
    const StatusHeadLook look = statusLook(state, drop, settings.effectiveThreshold());

    // The head is drawn again only when its pose or fading moved on; a new ring alone is laid
    // around the head already drawn.
    bool headChanged = false;
    if (force || !m_drawnHead || !m_drawnPose || !m_drawnLook
        || !headStillFits(*m_drawnPose, m_drawnLook->faded, pose, look.faded)) {
        // The pose is noted only when the head is really drawn. Comparing with the drawn pose, not
        // the last one seen, lets a slow drift add up until it needs a new head.
        m_drawnHead = m_head->render(pose, look);
        m_drawnPose = pose;
        m_drawnLook = look;
        headChanged = true;
    } else if (!(*m_drawnLook == look)) {
        // m_drawnPose stays as it is, because the head in the picture is still the one from that
        // pose.
        m_drawnHead = m_head->recompose(look);
        m_drawnLook = look;
        headChanged = true;
    }

    const std::optional<StatusValueChip> chip =
        statusValueChip(settings.statusText.value(), state, drop, look, m_environment.history().today().value());
    // The badge is painted into the picture, so a new mark is a new picture too.
    if (force || headChanged || chip != m_drawnValue || m_badge != m_drawnBadge) {
        const double scale = m_head->renderScale();
        // With neither chip nor badge to paint, the head goes to the item as it is.
        if ((!chip && !m_badge.isVisible()) || !m_ports.composeImage)
            m_ports.item->setImage(*m_drawnHead, scale);
        else
            m_ports.item->setImage(m_ports.composeImage(*m_drawnHead, scale, chip, m_badge), scale);
        m_drawnValue = chip;
        m_drawnBadge = m_badge;
    }

    const platform::Date now = platform::RunLoop::main().now();
    const std::optional<platform::Date> pausedUntil = m_environment.pause().pausedUntil().value();
    // No slouch start is passed here, unlike for the tooltip, so the label does not change with
    // the length of a slouch.
    std::string label = "Nulva: " + statusLine(state, drop, std::nullopt, now, pausedUntil);
    const std::optional<double> progress = finite(m_readings->exerciseProgress().value());
    // Progress goes ahead of a due break, in the same order as the badge, so the spoken and the
    // painted state agree.
    if (progress)
        label += ". " + platform::Bundle::main().localizedFormat("status.a11y.progress %@", {formatPercent(*progress)});
    else if (m_exerciseDue)
        label += ". " + localized("status.a11y.due");
    std::string tooltip = statusLine(state, drop, m_readings->slouchingSince().value(), now, pausedUntil);
    // The weight is mentioned only while slouching, in the label and on a tooltip line of its own.
    // A reading of 12.5 is given as 13.
    if (state == PostureState::slouching) {
        if (const std::optional<double> weight = finite(m_readings->headWeight())) {
            const std::string text =
                platform::Bundle::main().localizedFormat("load.weight %lld", {wholeNumber(*weight)});
            label += ". " + text;
            tooltip += "\n" + text;
        }
    }
    // A host that squeezes the picture into a square slot leaves the value too small to read.
    if (chip) {
        // The key is built from the setting's raw value, so a new statusText choice needs a
        // matching string.
        const std::string name = localized("statusText." + std::string(rawValue(settings.statusText.value())));
        tooltip += "\n" + platform::Bundle::main().localizedFormat("status.value %@ %@", {name, chip->text});
    }
    if (force || label != m_drawnLabel) {
        m_ports.item->setAccessibilityLabel(label);
        m_drawnLabel = label;
    }
    if (force || tooltip != m_drawnTooltip) {
        m_ports.item->setToolTip(tooltip);
        m_drawnTooltip = tooltip;
    }
}

// Starts one nod per slouch, told apart by its start time. Leaving the slouch ends the nod but
// keeps m_hintedSlouch, so coming back with the same start does not nod again.
void StatusItemController::checkLiftHint(PostureState state)
{
    if (state != PostureState::slouching) {
        stopLiftHint();
        return;
    }
    const std::optional<platform::Date> since = m_readings->slouchingSince().value();
    // A broken start never equals the marked one: it would restart the nod on every tick.
    if (!since || !std::isfinite(since->timeIntervalSince1970()) || since == m_hintedSlouch)
        return;
    // Marked before the motion setting is tested: if reduced motion is switched off during this
    // slouch, no late nod follows.
    m_hintedSlouch = since;
    if (AccessibilityOptions::shared().reduceMotion.value())
        return;
    // Timed by uptime, so setting the wall clock does not stretch or cut the nod.
    m_liftHintStart = platform::RunLoop::main().uptime();
    // Replacing the token stops any earlier hint.
    m_liftHint = platform::RunLoop::main().scheduleRepeating(
        liftHintInterval, guarded([](StatusItemController& self) { self.refresh(false); }));
}

// Also reached from the timer's own tick, through refresh() and currentLiftFactor(). Clearing the
// start is what brings the factor back to 1.
void StatusItemController::stopLiftHint()
{
    m_liftHint.cancel();
    m_liftHintStart.reset();
}

double StatusItemController::currentLiftFactor()
{
    if (!m_liftHintStart)
        return 1;
    const double elapsed = platform::RunLoop::main().uptime() - *m_liftHintStart;
    // The first refresh at or past the duration ends the timer and already uses the full pose, so
    // the nod does not leave the head part way.
    if (elapsed >= liftHintDuration) {
        stopLiftHint();
        return 1;
    }
    return liftFactor(elapsed);
}

// Stores the mark without painting it; the refresh() that follows does that.
void StatusItemController::updateBadge()
{
    if (!m_hasButton)
        return;
    m_badge = StatusBadgeMode::forState(m_readings->exerciseProgress().value(), m_exerciseDue);
}

// Asks for an update and returns: the work happens in the throttled subscriber from start(), so a
// burst of calls does not mean a burst of pictures. After stop() that subscriber is gone.
void StatusItemController::refreshIcon()
{
    m_iconRequests.send(platform::Unit{});
}

void StatusItemController::togglePopover(platform::StatusClick click)
{
    if (!m_hasButton || m_stopped)
        return;
    if (click == platform::StatusClick::secondary) {
        openQuickMenu();
        return;
    }
    // Counts clicks that open as well as those that close, but not the secondary ones handled
    // above. runAroundPopover() compares the count to notice a click made after it began.
    ++m_userToggles;
    if (isPopoverShown())
        m_ports.popover->performClose();
    else
        showPopover();
}

void StatusItemController::showPopover()
{
    if (!m_hasButton || m_stopped || !m_ports.popover)
        return;
    // The router is made ready before the content is built around it. Content is dropped after a
    // close, so it is usually made anew here, while a popover that still has its pages keeps them.
    m_router.prepareForShow();
    if (!m_ports.popover->hasContent() && m_ports.makeContent)
        m_ports.makeContent(m_router);
    const auto anchor = m_ports.item->anchor();
    // A missing anchor, or one without a frame, gives an empty rectangle.
    m_ports.popover->show(anchor ? anchor->anchorFrame().value_or(platform::Rect{}) : platform::Rect{});
}

void StatusItemController::show(PopoverRoute route)
{
    if (!m_hasButton || m_stopped)
        return;
    if (!isPopoverShown())
        showPopover();
    // Comes after showPopover(), whose prepareForShow() also works on the router, so the route
    // asked for here has the last word.
    m_router.go(route);
}

void StatusItemController::startBreak()
{
    ExerciseCoordinating& exercises = m_environment.exercises();
    exercises.start();
    // start() may leave no session, hence the test. Resuming picks up a session that an earlier
    // close of the popover had paused. This happens even if there is no button and so no player to
    // show.
    if (exercises.hasSession())
        exercises.resumeSession();
    show(PopoverRoute::player);
}

void StatusItemController::showWeekly()
{
    showWeekly(StatsRange::week);
}

void StatusItemController::showWeekly(StatsRange range)
{
    // A session in progress wins: the player is shown and the range asked for is ignored.
    if (m_environment.exercises().hasSession()) {
        show(PopoverRoute::player);
        return;
    }
    // The order is needed because going home from another page resets the range to today. Setting
    // week before this step would lose it, so the range follows home and precedes stats.
    show(PopoverRoute::home);
    m_router.setStatsRange(range);
    m_router.go(PopoverRoute::stats);
}

void StatusItemController::goHome()
{
    m_router.go(PopoverRoute::home);
}

bool StatusItemController::isPopoverShown() const
{
    return m_ports.popover && m_ports.popover->isShown();
}

void StatusItemController::closePopover()
{
    if (isPopoverShown())
        m_ports.popover->performClose();
}

// The behaviour changes before the popover opens, so a click elsewhere does not dismiss it. It
// stays that way until makePopoverTransient() is called.
void StatusItemController::showPopoverHeldOpen()
{
    if (!m_ports.popover)
        return;
    m_ports.popover->setBehavior(platform::PopoverBehavior::applicationDefined);
    showPopover();
}

void StatusItemController::reshowPopoverIfShown()
{
    if (!isPopoverShown())
        return;
    m_log.debug("popover closes: shown again where the item moved");
    m_ports.popover->close();
    // Showing it again asks the item for its anchor anew, which is how the new place is picked up.
    showPopover();
}

void StatusItemController::makePopoverTransient()
{
    if (m_ports.popover)
        m_ports.popover->setBehavior(platform::PopoverBehavior::transient);
}

void StatusItemController::runAroundPopover(std::function<void()> continuation)
{
    auto anchor = m_hasButton && !m_stopped ? m_ports.item->anchor() : nullptr;
    // With no button or anchor to point at, the continuation runs at once so the caller's next
    // step is not lost. An empty one is accepted on both paths. On the other path it is handed
    // over unguarded, so stop() does not cancel it.
    if (!anchor) {
        if (continuation)
            continuation();
        return;
    }
    // A popover the user's click closes still shows while it fades, and the click moved the
    // item's anchor to its point: to the reveal it is closed from that click on.
    ravozozerir::StatusItemReveal::reveal(
        std::move(anchor),
        m_lifetime.whileAlive([this, toggles = m_userToggles] { return isPopoverShown() && m_userToggles == toggles; }),
        guarded([](StatusItemController& self) { self.showPopoverHeldOpen(); }),
        guarded([](StatusItemController& self) { self.reshowPopoverIfShown(); }),
        guarded([](StatusItemController& self) { self.makePopoverTransient(); }),
        continuation ? std::move(continuation) : [] {});
}

void StatusItemController::popoverDidClose()
{
    m_environment.exercises().pauseForPopoverClose();
    // Tested again because the popover may have been reopened by the time its close is reported;
    // its pages must then stay.
    if (m_ports.popover && !m_ports.popover->isShown())
        m_ports.popover->dropContent();
}

void StatusItemController::updateMenu()
{
    if (!m_hasButton || m_stopped)
        return;
    std::vector<platform::MenuEntry> entries = quickMenuEntries();
    // A new layout makes the tray read the menu again, and a host that has it open may lose
    // its place: only a change is sent.
    if (m_exportedMenu && sameShape(*m_exportedMenu, entries))
        return;
    // A copy is kept for the next comparison, as the entries themselves are moved to the item.
    // Since actions are not compared, an entry that changed only in what it does would not be
    // sent.
    m_exportedMenu = entries;
    m_ports.item->setMenu(std::move(entries));
}

void StatusItemController::openQuickMenu()
{
    if (!m_hasButton || m_stopped)
        return;
    if (isPopoverShown()) {
        m_log.debug("popover closes: the quick menu opens");
        m_ports.popover->performClose();
    }
    // Built at the moment of opening, not taken from the exported copy, which may lag behind by
    // the throttle.
    m_ports.item->popUpMenu(quickMenuEntries());
}

platform::MenuEntry StatusItemController::entry(const std::string& key, std::function<void()> action)
{
    platform::MenuEntry made;
    made.title = localized(key);
    made.action = std::move(action);
    return made;
}

// Builds the menu from the current pause and access state, for both the exported copy and the
// pop-up. The titles are fixed at this point, so a language change needs a new build.
std::vector<platform::MenuEntry> StatusItemController::quickMenuEntries()
{
    std::vector<platform::MenuEntry> entries;

    platform::MenuEntry calibrate = entry("quickMenu.calibrate", guarded([](StatusItemController& self) {
        // The home page is brought up before calibration starts.
        if (self.m_hasButton)
            self.show(PopoverRoute::home);
        self.m_environment.calibrator().start();
    }));
    calibrate.enabled = m_environment.hub().authorization().value() == MotionAuthorization::authorized;
    entries.push_back(std::move(calibrate));

    // Resume and the pause submenu exclude each other, so a change of the pause also changes the
    // menu's shape and gets it exported again.
    if (m_environment.pause().isPaused()) {
        entries.push_back(
            entry("popover.resume", guarded([](StatusItemController& self) { self.m_environment.pause().resume(); })));
    } else {
        platform::MenuEntry pause;
        pause.title = localized("footer.pause");
        const std::pair<const char*, PauseController::Duration> lengths[] = {
            {"pause.thirtyMinutes", PauseController::Duration::thirtyMinutes},
            {"pause.oneHour", PauseController::Duration::oneHour},
            {"pause.untilTomorrow", PauseController::Duration::untilTomorrow},
        };
        for (const auto& [key, duration] : lengths) {
            // The duration is captured by value, since the local array is gone when the entry is
            // chosen.
            pause.submenu.push_back(entry(key, guarded([duration](StatusItemController& self) {
                self.m_environment.pause().pause(duration);
            })));
        }
        entries.push_back(std::move(pause));
    }

    entries.push_back(entry("quickMenu.break", guarded([](StatusItemController& self) { self.startBreak(); })));
    entries.push_back(platform::MenuEntry::separatorEntry());
    // The entry is listed even without a settings port and then does nothing; quitting treats its
    // own port alike.
    entries.push_back(entry("quickMenu.settings", guarded([](StatusItemController& self) {
        if (self.m_ports.settings)
            self.m_ports.settings->show(SettingsTab::general);
    })));
    entries.push_back(entry("footer.quit", guarded([](StatusItemController& self) {
        if (self.m_ports.terminate)
            self.m_ports.terminate();
    })));
    return entries;
}

} // namespace nulva
