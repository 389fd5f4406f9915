#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/NulvaEnvironment.h"
#include "posture/HistoryFileSystem.h"
#include "windows/WindowServices.h"

namespace platform {
class FakeAudioOutputDevices;
class FakeHeadphoneMotionManager;
class FakeSessionMonitor;
class FakeWorkspace;
} // namespace platform

namespace nulva::test {

// The composition root's backends for the windows' tests: scripted motion (raw permission 3:
// authorized), session, sound output and workspace; a notification server that allows; a slouch
// sound that only counts its previews in plays; an idle veil, widget bridge and voice. The history
// and defaults are the caller's.
struct WindowsBackends {
    explicit WindowsBackends(int& plays, int rawAuthorization = 3);

    std::shared_ptr<platform::FakeHeadphoneMotionManager> motion;
    std::shared_ptr<platform::FakeSessionMonitor> session;
    std::shared_ptr<platform::FakeAudioOutputDevices> audio;
    std::shared_ptr<platform::FakeWorkspace> workspace;
    NulvaEnvironment::Backends backends;
};

// A history folder whose one day file cannot be deleted, as a non-empty folder named like a
// day cannot.
class UndeletableDay final : public HistoryFileSystem {
public:
    explicit UndeletableDay(std::string fileName)
        : m_fileName(std::move(fileName))
    {
    }
    platform::FileResult remove(const std::filesystem::path& entry) override;

private:
    std::string m_fileName;
};

// services with another history in its place.
WindowServices withHistory(const WindowServices& services, HistoryStore& history);

} // namespace nulva::test
