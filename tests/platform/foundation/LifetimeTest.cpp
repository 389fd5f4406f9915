/*
 * Checks that closures wrapped by a Lifetime run while it is alive and turn into no-ops once it is
 * destroyed or ended. The tests call the wrapped closures directly, from another thread and
 * through a run loop, and count what ran before and after the end.
 */
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/VirtualRunLoop.h"

using platform::Lifetime;

namespace {

TEST(Lifetime, ClosuresRunWhileAliveAndNeverAfter)
{
    std::vector<std::string> calls;
    auto lifetime = std::make_unique<Lifetime>();
    // The wrapper has to pass a move-only argument through, and after the end it must still accept
    // one without running the body.
    auto record = lifetime->whileAlive([&calls](const std::string& what, std::unique_ptr<int> n) {
        calls.push_back(what + std::to_string(*n));
    });
    auto answer = lifetime->whileAlive([](int n) { return std::optional<int>(n * 2); });
    const Lifetime::Watch watch = lifetime->watch();
    auto fromAnotherThread = watch.whileAlive([&calls] { calls.push_back("t"); });

    record("a", std::make_unique<int>(1));
    EXPECT_EQ(answer(21), 42);
    EXPECT_TRUE(watch);
    std::thread(fromAnotherThread).join();

    lifetime.reset();
    record("b", std::make_unique<int>(2));
    std::thread(fromAnotherThread).join();
    EXPECT_EQ(answer(21), std::nullopt) << "a value it did not compute is the default";
    EXPECT_FALSE(watch);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "t"}));
    EXPECT_FALSE(Lifetime::Watch());
}

TEST(Lifetime, EndingEarlySilencesEveryWatchOldAndNew)
{
    Lifetime lifetime;
    int runs = 0;
    const auto count = lifetime.whileAlive([&runs] { ++runs; });
    const auto before = lifetime.watch();
    count();
    lifetime.end();
    count();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(lifetime.isAlive());
    EXPECT_FALSE(before);
    EXPECT_FALSE(lifetime.watch());
    lifetime.whileAlive([&runs] { ++runs; })();
    EXPECT_EQ(runs, 1);
}

// The use it is made for: an owner posts work that captures `this` and is destroyed before the
// loop runs it (AddressSanitizer would report the touch of a dead object).
TEST(Lifetime, WorkPostedByAnOwnerThatIsGoneDoesNothing)
{
    struct Owner {
        explicit Owner(int& counter)
            : ticks(&counter)
        {
        }
        // Members are destroyed in reverse order, so lifetime, declared last, ends before the
        // timer token goes.
        int* ticks;
        platform::TimerToken timer;
        Lifetime lifetime;
        void start()
        {
            platform::RunLoop::main().post(lifetime.whileAlive([this] { ++*ticks; }));
            timer = platform::RunLoop::main().scheduleRepeating(1.0, lifetime.whileAlive([this] { ++*ticks; }));
        }
    };
    platform::VirtualRunLoop loop;
    int ticks = 0;
    auto owner = std::make_unique<Owner>(ticks);
    owner->start();
    // Three ticks: the posted closure once, then the repeating timer at one and two seconds.
    loop.advance(2.0);
    EXPECT_EQ(ticks, 3);

    // The second start leaves a posted closure and a new timer pending. Both captured this, so
    // neither may run after the reset below.
    owner->start();
    owner.reset();
    loop.advance(2.0);
    EXPECT_EQ(ticks, 3);
}

} // namespace
