#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "StatusItemFakes.h"
#include "app/NulvaEnvironment.h"
#include "app/statusitem/StatusItemController.h"
#include "exercises/CoachTurn.h"
#include "platform/appkit/FakeAppPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/TempFolder.h"

namespace nulva::test {

// A status item controller over fakes on a virtual run loop: the real composition root with
// the posture services over scripted backends, the engine's values scripted, a counting head
// renderer, and fake tray item, popover, coordinator and settings presenter.
class StatusItemRig {
public:
    struct Options {
        // No item at all, or one the tray refused.
        bool item = true;
        bool button = true;
        // Head-motion permission of the scripted sensor (3: authorized, 2: denied).
        int motionAuthorization = 3;
        // Make the controller at once (and drain the first turn).
        bool make = true;
        // The real head renderer, engine values and coach turn instead of the scripted ones.
        bool realParts = false;
        // The real exercise coordinator instead of the scripted one.
        bool realExercises = false;
    };

    StatusItemRig();
    explicit StatusItemRig(Options options);
    ~StatusItemRig();

    StatusItemRig(const StatusItemRig&) = delete;
    StatusItemRig& operator=(const StatusItemRig&) = delete;

    void make();
    StatusItemController& controller() { return *made; }
    NulvaEnvironment& env() { return *environment; }
    // Counts from here on.
    void clearCounts();

    Options options;
    platform::VirtualRunLoop loop;
    platform::CapturingLogSink logs;
    platform::Bundle bundle{NULVA_TEST_RESOURCES};
    platform::UserDefaults defaults;
    nulva::test::TempFolder dir;
    platform::FakeAppPort appPort;
    CoachTurn turn;
    RecordingPresenter presenter;
    int terminations = 0;
    int contentBuilds = 0;
    // What the controller asked the views to paint beside and over the head; each composite
    // comes back as a picture one pixel wider than the head.
    struct Composite {
        std::optional<StatusValueChip> chip;
        StatusBadgeMode badge;
    };
    std::vector<Composite> composites;

    // Null with the real coordinator.
    ScriptedExercises* exercises = nullptr;
    std::unique_ptr<NulvaEnvironment> environment;
    std::shared_ptr<FakeStatusItemPort> item;
    std::shared_ptr<FakePopoverWindowPort> popover = std::make_shared<FakePopoverWindowPort>();
    std::shared_ptr<ScriptedReadings> readings = std::make_shared<ScriptedReadings>();
    CountingHeadRenderer* head = nullptr;
    std::unique_ptr<StatusItemController> made;

private:
    platform::Bundle* m_previousBundle;
    platform::AppPort* m_previousPort;
};

} // namespace nulva::test
