/*
 * Tests how NotificationAuthorizationCenter reads, requests, publishes and polls the notification
 * permission. A fake probe stands for the platform and a virtual run loop supplies the time, so
 * delays and time-outs are stepped exactly. The usual path is to set the probe's status or answer
 * mode, make a centre through the fixture, then drain or advance the loop and compare the probe's
 * counters with the values published. Work the centre has queued shows no effect until the loop is
 * driven. The last test checks the pure mapping from status and flags to a display state.
 */
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/appkit/FakeAppPort.h"
#include "platform/appkit/FakeSystemSettingsOpener.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "services/NotificationAuthorizationCenter.h"

namespace {

using namespace ravozozerir;
using NoticeStatus = platform::NotificationAuthorizationStatus;

// The platform side: the status it holds, and requests it answers at once, when told,
// never, or from another thread. The user's answer to a prompt sets the held status.
class FakeProbe final : public NotificationAuthorizationProbing {
public:
    enum class Answer {
        atOnce,
        held,
        otherThread,
    };

    // Destroying a thread that is still joinable ends the program, so each one is joined first.
    ~FakeProbe() override
    {
        for (auto& thread : m_threads)
            thread.join();
    }

    void authorizationStatus(StatusReply reply) override
    {
        ++statusReads;
        // Replies before returning, so statusReads counts finished reads.
        reply(current);
    }
    void requestAuthorization(unsigned options, GrantReply reply) override
    {
        ++requests;
        lastOptions = options;
        switch (answer) {
        case Answer::atOnce:
            current = afterPrompt;
            reply(true);
            break;
        case Answer::held: pending.push_back(std::move(reply)); break;
        case Answer::otherThread:
            // The thread gets its own copy of the reply, because the parameter is gone once this
            // method returns.
            m_threads.emplace_back([this, reply] {
                current = afterPrompt;
                reply(true);
            });
            break;
        }
    }
    // The user answers the prompt.
    void answerPending()
    {
        current = afterPrompt;
        // The list is emptied before any reply runs, so a reply that asks again adds to a fresh
        // list and not to the one being walked.
        auto replies = std::move(pending);
        pending.clear();
        for (auto& reply : replies)
            reply(current == NoticeStatus::authorized);
    }

    // Atomic because the otherThread answer writes it on a worker while the test thread may read
    // it.
    std::atomic<NoticeStatus> current{NoticeStatus::notDetermined};
    NoticeStatus afterPrompt = NoticeStatus::authorized;
    Answer answer = Answer::atOnce;
    std::vector<GrantReply> pending;
    int statusReads = 0;
    int requests = 0;
    unsigned lastOptions = 0;

private:
    std::vector<std::thread> m_threads;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    // The shared port is swapped for the fake and the old one kept, so the destructor can put it
    // back before app is destroyed.
    NotificationCenterTest() { previous = platform::AppPort::setShared(&app); }
    ~NotificationCenterTest() override
    {
        // A request the platform never answered holds its centre; let it go.
        probe->pending.clear();
        platform::AppPort::setShared(previous);
    }

    // Builds a centre on the fake probe and opener and records what its status publishes. The
    // first entry is the status at the time of subscribing. A second call replaces the
    // subscription but keeps what was already published.
    std::shared_ptr<NotificationAuthorizationCenter> makeCenter(bool onActivation = false, bool onInit = false)
    {
        NotificationAuthorizationCenter::Options options;
        options.probe = probe;
        options.settings = &opener;
        options.retryDelay = 0.4;
        options.refreshOnActivation = onActivation;
        options.refreshOnInit = onInit;
        auto center = NotificationAuthorizationCenter::make(options);
        subscription = center->status().publisher().sink([this](NoticeStatus status) { published.push_back(status); });
        return center;
    }

