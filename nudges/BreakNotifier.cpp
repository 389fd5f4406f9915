/*
 * Puts the break suggestion before the user as a notification and turns the answer into onStart,
 * onLater or onWeekly. attach() comes first: it makes this object the centre's delegate and
 * registers the categories the notifications refer to. A post then waits for an asynchronous
 * permission check, and m_generation, moved on by withdraw() and detach(), tells the late callback
 * whether its request still counts. Answers pass through the main run loop before route() picks a
 * callback.
 */
#include "nudges/BreakNotifier.h"

#include <utility>

#include "nudges/NotificationRemoval.h"
#include "nudges/ShownLoad.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/BundleLanguage.h"
#include "platform/foundation/RunLoop.h"
#include "posture/TelemetrySink.h"
#include "services/NotificationAuthorizationCenter.h"
#include "ui/style/Formatting.h"

namespace nulva {

BreakNotifier::BreakNotifier(ravozozerir::NotificationAuthorizationCenter& authorization,
                             platform::UserNotificationCenter& center, std::function<bool()> isAppUIAllowed,
                             TelemetrySink* telemetry)
    : m_authorization(authorization)
    , m_center(center)
    , m_isAppUIAllowed(std::move(isAppUIAllowed))
    , m_telemetry(telemetry)
    , m_log("studio.quorvale.Nulva", "exercise")
{
}

BreakNotifier::~BreakNotifier()
{
    // Ended before anything else, so that permission callbacks and answers still waiting no longer
    // reach this object.
    m_lifetime.end();
    if (m_attached)
        m_center.setDelegate(nullptr);
}

void BreakNotifier::attach()
{
    m_attached = true;
    m_center.setDelegate(this);
    registerCategories();
    // The button titles are fixed as text when registered, so a new language needs the whole set
    // registered again.
    m_languageWatch = platform::NotificationCenter::defaultCenter().addObserver(
        platform::bundleLanguageChangedNotification, [this](const platform::Notification&) { registerCategories(); });
}

void BreakNotifier::registerCategories()
{
    const platform::Bundle& bundle = platform::Bundle::main();
    platform::NotificationCategory breakCategory{
        breakCategoryIdentifier,
        {
            {startActionIdentifier, bundle.localizedString("notification.break.start"), true},
            {laterActionIdentifier, bundle.localizedString("notification.break.later"), false},
        },
        bundle.localizedString("notification.break.default"),
    };
    platform::NotificationCategory weeklyCategory{
        weeklyCategoryIdentifier, {}, bundle.localizedString("notification.weekly.default")};
    m_center.setNotificationCategories({std::move(breakCategory), std::move(weeklyCategory)});
}

void BreakNotifier::detach()
{
    m_attached = false;
    m_languageWatch.reset();
    // m_attached alone would not stop a waiting post if attach() ran again before its permission
    // came; the generation does.
    ++m_generation;
    m_center.removeDeliveredNotifications({breakNotificationIdentifier});
    m_center.removePendingNotificationRequests({breakNotificationIdentifier});
    m_center.removeDeliveredNotifications({weeklyNotificationIdentifier});
    m_center.removeAllPendingNotificationRequests();
    m_center.setDelegate(nullptr);
    m_center.setNotificationCategories({});
}

void BreakNotifier::withdraw()
{
    // With a post waiting at generation 4, this makes it 5 and the callback returns without adding
    // anything. Removal by identifier could not catch that request, which the centre has not
    // received yet.
    ++m_generation;
    m_center.removeDeliveredNotifications({breakNotificationIdentifier});
    m_center.removePendingNotificationRequests({breakNotificationIdentifier});
}

void BreakNotifier::post(double load)
{
    const std::uint64_t generation = m_generation;
    // The status is read only after the refresh, and the other conditions are tested then too, as
    // a detach or a withdrawal may have come while it ran.
    m_authorization.refresh(m_lifetime.whileAlive([this, generation, load] {
        if (!m_attached || generation != m_generation)
            return;
        if (!ravozozerir::NotificationAuthorizationCenter::isGranted(m_authorization.status().value()))
            return;
        const platform::Bundle& bundle = platform::Bundle::main();
        platform::NotificationRequest request{
            breakNotificationIdentifier,
            {
                bundle.localizedString("notification.break.title"),
                bundle.localizedFormat("notification.break.body %@", {formatPercent(shownLoadFraction(load))}),
                breakCategoryIdentifier,
                platform::NotificationSound::standard,
            },
        };
        // The outcome is reported even when the notifier has gone meanwhile.
        m_center.add(std::move(request), [telemetry = m_telemetry, log = m_log](std::optional<std::string> error) {
            if (error)
                log.error("break notification failed: " + *error);
            else if (telemetry)
                telemetry->track("break.notified", {});
        });
    }));
}

void BreakNotifier::didReceive(const platform::NotificationResponse& response, std::function<void()> completion)
{
    // The answer is handled in a later turn of the main run loop. The completion runs after the
    // routing, and also when the notifier has gone, so the centre is told in either case.
    platform::RunLoop::main().post(
        [alive = m_lifetime.watch(), this, response, completion = std::move(completion)] {
            if (alive)
                route(response);
            if (completion)
                completion();
        });
}

void BreakNotifier::route(const platform::NotificationResponse& response)
{
    // A missing predicate counts as a refusal, and a refused answer is dropped, not kept for
    // later.
    if (!m_isAppUIAllowed || !m_isAppUIAllowed())
        return;
    if (response.categoryIdentifier == weeklyCategoryIdentifier) {
        if (onWeekly)
            onWeekly();
        return;
    }
    if (response.categoryIdentifier != breakCategoryIdentifier)
        return;
    // Opening the notification itself counts as starting the break; an action identifier that
    // matches none of the three does nothing.
    if (response.actionIdentifier == laterActionIdentifier) {
        if (onLater)
            onLater();
    } else if (response.actionIdentifier == startActionIdentifier
               || response.actionIdentifier == platform::defaultNotificationActionIdentifier) {
        if (onStart)
            onStart();
    }
}

} // namespace nulva
