/*
 * Builds the application's environment over fakes for the window tests and takes it down again.
 * The rig keeps its own handles on the fakes, so tests can steer them after the environment has
 * taken the backends.
 */
#include "WindowsRig.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/AppWindowServices.h"
#include "ui/style/AccessibilityOptions.h"

namespace nulva::test {

WindowsRig::WindowsRig(int rawAuthorization)
    : m_previousReduceMotion(AccessibilityOptions::shared().reduceMotion.value())
{
    // The former value was read in the initialiser list, before this line changes it.
    AccessibilityOptions::shared().reduceMotion = true;
    WindowsBackends made(soundPlays, rawAuthorization);
    motion = made.motion;
    session = made.session;
    audio = made.audio;
    workspace = made.workspace;
    // Only a pointer is handed over, so the rig's defaults must outlive the environment.
    made.backends.defaults = &defaults;
    made.backends.historyFolder = dir.path() / "History";
    made.backends.historyCalendar = platform::Calendar::withTimeZone("UTC");
    environment = std::make_unique<NulvaEnvironment>(std::move(made.backends));
    loop.drain();
}

WindowsRig::~WindowsRig()
{
    // Widgets waiting to be deleted go while the environment still exists.
    settle();
    environment.reset();
    AccessibilityOptions::shared().reduceMotion = m_previousReduceMotion;
}

WindowServices WindowsRig::services()
{
    return windowServicesOf(*environment);
}

void WindowsRig::settle()
{
    // One kind of work can queue another, hence several rounds. Deferred deletes are asked for by
    // type, because the plain call leaves them waiting when no event loop is running.
    for (int i = 0; i < 3; ++i) {
        loop.drain();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace nulva::test
