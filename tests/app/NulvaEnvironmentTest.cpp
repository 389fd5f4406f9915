/*
 * Checks that the composition root refuses to start with an incomplete set of services. For each
 * case a fresh rig supplies a full set of backends, one of them is spoiled, and the constructor
 * must throw a logic_error whose text names what is missing. A last run with nothing spoiled shows
 * that the refusals come from the spoiling and not from the rig.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "IdleServices.h"
#include "app/NulvaEnvironment.h"
#include "nudges/BreakScheduling.h"
#include "nudges/ExerciseCoordinating.h"
#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "platform/session/FakeSessionMonitor.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/support/TempFolder.h"

namespace nulva::test {
namespace {

using Backends = NulvaEnvironment::Backends;

// A composition over fakes with every maker the program gives, for a case to spoil.
struct CompositionRig {
    // The result points at this rig's defaults and folder, so the rig must outlive any environment
    // built from it. Each call makes new fakes. The break scheduler and exercises makers are left
    // as Backends starts them.
    Backends backends()
    {
        Backends made;
        made.defaults = &defaults;
        made.motion = std::make_shared<platform::FakeHeadphoneMotionManager>();
        made.session = std::make_shared<platform::FakeSessionMonitor>();
        made.audio = std::make_shared<platform::FakeAudioOutputDevices>();
        made.workspace = std::make_shared<platform::FakeWorkspace>();
        made.historyFolder = dir.path() / "History";
        giveIdleServices(made);
        return made;
    }

    // Declared first, so the loop exists before the other members and is destroyed after them.
    platform::VirtualRunLoop loop;
    platform::UserDefaults defaults;
    TempFolder dir;
};

TEST(NulvaEnvironmentTest, AMissingMakerOrOneThatMakesNothingIsRefusedAtComposition)
{
    // Two kinds of defect are covered: a maker or voice that is absent, and a maker that is
    // present but returns an empty pointer. The variadic lambdas accept whatever arguments a maker
    // is given, and their typed empty pointer converts to the maker's return type.
    const struct {
        const char* name;
        std::function<void(Backends&)> spoil;
        const char* says;
    } cases[] = {
        {"no veil", [](Backends& b) { b.makeVeil = nullptr; }, "needs the veil"},
        {"no sound", [](Backends& b) { b.makeSound = nullptr; }, "needs the veil, sound"},
        {"no widget bridge", [](Backends& b) { b.makeWidget = nullptr; }, "widget makers"},
        {"no voice", [](Backends& b) { b.speech = nullptr; }, "and a voice"},
        {"no veil made",
         [](Backends& b) { b.makeVeil = [](auto&&...) { return std::unique_ptr<ScreenVeiling>(); }; },
         "the veil maker made nothing"},
        {"no sound made",
         [](Backends& b) { b.makeSound = [](auto&&...) { return std::unique_ptr<SlouchSoundPlaying>(); }; },
         "the sound maker made nothing"},
        {"no widget bridge made",
         [](Backends& b) { b.makeWidget = [](auto&&...) { return std::unique_ptr<NudgeService>(); }; },
         "the widget maker made nothing"},
        {"no break scheduler made",
         [](Backends& b) { b.makeBreaks = [](auto&&...) { return std::unique_ptr<BreakScheduling>(); }; },
         "the break scheduler maker made nothing"},
        {"no exercises made",
         [](Backends& b) { b.makeExercises = [](auto&&...) { return std::unique_ptr<ExerciseCoordinating>(); }; },
         "the exercises maker made nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompositionRig rig;
        Backends backends = rig.backends();
        c.spoil(backends);
        // The failure line is reached only if the constructor returned. An exception of another
        // type is not caught here and fails the test as well.
        try {
            NulvaEnvironment environment(std::move(backends));
            ADD_FAILURE() << "composed";
        } catch (const std::logic_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
        // Runs what the broken-off composition may have left on the loop while the rig is still
        // alive, before the next case builds its own.
        rig.loop.drain();
    }

    CompositionRig rig;
    EXPECT_NO_THROW(NulvaEnvironment{rig.backends()}) << "with every maker";
}

} // namespace
} // namespace nulva::test