    // Declared first and so destroyed last: the loop outlives the probe, whose threads may still
    // be posting to it until they are joined.
    platform::VirtualRunLoop loop;
    platform::FakeAppPort app;
    platform::AppPort* previous = nullptr;
    platform::FakeSystemSettingsOpener opener;
    std::shared_ptr<FakeProbe> probe = std::make_shared<FakeProbe>();
    std::vector<NoticeStatus> published;
    platform::AnyCancellable subscription;
};

TEST_F(NotificationCenterTest, constructionNeverWaitsAndTheInitialRefreshPublishesOnlyChanges)
{
    probe->current = NoticeStatus::denied;
    auto center = makeCenter(false, true);
    // The initial refresh is only queued, so the centre still shows notDetermined and the probe
    // has not been read.
    EXPECT_EQ(center->status().value(), NoticeStatus::notDetermined);
    EXPECT_EQ(probe->statusReads, 0);
    loop.drain();
    EXPECT_EQ(center->status().value(), NoticeStatus::denied);

    center->refresh();
    center->refresh();
    // One read from the initial refresh and one from each explicit call. The last two find denied
    // again, so published stays at two entries.
    EXPECT_EQ(probe->statusReads, 3);
    EXPECT_EQ(published, (std::vector<NoticeStatus>{NoticeStatus::notDetermined, NoticeStatus::denied})) << "equal reads publish nothing";
}

TEST_F(NotificationCenterTest, activationLooksTwiceUnlessGranted)
{
    struct Case {
        NoticeStatus status;
        int reads;
    };
    for (const Case& c : {Case{NoticeStatus::denied, 2}, Case{NoticeStatus::notDetermined, 2}, Case{NoticeStatus::authorized, 1},
                          Case{NoticeStatus::provisional, 1}, Case{NoticeStatus::ephemeral, 2}}) {
        probe->current = c.status;
        probe->statusReads = 0;
        // Each round's centre dies at the end of the round, so an earlier one cannot react to the
        // next activation and add reads.
        auto center = makeCenter(true, false);
        app.becomeActive();
        loop.drain();
        EXPECT_EQ(probe->statusReads, 1);
        // The retry delay is 0.4 seconds. At 0.399 there is still one read, and the next 0.001
        // makes the second look due for a status that is not granted. The further 5 seconds show
        // that no third look follows.
        loop.advance(0.399);
        EXPECT_EQ(probe->statusReads, 1);
        loop.advance(0.001);
        loop.advance(5);
        EXPECT_EQ(probe->statusReads, c.reads) << static_cast<int>(c.status);
    }
}

TEST_F(NotificationCenterTest, aCentreGoneBeforeTheSecondLookIsNotTouched)
{
    probe->current = NoticeStatus::denied;
    auto center = makeCenter(true, false);
    app.becomeActive();
    loop.drain();
    // Drops the only strong reference while the second look is still waiting. The look must not
    // keep the centre alive or read the probe, and the activation observer must be gone too.
    center.reset();
    loop.advance(1);
    EXPECT_EQ(probe->statusReads, 1);
    EXPECT_EQ(app.activeObservers(), 0u);
}

TEST_F(NotificationCenterTest, concurrentRequestsShareOnePlatformRequest)
{
    probe->answer = FakeProbe::Answer::held;
    auto center = makeCenter();
    std::vector<NoticeStatus> first;
    std::vector<NoticeStatus> second;
    center->requestAuthorization(platform::NotificationAuthorizationOption::alert, 2.0,
                                 [&](NoticeStatus s) { first.push_back(s); });
    // The second caller joins at 0.5 and the prompt is answered at 1.5, before either deadline
    // (2.0 and 2.5), so both get the real answer.
    loop.advance(0.5);
    center->requestAuthorization(platform::NotificationAuthorizationOption::badge, 2.0,
                                 [&](NoticeStatus s) { second.push_back(s); });
    EXPECT_EQ(probe->requests, 1);
    EXPECT_EQ(probe->lastOptions, platform::NotificationAuthorizationOption::alert) << "the joiner's options are unused";

    loop.advance(1.0);
    probe->answerPending();
    loop.drain();
    EXPECT_EQ(first, (std::vector<NoticeStatus>{NoticeStatus::authorized}));
    EXPECT_EQ(second, (std::vector<NoticeStatus>{NoticeStatus::authorized}));
    // Passes both deadlines, where a time-out that ignored the earlier answer would call back a
    // second time.
    loop.advance(5);
    EXPECT_EQ(first.size(), 1u) << "the time-out finds the call answered";

    center->requestAuthorization(0, 2.0, [](NoticeStatus) {});
    EXPECT_EQ(probe->requests, 2) << "a finished request is not joined";
}

TEST_F(NotificationCenterTest, aTimeoutReturnsTheFreshStatusAndTheRequestRunsOnToPublishLater)
{
    probe->answer = FakeProbe::Answer::held;
    auto center = makeCenter();
    std::vector<NoticeStatus> answers;
    center->requestAuthorization(0, 2.0, [&](NoticeStatus s) { answers.push_back(s); });
    // The prompt is still open at the deadline, so the fresh read gives notDetermined and the
    // caller gets that.
    loop.advance(2.0);
    EXPECT_EQ(answers, (std::vector<NoticeStatus>{NoticeStatus::notDetermined}));
    EXPECT_EQ(probe->statusReads, 1) << "the time-out read the status once";

    // A weak pointer lets the test watch the centre's lifetime without prolonging it.
    std::weak_ptr<NotificationAuthorizationCenter> weak = center;
    center.reset();
    EXPECT_FALSE(weak.expired()) << "the running request keeps the centre";
    // The late answer still reaches the subscriber through the centre, but the caller that timed
    // out is not called again.
    probe->answerPending();
    loop.drain();
    EXPECT_EQ(published.back(), NoticeStatus::authorized);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(weak.expired()) << "released once the request ended";
}

TEST_F(NotificationCenterTest, eachCallTimesOutOnItsOwnClock)
{
    probe->answer = FakeProbe::Answer::held;
    auto center = makeCenter();
    std::vector<std::pair<int, double>> answers;
    center->requestAuthorization(0, 2.0, [&](NoticeStatus) { answers.emplace_back(1, loop.uptime()); });
    loop.advance(1.0);
    center->requestAuthorization(0, 2.0, [&](NoticeStatus) { answers.emplace_back(2, loop.uptime()); });
    loop.advance(5);
    // The virtual clock starts at 1000. The calls are made at 1000 and 1001 with 2 seconds each,
    // so they end at 1002 and 1003 although they share one platform request.
    const double start = 1000.0;
    EXPECT_EQ(answers, (std::vector<std::pair<int, double>>{{1, start + 2.0}, {2, start + 3.0}}));
}

TEST_F(NotificationCenterTest, answersFromAnotherThreadAreUsedOnTheRunLoop)
{
    probe->answer = FakeProbe::Answer::otherThread;
    auto center = makeCenter();
    std::vector<NoticeStatus> answers;
    center->requestAuthorization(0, 2.0, [&](NoticeStatus s) { answers.push_back(s); });
    // A real thread does not follow the virtual clock, so this polls in real time, for 2000 steps
    // of 5 ms, until the reply has queued work on the loop. Virtual time stands still, so the
    // time-out cannot be what answers.
    for (int i = 0; i < 2000 && loop.pendingTasks() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    loop.drain();
    EXPECT_EQ(answers, (std::vector<NoticeStatus>{NoticeStatus::authorized}));
    EXPECT_EQ(center->status().value(), NoticeStatus::authorized);
}

TEST_F(NotificationCenterTest, requestAndRequestStatusDoNotShareAndReadAfterAsking)
{
    // The probe replies true to the prompt, yet granted comes out false. The result therefore
    // comes from reading the status after asking, not from the reply's flag.
    probe->afterPrompt = NoticeStatus::ephemeral;
    auto center = makeCenter();
    std::vector<bool> granted;
    std::vector<NoticeStatus> statuses;
    center->request(0, [&](bool g) { granted.push_back(g); });
    center->requestStatus(0, [&](NoticeStatus s) { statuses.push_back(s); });
    loop.drain();
    EXPECT_EQ(probe->requests, 2);
    EXPECT_EQ(granted, (std::vector<bool>{false})) << "ephemeral does not count as granted";
    EXPECT_EQ(statuses, (std::vector<NoticeStatus>{NoticeStatus::ephemeral}));
}

TEST_F(NotificationCenterTest, pollingIsCountedAndRefreshesEveryTwoSeconds)
{
    auto center = makeCenter();
    EXPECT_FALSE(center->isPolling());
    center->startPolling();
    // The second start only raises the count: there is one read at once, then one at 2 and one at
    // 4 seconds, not two sets.
    center->startPolling();
    loop.drain();
    EXPECT_EQ(probe->statusReads, 1);
    loop.advance(4.0);
    EXPECT_EQ(probe->statusReads, 3);

    center->stopPolling();
    EXPECT_TRUE(center->isPolling());
    center->stopPolling();
    // One stop more than there were starts. The count must not go below zero, or the single start
    // further down would not turn polling on again.
    center->stopPolling();
    EXPECT_FALSE(center->isPolling());
    loop.advance(10);
    EXPECT_EQ(probe->statusReads, 3);
    center->startPolling();
    EXPECT_TRUE(center->isPolling()) << "one start after extra stops is enough";
}

TEST_F(NotificationCenterTest, settingsOpenOnlyWhereTheDesktopHasAPage)
{
    const auto center = makeCenter();
    EXPECT_FALSE(center->canOpenSystemSettings());
    // With no page known to the opener this must do nothing, not try and fail.
    center->openSystemSettings();
    EXPECT_TRUE(opener.opened.empty());

    opener.pages.insert(platform::SystemSettingsPage::notifications);
    EXPECT_TRUE(center->canOpenSystemSettings());
    center->openSystemSettings();
    EXPECT_EQ(opener.opened, std::vector{platform::SystemSettingsPage::notifications});
}

TEST(NotificationDisplayStateTest, thePlatformsAnswerWinsOverTheFlags)
{
    using State = NotificationDisplayState;
    struct Case {
        int status;
        bool requesting;
        bool requested;
        State expected;
    };
    // Raw numbers are used so that values outside the enumeration, 9 and -1, can be tried. They
    // behave like 0: the flags decide, and a running request wins over an earlier one, so 0 with
    // both flags set gives requesting.
    const Case cases[] = {
        {1, true, true, State::denied},      {2, true, false, State::granted},   {3, false, false, State::granted},
        {4, false, false, State::granted},   {0, true, true, State::requesting}, {0, false, true, State::denied},
        {0, false, false, State::idle},      {9, false, true, State::denied},    {-1, true, false, State::requesting},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveNotificationDisplayState(static_cast<NoticeStatus>(c.status), c.requesting, c.requested), c.expected)
            << c.status << c.requesting << c.requested;
    EXPECT_FALSE(NotificationAuthorizationCenter::isGranted(NoticeStatus::ephemeral));
    EXPECT_TRUE(NotificationAuthorizationCenter::isGranted(NoticeStatus::provisional));
}

} // namespace
