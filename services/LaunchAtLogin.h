#pragma once

#include <memory>

#include "services/LaunchAtLoginBackend.h"
#include "services/LaunchAtLoginError.h"

namespace ravozozerir {

// The application as a login item of the current user. Every operation goes through the
// backend in place at the time of the call. Main thread.
namespace LaunchAtLogin {

// The program's autostart entry unless replaced.
LaunchAtLoginBackend& backend();
// Installs another backend (a scripted one); null puts the program's own back.
// Returns the one it replaces.
std::shared_ptr<LaunchAtLoginBackend> setBackend(std::shared_ptr<LaunchAtLoginBackend> backend);

LaunchAtLoginStatus status();
bool isEnabled();
bool isRegistered();
// Throw LaunchAtLoginError.
void enable();
void disable();
// Opens where the user manages login items: the autostart folder.
void openSystemSettings();

// The error a backend's failure becomes.
LaunchAtLoginError translate(const std::exception& error);

} // namespace LaunchAtLogin

} // namespace ravozozerir
