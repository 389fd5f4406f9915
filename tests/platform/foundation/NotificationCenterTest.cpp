/*
 * Checks delivery by name through a NotificationCenter. An observer stays registered for as long
 * as its token is held, and posting runs the handlers synchronously, in the order they were added.
 * Most of the tests change the set of observers or post again from inside a handler, where
 * iteration over the list is most easily broken.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"

using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

namespace {

TEST(NotificationCenter, DeliversToObserversOfTheNameInOrder)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    // at() throws when the key is missing, so this handler also shows that userInfo arrived. It is
    // removed before the second post, whose userInfo is empty.
    ObserverToken a = center.addObserver("day", [&](const Notification& n) { calls.push_back("a:" + n.userInfo.at("k")); });
    ObserverToken other = center.addObserver("zone", [&](const Notification&) { calls.push_back("zone"); });
    ObserverToken b = center.addObserver("day", [&](const Notification&) { calls.push_back("b"); });

    center.post(Notification{"day", {{"k", "v"}}});
    EXPECT_EQ(calls, (std::vector<std::string>{"a:v", "b"}));

    calls.clear();
    a.reset();
    center.post(Notification{"day", {}});
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

TEST(NotificationCenter, ObserversRemovedDuringDeliveryAreSkipped)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    // Declared ahead of the first observer because its handler captures this token by reference;
    // it is filled in further down.
    ObserverToken second;
    ObserverToken first = center.addObserver("n", [&](const Notification&) {
        calls.push_back("first");
        // The second observer was registered when the post began but has not been reached yet.
        // Removing it here must still keep it from being called.
        second.reset();
        first.reset(); // itself, while running
    });
    second = center.addObserver("n", [&](const Notification&) { calls.push_back("second"); });
    ObserverToken third = center.addObserver("n", [&](const Notification&) { calls.push_back("third"); });

    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"third"}));
}

TEST(NotificationCenter, ObserversAddedDuringDeliveryHearOnlyLaterPosts)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    std::vector<ObserverToken> added;
    ObserverToken adder = center.addObserver("n", [&](const Notification&) {
        calls.push_back("adder");
        // The token has to be stored, or the new observer would be removed at once. Each post adds
        // one more, yet the second post reports added once, since the observer made during it must
        // wait for the next.
        added.push_back(center.addObserver("n", [&](const Notification&) { calls.push_back("added"); }));
    });
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
    calls.clear();
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "added"}));
}

TEST(NotificationCenter, PostFromAHandlerIsDeliveredAtOnce)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    ObserverToken outer = center.addObserver("outer", [&](const Notification&) {
        calls.push_back("outer begin");
        // Delivery is nested, not queued: inner has to finish before this handler goes on to its
        // last line.
        center.post("inner");
        calls.push_back("outer end");
    });
    ObserverToken inner = center.addObserver("inner", [&](const Notification&) { calls.push_back("inner"); });
    center.post("outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer begin", "inner", "outer end"}));
}

TEST(NotificationCenter, TokensMoveAndOutliveTheirCentre)
{
    int calls = 0;
    ObserverToken kept;
    {
        auto center = std::make_unique<NotificationCenter>();
        ObserverToken token = center->addObserver("n", [&](const Notification&) { ++calls; });
        kept = std::move(token);
        // If the moved-from token still removed the observer, the post below would reach nobody
        // and calls would stay at 0.
        token.reset(); // moved-from: removes nothing
        center->post("n");
        EXPECT_EQ(calls, 1);
    }
    // The token has outlived its centre, so resetting it must not touch the destroyed object.
    kept.reset(); // the centre is gone
    SUCCEED();
}

TEST(NotificationCenter, DefaultCenterIsOneInstance)
{
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

} // namespace
