/*
 * Decides at each trigger whether this week's summary is due, and posts it at most once per week
 * key. The timer, the wake event and the launch check all lead to check(), which tests the
 * setting, the week key and the tracked time, then asks for the current permission. The answer
 * arrives in a callback that marks the week in the user defaults and posts the text. An active
 * timer is what counts as started, so stop() also silences an answer still on its way.
 */
#include "nudges/WeeklyDigest.h"

#include <utility>

#include "nudges/BreakNotifier.h"
#include "nudges/NotificationRemoval.h"
#include "nudges/WeekKey.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/SaturatingAdd.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/session/SessionMonitor.h"
#include "posture/HistoryStore.h"
#include "posture/PostureSettings.h"
#include "posture/TelemetrySink.h"
#include "services/NotificationAuthorizationCenter.h"
#include "ui/style/DayKeyDate.h"
#include "ui/style/Formatting.h"
#include "ui/style/StatsSummary.h"

namespace nulva {

namespace {

constexpr int daysSummed = 7;

platform::Date loopNow()
{
    return platform::RunLoop::main().now();
}

} // namespace

WeeklyDigest::WeeklyDigest(Services services)
    : m_services(std::move(services))
    , m_log("studio.quorvale.Nulva", "app")
{
}

WeeklyDigest::~WeeklyDigest()
{
    // Ended first, so that a callback still held by the run loop, the session or the permission
    // request no longer reaches this object.
    m_lifetime.end();
}

platform::Calendar WeeklyDigest::calendar() const
{
    return m_services.calendar ? m_services.calendar() : platform::Calendar::current();
}

void WeeklyDigest::start()
{
    if (isStarted())
        return;
    // The returned token doubles as the started flag that check() reads, so the timer has to be
    // armed for the other two triggers to have any effect.
    m_timer = platform::RunLoop::main().scheduleRepeatingCoalesced(checkInterval,
                                                                   m_lifetime.whileAlive([this] { check(loopNow()); }));
    m_wakeObserver = m_services.session.addObserver(platform::SessionEvent::didWake,
                                                    m_lifetime.whileAlive([this] { check(loopNow()); }));
    m_launchCheck = platform::RunLoop::main().postAfter(launchDelay, m_lifetime.whileAlive([this] { check(loopNow()); }));
}

void WeeklyDigest::stop()
{
    m_timer.cancel();
    m_launchCheck.cancel();
    m_wakeObserver.reset();
}

void WeeklyDigest::check(platform::Date at)
{
    // While a permission request is open, a second trigger such as a wake would otherwise find the
    // week unmarked and post it twice.
    if (!isStarted() || m_isChecking)
        return;
    if (!m_services.settings.weeklySummary.value())
        return;
    const std::optional<std::string> key = weekKey(at, calendar());
    if (!key)
        return;
    platform::UserDefaults& defaults = m_services.settings.defaults();
    // The key stays the same until the week ends, so a program first started on Wednesday still
    // sends that week's summary, and later checks stop here.
    if (defaults.string(sentForKey) == key)
        return;

    std::vector<DayLog> days = m_services.history.recentDays(daysSummed);
    const MinuteBucket totals = StatsSummary(days).totals();
    // Drifting counts as good time. With 3000 s upright, 600 s drifting and 900 s slouching, good
    // is 3600, tracked is 4500 and the score is 0.8. The sums stop at the type's limit where plain
    // addition would overflow.
    const std::int64_t good = platform::saturatingAdd(totals.upright, totals.drifting);
    const std::int64_t tracked = platform::saturatingAdd(good, totals.slouching);
    // 1799 s closes the week silently, while 1800 s goes on. The limit also keeps the division
    // below from having a zero divisor.
    if (tracked < minimumTrackedSeconds) {
        defaults.set(sentForKey, *key);
        return;
    }
    const double score = static_cast<double>(good) / static_cast<double>(tracked);
    // Set before the request, because an answer given at once would clear the flag first and leave
    // it stuck at true.
    m_isChecking = true;
    m_services.authorization.refresh(
        m_lifetime.whileAlive([this, key = *key, days = std::move(days), score] {
            // Stopped meanwhile, or no permission: the week stays open for a later check.
            if (isStarted()
                && ravozozerir::NotificationAuthorizationCenter::isGranted(
                    m_services.authorization.status().value())) {
                // Marked before posting, so a later check in the same week ends at the key
                // comparison. The key is the one from the time of the decision, even if the answer
                // comes after the week has turned.
                m_services.settings.defaults().set(sentForKey, key);
                post(summaryText(days, score, calendar()));
            }
            m_isChecking = false;
        }));
}

std::string WeeklyDigest::summaryText(const std::vector<DayLog>& days, double score,
                                      const platform::Calendar& calendar)
{
    const StatsSummary summary(days);
    const MinuteBucket totals = summary.totals();
    const std::int64_t tracked =
        platform::saturatingAdd(platform::saturatingAdd(totals.upright, totals.drifting), totals.slouching);
    const platform::Bundle& bundle = platform::Bundle::main();
    std::string text = bundle.localizedFormat("notification.weekly.score %@ %@",
                                              {formatPercent(score), formatDuration(static_cast<double>(tracked))});
    // The sentence is left out when there is no best day or when its day key does not convert to a
    // date.
    if (const DayLog* best = summary.bestDay()) {
        if (const std::optional<platform::Date> date = dayKeyDate(best->day, calendar))
            text += " " + bundle.localizedFormat("notification.weekly.best %@", {formatWeekdayWide(*date)});
    }
    if (const std::optional<int> hour = summary.worstHour())
        text += " " + bundle.localizedFormat("notification.weekly.worst %@", {formatHourLabel(*hour)});
    return text;
}

void WeeklyDigest::post(const std::string& body)
{
    platform::NotificationRequest request{
        weeklyNotificationIdentifier,
        {
            platform::Bundle::main().localizedString("notification.weekly.title"),
            body,
            weeklyCategoryIdentifier,
            platform::NotificationSound::none,
        },
    };
    // The week stays marked whatever the answer: a refused post is not tried again.
    m_services.center.add(std::move(request),
                          [telemetry = m_services.telemetry, log = m_log](std::optional<std::string> error) {
                              // The callback holds copies of the logger and the telemetry pointer
                              // and not the digest, so it can run after the digest is gone. The
                              // telemetry object itself must still exist then.
                              if (error)
                                  log.error("weekly notification failed: " + *error);
                              else if (telemetry)
                                  telemetry->track("weekly.notified", {});
                          });
}

} // namespace nulva
