/*
 * Keeps a published copy of the notification permission, read through a probe. Refreshes from
 * start-up, activation, polling and requests all end in assign on the main thread. A request's own
 * yes or no is not passed on: the status is read again, and that reading decides what the caller
 * gets. Plain refreshes hold the centre weakly, running requests strongly.
 */
#include "services/NotificationAuthorizationCenter.h"

#include "platform/appkit/SystemSettingsOpener.h"
#include "services/MainThread.h"

namespace ravozozerir {

using platform::NotificationAuthorizationStatus;

SystemNotificationAuthorizationProbe::SystemNotificationAuthorizationProbe()
    : SystemNotificationAuthorizationProbe(platform::UserNotificationCenter::current())
{
}

SystemNotificationAuthorizationProbe::SystemNotificationAuthorizationProbe(platform::UserNotificationCenter& center)
    : m_center(center)
{
}

void SystemNotificationAuthorizationProbe::authorizationStatus(StatusReply reply)
{
    m_center.getAuthorizationStatus([reply = std::move(reply)](NotificationAuthorizationStatus status) {
        // The reply reaches the caller on the main thread, whichever thread the service answers
        // on.
        performOnMain([reply, status] { reply(status); });
    });
}

void SystemNotificationAuthorizationProbe::requestAuthorization(unsigned options, GrantReply reply)
{
    m_center.requestAuthorization(options,
                                  [reply = std::move(reply)](bool granted, std::optional<std::string> error) {
                                      // An error overrides granted, so true means granted without
                                      // any error.
                                      const bool answer = granted && !error;
                                      performOnMain([reply, answer] { reply(answer); });
                                  });
}

NotificationDisplayState resolveNotificationDisplayState(NotificationAuthorizationStatus status, bool isRequesting,
                                                         bool hasRequested)
{
    // Values 1 to 4 settle the result whatever the flags say. Any other value falls through to the
    // flags, where requesting wins over requested: value 0 with isRequesting false and
    // hasRequested true gives denied.
    switch (static_cast<int>(status)) {
    case 1: return NotificationDisplayState::denied;
    case 2:
    case 3:
    case 4: return NotificationDisplayState::granted;
    default:
        if (isRequesting)
            return NotificationDisplayState::requesting;
        return hasRequested ? NotificationDisplayState::denied : NotificationDisplayState::idle;
    }
}

// The upkeep callbacks capture a plain this. That holds because m_upkeep is the last member
// declared: it is built after m_status and m_probe, which the callbacks use, and destroyed before
// them.
NotificationAuthorizationCenter::NotificationAuthorizationCenter(Options options)
    : m_probe(options.probe ? std::move(options.probe) : std::make_shared<SystemNotificationAuthorizationProbe>())
    , m_settings(options.settings)
    , m_upkeep(options.retryDelay, pollInterval,
               {.refresh = [this](std::function<void()> done) { refresh(std::move(done)); },
                .isGranted = [this] { return isGranted(m_status.value()); },
                // A tick reads on a turn of its own.
                .poll =
                    [this] {
                        // Evaluated at each tick, when a shared owner exists; during construction
                        // weak_from_this would still be empty.
                        platform::RunLoop::main().post([weak = weak_from_this()] {
                            if (auto center = weak.lock())
                                center->refresh();
                        });
                    }})
{
}

std::shared_ptr<NotificationAuthorizationCenter> NotificationAuthorizationCenter::make(Options options)
{
    const bool onActivation = options.refreshOnActivation;
    const bool onInit = options.refreshOnInit;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<NotificationAuthorizationCenter> center(new NotificationAuthorizationCenter(std::move(options)));
    // Must follow the line above: until a shared pointer owns the object, weak_from_this is empty
    // and the posted first refresh would do nothing.
    center->start(onActivation, onInit);
    return center;
}

void NotificationAuthorizationCenter::start(bool refreshOnActivation, bool refreshOnInit)
{
    if (refreshOnActivation)
        m_upkeep.followActivation();
    if (refreshOnInit) {
        std::weak_ptr<NotificationAuthorizationCenter> weak = weak_from_this();
        platform::RunLoop::main().post([weak] {
            if (auto center = weak.lock())
                center->refresh();
        });
    }
}

bool NotificationAuthorizationCenter::isGranted(Status status)
{
    return status == Status::authorized || status == Status::provisional;
}

void NotificationAuthorizationCenter::assign(Status status)
{
    // Polling keeps reading the same value; skipping equal ones spares subscribers a repeated
    // announcement.
    if (status != m_status.value())
        m_status = status;
}

void NotificationAuthorizationCenter::refresh(std::function<void()> done)
{
    std::weak_ptr<NotificationAuthorizationCenter> weak = weak_from_this();
    m_probe->authorizationStatus([weak, done = std::move(done)](Status status) {
        performOnMain([weak, done, status] {
            // Locked only once on the main thread, since the probe may answer elsewhere. If the
            // centre is gone, done is dropped together with the status.
            auto center = weak.lock();
            if (!center)
                return;
            center->assign(status);
            if (done)
                done();
        });
    });
}

void NotificationAuthorizationCenter::requestAuthorization(unsigned options, double timeout,
                                                           std::function<void(Status)> completion)
{
    auto self = shared_from_this();
    // The first callback reads the status afresh for a caller whose time ran out; the second runs
    // the platform request itself.
    m_request.join<NotificationAuthorizationCenter>(
        timeout, std::move(completion), weak_from_this(),
        [](NotificationAuthorizationCenter& center, std::function<void(Status)> reply) {
            // Refresh holds only a weak pointer and would drop the reply if the centre went away,
            // so this lambda keeps it alive.
            auto alive = center.shared_from_this();
            center.refresh([alive, reply] { reply(alive->m_status.value()); });
        },
        [self, options](std::function<void(Status)> finish) {
            // The grant flag is ignored because one bool cannot tell authorized from provisional;
            // finish gets the status read afterwards.
            self->m_probe->requestAuthorization(options, [self, finish](bool) {
                performOnMain([self, finish] { self->refresh([self, finish] { finish(self->m_status.value()); }); });
            });
        });
}

void NotificationAuthorizationCenter::request(unsigned options, std::function<void(bool)> completion)
{
    // The bool comes from the status read after the request, not from the probe's grant reply.
    requestStatus(options, [completion = std::move(completion)](Status status) { completion(isGranted(status)); });
}

void NotificationAuthorizationCenter::requestStatus(unsigned options, std::function<void(Status)> completion)
{
    // Captured through both steps, so completion still runs if the caller has let go of the centre
    // meanwhile. If the probe never replies, completion never runs, as there is no deadline here.
    auto self = shared_from_this();
    m_probe->requestAuthorization(options, [self, completion = std::move(completion)](bool) {
        performOnMain([self, completion] {
            self->refresh([self, completion] { completion(self->m_status.value()); });
        });
    });
}

void NotificationAuthorizationCenter::startPolling()
{
    m_upkeep.startPolling();
}

void NotificationAuthorizationCenter::stopPolling()
{
    m_upkeep.stopPolling();
}

bool NotificationAuthorizationCenter::isPolling() const
{
    return m_upkeep.isPolling();
}

platform::SystemSettingsOpener& NotificationAuthorizationCenter::settingsOpener() const
{
    // An opener given in Options is borrowed, so it must stay alive as long as the centre may use
    // it.
    return m_settings ? *m_settings : platform::SystemSettingsOpener::shared();
}

bool NotificationAuthorizationCenter::canOpenSystemSettings() const
{
    return settingsOpener().canOpen(platform::SystemSettingsPage::notifications);
}

void NotificationAuthorizationCenter::openSystemSettings()
{
    settingsOpener().open(platform::SystemSettingsPage::notifications);
}

} // namespace ravozozerir
