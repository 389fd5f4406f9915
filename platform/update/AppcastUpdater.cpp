/*
 * Runs update checks and reports their results to a delegate and a user driver. The public check
 * methods and the repeating timer all lead to check, which fetches and reads the feed on the
 * executor and posts an Outcome back to the main run loop, where finish records the date and
 * notifies. The kind of check travels along and decides what is recorded and shown. Settings
 * changes go through reschedule, which has no effect on the timer's absence until start has been
 * called.
 */
#include "platform/update/AppcastUpdater.h"

#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/net/CurlTransport.h"
#include "platform/update/AppcastReader.h"

namespace platform {

AppcastUpdater::AppcastUpdater(Options options)
    : m_options(std::move(options))
    , m_log("ravozozerir", "Sparkle")
{
    if (!m_options.transport) {
        CurlTransport::Limits limits;
        // The transport's cap matches the limit that parse applies to the text.
        limits.maxBodyBytes = AppcastReader::maxBytes;
        m_options.transport = std::make_shared<CurlTransport>(limits);
    }
    if (!m_options.executor)
        m_options.executor = WorkerPool::sharedExecutor();
}

AppcastUpdater::~AppcastUpdater()
{
    // Ended before any member is destroyed, because the timer, the posted tasks and the worker's
    // reply all capture this.
    m_lifetime.end();
}

UserDefaults& AppcastUpdater::defaults() const
{
    return m_options.defaults ? *m_options.defaults : UserDefaults::standard();
}

void AppcastUpdater::start(UpdaterDelegate* delegate)
{
    m_delegate = delegate;
    m_started = true;
    reschedule();
}

bool AppcastUpdater::automaticallyChecksForUpdates() const
{
    // A choice that was never stored counts as off.
    return defaults().boolValue(automaticChecksKey).value_or(false);
}

void AppcastUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    defaults().set(automaticChecksKey, enabled);
    reschedule();
}

void AppcastUpdater::setUpdateCheckInterval(double seconds)
{
    // Written as a negation so that NaN is refused too. 60 is accepted; 59.9 leaves the old
    // interval and timer in place.
    if (!(seconds >= 60))
        return;
    m_interval = seconds;
    reschedule();
}

std::optional<Date> AppcastUpdater::lastUpdateCheckDate() const
{
    return defaults().date(lastCheckKey);
}

void AppcastUpdater::reschedule()
{
    // Cancelling first lets a new interval replace the running timer, and lets switching checks
    // off stop it.
    m_timer.cancel();
    if (!m_started || !automaticallyChecksForUpdates())
        return;
    m_timer = RunLoop::main().scheduleRepeatingCoalesced(m_interval, m_lifetime.whileAlive([this] { checkForUpdatesInBackground(); }));
}

void AppcastUpdater::checkForUpdatesInBackground()
{
    check(Kind::background);
}

void AppcastUpdater::checkForUpdates()
{
    check(Kind::interactive);
}

void AppcastUpdater::checkForUpdateInformation()
{
    check(Kind::information);
}

void AppcastUpdater::clearFeedURLFromUserDefaults()
{
    defaults().remove(feedURLKey);
}

void AppcastUpdater::check(Kind kind)
{
    if (!m_options.feedURL) {
        // Posted instead of called directly, so the delegate hears of this failure after check has
        // returned, as with a fetch.
        RunLoop::main().post(m_lifetime.whileAlive([this, kind] {
            finish(kind, Outcome{std::nullopt, UpdaterError{UpdaterError::domain, UpdaterError::invalidFeedURLError,
                                                            "no update feed is configured"}});
        }));
        return;
    }
    HttpRequest request;
    request.url = *m_options.feedURL;
    request.timeoutInterval = fetchTimeout;
    if (!m_options.userAgent.empty())
        request.setHeader("User-Agent", m_options.userAgent);
    request.setHeader("Accept", "application/rss+xml, application/xml, text/xml");
    // The worker gets its own copies of what it needs and does not read members from its thread;
    // it only passes this on to the task posted at the end.
    auto transport = m_options.transport;
    const std::string current = m_options.currentVersion;
    const auto normalize = m_options.normalize;
    m_options.executor->execute([this, alive = m_lifetime.watch(), kind, request, transport, current, normalize] {
        Outcome outcome;
        const TransportOutcome exchange = transport->perform(request, nullptr);
        // Each branch sets exactly one of item and error, and finish relies on that. A variable
        // declared in one condition stays in scope in the later ones, which is how items reaches
        // the version comparison.
        if (exchange.kind != TransportOutcome::Kind::response) {
            outcome.error = UpdaterError{UpdaterError::domain, UpdaterError::appcastError,
                                         "the update feed could not be fetched: " + exchange.error};
        } else if (exchange.response.status != 200) {
            outcome.error = UpdaterError{UpdaterError::domain, UpdaterError::appcastError,
                                         strprintf("the update feed answered %d", exchange.response.status)};
        } else if (const auto items = AppcastReader::parse(exchange.response.body); !items) {
            outcome.error =
                UpdaterError{UpdaterError::domain, UpdaterError::appcastParseError, "the update feed is not readable"};
        } else if (auto newest = AppcastReader::newestNewerThan(*items, current, normalize)) {
            outcome.item = std::move(newest);
        } else {
            outcome.error = UpdaterError{UpdaterError::domain, UpdaterError::noUpdateError, "no update found"};
        }
        RunLoop::main().post(alive.whileAlive([this, kind, outcome] { finish(kind, outcome); }));
    });
}

void AppcastUpdater::finish(Kind kind, const Outcome& outcome)
{
    // Failed checks are dated as well; an information check leaves the date alone.
    if (kind != Kind::information)
        defaults().set(lastCheckKey, RunLoop::main().now());
    if (outcome.item) {
        if (m_delegate)
            m_delegate->didFindValidUpdate(*outcome.item);
        // A found update is shown for background checks too, whereas being up to date or failing
        // is shown for interactive ones only.
        if (kind != Kind::information && m_driver)
            m_driver->showUpdateFound(*outcome.item);
        return;
    }
    // Without an item the error is set, so this dereference holds.
    const UpdaterError& error = *outcome.error;
    // Finding nothing new travels as an error code but is an ordinary result, so it is not logged.
    if (error.code != UpdaterError::noUpdateError)
        m_log.error("update check failed: " + error.description);
    if (m_delegate)
        m_delegate->didNotFindUpdate(error);
    if (kind != Kind::interactive || !m_driver)
        return;
    if (error.code == UpdaterError::noUpdateError)
        m_driver->showUpToDate(m_options.currentVersion);
    else
        m_driver->showUpdateError(error.description);
}

} // namespace platform
