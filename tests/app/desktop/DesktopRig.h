#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <QStringList>

#include "ProgramRig.h"
#include "TrayHost.h"

namespace nulva::test {

// The whole program in a desktop session built from real components: what the launcher's
// realdesktop mode starts (tests/platform/backends/backend_env.py: two monitors side by side
// with a compositor, xfce4-panel as the tray host, dunst, PulseAudio with a null sink, a system
// bus and a session bus that starts only the test's own services). A case seeds Nulva's state,
// starts the built program as a user does, and asks the session what the user would see: the
// item in the panel's tray and its menu, windows on the monitors, notifications, the sink.
//
// To add a case: register the test program in tests/app/desktop/CMakeLists.txt with
// desktop_case(NAME FILTER); seed with ProgramRig's seeds and the ones here; drive Nulva with a
// replay wearer (replayOf), its intents (run) or the tray (TrayReader on trayItem()). A case that
// needs a D-Bus service of its own (one that never answers, say) writes its .service file with
// addService, or lists a folder in NULVA_TEST_SERVICE_DIRS for the launcher. Every wait is
// bounded; nothing is timed.
class DesktopRig : public ProgramRig {
public:
    // A stretch of the replay wearer: the head held `drop` degrees below the seeded upright
    // for `seconds`.
    struct Hold {
        double seconds;
        double drop = 0;
    };

    // The upright pitch of the seeded calibration (ProgramRig::seedOnboardedAndCalibrated).
    static constexpr double uprightPitch = -4.4;

    // A replay file of the holds in turn, sampled at 20 Hz, in the rig's folder.
    std::filesystem::path replayOf(const std::vector<Hold>& holds);
    // Starts Nulva on the replay wearer, logging to stderr, without the launch reveal.
    void startWearing(const std::filesystem::path& replay, const QStringList& more = {});

    // The neck load as saved just now, so that the engine starts from it.
    void seedNeckLoad(double load);
    // Today's history with these tracked seconds in one minute (the day as Nulva keys it).
    void seedToday(int upright, int drifting, int slouching);

    // The item once the panel's watcher lists it; nullopt when it never came.
    std::optional<TrayHost::Item> trayItem();
    // Polls the item's pictures until ready(pictures) holds; the last pictures read.
    std::vector<QImage> picturesWhen(const TrayHost::Item& item, const std::function<bool(const std::vector<QImage>&)>& ready);

    // The text of key in the string table of language (the key itself when missing).
    static std::string localized(const std::string& key, const std::string& language = "en");
    // The monitors as Qt sees them, left to right.
    static std::vector<QRect> monitors();

    // Notifications on dunst: how many are shown; the default action of the newest (a click on
    // it); the action whose line in dunst's context menu ("#Label (summary) [id,ACTION]") holds
    // choice, picked there, giving back the lines dunst offered.
    static int shownNotifications();
    static bool clickNotification();
    static std::vector<std::string> pickNotificationAction(const std::string& choice);

    // The null sink's monitor source, for a recording of what Nulva plays.
    static std::string sinkMonitor();
    // The null sink's description, the output name Nulva keeps baselines by ("" when unknown).
    static std::string sinkDescription();
    // Makes name activatable on the session bus: a .service file in the launcher's service
    // folder running exec.
    static bool addService(const std::string& name, const std::string& exec);
};

} // namespace nulva::test
