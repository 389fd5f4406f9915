#pragma once

#include <functional>
#include <string>
#include <vector>

class QObject;

namespace nulva {

// One Nulva per session: the first to own "studio.quorvale.Nulva" on the session bus is
// the primary; a later start hands its URLs over and leaves. Main thread only.
class SingleInstance {
public:
    enum class Role {
        // Owns the name; the service object is exported.
        primary,
        // Another instance owns the name.
        secondary,
        // No session bus (or it refused): runs without the hand-off.
        alone,
    };

    // Exports service at the program's object path, then asks for the name without
    // queueing; the bus's answer reaches settled on the main loop, which runs meanwhile (a lone
    // instance's on its next turn). A secondary or lone instance unexports it again.
    static void claim(QObject* service, std::function<void(Role)> settled);

    // As the secondary: each URL to the primary, or a reopen when there is none; nothing
    // for a start at login. False when the primary could not be reached.
    static bool forward(const std::vector<std::string>& urls, bool launchedAtLogin);
};

} // namespace nulva
