/*
 * Pins down the delivery rules of the combine classes: when a subscriber is called, with which
 * value, and from when on no longer. A sink returns a token that holds the subscription, and
 * cancelling or destroying the token ends it. A Published hands its current value to a new
 * subscriber and then passes on assignments, while a PassthroughSubject passes on only what is
 * sent after subscribing. The operators that deliver later (receiveOnMain, throttle, debounce)
 * queue on the VirtualRunLoop declared in the same test, so nothing arrives until the test drains
 * or advances it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/combine/Combine.h"
#include "platform/foundation/VirtualRunLoop.h"

using platform::AnyCancellable;
using platform::PassthroughSubject;
using platform::Published;
using platform::VirtualRunLoop;

namespace {

TEST(Published, DeliversCurrentValueOnSubscribeAndEveryAssignmentIncludingEqualOnes)
{
    Published<int> value(1);
    std::vector<int> seen;
    auto sub = value.sink([&](int v) { seen.push_back(v); });
    value = 2;
    value = 2;
    value.set(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(value.value(), 3);
}

TEST(Published, ModifyDeliversTheChangedValue)
{
    Published<std::vector<int>> list;
    std::vector<std::size_t> sizes;
    auto sub = list.sink([&](const std::vector<int>& v) { sizes.push_back(v.size()); });
    list.modify([](std::vector<int>& v) { v.push_back(7); });
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 1}));
}

TEST(Published, NoDeliveryAfterCancelOrDestructionOfTheToken)
{
    Published<int> value(0);
    int calls = 0;
    {
        auto sub = value.sink([&](int) { ++calls; });
        EXPECT_EQ(calls, 1);
    }
    // The first token went out of scope, so 5 reaches nobody. It becomes the current value that
    // the next sink receives at once, which makes the count 2 before the cancel.
    value = 5;
    EXPECT_EQ(calls, 1);
    auto sub = value.sink([&](int) { ++calls; });
    sub.cancel();
    value = 6;
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(value.subscriberCount(), 0u);
}

TEST(Published, TokenOutlivingThePublishedIsHarmless)
{
    AnyCancellable sub;
    int calls = 0;
    {
        Published<int> value(0);
        sub = value.sink([&](int) { ++calls; });
        value = 1;
    }
    sub.cancel();
    sub.cancel();
    EXPECT_EQ(calls, 2) << "the current value and one assignment, nothing from the cancels";
}

// The re-entrant cases every service depends on.
TEST(Published, SubscriberMayCancelAnotherSubscriberDuringDelivery)
{
    Published<int> value(0);
    std::vector<std::string> log;
    AnyCancellable second;
    auto first = value.sink([&](int v) {
        log.push_back("first " + std::to_string(v));
        if (v == 1)
            second.cancel();
    });
    second = value.sink([&](int v) { log.push_back("second " + std::to_string(v)); });
    // The first subscriber is called first, so the second is cancelled before its turn and misses
    // this round as well, not just the next.
    value = 1;
    value = 2;
    EXPECT_EQ(log, (std::vector<std::string>{"first 0", "second 0", "first 1", "first 2"}));
}

TEST(Published, SubscriberMayCancelItselfDuringDelivery)
{
    Published<int> value(0);
    int calls = 0;
    // Declared apart from the sink because the callback captures it. The call with 0 comes from
    // inside sink(), before the token is assigned, so only a later value can cancel through it.
    AnyCancellable self;
    self = value.sink([&](int v) {
        ++calls;
        if (v == 1)
            self.cancel();
    });
    value = 1;
    value = 2;
    EXPECT_EQ(calls, 2);
}

TEST(Published, SubscriberMayAssignDuringDeliveryAndLaterSubscribersSeeBothValuesInOrder)
{
    Published<int> value(0);
    std::vector<int> second;
    auto first = value.sink([&](int v) {
        if (v == 1)
            value = 10;
    });
    auto sub2 = value.sink([&](int v) { second.push_back(v); });
    value = 1;
    // The nested assignment reaches everybody first; the outer round then goes on with its own value.
    EXPECT_EQ(second, (std::vector<int>{0, 10, 1}));
    // The last value delivered to the second subscriber was 1 while the stored one is 10: a
    // callback that needs the current state has to read value(), not rely on its argument.
    EXPECT_EQ(value.value(), 10);
}

TEST(Published, SubscriberAddedDuringDeliveryGetsCurrentValueButNotTheRunningRound)
{
    Published<int> value(0);
    std::vector<int> late;
    AnyCancellable lateSub;
    auto first = value.sink([&](int v) {
        if (v == 1)
            lateSub = value.sink([&](int w) { late.push_back(w); });
    });
    value = 1;
    value = 2;
    // The 1 is the current value given on subscribing. Had the running round reached the new
    // subscriber too, this would be {1, 1, 2}.
    EXPECT_EQ(late, (std::vector<int>{1, 2}));
}

TEST(PassthroughSubject, HasNoCurrentValueAndDeliversToAllSubscribers)
{
    PassthroughSubject<int> subject;
    std::vector<int> a;
    std::vector<int> b;
    subject.send(1);
    auto subA = subject.sink([&](int v) { a.push_back(v); });
    auto subB = subject.sink([&](int v) { b.push_back(v); });
    subject.send(2);
    subB.cancel();
    subject.send(3);
    EXPECT_EQ(a, (std::vector<int>{2, 3}));
    EXPECT_EQ(b, (std::vector<int>{2}));
}

TEST(Operators, MapFilterCompactMapRemoveDuplicatesDropFirst)
{
    Published<int> value(1);
    std::vector<std::string> mapped;
    std::vector<int> evens;
    std::vector<int> compact;
    std::vector<int> distinct;
    std::vector<int> dropped;
    auto s1 = value.publisher().map([](int v) { return std::to_string(v * 2); }).sink([&](const std::string& s) { mapped.push_back(s); });
    auto s2 = value.publisher().filter([](int v) { return v % 2 == 0; }).sink([&](int v) { evens.push_back(v); });
    auto s3 = value.publisher()
                  .compactMap([](int v) -> std::optional<int> {
                      if (v > 2)
                          return v;
                      return std::nullopt;
                  })
                  .sink([&](int v) { compact.push_back(v); });
    auto s4 = value.publisher().removeDuplicates().sink([&](int v) { distinct.push_back(v); });
    auto s5 = value.publisher().dropFirst().sink([&](int v) { dropped.push_back(v); });
    for (int v : {1, 2, 2, 3, 3, 1})
        value = v;
    EXPECT_EQ(mapped, (std::vector<std::string>{"2", "2", "4", "4", "6", "6", "2"}));
    EXPECT_EQ(evens, (std::vector<int>{2, 2}));
    EXPECT_EQ(compact, (std::vector<int>{3, 3}));
    // Only neighbours are compared, so the final 1 passes again after 3; the first assignment of 1
    // is dropped as equal to the initial value.
    EXPECT_EQ(distinct, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(dropped, (std::vector<int>{1, 2, 2, 3, 3, 1}));
}

TEST(Operators, OperatorStateIsPerSubscription)
{
    Published<int> value(1);
    // The count of dropped values belongs to the sink, not to this publisher: the first sink drops
    // 1 and the second, joining when the value is 2, drops 2. A shared count would let that 2
    // through.
    auto publisher = value.publisher().dropFirst();
    std::vector<int> a;
    std::vector<int> b;
    auto sa = publisher.sink([&](int v) { a.push_back(v); });
    value = 2;
    auto sb = publisher.sink([&](int v) { b.push_back(v); });
    value = 3;
    EXPECT_EQ(a, (std::vector<int>{2, 3}));
    EXPECT_EQ(b, (std::vector<int>{3}));
}

TEST(Operators, CombineLatestEmitsOnceAllHaveValuesThenOnEveryChange)
{
    Published<int> a(1);
    Published<std::string> b("x");
    PassthroughSubject<bool> c;
    std::vector<std::tuple<int, std::string, bool>> seen;
    auto sub = platform::combineLatest(a.publisher(), b.publisher(), c.publisher()).sink([&](const auto& t) { seen.push_back(t); });
    EXPECT_TRUE(seen.empty());
    c.send(true);
    a = 2;
    b = "y";
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_tuple(1, std::string("x"), true));
    EXPECT_EQ(seen[2], std::make_tuple(2, std::string("y"), true));
    sub.cancel();
    a = 3;
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Operators, CombineLatestOfPublishedValuesGivesOneInitialValue)
{
    Published<bool> a(false);
    Published<bool> b(true);
    Published<bool> c(false);
    Published<bool> d(true);
    int calls = 0;
    // The sources deliver their values one by one while subscribing, but nothing goes out until
    // the fourth is in. Assigning true to d again still counts, as equal values are not filtered.
    auto sub = platform::combineLatest(a.publisher(), b.publisher(), c.publisher(), d.publisher()).sink([&](const auto&) { ++calls; });
    EXPECT_EQ(calls, 1);
    d = true;
    EXPECT_EQ(calls, 2);
}

TEST(Operators, MergeInterleavesBothSources)
{
    PassthroughSubject<int> a;
    PassthroughSubject<int> b;
    std::vector<int> seen;
    auto sub = platform::merge(a.publisher(), b.publisher()).sink([&](int v) { seen.push_back(v); });
    a.send(1);
    b.send(2);
    a.send(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(ReceiveOnMain, DeliversOnALaterTurnInOrder)
{
    VirtualRunLoop loop;
    Published<int> value(0);
    std::vector<int> seen;
    auto sub = value.publisher().receiveOnMain().sink([&](int v) { seen.push_back(v); });
    value = 1;
    EXPECT_TRUE(seen.empty());
    loop.drain();
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST(ReceiveOnMain, QueuedDeliveriesAreDroppedOnceCancelled)
{
    VirtualRunLoop loop;
    Published<int> value(0);
    int calls = 0;
    auto sub = value.publisher().receiveOnMain().sink([&](int) { ++calls; });
    value = 1;
    sub.cancel();
    loop.drain();
    // Both 0 and 1 were queued; the cancel also stops deliveries that are already on their way.
    EXPECT_EQ(calls, 0);
}

TEST(Throttle, FirstValueAtOnceThenLatestAtTheEndOfEachInterval)
{
    VirtualRunLoop loop;
    PassthroughSubject<int> subject;
    std::vector<std::pair<double, int>> seen;
    const double t0 = loop.uptime();
    auto sub = subject.publisher().throttle(2.0, true).sink([&](int v) { seen.emplace_back(loop.uptime() - t0, v); });
    subject.send(1);
    loop.drain();
    subject.send(2);
    subject.send(3);
    loop.advance(1.0);
    subject.send(4);
    loop.advance(1.5);
    loop.advance(5.0);
    // 1 goes out at 0 s and opens an interval of 2 s. 2, 3 and 4 arrive within it and only 4 is
    // kept, sent at 2.0 s during the advance from 1.0 to 2.5. The further 5 s bring nothing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(0.0, 1));
    EXPECT_EQ(seen[1], std::make_pair(2.0, 4));
    subject.send(5);
    loop.drain();
    EXPECT_EQ(seen.back().second, 5);
}

TEST(Throttle, FirstOfIntervalWhenNotLatest)
{
    VirtualRunLoop loop;
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    auto sub = subject.publisher().throttle(1.0, false).sink([&](int v) { seen.push_back(v); });
    subject.send(1);
    subject.send(2);
    subject.send(3);
    loop.advance(1.0);
    // With false the first value waiting in the interval is kept: 1 goes out at once, 2 after 1 s,
    // and 3 is lost. With true it would be 1 and 3.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(Throttle, NothingAfterCancel)
{
    VirtualRunLoop loop;
    PassthroughSubject<int> subject;
    int calls = 0;
    auto sub = subject.publisher().throttle(1.0, true).sink([&](int) { ++calls; });
    subject.send(1);
    subject.send(2);
    sub.cancel();
    loop.advance(3.0);
    // Even the first value waits for a turn of the loop, so the cancel stops both.
    EXPECT_EQ(calls, 0);
}

TEST(Debounce, DeliversTheLastValueAfterQuiet)
{
    VirtualRunLoop loop;
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    auto sub = subject.publisher().debounce(0.5).sink([&](int v) { seen.push_back(v); });
    subject.send(1);
    loop.advance(0.4);
    subject.send(2);
    // The second value restarts the quiet time: the delivery, due at 0.5 s before, is now due at
    // 0.4 + 0.5 = 0.9 s. At 0.8 s nothing has come, and 0.1 s later only 2 does.
    loop.advance(0.4);
    EXPECT_TRUE(seen.empty());
    loop.advance(0.1);
    EXPECT_EQ(seen, (std::vector<int>{2}));
    subject.send(3);
    sub.cancel();
    loop.advance(1.0);
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

} // namespace
