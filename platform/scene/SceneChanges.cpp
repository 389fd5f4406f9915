/*
 * Counts changes and gathers those of one loop turn into a single call of the listeners. All of it
 * works on one static state: noting a change raises the revision and posts a delivery, unless one
 * is already queued on the current main loop.
 */
#include "platform/scene/SceneChanges.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

struct State {
    std::uint64_t revision = 0;
    // The loop a delivery is queued on; a loop replaced meanwhile (tests) never runs it.
    RunLoop* pendingOn = nullptr;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<SceneChanges::Listener>> listeners;
};

// Built on first use, so it is ready even if a change is noted during static initialisation.
State& state()
{
    static State instance;
    return instance;
}

void deliver()
{
    State& s = state();
    // Cleared before the calls, so that a change noted by a listener queues a new delivery instead
    // of being lost.
    s.pendingOn = nullptr;
    std::vector<std::weak_ptr<SceneChanges::Listener>> targets;
    for (const auto& [id, listener] : s.listeners)
        targets.push_back(listener);
    // A listener may remove itself or others while being called.
    for (const auto& weak : targets) {
        // Fails for a listener removed earlier in this delivery, which is then skipped. The locked
        // pointer keeps one that removes itself alive until its call returns.
        if (auto listener = weak.lock())
            (*listener)();
    }
}

} // namespace

std::uint64_t SceneChanges::revision()
{
    return state().revision;
}

void SceneChanges::note()
{
    State& s = state();
    ++s.revision;
    // With no listeners or no main loop just the revision moves.
    if (s.listeners.empty() || !RunLoop::hasMain() || s.pendingOn == &RunLoop::main())
        return;
    s.pendingOn = &RunLoop::main();
    RunLoop::main().post(deliver);
}

std::uint64_t SceneChanges::addListener(Listener listener)
{
    State& s = state();
    // Ids start at 1 and are not handed out again, so removing an old id cannot hit a newer
    // listener.
    const std::uint64_t id = s.nextId++;
    s.listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void SceneChanges::removeListener(std::uint64_t id)
{
    state().listeners.erase(id);
}

} // namespace platform
