/*
 * Publishes one update state fed by the stub variable, the facade's probe answer or a timeout
 * timer. check either sets the outcome at once from the stub, or moves to checking and lets the
 * answer and the timer race. cancel and checkForUpdatesNow stop both and return to idle. The
 * callbacks capture this, so m_lifetime wraps them.
 */
#include "services/UpdateChecker.h"

#include "platform/foundation/ProcessInfo.h"
#include "services/AppVersion.h"

namespace ravozozerir {

UpdateChecker& UpdateChecker::shared()
{
    static auto* checker = new UpdateChecker(SparkleFacade::shared());
    return *checker;
}

UpdateChecker::UpdateChecker(SparkleFacade& facade, Environment environment, std::function<std::string()> currentVersion)
    : m_facade(facade)
    , m_environment(environment ? std::move(environment) : Environment(&platform::ProcessInfo::environment))
    , m_currentVersion(currentVersion ? std::move(currentVersion) : std::function<std::string()>(&AppVersion::current))
{
}

bool UpdateChecker::isAvailable() const
{
    return m_facade.isStarted() || m_environment(stubVariable).has_value();
}

void UpdateChecker::check()
{
    // Read on each check; a value other than available or failed counts as up to date, and the
    // facade is not probed.
    if (const auto stub = m_environment(stubVariable)) {
        m_probeTimeout.cancel();
        if (*stub == "available")
            m_state = State::updateAvailable(m_currentVersion());
        else if (*stub == "failed")
            m_state = State::failed();
        else
            m_state = State::upToDate(m_currentVersion());
        return;
    }

    // Set before the probe starts, so that an answer delivered inside probe() would not be
    // overwritten by checking.
    m_state = State::checking();
    m_probeTimeout.cancel();
    m_probeTimeout = platform::RunLoop::main().postAfter(probeTimeout, m_lifetime.whileAlive([this] {
        // Only a check still waiting may time out; a result already published stays.
        if (m_state->kind != State::Kind::checking)
            return;
        m_facade.cancelProbe();
        m_state = State::failed();
    }));
    m_facade.probe(m_lifetime.whileAlive([this](SparkleFacade::ProbeOutcome outcome) {
        m_probeTimeout.cancel();
        switch (outcome.kind) {
        case SparkleFacade::ProbeOutcome::Kind::updateAvailable: m_state = State::updateAvailable(outcome.version); break;
        case SparkleFacade::ProbeOutcome::Kind::upToDate: m_state = State::upToDate(m_currentVersion()); break;
        case SparkleFacade::ProbeOutcome::Kind::failed: m_state = State::failed(); break;
        }
    }));
}

void UpdateChecker::checkForUpdatesNow()
{
    m_facade.checkForUpdatesNow();
    // A late probe answer must not turn idle into a result.
    m_probeTimeout.cancel();
    m_facade.cancelProbe();
    m_state = State::idle();
}

void UpdateChecker::cancel()
{
    m_probeTimeout.cancel();
    m_facade.cancelProbe();
    m_state = State::idle();
}

// Unlike the member of the same name, this itself stops no timer and resets no state.
void UpdateChecks::checkForUpdatesNow()
{
    SparkleFacade::shared().checkForUpdatesNow();
}

} // namespace ravozozerir
