/*
 * Builds the application environment over fake backends and then, unless told otherwise, a status
 * item controller on top of it. The constructor installs the rig's bundle and app port as the
 * process-wide ones, creates the environment and the tray item, and hands over to make, which
 * wires the controller's ports back to the rig's counters and fakes. The run loop is drained after
 * each stage, so a test starts with the queued work done. The destructor undoes this in reverse.
 */
#include "StatusItemRig.h"

#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "platform/session/FakeSessionMonitor.h"
#include "platform/workspace/FakeWorkspace.h"
#include "services/NotificationAuthorizationProbing.h"
#include "tests/app/IdleServices.h"

namespace nulva::test {

namespace {

class QuietProbe final : public ravozozerir::NotificationAuthorizationProbing {
public:
    // Replies before returning, so no test has to wait for a permission answer.
    void authorizationStatus(StatusReply reply) override
    {
        reply(platform::NotificationAuthorizationStatus::authorized);
    }
    void requestAuthorization(unsigned, GrantReply reply) override { reply(true); }
};

} // namespace

StatusItemRig::StatusItemRig()
    : StatusItemRig(Options{})
{
}

// The two previous pointers are declared last in the class, so bundle and appPort are already
// constructed when they are installed here, and both are in place before the environment is built.
StatusItemRig::StatusItemRig(Options rigOptions)
    : options(rigOptions)
    , m_previousBundle(platform::Bundle::setMain(&bundle))
    , m_previousPort(platform::AppPort::setShared(&appPort))
{
    NulvaEnvironment::Backends backends;
    backends.defaults = &defaults;
    backends.motion = std::make_shared<platform::FakeHeadphoneMotionManager>(options.motionAuthorization);
    backends.session = std::make_shared<platform::FakeSessionMonitor>();
    backends.audio = std::make_shared<platform::FakeAudioOutputDevices>();
    backends.workspace = std::make_shared<platform::FakeWorkspace>();
    backends.historyFolder = dir.path() / "History";
    backends.historyCalendar = platform::Calendar::withTimeZone("UTC");
    backends.notificationProbe = std::make_shared<QuietProbe>();
    giveIdleServices(backends);
    if (!options.realExercises) {
        backends.makeExercises = [this](auto&&...) -> std::unique_ptr<ExerciseCoordinating> {
            auto scripted = std::make_unique<ScriptedExercises>();
            // The environment's side owns the coordinator; the rig keeps a plain pointer to script
            // it and read its calls.
            exercises = scripted.get();
            return scripted;
        };
    }
    environment = std::make_unique<NulvaEnvironment>(std::move(backends));
    if (options.item)
        item = std::make_shared<FakeStatusItemPort>(options.button);
    loop.drain();
    if (options.make)
        make();
}

StatusItemRig::~StatusItemRig()
{
    // The controller was given a reference to the environment, so it goes first. The shared port
    // and bundle are put back only once neither can use the rig's own.
    made.reset();
    environment.reset();
    platform::AppPort::setShared(m_previousPort);
    platform::Bundle::setMain(m_previousBundle);
}

void StatusItemRig::make()
{
    StatusItemController::Ports ports;
    ports.item = item;
    ports.popover = popover;
    ports.makeContent = [this](PopoverRouter&) {
        ++contentBuilds;
        popover->content = true;
    };
    ports.settings = &presenter;
    ports.terminate = [this] { ++terminations; };
    ports.composeImage = [this](const platform::Image& head, double, const std::optional<StatusValueChip>& chip,
                                const StatusBadgeMode& badge) {
        composites.push_back({chip, badge});
        return platform::Image(head.width() + 1, head.height());
    };
    if (options.realParts) {
        made = std::make_unique<StatusItemController>(*environment, std::move(ports));
        loop.drain();
        return;
    }
    StatusItemController::Seams seams;
    auto counting = std::make_unique<CountingHeadRenderer>();
    // Taken before the move, which leaves counting null. With realParts head stays null, hence the
    // check in clearCounts.
    head = counting.get();
    seams.head = std::move(counting);
    seams.readings = readings;
    seams.turn = &turn;
    made = std::make_unique<StatusItemController>(*environment, std::move(ports), std::move(seams));
    loop.drain();
}

// Empties the call logs but keeps state such as the popover's shown flag and the tray's current
// menu. The composites, contentBuilds, terminations and removals run on, so compare those against
// an earlier value.
void StatusItemRig::clearCounts()
{
    if (head) {
        head->renders.clear();
        head->recomposes.clear();
        head->facings.clear();
    }
    if (item) {
        item->pictures.clear();
        item->toolTips.clear();
        item->labels.clear();
        item->popUps.clear();
        item->menuSets = 0;
    }
    popover->calls.clear();
    if (exercises)
        exercises->calls.clear();
}

} // namespace nulva::test
