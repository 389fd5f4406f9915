/*
 * Declares an in-memory Workspace whose answers a test sets and whose use it can count. The
 * setters only store what the next query returns; activate alone also calls the observers. The
 * read counters let a test tell whether code asked the workspace again or reused an earlier
 * answer.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/workspace/Workspace.h"

namespace platform {

// Scripted workspace for tests. activate() plays an activation notification on the main queue.
class FakeWorkspace final : public Workspace {
public:
    explicit FakeWorkspace(int currentProcessIdentifier = 4242);

    int currentProcessIdentifier() const override { return m_pid; }
    std::optional<RunningApplication> frontmostApplication() override;
    ObserverToken addActivationObserver(Handler handler) override;
    std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) override;
    std::optional<std::vector<WindowDescription>> onScreenWindows() override;
    std::vector<Screen> screens() override { return m_screens; }

    // Script.
    void setFrontmost(std::optional<RunningApplication> application) { m_front = std::move(application); }
    // Brings application to the front (and adds it to the running ones) and tells the observers.
    void activate(std::optional<RunningApplication> application);
    // Leaves the frontmost application as it is, even when the new list lacks it.
    void setRunning(std::vector<RunningApplication> applications) { m_running = std::move(applications); }
    void quit(int processIdentifier);
    void setWindows(std::optional<std::vector<WindowDescription>> windows) { m_windows = std::move(windows); }
    void setScreens(std::vector<Screen> screens) { m_screens = std::move(screens); }

    // Observation.
    std::size_t activationObservers() const { return m_observers->size(); }
    // Counts registrations and never drops, unlike activationObservers(), which falls when an
    // observer is removed.
    int activationObserversAdded() const { return m_added; }
    int windowListReads() const { return m_windowListReads; }
    int frontmostReads() const { return m_frontmostReads; }

private:
    int m_pid;
    std::optional<RunningApplication> m_front;
    std::vector<RunningApplication> m_running;
    // Starts as a list without windows, unlike nullopt, which plays a list that cannot be had.
    std::optional<std::vector<WindowDescription>> m_windows = std::vector<WindowDescription>{};
    std::vector<Screen> m_screens;
    // Shared so that tokens can refer to it weakly; each handler is shared too, so a running one
    // survives its own removal.
    std::shared_ptr<std::map<std::uint64_t, std::shared_ptr<Handler>>> m_observers
        = std::make_shared<std::map<std::uint64_t, std::shared_ptr<Handler>>>();
    std::uint64_t m_nextId = 1;
    int m_added = 0;
    int m_windowListReads = 0;
    int m_frontmostReads = 0;
};

} // namespace platform
