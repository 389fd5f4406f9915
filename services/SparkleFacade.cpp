/*
 * Sets up one updater and routes its answers to whoever is probing. Until start succeeds m_updater
 * is null, and the other calls then do nothing or report failure. A probe stores its completion
 * and asks the updater for information; the updater answers through ProbeDelegate, which passes
 * the outcome to answer.
 */
#include "services/SparkleFacade.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/update/AppcastUpdater.h"
#include "services/AppVersion.h"

namespace ravozozerir {

// Hears every check of the updater and answers the pending probe, if any.
class SparkleFacade::ProbeDelegate final : public platform::UpdaterDelegate {
public:
    explicit ProbeDelegate(SparkleFacade* owner)
        : m_owner(owner)
    {
    }

    void didFindValidUpdate(const platform::UpdateItem& item) override
    {
        m_owner->answer(ProbeOutcome::updateAvailable(item.displayVersion));
    }

    // Being up to date also arrives as an error, told apart by domain and code together; any other
    // error counts as a failed probe.
    void didNotFindUpdate(const platform::UpdaterError& error) override
    {
        const bool noUpdate =
            error.errorDomain == platform::UpdaterError::domain && error.code == platform::UpdaterError::noUpdateError;
        m_owner->answer(noUpdate ? ProbeOutcome::upToDate() : ProbeOutcome::failed());
    }

private:
    SparkleFacade* m_owner;
};

SparkleFacade::SparkleFacade(UpdaterFactory factory, platform::UserDefaults* store)
    : m_factory(std::move(factory))
    , m_defaults(store)
    , m_logger("ravozozerir", "Sparkle")
    , m_probeDelegate(std::make_unique<ProbeDelegate>(this))
{
    // The default factory captures this in order to find the defaults store, which holds because
    // the facade can be neither copied nor moved.
    if (!m_factory) {
        m_factory = [this](const AppConfig& config) {
            platform::AppcastUpdater::Options options;
            options.feedURL = config.feedURL;
            options.currentVersion = AppVersion::current();
            options.normalize = [](std::string_view text) { return AppVersion::normalize(text); };
            options.userAgent = config.userAgent();
            options.defaults = &this->defaults();
            options.executor = platform::WorkerPool::sharedExecutor();
            return std::make_shared<platform::AppcastUpdater>(std::move(options));
        };
    }
}

// Lets go of the updater while the delegate, to which it was given a raw pointer, still exists.
SparkleFacade::~SparkleFacade()
{
    m_updater.reset();
}

SparkleFacade& SparkleFacade::shared()
{
    static auto* facade = new SparkleFacade;
    return *facade;
}

platform::UserDefaults& SparkleFacade::defaults() const
{
    return m_defaults ? *m_defaults : platform::UserDefaults::standard();
}

// The driver is remembered, so one set before start reaches the updater when it is created.
void SparkleFacade::setUserDriver(platform::UpdateUserDriver* driver)
{
    m_userDriver = driver;
    if (m_updater)
        m_updater->setUserDriver(driver);
}

void SparkleFacade::start(const AppConfig& config)
{
    if (m_updater)
        return;
    m_logger = platform::Logger(config.bundleId, "Sparkle");
    auto updater = m_factory(config);
    // m_updater stays null here, so a later start tries the factory again.
    if (!updater)
        return;
    updater->setUserDriver(m_userDriver);
    updater->start(m_probeDelegate.get());
    // Tests for the key, not its value: a stored false is the user's choice and must survive the
    // next launch.
    if (!defaults().contains(automaticChecksKey))
        updater->setAutomaticallyChecksForUpdates(true);
    updater->setUpdateCheckInterval(checkInterval);
    updater->clearFeedURLFromUserDefaults();
    // Must come before launchCheck, which returns at once while m_updater is null.
    m_updater = std::move(updater);
    launchCheck();
}

void SparkleFacade::launchCheck()
{
    if (!m_updater)
        return;
    // With no earlier check the distant past makes the elapsed time exceed the limit, so the first
    // launch checks. An age of exactly 14400 seconds is still skipped.
    const platform::Date last = m_updater->lastUpdateCheckDate().value_or(platform::Date::distantPast());
    const double elapsed = platform::RunLoop::main().now() - last;
    if (elapsed > launchCheckAge)
        m_updater->checkForUpdatesInBackground();
    else
        m_logger.debug(platform::strprintf("skipping launch update check; last was %fs ago", elapsed));
}

void SparkleFacade::checkForUpdatesNow()
{
    if (m_updater)
        m_updater->checkForUpdates();
}

void SparkleFacade::probe(std::function<void(ProbeOutcome)> completion)
{
    if (!m_updater) {
        completion(ProbeOutcome::failed());
        return;
    }
    // Stored before the check begins, so that an answer given during the call below finds it.
    m_probeCompletion = std::move(completion);
    m_updater->checkForUpdateInformation();
}

void SparkleFacade::cancelProbe()
{
    // The check itself is not stopped; its answer finds no completion and is ignored.
    m_probeCompletion = nullptr;
}

void SparkleFacade::answer(ProbeOutcome outcome)
{
    if (!m_probeCompletion)
        return;
    // Moved out and cleared before the call, so each completion runs at most once and may itself
    // start a new probe without having that probe's completion wiped afterwards.
    auto completion = std::move(m_probeCompletion);
    m_probeCompletion = nullptr;
    completion(std::move(outcome));
}

bool SparkleFacade::automaticallyChecksForUpdates() const
{
    return m_updater && m_updater->automaticallyChecksForUpdates();
}

void SparkleFacade::setAutomaticallyChecksForUpdates(bool enabled)
{
    if (m_updater)
        m_updater->setAutomaticallyChecksForUpdates(enabled);
}

} // namespace ravozozerir
